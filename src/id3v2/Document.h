#pragma once

#include <kestrel/Value.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "id3v2/Frame.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/FrameTable.h"
#include "id3v2/Tag.h"

namespace kestrel::id3v2 {

// A frame's identity for as long as the document that holds it lives, and
// across documents: a number that is never given out twice in a process,
// so a handle of one read never names a frame of another.
using FrameHandle = std::uint64_t;

// One frame of a document: the frame as the tag holds it (its slice of the
// tag's bytes, flags, whether its content can be read), its catalogue row
// and layout, and its fields, parsed once when first asked. A frame whose
// fields are written is rendered at the next render; any other is written
// back from its slice.
struct DocumentFrame {
    FrameHandle handle = 0;
    // The id the catalogue finds the frame by: its own, the later id of an
    // ID3v2.2 frame (or of a 2.2 id padded into a 2.3 tag), the 2.2 id where
    // none exists. In an ID3v2.4 tag the recording time TDRC is the year
    // "TYER"; a TYER frame beside it has none.
    std::string name;
    // The four-character id a rendered frame gets; empty for an ID3v2.2
    // frame without a later form.
    std::string id;
    std::uint8_t major = 3;        // the version the document is written in
    const Frame* source = nullptr; // as the tag holds it; nullptr for a new frame
    const FrameRow* row = nullptr;
    const FrameLayout* layout = nullptr;
    // The fields, once read; nothing when the content does not parse by the
    // layout (or cannot be read at all), so the frame reads as empty.
    mutable std::optional<FrameBody> body;
    mutable bool parsed = false;
    // The data field lives in body.data rather than in the source's bytes.
    bool ownsData = false;
    // A field was written: the frame is rendered instead of copied.
    bool changed = false;
    // The image format of an ID3v2.2 picture as the tag holds it ("JPG"):
    // the fields give the MIME type of the APIC it is written as.
    std::string imageFormat;
    bool attached = false;

    // The id exactly as the tag holds it; empty for a new frame.
    std::string heldID() const { return source ? source->header.id : std::string(); }
    // A frame of size 0 holds nothing: it stays in its place, but no
    // client sees it (mutagen lists none for it either).
    bool holds() const { return source && source->header.size != 0; }
};

// The fields of the frame, parsed on first use (the data field left in the
// tag's bytes); nullptr when it has none.
const FrameBody* BodyOf(const DocumentFrame& frame);
// The data field's bytes, wherever they are.
std::span<const std::uint8_t> DataOf(const DocumentFrame& frame);
// The content as the fields were parsed from (unsynchronisation and
// compression undone); for a frame that cannot be decoded, the bytes after
// its header as stored. Empty for a new frame.
std::span<const std::uint8_t> ContentOf(const DocumentFrame& frame);
// The fields for writing; a frame whose content did not parse starts anew.
FrameBody& WritableBody(DocumentFrame& frame);
// All fields at once from a whole body; false, and the frame left alone,
// when the bytes do not parse by the frame's layout.
bool SetBody(DocumentFrame& frame, std::span<const std::uint8_t> bytes);
// "image/jpeg" for the "JPG" of an ID3v2.2 picture.
std::string MimeTypeOfImageFormat(const std::string& format);
// The identity key of the frame in the manner of mutagen's HashKey
// ("TXXX:description", "COMM:description:eng", "TIT2").
std::string IdentityKeyOf(const DocumentFrame& frame);
// The same for a frame of that id with those fields (a body or layout of
// nullptr: keyed by the id alone).
std::string IdentityKeyOf(std::string_view heldID, const FrameLayout* layout, const FrameBody* body);

// One ID3v2 tag in memory: the ordered list of its frames over the tag's
// bytes as read, which the document keeps (and whoever shares them). The
// tag is parsed once; version conversion, removal, adding and rendering are
// operations on the list, and the frames nobody changed are written back
// from their slices.
class Document {
public:
    // `bytes` holds the start of a file or a tag region, the tag header
    // first; it may end before the tag does. `name` names the tag in errors.
    Document(std::shared_ptr<const ByteString> bytes, std::string name);
    // A frame that a read took without its data: where its header starts
    // in `bytes`, the header as the file holds it, and its whole content.
    struct Deferral {
        std::size_t offset = 0;
        ByteString header;
        std::shared_ptr<const DeferredBytes> content;
    };
    // `bytes` as a read gave them with the frames of `deferrals` cut short.
    Document(std::shared_ptr<const ByteString> bytes, std::string name, const std::vector<Deferral>& deferrals);
    Document& operator=(const Document&) = delete;

