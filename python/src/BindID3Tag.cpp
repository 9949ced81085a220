/*
 * Binds the tag object itself, the numbers of its audio stream and a few free functions for
 * ratings and display texts. A Python ID3Tag is a TagBox, a tag together with a lock. Properties
 * and pending changes go through Quick, calls that work on a file or its whole content through
 * FileOperation, and results are converted to Python once these return. Small templates build such
 * bindings from a member pointer, a name and a text. Collections taken from a tag carry its lock,
 * so work on a picture excludes work on its tag. Setters change only the object; a file changes
 * with an update or removal.
 */
#include "Bindings.h"
#include "Conversions.h"
#include "TagBox.h"

#include <kestrel/CommentsV2.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/MP3Info.h>
#include <kestrel/ChaptersV2.h>
#include <kestrel/PicturesV2.h>
#include <kestrel/SyncedLyrics.h>
#include <kestrel/TextValues.h>
#include <kestrel/UpdatePreview.h>

#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::python {

namespace {

using TagClass = py::class_<TagBox>;
// The library gives a getter and its setter the same name, so the address of such a member is
// ambiguous by itself. Calls that state T fix these pointer types, and that picks the right
// overload.
template <class T> using Getter = T (kestrel::ID3Tag::*)() const;
// The parameter is T by value, which is what lets ReadWrite move its argument in. A setter that
// takes a const reference does not match this type and will not compile.
template <class T> using Setter = void (kestrel::ID3Tag::*)(T);
using FileCall = std::int32_t (kestrel::ID3Tag::*)(const std::string&);
using ReadCall = std::int32_t (kestrel::ID3Tag::*)(const std::string&, bool);

// Texts go out through ToPyText; numbers and flags as they are.
template <class T> decltype(auto) Out(T&& value)
{
    // The decay makes const strings and references to strings take this branch too. In the other
    // branch decltype(auto) returns a reference to the argument, often a temporary, so the result
    // must be used within the same expression. The lambdas below do so: their own return type is a
    // plain value, made before the temporary dies.
    if constexpr (std::is_same_v<std::decay_t<T>, std::string>)
        return ToPyText(value);
    else
        return std::forward<T>(value);
}

// Binds a getter as a property without a setter; assigning to it in Python raises AttributeError.
template <class T> void ReadOnly(TagClass& tag, const char* name, Getter<T> get, const char* doc)
{
    // The member pointer is captured by value because the lambda lives as long as the class. Out
    // runs on what Quick returned, so creating the Python text is no part of the locked call.
    tag.def_property_readonly(
        name, [get](TagBox& box) { return Out(Quick(box.lock, [&] { return (box.tag.*get)(); })); }, doc);
}

// One T serves both directions, so the getter and the setter must agree on it exactly. For texts
// the way out is ToPyText, while the way in is pybind11's own conversion to std::string.
template <class T> void ReadWrite(TagClass& tag, const char* name, Getter<T> get, Setter<T> set, const char* doc)
{
    // The setter owns its value and moves it on, which needs Quick to run the function exactly
    // once.
    tag.def_property(
        name, [get](TagBox& box) { return Out(Quick(box.lock, [&] { return (box.tag.*get)(); })); },
        [set](TagBox& box, T value) { Quick(box.lock, [&] { (box.tag.*set)(std::move(value)); }); }, doc);
}

// For operations that take nothing but a file name. The library's result code is returned as a
// number, so "no such tag" is an ordinary 1 and not an exception.
void FileMethod(TagClass& tag, const char* name, FileCall call, const char* doc)
{
    tag.def(
        name,
        [call](TagBox& box, const FileName& fileName) {
            // The name was converted to bytes when the arguments were loaded, so the operation
            // works on C++ data alone and needs no Python object while it runs.
            return FileOperation(box.lock, [&] { return (box.tag.*call)(fileName.bytes); });
        },
        py::arg("FileName"), doc);
}

// The same as FileMethod for the reads that can also measure the audio stream in the same call.
void ReadMethod(TagClass& tag, const char* name, ReadCall call, const char* doc)
{
    // A member pointer carries no default arguments, so the false for IncludeMP3Info has to be
    // stated here, whatever the C++ declaration has.
    tag.def(
        name,
        [call](TagBox& box, const FileName& fileName, bool includeMP3Info) {
            return FileOperation(box.lock, [&] { return (box.tag.*call)(fileName.bytes, includeMP3Info); });
        },
        py::arg("FileName"), py::arg("IncludeMP3Info") = false, doc);
}

// The user frames and the lyrics: quick members of texts, by name.
template <class... P, class Invoke, class... Extra>
void TextMethodOf(TagClass& tag, const char* name, Invoke invoke, const char* doc, Extra... extra)
{
    // The lambda spells out the parameter types P, because pybind11 reads them from its signature
    // to convert the arguments. P occurs in no parameter of TextMethodOf, so it cannot be deduced
    // and each caller has to name it. The py::arg entries in extra must be as many as the types in
    // P, or the binding does not compile.
    tag.def(
        name,
        [invoke](TagBox& box, P... texts) { return Out(Quick(box.lock, [&] { return invoke(box.tag, texts...); })); },
        extra..., doc);
}

// Takes const members; the overload below takes the others. Constness is part of a member
// pointer's type, so one template cannot match both. Each wraps its pointer in a callable on a
// kestrel::ID3Tag&, and from there they share one path.
template <class R, class... P, class... Extra>
void TextMethod(TagClass& tag, const char* name, R (kestrel::ID3Tag::*call)(P...) const, const char* doc,
                Extra... extra)
{
    TextMethodOf<P...>(
        tag, name, [call](kestrel::ID3Tag& t, P... texts) { return (t.*call)(texts...); }, doc, extra...);
}

// R is free, so a setter's result code and a count come through as numbers, while a std::string is
// converted by Out.
template <class R, class... P, class... Extra>
void TextMethod(TagClass& tag, const char* name, R (kestrel::ID3Tag::*call)(P...), const char* doc, Extra... extra)
{
    TextMethodOf<P...>(
        tag, name, [call](kestrel::ID3Tag& t, P... texts) { return (t.*call)(texts...); }, doc, extra...);
}

// PicturesV2 and CommentsV2: the tag's own collection; setting copies the
// items of the one given (None empties it).
template <class Collection>
void CollectionProperty(TagClass& tag, const char* name, std::shared_ptr<Collection> (kestrel::ID3Tag::*get)(),
                        void (kestrel::ID3Tag::*set)(std::shared_ptr<Collection>), const char* doc)
{
    // Reading the property gives the collection that belongs to the tag and not a copy, so
    // tag.CommentsV2.Add("x") is already a pending change and nothing needs to be assigned back.
    tag.def_property(
        name,
        [get](TagBox& box) {
            return Ref<Collection>{Quick(box.lock, [&] { return (box.tag.*get)(); }), box.lock};
        },
        [set](TagBox& box, const Ref<Collection>* other) {
            // The parameter is a pointer because pybind11 passes None as a null pointer; a
            // reference could not take it. Both ways out of the lambda must give the same type, so
            // Quick has to return void here.
            if (!other)
                return Quick(box.lock, [&] { (box.tag.*set)(nullptr); });
            // The collection given may belong to another tag that another thread is changing, so
            // both locks are needed while its items are copied. Assigning a tag's own collection
            // to it passes the same lock twice, and two threads can assign in opposite directions;
            // QuickBoth has to cope with both.
            QuickBoth(box.lock, other->lock, [&] { (box.tag.*set)(other->object); });
        },
        doc);
}

// The members are read straight from the struct without a lock, because a Python MP3Info is a
// value of its own and not a view into the tag.
void BindMP3Info(py::module_& module)
{
    using kestrel::MP3Info;
    py::class_<MP3Info> info(module, "MP3Info",
                             "The MPEG audio stream in numbers, as ID3Tag.GetMP3Info measured it (ID3Tag.MP3Info).");
    // The enumerations are registered inside the class, so Python writes MP3Info.Version.MPEG1.
    // The name is NONE in capitals because None is a keyword in Python and could not be written
    // after the dot.
    py::enum_<MP3Info::Version>(info, "Version")
        .value("NONE", MP3Info::Version::None)
        .value("MPEG1", MP3Info::Version::Mpeg1)
        .value("MPEG2", MP3Info::Version::Mpeg2)
        .value("MPEG25", MP3Info::Version::Mpeg25);
    py::enum_<MP3Info::ChannelMode>(info, "ChannelMode")
        .value("STEREO", MP3Info::ChannelMode::Stereo)
        .value("JOINT_STEREO", MP3Info::ChannelMode::JointStereo)
        .value("DUAL_CHANNEL", MP3Info::ChannelMode::DualChannel)
        .value("MONO", MP3Info::ChannelMode::Mono);
    // This enumeration has a NONE as well. The two do not collide because export_values is not
    // called, which would lift the names into MP3Info itself.
    py::enum_<MP3Info::Emphasis>(info, "Emphasis")
        .value("NONE", MP3Info::Emphasis::None)
        .value("MICROSECONDS_50_15", MP3Info::Emphasis::Microseconds50_15)
        .value("RESERVED", MP3Info::Emphasis::Reserved)
        .value("CCITT_J17", MP3Info::Emphasis::CcittJ17);
    info.def_readonly("version", &MP3Info::version, "NONE when no frame header was found: only file_size is set.");
    info.def_readonly("layer", &MP3Info::layer, "1, 2 or 3.");
    info.def_readonly("bit_rate", &MP3Info::bitRate, "kbit/s; the average over a VBR stream.");
    info.def_readonly("vbr", &MP3Info::vbr, "A Xing or VBRI header counts the frames of a stream of varying rate.");
    info.def_readonly("sampling_rate", &MP3Info::samplingRate, "Hz.");
    info.def_readonly("channel_mode", &MP3Info::channelMode, "Stereo, joint stereo, dual channel or mono.");
    info.def_readonly("emphasis", &MP3Info::emphasis, "The emphasis field.");
    info.def_readonly("crc_protection", &MP3Info::crcProtection, "A CRC follows each frame header.");
    info.def_readonly("copyrighted", &MP3Info::copyrighted, "The copyright bit.");
    info.def_readonly("original", &MP3Info::original, "The original bit.");
    info.def_readonly("frames", &MP3Info::frames,
                      "The frames a Xing, Info or VBRI header counts, its own left out; 0 without one.");
    info.def_readonly("length", &MP3Info::length,
                      "Play length in seconds with fraction, without the encoder delay and padding of a LAME tag.");
    // A length of 12.3456 seconds, for example, gives 12346 here.
    info.def_readonly("length_ms", &MP3Info::lengthMs, "length in whole milliseconds, rounded.");
    info.def_readonly("seconds", &MP3Info::seconds,
                      "Whole seconds of every frame's samples, the encoder's gap included (ID3Tag.Length).");
    // The string comes from the file and can hold arbitrary bytes, so it takes the way through
    // ToPyText; def_readonly would decode it as strict UTF-8 and raise on anything else.
    info.def_property_readonly(
        "encoder", [](const MP3Info& self) { return ToPyText(self.encoder); },
        "The LAME tag's encoder string; \"\" without one.");
    info.def_readonly("encoder_delay", &MP3Info::encoderDelay,
                      "Samples the encoder put before the source's first, as the LAME tag records; 0 without one.");
    info.def_readonly("encoder_padding", &MP3Info::encoderPadding,
                      "Samples the encoder put after the source's last, as the LAME tag records; 0 without one.");
    info.def_readonly("file_size", &MP3Info::fileSize, "Bytes of the whole file, tags included.");
    info.def_readonly("audio_start", &MP3Info::audioStart, "The first frame's offset in the file.");
    info.def_readonly("audio_end", &MP3Info::audioEnd, "Where the tags at the end of the file begin.");
}

} // namespace

