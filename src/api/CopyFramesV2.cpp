#include <kestrel/Catalogue.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

#include "collections/CommentsV2State.h"
#include "collections/PicturesV2State.h"
#include "id3v2/Document.h"
#include "id3v2/FrameHeader.h"
#include "legacy/FrameCatalogue.h"
#include "legacy/FrameKinds.h"
#include "legacy/TagEngine.h"
#include "legacy/clsID3MP3.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// The four-character id a record stands for: its own as the tag holds it
// (a 2.2 one as its later form), or that of the kind a client gave it.
std::string RecordID(const clsID3Frame& record)
{
    if (record.sFrameID.empty())
        return modConst::FrameNameOfKind(record.eType);
    const std::string later = Catalogue::LaterID(id3v2::TrimmedFrameID(record.sFrameID));
    return later.empty() ? record.sFrameID : later;
}

// The identity key of a record by its kind's rule, as Catalogue::IdentityKey
// makes it from a listed frame.
std::string RecordKey(const clsID3Frame& record)
{
    std::string key = RecordID(record);
    const std::optional<CatalogueRow> row = Catalogue::Find(key);
    if (!row)
        return key;
    switch (row->KeyRule()) {
    case FrameKeyRule::ID:
        break;
    case FrameKeyRule::Description:
        key += ":" + record.sDescription;
        break;
    case FrameKeyRule::DescriptionAndLanguage: {
        // Unset languages are often three NUL bytes, which the listing leaves out.
        const std::string language = record.vLanguage.text();
        key += ":" + record.sDescription + ":" + language.substr(0, language.find('\0'));
        break;
    }
    case FrameKeyRule::Owner:
    case FrameKeyRule::Email:
        key += ":" + record.sOwner;
        break;
    case FrameKeyRule::ElementID:
    case FrameKeyRule::Language:
    case FrameKeyRule::Symbol:
        // Records hold no element id, symbol or USER language: keyed by the id
        // alone, a key naming those fields copies nothing.
        break;
    }
    return key;
}

// Kinds whose records hold only a part of their fields (UFID, PRIV and
// POPM their owner, CHAP and CTOC nothing of their element ids, GRID and
// ENCR no symbol, USER no language) are written from their whole body.
bool WrittenFromBody(const std::string& id)
{
    const std::optional<CatalogueRow> row = Catalogue::Find(id);
    if (!row)
        return false;
    const FrameKeyRule rule = row->KeyRule();
    return rule != FrameKeyRule::ID && rule != FrameKeyRule::Description &&
           rule != FrameKeyRule::DescriptionAndLanguage;
}

// The kinds that AddFrameV2 takes, whose bodies it checks.
bool AddedAsBody(const std::string& id)
{
    return id == "PRIV" || id == "UFID" || id == "POPM";
}

// The identity key of a record: by the fields of the whole body it is
// written from, else by the frame it was read as while unchanged, else by
// the fields the record holds.
std::string KeyOf(const clsID3Frame& record, const id3v2::DocumentFrame* frame)
{
    if (record.oBody) {
        const std::string id = RecordID(record);
        if (const id3v2::FrameLayout* layout = id3v2::LayoutFor(id))
            if (const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(*layout, *record.oBody))
                return id3v2::IdentityKeyOf(id, layout, &*body);
    }
    if (frame && !record.bNew && !record.bChanged)
        return id3v2::IdentityKeyOf(*frame);
    return RecordKey(record);
}

// The key and the key its id takes in a tag of version `major` (TDOR:
// TORY in 2.3); the second empty where the version has no such frame.
std::pair<std::string, std::string> KeyForms(const std::string& key, std::int32_t major)
{
    const std::size_t colon = key.find(':');
    const std::string id = key.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : key.substr(colon);
    const std::optional<CatalogueRow> row = Catalogue::Find(id);
    if (!row)
        return {key, key};
    const std::string_view in = row->IDIn(major);
    return {key, in.empty() ? std::string() : std::string(in) + rest};
}

bool Asked(const std::vector<std::pair<std::string, std::string>>& keys, const std::string& key)
{
    return std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key || k.second == key; });
}