    // A copy to change without touching this one: the same frames with the
    // same handles and fields, over the same bytes; nothing is parsed.
    std::shared_ptr<Document> fork() const;
    // The document of the tag that the last render gave, `bytes` being
    // that tag: each frame where the render put it, with its handle and,
    // for a frame written back from its slice, the fields already parsed.
    // Nothing is parsed again; the bytes of rendered frames are parsed when
    // first asked. `bytes` must be what render() returned.
    std::shared_ptr<Document> written(std::shared_ptr<const ByteString> bytes) const;

    const std::shared_ptr<const ByteString>& bytes() const { return bytes_; }
    const Tag& tag() const { return *tag_; }
    bool hasTag() const { return tag_->valid(); }
    // 2, 3 or 4; 0 without a tag.
    std::uint8_t version() const { return hasTag() ? tag_->header().major : 0; }
    // Bytes that the header declares, header and footer included; 0 without a tag.
    std::uint64_t tagSize() const { return hasTag() ? tag_->header().completeSize() : 0; }
    const std::string& name() const { return name_; }
    // Whether a read left the data of some frame in the file: bytes() are
    // then not the file's bytes from the frame's on.
    bool leftData() const;

    // Every frame read, in tag order, those removed since included.
    std::vector<DocumentFrame*> readFrames();
    std::vector<const DocumentFrame*> readFrames() const;
    // The frames as the document stands: read ones not removed, new ones added.
    const std::vector<DocumentFrame*>& order() const { return order_; }
    // nullptr for a handle this document does not hold.
    DocumentFrame* find(FrameHandle handle);
    const DocumentFrame* find(FrameHandle handle) const;

    // A new empty frame, not yet in the list; `name` as DocumentFrame has it.
    DocumentFrame& newFrame(const std::string& name, const std::string& id);
    void add(DocumentFrame& frame);
    void remove(DocumentFrame& frame);

    // The version (3 or 4) that a render writes, the frames brought to it;
    // without a call the tag's own (2.4 stays 2.4, the others 2.3). Call it
    // before writing fields: texts are encoded for the version.
    void setVersion(std::uint8_t major);
    std::uint8_t writtenVersion() const { return writtenVersion_; }
    // Whether a render would differ from the tag as read.
    bool altered() const;
    // The ids of the frames that the written version has no form for, left
    // out by the conversion of the last render.
    const std::vector<std::string>& dropped() const { return dropped_; }

    // The padding of a tag whose frames take `tagSize` bytes with the header.
    using PaddingRule = std::function<std::size_t(std::size_t tagSize)>;
    // The tag as the list stands, in the written version; empty when it
    // would have no frames. Throws kestrel::Error when it cannot be written:
    // an ID3v2.2 frame without a later form (invalid argument), a frame or a
    // tag too large (overflow).
    ByteString render(const PaddingRule& padding);

private:
    // Where a frame went in the last render: `copied` when from its slice.
    struct Landing {
        const DocumentFrame* frame;
        std::size_t offset;
        std::size_t size;
        bool copied;
    };

    Document(const Document& other);
    Document(std::shared_ptr<const ByteString> bytes, std::string name, std::shared_ptr<const Tag> tag);
    void link();
    void nameFrames();
    void adoptPictureOfV22(DocumentFrame& frame);
    void convert();
    bool converting() const { return versionChosen_ && hasTag() && tag_->header().major != writtenVersion_; }
    std::span<const std::uint8_t> renderedBytes(const DocumentFrame& frame, std::deque<ByteString>& rendered,
                                                bool& copied) const;
    DocumentFrame& emplaceFrame();

    std::shared_ptr<const ByteString> bytes_;
    std::string name_;
    std::shared_ptr<const Tag> tag_; // shared by the forks of a document
    std::uint8_t writtenVersion_ = 3;
    std::deque<DocumentFrame> frames_;  // a deque keeps handed-out frames in place
    std::vector<DocumentFrame*> order_; // the frames of the tag, new ones at the end
    std::unordered_map<FrameHandle, DocumentFrame*> byHandle_;
    bool framesRemoved_ = false;
    bool versionChosen_ = false;
    bool converted_ = false;
    std::vector<std::string> dropped_;
    std::vector<Landing> landed_;
};

// The frames of a tag of version `from` (2.2 counts as 2.3), in tag order,
// brought to version `to` (3 or 4): TYER, TDAT and TIME become TDRC, TORY
// TDOR, IPLS TIPL, and back; frames without a form in the target version
// leave `order`. Unchanged frames keep their content; what changes form is
// rendered anew. Gives the ids of the frames dropped.
using NewFrameFunction = std::function<DocumentFrame&(const std::string& id)>;
std::vector<std::string> ConvertFrames(std::vector<DocumentFrame*>& order, const NewFrameFunction& newFrame,
                                       std::uint8_t from, std::uint8_t to);

} // namespace kestrel::id3v2