void BindID3Tag(py::module_& module)
{
    // Comes first so that the class exists when the ID3Tag.MP3Info property below is defined; its
    // generated signature then shows the Python name.
    BindMP3Info(module);
    // The free functions work on their arguments alone, so they are bound directly, without a box
    // or a lock. The list of values is converted by pybind11/stl.h, and without that include the
    // call would fail with a TypeError.
    module.def("DisplayJoin", &kestrel::DisplayJoin, py::arg("Values"),
               "The values of a text frame as one line for display: \"A / B\".");
    module.def("RatingFromStars", &kestrel::RatingFromStars, py::arg("Stars"),
               "The POPM rating byte of 0 to 5 stars as Windows Media Player writes it: 0, 1, 64, 128, 196, 255.");
    // The same constant is the default of the rating members below, so scripts can name that
    // address without repeating it.
    module.attr("DEFAULT_RATING_EMAIL") = kestrel::kDefaultRatingEmail;
    module.def("StarsFromRating", &kestrel::StarsFromRating, py::arg("Rating"),
               "The stars (0 to 5) of a POPM rating byte as Windows Media Player shows them.");
    // Python knows the class as ID3Tag, but the C++ type behind it is TagBox: a function that is
    // to take such an object must ask for a TagBox and go through its lock.
    TagClass tag(module, "ID3Tag",
                 "The tags of one MP3 file: its ID3v1 trailer, its ID3v2 tag and the properties of its MPEG audio "
                 "stream. Every operation takes a file name, opens, works and closes; changes are pending until an "
                 "update. Result codes: 2 a tag was found, 1 the file has no such tag, 0 an update or removal "
                 "succeeded, 10000 a file too short for an ID3v1 trailer, any other value an error number.");
    // There is no constructor with a file name. The object starts out unconnected to any file, and
    // each operation names the file it works on.
    tag.def(py::init<>());

    // Out is not used, because the result can be a text, a number, bytes or nothing; the value's
    // own conversion chooses the Python type.
    tag.def(
        "GetFrameV2",
        [](TagBox& box, const std::string& frameName) {
            return Quick(box.lock, [&] { return box.tag.GetFrameV2(frameName); });
        },
        py::arg("FrameName"),
        "The value of the ID3v2 frame by its four-character name (or catalogue number): str, float, bytes, or "
        "None when the tag has no such frame.");
    // The value arrives as a kestrel::Value, so one method serves texts, numbers, bytes and None,
    // and what suits the frame is for the library to decide.
    tag.def(
        "SetFrameV2",
        [](TagBox& box, const std::string& frameName, const kestrel::Value& value) {
            return Quick(box.lock, [&] { return box.tag.SetFrameV2(frameName, value); });
        },
        py::arg("FrameName"), py::arg("Value"),
        "Sets the frame's value (pending until UpdateID3v2Tag); an empty value (None, \"\") removes the frame.");
    // Pending changes stay in the object, so their file is chosen only here. The name need not be
    // the one that was read.
    FileMethod(tag, "UpdateID3v2Tag", &kestrel::ID3Tag::UpdateID3v2Tag, "Writes the pending ID3v2 changes.");
    FileMethod(tag, "UpdateID3v1Tag", &kestrel::ID3Tag::UpdateID3v1Tag, "Writes the ID3v1 trailer.");
    ReadMethod(tag, "GetID3v1Tag", &kestrel::ID3Tag::GetID3v1Tag, "Reads the ID3v1 trailer.");
    FileMethod(tag, "RemoveID3v1Tag", &kestrel::ID3Tag::RemoveID3v1Tag, "Removes the ID3v1 trailer.");
    FileMethod(tag, "RemoveID3v2Tag", &kestrel::ID3Tag::RemoveID3v2Tag, "Removes the ID3v2 tag.");
    FileMethod(tag, "RemoveID3v1v2Tag", &kestrel::ID3Tag::RemoveID3v1v2Tag, "Removes both tags, ID3v1 first.");
    ReadMethod(tag, "GetID3v2Tag", &kestrel::ID3Tag::GetID3v2Tag,
               "Reads the ID3v2 tag; 0 when the file does not exist.");
    // Passing IncludeMP3Info saves a separate GetMP3Info call; without it the audio properties are
    // not asked for.
    ReadMethod(tag, "GetID3v1v2Tag", &kestrel::ID3Tag::GetID3v1v2Tag, "Reads both tags, ID3v1 first.");
    FileMethod(tag, "GetMP3Info", &kestrel::ID3Tag::GetMP3Info, "Reads the properties of the MPEG audio stream.");
    FileMethod(tag, "UpdateID3v1v2Tag", &kestrel::ID3Tag::UpdateID3v1v2Tag, "Writes both tags, ID3v1 first.");
    tag.def(
        "GetID3v1v2TagFromBytes",
        [](TagBox& box, const py::buffer& fileBytes, bool includeMP3Info) {
            // Any object with a buffer is taken, such as bytes, bytearray or memoryview. The
            // content is brought into a ByteString first, while the GIL is held, so the parsing
            // does not depend on a buffer that another thread might change.
            const ByteString bytes = FromPyBuffer(fileBytes);
            return FileOperation(box.lock, [&] { return box.tag.GetID3v1v2TagFromBytes(bytes, includeMP3Info); });
        },
        py::arg("FileBytes"), py::arg("IncludeMP3Info") = false,
        "Reads both tags (and the MPEG audio properties) from the whole content of a file held in memory, with "
        "GetID3v1v2Tag's result codes; nothing on disk is read.");
    tag.def(
        "UpdatedFileBytes",
        [](TagBox& box, const py::buffer& fileBytes, bool updateV1) {
            // Taken over before the operation for the same reason as in GetID3v1v2TagFromBytes.
            // The caller's buffer is not written to; the new content comes back as a separate
            // bytes object.
            const ByteString bytes = FromPyBuffer(fileBytes);
            return ToPyBytes(FileOperation(box.lock, [&] { return box.tag.UpdatedFileBytes(bytes, updateV1); }));
        },
        py::arg("FileBytes"), py::arg("UpdateV1") = false,
        "The whole content that UpdateID3v2Tag (and with UpdateV1 first UpdateID3v1Tag) would leave in a file "
        "holding these bytes, rendered in memory; nothing is written. Raises kestrel.Error with the number the "
        "updates would give.");
    // The parameter type limits the number to 0 to 255; anything else is a TypeError and does not
    // reach the genre table.
    tag.def(
        "GetGenreFromByte",
        [](TagBox& box, std::uint8_t genreIndex) {
            return ToPyText(Quick(box.lock, [&] { return box.tag.GetGenreFromByte(genreIndex); }));
        },
        py::arg("GenreIndex"), "The name of an ID3v1 genre number; \"\" for a number without one.");

    ReadOnly<bool>(tag, "TagPresentV1", &kestrel::ID3Tag::TagPresentV1, "True when the last read found a trailer.");
    // Naming std::string is required here and in the lines that follow: TitleV1 is both getter and
    // setter, and T decides which overload each argument means.
    ReadWrite<std::string>(tag, "TitleV1", &kestrel::ID3Tag::TitleV1, &kestrel::ID3Tag::TitleV1, "ID3v1 title.");
    ReadWrite<std::string>(tag, "ArtistV1", &kestrel::ID3Tag::ArtistV1, &kestrel::ID3Tag::ArtistV1, "ID3v1 artist.");
    ReadWrite<std::string>(tag, "AlbumV1", &kestrel::ID3Tag::AlbumV1, &kestrel::ID3Tag::AlbumV1, "ID3v1 album.");
    ReadWrite<std::string>(tag, "YearV1", &kestrel::ID3Tag::YearV1, &kestrel::ID3Tag::YearV1, "ID3v1 year.");
    ReadWrite<std::string>(tag, "CommentsV1", &kestrel::ID3Tag::CommentsV1, &kestrel::ID3Tag::CommentsV1,
                           "ID3v1 comment.");
    // A value outside the range is refused by pybind11 with a TypeError; it does not wrap, so 256
    // never ends up as track 0.
    ReadWrite<std::uint8_t>(tag, "TrackV1", &kestrel::ID3Tag::TrackV1, &kestrel::ID3Tag::TrackV1,
                            "ID3v1.1 track number (0: none), 0..255.");
    ReadWrite<std::uint8_t>(tag, "GenreV1", &kestrel::ID3Tag::GenreV1, &kestrel::ID3Tag::GenreV1,
                            "ID3v1 genre number, 0..255; 255 keeps the genre of an existing trailer.");
    // This is a method of its own because assigning 255 to GenreV1 already has another meaning, to
    // keep the genre that the file has.
    tag.def(
        "ClearGenreV1", [](TagBox& box) { Quick(box.lock, [&] { box.tag.ClearGenreV1(); }); },
        "Sets GenreV1 to 255 and has the next UpdateID3v1Tag write 255 (no genre), over the genre of an existing "
        "trailer too; a GenreV1 set or a read of the trailer undoes it.");

    ReadOnly<std::int32_t>(tag, "FileSize", &kestrel::ID3Tag::FileSize, "File size in bytes.");
    ReadOnly<double>(tag, "Length", &kestrel::ID3Tag::Length, "Play length in whole seconds.");
    ReadOnly<std::string>(tag, "Layer", &kestrel::ID3Tag::Layer, "MPEG layer: \"1\", \"2\" or \"3\".");
    ReadOnly<std::string>(tag, "Version", &kestrel::ID3Tag::Version, "MPEG version: \"1.0\", \"2.0\" or \"2.5\".");
    ReadOnly<std::string>(tag, "Encoding", &kestrel::ID3Tag::Encoding, "Bit rate in kbit/s, as text.");
    ReadOnly<double>(tag, "Audio", &kestrel::ID3Tag::Audio, "Sampling rate in Hz.");
    ReadOnly<bool>(tag, "CRCProtection", &kestrel::ID3Tag::CRCProtection, "The frames carry a CRC.");
    ReadOnly<bool>(tag, "Copyrighted", &kestrel::ID3Tag::Copyrighted, "The copyright bit.");
    ReadOnly<bool>(tag, "Original", &kestrel::ID3Tag::Original, "The original bit.");
    ReadOnly<std::string>(tag, "Emphasis", &kestrel::ID3Tag::Emphasis, "Emphasis, in words.");
    ReadOnly<std::string>(tag, "ChannelMode", &kestrel::ID3Tag::ChannelMode, "Channel mode, in words.");
    // Need not agree with Length, which includes the encoder's delay and padding and is cut to
    // whole seconds; on a short file the difference can be seen.
    ReadOnly<double>(tag, "LengthMs", &kestrel::ID3Tag::LengthMs,
                     "Play length in whole milliseconds, without the encoder delay and padding of a LAME tag.");
    ReadOnly<std::string>(tag, "Encoder", &kestrel::ID3Tag::Encoder,
                          "The encoder string of the LAME tag (\"LAME3.100\"); \"\" without one.");
    // The getter returns the struct by value, so Python holds a snapshot: numbers fetched before
    // another GetMP3Info stay as they were.
    ReadOnly<kestrel::MP3Info>(tag, "MP3Info", &kestrel::ID3Tag::MP3Info,
                               "The stream in numbers (exact length, frame count, where the audio lies) as the last "
                               "analysis that gave 0 measured it; version NONE otherwise.");
    ReadOnly<std::string>(tag, "GenreList", &kestrel::ID3Tag::GenreList, "Every ID3v1 genre name, in one text.");
    ReadOnly<bool>(tag, "TagPresentV2", &kestrel::ID3Tag::TagPresentV2, "True when the last read found an ID3v2 tag.");

    ReadWrite<std::string>(tag, "TempoV2", &kestrel::ID3Tag::TempoV2, &kestrel::ID3Tag::TempoV2, "MusicMatch tempo.");
    ReadWrite<std::string>(tag, "MoodV2", &kestrel::ID3Tag::MoodV2, &kestrel::ID3Tag::MoodV2, "MusicMatch mood.");
    ReadWrite<std::string>(tag, "SituationV2", &kestrel::ID3Tag::SituationV2, &kestrel::ID3Tag::SituationV2,
                           "MusicMatch situation.");
    ReadWrite<std::string>(tag, "PreferenceV2", &kestrel::ID3Tag::PreferenceV2, &kestrel::ID3Tag::PreferenceV2,
                           "MusicMatch preference.");

    // The collection type is stated for the same reason as T above: PicturesV2 names a getter and
    // a setter, and the parameter types of CollectionProperty tell them apart.
    CollectionProperty<kestrel::PicturesV2>(tag, "PicturesV2", &kestrel::ID3Tag::PicturesV2,
                                            &kestrel::ID3Tag::PicturesV2,
                                            "The attached pictures; setting copies the pictures given.");
    CollectionProperty<kestrel::CommentsV2>(tag, "CommentsV2", &kestrel::ID3Tag::CommentsV2,
                                            &kestrel::ID3Tag::CommentsV2,
                                            "The comments; setting copies the comments given.");

    // There is no setter, so chapters cannot be assigned from another tag; they are changed
    // through the object returned, which shares this tag's lock.
    tag.def_property_readonly(
        "ChaptersV2",
        [](TagBox& box) {
            return Ref<kestrel::ChaptersV2>{Quick(box.lock, [&] { return box.tag.ChaptersV2(); }), box.lock};
        },
        "The chapters (CHAP) and their table of contents (CTOC), written by the next UpdateID3v2Tag when changed.");
    // Returned as a bare shared_ptr without the lock, unlike the collections above, because a
    // listing is replaced and never changed. One fetched before an update goes on showing the old
    // frames; fetch it again to see the new ones.
    ReadOnly<std::shared_ptr<kestrel::FramesV2>>(
        tag, "FramesV2", &kestrel::ID3Tag::FramesV2,
        "Every frame of the ID3v2 tag in tag order, as the last read or update found it in the file (pending "
        "changes show after the update).");
    // TextMethod takes the parameter types from the member pointer, so only the Python names are
    // listed, in the order of the C++ parameters. A swapped pair would compile and mix up the
    // arguments of callers that use keywords.
    TextMethod(tag, "GetUserTextV2", &kestrel::ID3Tag::GetUserTextV2,
               "The text of the TXXX frame of that description (exact, case-sensitive); \"\" when there is none. "
               "The strings of a multi-string frame are joined by NUL characters.",
               py::arg("Description"));
    TextMethod(tag, "SetUserTextV2", &kestrel::ID3Tag::SetUserTextV2,
               "Changes the TXXX frame of that description or adds one; an empty text removes it (and a set "
               "leaves one frame of a description). Returns 0.",
               py::arg("Description"), py::arg("Text"));
    // Kept apart from the user texts: a TXXX and a WXXX frame may have the same description
    // without affecting each other.
    TextMethod(tag, "GetUserURLV2", &kestrel::ID3Tag::GetUserURLV2,
               "The link of the WXXX frame of that description; \"\" when there is none.", py::arg("Description"));
    TextMethod(tag, "SetUserURLV2", &kestrel::ID3Tag::SetUserURLV2,
               "Changes the WXXX frame of that description or adds one; an empty link removes it. Returns 0.",
               py::arg("Description"), py::arg("URL"));
    // Both arguments default to "", but they do not mean the same: an empty language matches any,
    // while an empty description looks for a frame whose description is empty.
    TextMethod(tag, "GetLyricsV2", &kestrel::ID3Tag::GetLyricsV2,
               "The unsynchronised lyrics (USLT) of that description and three-letter language; an empty "
               "language finds the first frame of the description in any language.",
               py::arg("Description") = "", py::arg("Language") = "");
    // The lyrics come first and have no default, so removing a frame takes an explicit empty text
    // and cannot happen through a forgotten argument.
    TextMethod(tag, "SetLyricsV2", &kestrel::ID3Tag::SetLyricsV2,
               "Sets the lyrics of that description and language (a new frame without one gets \"XXX\"); an "
               "empty text removes the frame. Returns 0.",
               py::arg("Lyrics"), py::arg("Description") = "", py::arg("Language") = "");
    ReadOnly<std::int32_t>(tag, "TagVersionV2", &kestrel::ID3Tag::TagVersionV2,
                           "The version of the ID3v2 tag as the last read or update found it: 2, 3 or 4; 0 without "
                           "a tag.");
    ReadWrite<std::int32_t>(tag, "UpdateVersionV2", &kestrel::ID3Tag::UpdateVersionV2,
                            &kestrel::ID3Tag::UpdateVersionV2,
                            "The version that updates write: 3 or 4, converting the tag when it has the other; 0 "
                            "keeps the tag's own version (2.2 becomes 2.3). Another number is error 5.");
    ReadOnly<std::string>(tag, "DroppedFramesV2", &kestrel::ID3Tag::DroppedFramesV2,
                          "The ids of the frames that the last update left out because the version written has no "
                          "form for them, separated by spaces; \"\" when none were.");
    ReadOnly<bool>(tag, "TruncatedV2", &kestrel::ID3Tag::TruncatedV2,
                   "True when the ID3v2 tag that the last read found runs past the end of the file (a file cut "
                   "short): the frames read are those the file holds whole, and UpdateID3v2Tag refuses the file "
                   "with error 57.");
    ReadOnly<std::string>(tag, "LastWriteV2", &kestrel::ID3Tag::LastWriteV2,
                          "How the last UpdateID3v2Tag or RemoveID3v2Tag put the tag into the file: \"unchanged\" "
                          "(nothing written), \"in place\", \"rewritten\" (a new file renamed over the old one) or "
                          "\"copied back\" (the new content copied into the file, which keeps its identity); \"\" "
                          "before either and after one that wrote nothing.");
    // Writes nothing but still counts as a file operation, as it has to read the tag that the file
    // holds now. The answer is for that moment and for the changes pending in the object; either
    // may be different by the time of the update.
    tag.def(
        "DroppedByUpdateV2",
        [](TagBox& box, const FileName& fileName) {
            return ToPyText(FileOperation(box.lock, [&] { return box.tag.DroppedByUpdateV2(fileName.bytes); }));
        },
        py::arg("FileName"),
        "What UpdateID3v2Tag(FileName) would drop now (ids separated by spaces, as DroppedFramesV2 gives them "
        "after it), found by rendering the tag in memory: nothing is written and the object stays as it is. Raises "
        "where the update would fail on the file's tag.");
    tag.def(
        "PreviewUpdateV2",
        [](TagBox& box, const FileName& fileName) {
            // The preview is held as a C++ value, and the dicts below are built from it after the
            // operation has returned, so no Python object is made while it runs.
            const kestrel::UpdatePreview preview =
                FileOperation(box.lock, [&] { return box.tag.PreviewUpdateV2(fileName.bytes); });
            py::list frames, dropped;
            // The entries keep the order of the tag to be written. Each py::arg becomes a key of
            // the dict, so these names are part of the interface that scripts rely on.
            for (const kestrel::UpdatePreview::Frame& f : preview.frames)
                frames.append(py::dict(py::arg("id") = ToPyText(f.id), py::arg("key") = ToPyText(f.key),
                                       py::arg("size") = f.size, py::arg("kept") = f.kept));
            for (const std::string& id : preview.dropped)
                dropped.append(ToPyText(id));
            // The dict is detached from the tag: changing it has no effect on what the update
            // writes.
            return py::dict(py::arg("version") = preview.version, py::arg("frames") = frames,
                            py::arg("dropped") = dropped, py::arg("unchanged") = preview.unchanged);
        },
        py::arg("FileName"),
        "The tag that UpdateID3v2Tag(FileName) would write now, rendered in memory: a dict with \"version\" (3 or "
        "4; 0 for no tag), \"frames\" in order (each a dict of \"id\", \"key\" (the identity key), \"size\" "
        "and \"kept\" (the file's own bytes)), \"dropped\" (ids the version has no form for) and "
        "\"unchanged\". Nothing is written and the object stays as it is. Raises where the update would fail on "
        "the file's tag.");
    // Keys must be a list or another sequence of texts. pybind11 does not take a str for one, so
    // passing "TPE1" alone raises a TypeError and is not read as the four keys T, P, E and 1.
    tag.def(
        "CopyFramesV2",
        [](TagBox& box, const FileName& sourceFile, const std::vector<std::string>& keys) {
            // The lock is the one of this tag; the source is a file and not another ID3Tag, so no
            // second lock is needed.
            return FileOperation(box.lock, [&] { return box.tag.CopyFramesV2(sourceFile.bytes, keys); });
        },
        py::arg("SourceFile"), py::arg("Keys"),
        "Copies from the tag of SourceFile, as pending changes, every frame of the identity keys given "
        "(\"TPE1\", \"TXXX:description\", \"COMM:description:eng\"), converted into the version the next update "
        "writes; the object's frames of those keys that the source lacks go, the others stay. Returns 0, 5 for "
        "a UFID, PRIV or POPM that cannot be written as the source holds it, or the error of reading the source.");
    // This and the settings below are kept in the object and act on the operations that come after
    // them, so they have to be set before the read or update they are meant for.
    ReadWrite<bool>(tag, "MP3FilesOnly", &kestrel::ID3Tag::MP3FilesOnly, &kestrel::ID3Tag::MP3FilesOnly,
                    "True: updates and removals write only a file that holds MPEG audio, an ID3v2 tag or an ID3v1 "
                    "trailer, judged on the file as it is once locked for the write; another file is left as it is "
                    "and the operation gives 13. False (the default): any regular file.");
    ReadWrite<bool>(tag, "InPlaceWritesV2", &kestrel::ID3Tag::InPlaceWritesV2, &kestrel::ID3Tag::InPlaceWritesV2,
                    "False (the default): a tag that changes size in a folder that takes no new file fails with 70. "
                    "True: such a file is rewritten in place, its audio moved within it, without a recovery record "
                    "(a kill during the move leaves it torn); only the file read, never another put in its place.");
    // Since the data is fetched later, a script that replaces or deletes the file between the read
    // and the first access gets an error there, and not at the read.
    ReadWrite<bool>(tag, "LazyPicturesV2", &kestrel::ID3Tag::LazyPicturesV2, &kestrel::ID3Tag::LazyPicturesV2,
                    "True: the reads that follow leave the data of APIC, PIC and GEOB frames of 16 KiB and more in "
                    "the file, read when first asked, only while the file is still the one read (else kestrel.Error "
                    "75); the frames are listed with their sizes as always. False (the default): read whole.");
    // Has to be set before the read: strings that were already read are not converted again, so a
    // change afterwards calls for another read.
    ReadWrite<std::string>(
        tag, "ReadCodePageV2", &kestrel::ID3Tag::ReadCodePageV2, &kestrel::ID3Tag::ReadCodePageV2,
        "The code page (\"CP1251\", \"Shift-JIS\", ...) in which the reads that follow take the "
        "strings of ISO-8859-1 frames; \"ISO-8859-1\" by default. A string that is no text of it stays "
        "as ISO-8859-1 gives it; nothing is written by it. Another name raises kestrel.Error 5.");
    ReadOnly<std::string>(tag, "PendingCopy", &kestrel::ID3Tag::PendingCopy,
                          "What the last tag read found beside the file: \"\" when nothing; else the path of a "
                          "record of a write that a kill cut short (the file was read as it is; the next update, "
                          "removal or kestrel clean finishes it) or of one that Kestrel does not act on, and why.");
    // An empty key, the default, takes every frame of the id, so there is no way to pick out only
    // the frames whose description is empty.
    TextMethod(tag, "RemoveFramesV2", &kestrel::ID3Tag::RemoveFramesV2,
               "Marks every frame of that id for removal at the next update; a non-empty key takes only those whose "
               "description (COMM, USLT, APIC, TXXX, WXXX, GEOB), owner (UFID, PRIV) or email (POPM) equals it. "
               "Returns how many were marked.",
               py::arg("ID"), py::arg("Key") = "");
    tag.def(
        "AddFrameV2",
        [](TagBox& box, const std::string& id, const py::bytes& body) {
            // Copied out of the Python object before the locked call. The length comes from the
            // object, so zero bytes inside the body are kept and do not end it.
            const std::string bytes = body;
            return Quick(box.lock, [&] { return box.tag.AddFrameV2(id, ByteString(bytes.begin(), bytes.end())); });
        },
        py::arg("ID"), py::arg("Body"),
        "Adds a PRIV, UFID or POPM frame with that body (as FrameV2.Body gives it) at the next update; 5 for "
        "another id or a body that is not exactly what the frame's fields are written as.");
    // Shared by the two getters of text lists. Out converts a single std::string but not a vector
    // of them, which is why these members are written out and do not use TextMethod.
    const auto texts = [](const std::vector<std::string>& values) {
        py::list out;
        for (const std::string& value : values)
            out.append(ToPyText(value));
        return out;
    };
    // The lambda captures the helper by copy; a reference would dangle, since the local ends with
    // BindID3Tag while the binding lives on.
    tag.def(
        "GetTextsV2",
        [texts](TagBox& box, const std::string& name, const std::string& separator) {
            // With an ID3v2.3 text "A/B", a call without a separator gives the one value "A/B",
            // and with "/" it gives "A" and "B". The default is empty so that a name that contains
            // a slash is not torn apart unasked.
            return texts(Quick(box.lock, [&] { return box.tag.GetTextsV2(name, separator); }));
        },
        py::arg("FrameName"), py::arg("Separator") = "",
        "The values of a text frame one by one: an ID3v2.4 list; a 2.3 text is one value unless split on the "
        "Separator given.");
    // The default separator differs from that of GetTextsV2. Two values joined with "/" in a 2.3
    // tag come back as one unless the reader passes the "/" as well.
    tag.def(
        "SetTextsV2",
        [](TagBox& box, const std::string& name, const std::vector<std::string>& values, const std::string& separator) {
            // The values are a converted copy of the Python list, so changing the list after the
            // call does not alter the pending frame. A single str is refused here too, and does
            // not become one value for each character.
            return Quick(box.lock, [&] { return box.tag.SetTextsV2(name, values, separator); });
        },
        py::arg("FrameName"), py::arg("Values"), py::arg("Separator") = "/",
        "Sets a text frame to these values at the next update: a list in ID3v2.4; in 2.3 joined with \"/\" (TPE1, "
        "TCOM, TEXT, TOLY, TOPE) or the Separator. 5 for a name that is no text frame or a value with NUL.");
    tag.def(
        "GetUserTextsV2",
        [texts](TagBox& box, const std::string& description, const std::string& separator) {
            return texts(Quick(box.lock, [&] { return box.tag.GetUserTextsV2(description, separator); }));
        },
        py::arg("Description"), py::arg("Separator") = "", "The values of the TXXX frame of that description.");
    // The description selects the frame and is never one of the values, so the description of an
    // existing frame cannot be changed this way.
    tag.def(
        "SetUserTextsV2",
        [](TagBox& box, const std::string& description, const std::vector<std::string>& values,
           const std::string& separator) {
            return Quick(box.lock, [&] { return box.tag.SetUserTextsV2(description, values, separator); });
        },
        py::arg("Description"), py::arg("Values"), py::arg("Separator") = "/",
        "Sets the TXXX frame of that description to these values at the next update.");
    // The default address is turned into a Python string once, when the class is bound. Ratings
    // under other addresses are separate, so a 0 here does not mean that the tag has no rating at
    // all.
    tag.def(
        "GetRatingV2",
        [](TagBox& box, const std::string& email) {
            return Quick(box.lock, [&] { return box.tag.GetRatingV2(email); });
        },
        py::arg("Email") = kestrel::kDefaultRatingEmail,
        "The POPM rating under that e-mail (Windows Media Player's by default): 1 to 255, 0 unknown or none.");
    tag.def(
        "GetRatingCountV2",
        [](TagBox& box, const std::string& email) {
            return Quick(box.lock, [&] { return box.tag.GetRatingCountV2(email); });
        },
        py::arg("Email") = kestrel::kDefaultRatingEmail, "The play count that the POPM of that e-mail keeps; 0 none.");
    // Every parameter has a default because the address comes first: SetRatingV2(Rating=255) rates
    // under the default address. A call without any argument is valid too and sets the rating to
    // 0.
    tag.def(
        "SetRatingV2",
        [](TagBox& box, const std::string& email, std::int32_t rating, double count) {
            // The rating is a 32-bit integer and not a byte, so that 256 reaches the library and
            // gives result 5; with a std::uint8_t pybind11 would raise a TypeError instead. The
            // count of -1.0 stands for "no play count", which 0 could not express.
            return Quick(box.lock, [&] { return box.tag.SetRatingV2(email, rating, count); });
        },
        py::arg("Email") = kestrel::kDefaultRatingEmail, py::arg("Rating") = 0, py::arg("Count") = -1.0,
        "Sets the POPM of that e-mail at the next update: rating 0 to 255, the play count it keeps (negative: "
        "none). 5 for a rating out of range or an empty e-mail.");
    tag.def(
        "GetPlayCountV2", [](TagBox& box) { return Quick(box.lock, [&] { return box.tag.GetPlayCountV2(); }); },
        "The play counter (PCNT); 0 without one.");
    // The count is a double, which holds whole numbers exactly up to 2 to the power of 53, far
    // beyond the range of a 32-bit integer.
    tag.def(
        "SetPlayCountV2",
        [](TagBox& box, double count) { return Quick(box.lock, [&] { return box.tag.SetPlayCountV2(count); }); },
        py::arg("Count"), "Sets the play counter (PCNT) at the next update; 5 for a negative count.");
    // The return type is spelled out because the lambda returns None in one place and a tuple in
    // the other, which could not be deduced as one type.
    tag.def(
        "GetSyncedLyricsV2",
        [](TagBox& box, const std::string& description, const std::string& language) -> py::object {
            const std::optional<kestrel::SyncedLyrics> lyrics =
                Quick(box.lock, [&] { return box.tag.GetSyncedLyricsV2(description, language); });
            // The optional separates a missing frame from one without lines: the first gives None,
            // the second a tuple with an empty list.
            if (!lyrics)
                return py::none();
            py::list lines;
            for (const kestrel::FrameV2::TimedText& line : lyrics->lines)
                lines.append(py::make_tuple(line.time, ToPyText(line.text)));
            // One line at 1.5 seconds comes out as (2, 1, [(1500, "Hello")]). The order is not
            // that of SetSyncedLyricsV2, which takes the lines first and the format and type last,
            // so the tuple has to be unpacked and passed by keyword to write it back.
            return py::make_tuple(lyrics->timeFormat, lyrics->contentType, lines);
        },
        py::arg("Description") = "", py::arg("Language") = "",
        "The synced lyrics (SYLT) of that description and language (\"\": any) as (time format: 1 MPEG frames, "
        "2 milliseconds; content type: 1 lyrics, ...; [(time, text), ...]); None without such a frame.");
    // The lines are converted before the body runs: each must be a pair of a whole number and a
    // text. A negative time, or a float such as 1.5, is a TypeError and leaves the pending lyrics
    // alone.
    tag.def(
        "SetSyncedLyricsV2",
        [](TagBox& box, const std::vector<std::pair<std::uint32_t, std::string>>& lines, const std::string& description,
           const std::string& language, std::int32_t timeFormat, std::int32_t contentType) {
            // Filled before Quick is entered, so the lock is held only for the call that stores
            // the result.
            kestrel::SyncedLyrics lyrics;
            lyrics.timeFormat = timeFormat;
            lyrics.contentType = contentType;
            // The lines are passed on in the order given and are not sorted here; an empty list
            // leaves lyrics.lines empty, which is the request to remove the frame.
            for (const auto& [time, text] : lines)
                lyrics.lines.push_back({time, text});
            return Quick(box.lock, [&] { return box.tag.SetSyncedLyricsV2(lyrics, description, language); });
        },
        py::arg("Lines"), py::arg("Description") = "", py::arg("Language") = "",
        py::arg("TimeFormat") = kestrel::SyncedLyrics::kMilliseconds, py::arg("ContentType") = 1,
        "Sets the SYLT of that description and language at the next update to these (time, text) lines; no "
        "lines removes it. 5, nothing changed, for a time format other than 1 or 2, a content type outside 0 to "
        "8, a language that is not three ISO-8859-1 characters or a NUL in a text.");
    // LRC text is a plain string in both directions, so these two fit TextMethod, where the
    // line-by-line members above needed lambdas of their own.
    TextMethod(tag, "GetSyncedLyricsLRCV2", &kestrel::ID3Tag::GetSyncedLyricsLRCV2,
               "The synced lyrics of that description and language as LRC text; \"\" without them or for times "
               "in MPEG frames.",
               py::arg("Description") = "", py::arg("Language") = "");
    // The setter has no argument for a time format or content type, so lyrics that need others
    // than milliseconds and plain lyrics have to go through SetSyncedLyricsV2.
    TextMethod(tag, "SetSyncedLyricsLRCV2", &kestrel::ID3Tag::SetSyncedLyricsLRCV2,
               "Sets the SYLT of that description and language from LRC text (milliseconds, lyrics); text "
               "without timed lines removes it. 5, nothing changed, for text that is not UTF-8 or has a bad time "
               "stamp.",
               py::arg("LRC"), py::arg("Description") = "", py::arg("Language") = "");
}

} // namespace kestrel::python