// `body`: the whole body of a frame written from it (WrittenFromBody).
bool SameContent(const clsID3Frame& a, const std::optional<ByteString>& aBody, const clsID3Frame& b,
                 const std::optional<ByteString>& bBody)
{
    if (RecordID(a) != RecordID(b))
        return false;
    if (aBody || bBody)
        return aBody == bBody;
    return a.vValue == b.vValue && a.bUNICODE == b.bUNICODE;
}

std::string PictureKey(const PictureV2& p)
{
    return "APIC:" + p.Description();
}

std::string CommentKey(const CommentV2& c)
{
    return "COMM:" + c.Description() + ":" + c.Language();
}

bool SamePicture(const PictureV2& a, const PictureV2& b)
{
    return a.Description() == b.Description() && a.MIMEType() == b.MIMEType() && a.PictureType() == b.PictureType() &&
           a.Size() == b.Size() && a.Bytes() == b.Bytes();
}

bool SameComment(const CommentV2& a, const CommentV2& b)
{
    return a.Description() == b.Description() && a.Language() == b.Language() && a.Comment() == b.Comment();
}

// The items of the keys asked, in the destination's collection made those
// of the source: an item that is there already stays, the others of those
// keys go and the source's that are missing are added.
template <class Collection, class KeyOf, class Same, class AddCopy>
void CopyItems(Collection& dest, const Collection& source, const std::vector<std::pair<std::string, std::string>>& keys,
               const KeyOf& keyOf, const Same& same, const AddCopy& addCopy)
{
    typename Collection::Items wanted;
    for (const auto& item : source)
        if (Asked(keys, keyOf(*item)))
            wanted.push_back(item);
    std::vector<bool> present(wanted.size(), false);
    for (std::int32_t position = dest.Count(); position >= 1; --position) {
        const auto item = dest.Item(Value(static_cast<double>(position)));
        if (!Asked(keys, keyOf(*item)))
            continue;
        bool kept = false;
        for (std::size_t i = 0; i < wanted.size() && !kept; ++i)
            if (!present[i] && same(*item, *wanted[i]))
                present[i] = kept = true;
        if (!kept)
            dest.Remove(Value(static_cast<double>(position)));
    }
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!present[i])
            addCopy(dest, *wanted[i]);
}

} // namespace

std::int32_t ID3Tag::CopyFramesV2(const std::string& SourceFile, const std::vector<std::string>& Keys)
{
    State& s = *state_;
    const std::int32_t major = s.lUpdateVersionV2 != 0 ? s.lUpdateVersionV2 : (s.lTagVersionV2 == 4 ? 4 : 3);
    std::vector<std::pair<std::string, std::string>> keys;
    for (const std::string& key : Keys)
        keys.push_back(KeyForms(key, major));

    // The source's tag as a tag of the destination's version holds it: the
    // update's own conversion, rendered in memory.
    ID3Tag source;
    if (const std::int32_t r = source.GetID3v2Tag(SourceFile); r != 1 && r != 2)
        return r == 0 ? kFileNotFound : r;
    source.UpdateVersionV2(major);
    State::RenderedUpdate rendered = source.state_->RenderWithoutWrite(SourceFile);
    clsID3MP3 converted;
    if (!rendered.tag.empty()) {
        if (const std::int32_t r = converted.SetTagBytes(std::make_shared<const ByteString>(std::move(rendered.tag)));
            r != 1 && r != 2)
            return r;
    }
    // The frame of the converted tag that a record stands for.
    const auto frameOf = [&](const clsID3Frame& record) -> const id3v2::DocumentFrame* {
        return converted.Document && record.hFrame != 0 ? converted.Document->find(record.hFrame) : nullptr;
    };

    struct Copied {
        const clsID3Frame* record;
        std::string key;
        std::optional<ByteString> body;
    };
    std::vector<Copied> copied;
    const FrameList& from = *converted.ColFrames;
    for (const auto& held : from) {
        const clsID3Frame& record = *held;
        if (record.eType == kFramePicture || record.eType == kFrameComment)
            continue;
        const id3v2::DocumentFrame* frame = frameOf(record);
        // A body kept as raw bytes has no fields to convert.
        if (frame && !id3v2::BodyOf(*frame))
            continue;
        Copied c{&record, KeyOf(record, frame), std::nullopt};
        if (!Asked(keys, c.key))
            continue;
        if (WrittenFromBody(RecordID(record))) {
            if (!frame)
                continue;
            const std::span<const std::uint8_t> content = id3v2::ContentOf(*frame);
            c.body = ByteString(content.begin(), content.end());
        }
        copied.push_back(std::move(c));
    }

    // A frame written from its body must be one that AddFrameV2 takes (a
    // UFID of at most 64 bytes, ...): else nothing changes.
    for (const Copied& c : copied) {
        ID3Tag check;
        if (c.body && AddedAsBody(RecordID(*c.record)) && check.AddFrameV2(RecordID(*c.record), *c.body) != 0)
            return kInvalidArgument;
    }

    // The destination's frames of the keys: one that holds the same stays
    // where it is, so that a second copy changes nothing.
    const auto ownFrameOf = [&](const clsID3Frame& record) -> const id3v2::DocumentFrame* {
        return s.docV2 && record.hFrame != 0 ? s.docV2->find(record.hFrame) : nullptr;
    };
    std::vector<bool> placed(copied.size(), false);
    for (const auto& held : s.Frames()) {
        clsID3Frame& frame = *held;
        if (frame.bDeleted || frame.eType == kFramePicture || frame.eType == kFrameComment)
            continue;
        const id3v2::DocumentFrame* read = ownFrameOf(frame);
        // A frame kept as raw bytes stays: it cannot be told apart from
        // another of its key.
        const bool raw = !frame.bNew && !frame.oBody && read && !id3v2::BodyOf(*read);
        const std::string key = KeyOf(frame, read);
        if (raw || !Asked(keys, key))
            continue;
        std::optional<ByteString> body = frame.oBody;
        if (!body && WrittenFromBody(RecordID(frame)) && !frame.bNew && !frame.bChanged && read) {
            const std::span<const std::uint8_t> content = id3v2::ContentOf(*read);
            body = ByteString(content.begin(), content.end());
        }
        std::optional<std::size_t> match;
        for (std::size_t i = 0; i < copied.size() && !match; ++i)
            if (!placed[i] && copied[i].key == key)
                match = i;
        if (match && SameContent(frame, body, *copied[*match].record, copied[*match].body)) {
            placed[*match] = true;
            continue;
        }
        // A text or link of the same id takes the new value where it stands.
        if (match && !copied[*match].body && RecordID(frame) == RecordID(*copied[*match].record)) {
            State::ChangeFrameValue(frame, copied[*match].record->vValue);
            frame.bUNICODE = copied[*match].record->bUNICODE;
            placed[*match] = true;
            continue;
        }
        frame.bChanged = true;
        frame.Delete();
    }
    for (std::size_t i = 0; i < copied.size(); ++i) {
        if (placed[i])
            continue;
        const clsID3Frame& record = *copied[i].record;
        clsID3Frame& added = s.AddFrame(record.eType, record.vValue, record.sDescription);
        added.bUNICODE = record.bUNICODE;
        added.vLanguage = record.vLanguage;
        added.sOwner = record.sOwner;
        // A frame outside the catalogue is known by its id alone.
        if (record.eType == 0)
            added.sFrameID = RecordID(record);
        added.oBody = copied[i].body;
    }

    // Pictures and comments are the same in every version.
    CopyItems(*PicturesV2(), *source.PicturesV2(), keys, PictureKey, SamePicture,
              [](kestrel::PicturesV2& own, const PictureV2& p) {
                  const auto copy = kestrel::PicturesV2::State::Of(own).AddFromFrame(PictureV2::State::Of(p).Data(),
                                                                                     p.MIMEType(), p.Description(), 0);
                  PictureV2::State& added = PictureV2::State::Of(*copy);
                  added.mbNew = true;
                  added.mbytPictureType = p.PictureType();
              });
    CopyItems(*CommentsV2(), *source.CommentsV2(), keys, CommentKey, SameComment,
              [](kestrel::CommentsV2& own, const CommentV2& c) {
                  const auto copy = kestrel::CommentsV2::State::Of(own).AddFromFrame(c.Comment(), c.Description(), 0);
                  CommentV2::State& added = CommentV2::State::Of(*copy);
                  added.mbNew = true;
                  added.msLanguage = c.Language();
              });
    return 0;
}

} // namespace kestrel
