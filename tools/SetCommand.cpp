/*
 * Turns the options of the set subcommand into edits of the ID3v1 trailer and the ID3v2 tag. Run
 * checks the arguments and gathers them in a V1 and a V2 plan, before RunBatch is called, so a
 * malformed option stops the command with no file changed. The plans go into a FileEdit whose
 * apply function changes one tag in memory; EditFile or EditAndConvert then handles each file with
 * it. Track numbers that depend on the file, and the rewrites of --replace and --case, are wrapped
 * around that function per file, so they act on the fields already set.
 */
#include "SetCommand.h"

#include "Batch.h"
#include "GenreArgument.h"
#include "LanguageCode.h"
#include "SetPlan.h"
#include "TagReads.h"
#include "EditAndConvert.h"
#include "EditFile.h"
#include "FieldRewrite.h"
#include "Regex.h"
#include "ShownText.h"
#include "TagRegions.h"
#include "TextArgument.h"

#include <kestrel/Catalogue.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/LRC.h>
#include <kestrel/Latin1.h>
#include <kestrel/TextValues.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

namespace kestrel::tool {

namespace {

// An empty text is not a number, which is what makes the callers refuse "7/" and "/12".
bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "7" or "7/12", the number in the set and the size of the set; empty
// clears it.
void CheckTrack(const std::string& track, const char* option = "--track")
{
    // Without a slash, substr(0, npos) is the whole text, so "7" is checked once and "7/12" in two
    // halves. "7/12/3" fails because its second half, "12/3", holds a slash.
    const std::size_t slash = track.find('/');
    if (track.empty() ||
        (AllDigits(track.substr(0, slash)) && (slash == std::string::npos || AllDigits(track.substr(slash + 1)))))
        return;
    throw CLI::ValidationError(option, "expected a number or number/total (7 or 7/12), got '" + track + "'");
}

// The track numbers of --auto-number: each file's place among the files of
// the batch in its folder, in the batch's order, and their count.
std::vector<std::pair<std::size_t, std::size_t>> AutoNumbers(const std::vector<SongFile>& files)
{
    // The folder is normalised so that "a/./x.mp3" and "a/y.mp3" count as one folder. Files that
    // carry an error are left out, so they take no number and do not raise the total.
    std::map<std::string, std::vector<std::size_t>> byFolder;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].error == 0)
            byFolder[std::filesystem::path(files[i].path).parent_path().lexically_normal().string()].push_back(i);
    // The result runs parallel to files, so a position in the batch is also an index here; a file
    // with an error keeps {0, 0}. For the files a/x, b/y, a/z it is {1, 2}, {1, 1}, {2, 2}.
    std::vector<std::pair<std::size_t, std::size_t>> numbers(files.size(), {0, 0});
    for (const auto& [folder, positions] : byFolder)
        for (std::size_t k = 0; k < positions.size(); ++k)
            numbers[positions[k]] = {k + 1, positions.size()};
    return numbers;
}

// The trailer keeps the track number alone, 0 to 255.
std::uint8_t TrackByte(const std::string& track)
{
    // Relies on CheckTrack having passed the text, so that the part before the slash is empty or
    // all digits: "7/12" gives 7, and an empty track gives 0.
    const std::string number = track.substr(0, track.find('/'));
    if (number.empty())
        return 0;
    // The length is tested first, so std::stoul sees three digits at most and cannot go out of
    // range. "255" passes and "256" does not.
    if (number.size() > 3 || std::stoul(number) > 255)
        throw CLI::ValidationError("--track", "the ID3v1 track is a number from 0 to 255 (or use --v2)");
    return static_cast<std::uint8_t>(std::stoul(number));
}

// "2026" or "2026-05-01"; the trailer takes the year.
SetPlan::Date DateArgument(const std::string& text)
{
    // An empty argument gives a date with all parts empty, which Run takes as the wish to remove
    // the year.
    if (text.empty())
        return {};
    const std::string year = text.substr(0, 4);
    if (AllDigits(year) && text.size() == 4)
        return {text, year, ""};
    // The length is tested before the dashes are indexed, so a short text never reaches text[4] or
    // text[7].
    if (AllDigits(year) && text.size() == 10 && text[4] == '-' && text[7] == '-' && AllDigits(text.substr(5, 2)) &&
        AllDigits(text.substr(8, 2))) {
        const int month = std::stoi(text.substr(5, 2));
        const int day = std::stoi(text.substr(8, 2));
        // The last part is day then month, the order of TDAT: "2026-05-01" gives the year "2026"
        // and "0105".
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31)
            return {text, year, text.substr(8, 2) + text.substr(5, 2)};
    }
    throw CLI::ValidationError("--year", "expected a year (2026) or a date (2026-05-01), got '" + text + "'");
}

// Frames that a tag may hold many of, told apart by a description, owner
// or e-mail address: a name alone reaches the first of them, whichever it
// is, or none, so --frame neither sets nor removes them.
constexpr std::array<const char*, 10> kFramesWithOwners = {
    "TXXX", "PRIV", "UFID", "POPM", "GEOB", "AENC", "ENCR", "GRID", "LINK", "SYLT",
};

bool HasOwner(const std::string& name)
{
    return std::find(kFramesWithOwners.begin(), kFramesWithOwners.end(), name) != kFramesWithOwners.end();
}

// URL frames are ISO-8859-1 by format.
bool Latin1Text(const std::string& text)
{
    // The order matters: the text must be valid UTF-8 before asking whether its characters fit
    // ISO-8859-1 means anything.
    return IsUtf8(text) && FitsLatin1(text);
}

// DESC=VALUE of --txxx and --url: the description up to the first "=".
SetPlan::Described DescribedArgument(const char* option, const std::string& argument)
{
    // Later equals signs belong to the value: "a=b=c" gives the description "a" and the value
    // "b=c". An empty value is passed on, since it asks for removal.
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos)
        throw CLI::ValidationError(option, "expected DESC=VALUE, got '" + Shown(argument) + "'");
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// ID[:DESC] of --delete-frame: a frame id of ID3v2.2 (three characters) or
// later (four), upper case letters and digits, and a key after the first ":".
SetPlan::Described DeletionArgument(const std::string& argument)
{
    // Without a colon the whole argument is the id. The id is raised to upper case before it is
    // checked, so "txxx:Mood" gives TXXX with the key "Mood", whose case is kept.
    const std::size_t colon = argument.find(':');
    std::string id = argument.substr(0, colon);
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const bool wellFormed =
        (id.size() == 3 || id.size() == 4) && std::isupper(static_cast<unsigned char>(id[0])) &&
        std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c); });
    if (!wellFormed)
        throw CLI::ValidationError("--delete-frame", "expected a frame id such as TXXX or PRIV, got '" +
                                                         Shown(argument.substr(0, colon)) + "'");
    // An empty key stands for every frame of that id. "PRIV:" is therefore refused: it would
    // otherwise do the same as "PRIV" and remove them all, though the colon shows that a key was
    // meant.
    const std::string key = colon == std::string::npos ? std::string() : argument.substr(colon + 1);
    if (colon != std::string::npos && key.empty())
        throw CLI::ValidationError("--delete-frame", "nothing after ':' in '" + Shown(argument) +
                                                         "': give a description, owner or e-mail, or the id alone");
    return {id, key};
}

// The timed lines of an LRC file in milliseconds, as a SYLT frame holds
// them; a file that is not UTF-8 or whose time stamps do not read is
// refused before any file is touched.
SyncedLyrics SyncedLyricsArgument(const std::string& name)
{
    const std::string text = ReadTextArgument("--synced-lyrics", name);
    LRCLyrics parsed;
    // A parse error is turned into a validation error, so that bad lyrics are reported like any
    // other bad argument, with the name of the file or of standard input.
    try {
        parsed = ParseLRC(text);
    } catch (const Error& e) {
        throw CLI::ValidationError("--synced-lyrics", Shown(name == "-" ? "standard input" : name) + ": " + e.what());
    }
    SyncedLyrics lyrics;
    for (const TimedText& line : parsed.lines) {
        // Checked before the cast to 32 bits below, which would wrap: 4294967296 ms would become 0
        // and put the line at the start of the song.
        if (line.milliseconds > 0xFFFFFFFFLL)
            throw CLI::ValidationError("--synced-lyrics", Shown(name) + ": the time of " + Quoted(line.text) +
                                                              " is past 49 days (2^32 - 1 ms), the most SYLT holds");
        // A zero byte would end the text in the frame.
        if (line.text.find('\0') != std::string::npos)
            throw CLI::ValidationError("--synced-lyrics", Shown(name) + ": a line holds a zero byte");
        lyrics.lines.push_back({static_cast<std::uint32_t>(line.milliseconds), line.text});
    }
    return lyrics;
}

// NAME=VALUE for a frame reached by name; the play counter takes a number.
std::pair<std::string, Value> FrameArgument(const std::string& argument)
{
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos)
        throw CLI::ValidationError("--frame", "expected NAME=VALUE, got '" + argument + "'");
    std::string name = argument.substr(0, equals);
    // Names are taken in any case, and from here on only the upper case form is compared: "tit2=X"
    // sets TIT2.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const std::string value = argument.substr(equals + 1);
    // Refused before the catalogue is asked, so that the message can name the command that does
    // edit these frames.
    if (name == "APIC" || name == "COMM")
        throw CLI::ValidationError("--frame", name + " frames are edited with 'kestrel picture' and 'kestrel comment'");
    // The row found must have exactly this id and be one that a name alone can reach; anything
    // else is reported as unknown.
    const std::optional<CatalogueRow> row = Catalogue::Find(name);
    if (!row || row->ID() != name || !row->ReachedByName())
        throw CLI::ValidationError("--frame", "unknown frame name '" + Shown(name) + "'");
    // An empty value is a removal and a filled one is a write, and each has its own test: removal
    // is refused for frames told apart by an owner, writing for frames that cannot be given as one
    // whole value.
    if (value.empty() && HasOwner(name))
        throw CLI::ValidationError("--frame", name + " cannot be removed with --frame: a tag may hold many, told apart "
                                                     "by description or owner, and a name alone picks none of them");
    if (!value.empty() && !row->WholeValue())
        throw CLI::ValidationError("--frame",
                                   name + " cannot be set with --frame, which writes text frames other than TXXX, "
                                          "URL frames, USLT and PCNT; an empty value removes the frame");
    // An empty value passes this test too, so a URL frame can still be removed.
    if (name[0] == 'W' && !Latin1Text(value))
        throw CLI::ValidationError("--frame", "a URL frame holds ISO-8859-1 characters only: '" + Shown(value) + "'");
    // A filled play count becomes a number and not a text, which Run uses to tell it apart. An
    // empty one falls through to the text value below and removes the frame.
    if (name == "PCNT" && !value.empty()) {
        if (!AllDigits(value))
            throw CLI::ValidationError("--frame", "PCNT takes a play count (digits), got '" + value + "'");
        return {name, Value(std::stod(value))};
    }
    return {name, Value(value)};
}

} // namespace

// Goes by whether the option was on the command line and not by its value, because an empty value
// is a request to clear the field. The option pointer is set in the constructor, so this must not
// be called before that.
bool SetCommand::Text::given() const
{
    return option->count() > 0;
}

// The same test for a repeatable option: one given with an empty text still counts as given.
bool SetCommand::Texts::given() const
{
    return option->count() > 0;
}

SetCommand::SetCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("set", "Write tag fields into the ID3v1 trailer, the ID3v2 tag, or both");
    batch_.AddTo(*app_);
    write_.AddTo(*app_);
    app_->add_flag("--v1", v1_, "Write the ID3v1 trailer, adding one to files without");
    app_->add_flag("--v2", v2_,
                   "Write the ID3v2 tag (without --v1 or --v2: the ID3v2 tag, and the trailer where there is one)");
    // Each text field keeps its option pointer next to its value, which is what given() asks and
    // what the needs and excludes rules refer to.
    const auto text = [this](Text& field, const char* names, const char* help) {
        field.option = app_->add_option(names, field.value, help);
    };
    text(title_, "-t,--title", "Title (TIT2)");
    // An option that fills a vector would by default go on taking the arguments after it, file
    // names included. With allow_extra_args(false) each use takes one value, and several values
    // need the option repeated.
    const auto texts = [this](Texts& field, const char* names, const char* help) {
        field.option = app_->add_option(names, field.values, help)->allow_extra_args(false);
    };
    texts(artist_, "-a,--artist", "Artist (TPE1); repeatable for several artists (see --sep)");
    text(album_, "-A,--album", "Album (TALB)");
    text(year_, "-y,--year", "Year, e.g. 2026, or date, e.g. 2026-05-01 (TYER and TDAT; TDRC in an ID3v2.4 tag)");
    text(comment_, "-c,--comment", "Comment (the ID3v2 comment without description)");
    app_->add_option("--lang", language_,
                     "Language of the comment of -c and of the lyrics of --lyrics and --synced-lyrics, three letters "
                     "(e.g. eng); a new "
                     "frame without one gets XXX, the code of an unknown language, and --lyrics without it changes "
                     "the lyrics of that description in whatever language they are")
        ->check(LanguageCode());
    text(track_, "-T,--track", "Track number, e.g. 7 or 7/12 (TRCK)");
    texts(genre_, "-g,--genre", "Genre by number or name (TCON); repeatable for several; see 'kestrel genres'");
    texts(albumArtist_, "-b,--album-artist", "Album artist (TPE2, ID3v2 only); repeatable for several");
    text(disc_, "-d,--disc", "Disc number, e.g. 1 or 1/2 (TPOS, ID3v2 only)");
    app_->add_flag("--compilation", compilation_, "Mark the album as a compilation (TCMP 1, ID3v2 only)");
    text(playCount_, "--play-count", "The play counter, a whole number (PCNT, ID3v2 only)");
    text(trackTotal_, "-N,--track-total",
         "The number of tracks, M: each file keeps its track number, TRCK N/M (a file without one is left)");
    app_->add_flag("--auto-number", autoNumber_,
                   "Number the tracks 1..n in the order of the files in each folder, with the total (TRCK n/total)");
    text(tempo_, "--tempo", "MusicMatch tempo (ID3v2 only)");
    text(mood_, "--mood", "MusicMatch mood (ID3v2 only)");
    text(situation_, "--situation", "MusicMatch situation (ID3v2 only)");
    text(preference_, "--preference", "MusicMatch preference (ID3v2 only)");
    app_->add_option(
            "--frame", frames_,
            "An ID3v2 text (not TXXX) or URL frame, USLT or PCNT, NAME=VALUE, the ids of ID3v2.4 and of "
            "iTunes included (TDRC, TSOP, TMOO, TCMP, WFED ...); repeatable; empty VALUE removes the frame, "
            "but not one of those told apart by owner (PRIV, UFID, POPM, GEOB ...: see --delete-frame); a text "
            "frame named again takes several values")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE");
    app_->add_option("--txxx", userTexts_,
                     "A user text frame (TXXX) by its description, DESC=VALUE (repeatable; empty VALUE removes it)")
        ->allow_extra_args(false)
        ->type_name("DESC=VALUE");
    app_->add_option("--url", userLinks_,
                     "A user link frame (WXXX) by its description, DESC=URL (repeatable; empty URL removes it)")
        ->allow_extra_args(false)
        ->type_name("DESC=URL");
    lyrics_.option = app_->add_option("--lyrics", lyrics_.value,
                                      "Unsynchronised lyrics (USLT) from a UTF-8 text file, or standard input for -; "
                                      "an empty text removes them (see --lang, --lyrics-description)")
                         ->type_name("FILE|-");
    // Refused without --lyrics, since the description alone would change nothing.
    app_->add_option("--lyrics-description", lyricsDescription_,
                     "Description of the lyrics of --lyrics (default: none)")
        ->needs(lyrics_.option);
    syncedLyrics_.option =
        app_->add_option("--synced-lyrics", syncedLyrics_.value,
                         "Synchronised lyrics (SYLT, in milliseconds) from a UTF-8 LRC file ([mm:ss.xx]text lines; "
                         "[offset:] applied, header tags such as [ar:] left out), or standard input for -; a file "
                         "without timed lines removes them (see --lang, --desc)")
            ->type_name("FILE.lrc|-");
    app_->add_option("--desc", syncedDescription_,
                     "Description of the synced lyrics of --synced-lyrics (default: none)")
        ->needs(syncedLyrics_.option);
    app_->add_option("--delete-frame", deletions_,
                     "Remove every ID3v2 frame of that id (TXXX, PRIV, TDRC, any id the tag holds), ID[:DESC]: with "
                     "DESC only those of that description (COMM, USLT, APIC, TXXX, WXXX, GEOB), owner (UFID, PRIV) "
                     "or e-mail (POPM); repeatable, done before the fields are set")
        ->allow_extra_args(false)
        ->type_name("ID[:DESC]");
    // The option is kept so that --to-v2.4 can exclude it; Run relies on at most one of the two
    // being set.
    CLI::Option* toV23 = app_->add_flag("--to-v2.3", toV23_,
                                        "Write the ID3v2 tag as ID3v2.3, converting a 2.4 tag (TDRC becomes TYER and "
                                        "TDAT ...); the file's line names the frames that 2.3 has no form for");
    app_->add_flag("--to-v2.4", toV24_,
                   "Write the ID3v2 tag as ID3v2.4, converting a 2.3 tag (as "
                   "'kestrel convert' does)")
        ->excludes(toV23);
    app_->add_option("--replace", replacements_,
                     "Replace every match of a regular expression (PCRE2, UTF-8) in a field's text, "
                     "'FIELD/REGEX/REPLACEMENT/' (an i after the last slash: without regard to case), e.g. "
                     "'title/ *\\(Remaster(ed)?\\)//' or 'artist/^(.*), The$/The $1/'. FIELD: title, artist, "
                     "album, albumartist, composer, genre, track, disc, year or a text frame id (TIT3, TSOP ...); "
                     "a slash inside is written \\/; $1 or ${1} in REPLACEMENT is a capture, $$ a dollar sign. "
                     "Each value of a frame is replaced apart, and the trailer's title, artist or album where it "
                     "is written; a value that becomes empty is removed. A match stops at " +
                         std::to_string(Regex::kMatchLimit / 1'000'000) +
                         " million steps: the file is then not written. Repeatable, in order, after the fields "
                         "given and before --case")
        ->allow_extra_args(false)
        ->type_name("FIELD/REGEX/REPLACEMENT/");
    app_->add_option("--case", cases_,
                     "Change the letter case of a field's text, FIELD:upper, FIELD:lower, FIELD:title (the first "
                     "letter of every word) or FIELD:sentence (the first letter of the text), the fields of "
                     "--replace; Latin, Greek and Cyrillic letters, whatever the locale. Repeatable, in order")
        ->allow_extra_args(false)
        ->type_name("FIELD:CASE");
    lists_.AddTo(*app_);
    ratings_.AddTo(*app_);
    // --track, --track-total and --auto-number each decide the TRCK of a file, so any two of them
    // together are refused. The rules come last because they need all three options to exist.
    trackTotal_.option->excludes(track_.option);
    app_->get_option("--auto-number")->excludes(track_.option)->excludes(trackTotal_.option);
}

int SetCommand::Run()
{
    // Neither flag, or both, wants both tags; one flag alone wants only its own. With --v1 alone
    // v1Wanted is true and v2Wanted false.
    const bool v1Wanted = v1_ || !v2_;
    const bool v2Wanted = v2_ || !v1_;

    SetPlan::V1 v1;
    SetPlan::V2 v2;
    v2.v23Separator = lists_.v23Separator;
    // One value goes through SetFrameV2, as it always did; several make a list.
    const auto put = [&](const std::string& name, const std::vector<std::string>& values) {
        if (values.size() > 1)
            v2.texts.emplace_back(name, values);
        else
            v2.frames.emplace_back(name, Value(values.front()));
    };
    // A text frame named twice by --frame takes both values.
    std::vector<std::pair<std::string, std::vector<std::string>>> frameTexts;
    for (const std::string& frame : frames_) {
        auto [name, value] = FrameArgument(frame);
        // Only text frames gather several values. URL frames, USLT and the numeric play count go
        // straight into the plan, one entry for each use.
        if (name[0] != 'T' || value.kind() == Value::Kind::Number) {
            v2.frames.emplace_back(name, value);
            continue;
        }
        auto same = std::find_if(frameTexts.begin(), frameTexts.end(), [&](const auto& f) { return f.first == name; });
        if (same == frameTexts.end())
            same = frameTexts.insert(frameTexts.end(), {name, {}});
        same->second.push_back(value.text());
    }
    // Done after all --frame arguments are read, so that "--frame TCOM=A --frame TCOM=B" makes one
    // frame with A and B and not two writes of which the second replaces the first.
    for (const auto& [name, arguments] : frameTexts)
        put(name, lists_.Values(arguments));
    if (artist_.given()) {
        const std::vector<std::string> artists = lists_.Values(artist_.values);
        // The trailer has room for one text: the artists as show joins them.
        v1.artist = artists.size() > 1 ? DisplayJoin(artists) : artists.front();
        put("TPE1", artists);
    }
    // For fields that both tags hold. The trailer's value is an optional, so an empty text that
    // was given stays distinct from an option not given.
    const auto both = [&](const Text& field, std::optional<std::string>& v1Field, const char* frameName) {
        if (!field.given())
            return;
        v1Field = field.value;
        v2.frames.emplace_back(frameName, Value(field.value));
    };
    both(title_, v1.title, "TIT2");
    both(album_, v1.album, "TALB");
    if (year_.given()) {
        v2.date = DateArgument(year_.value);
        v1.year = v2.date->year;
    }
    if (comment_.given())
        v1.comment = v2.comment = comment_.value;
    v2.language = language_;
    for (const std::string& userText : userTexts_)
        v2.userTexts.push_back(DescribedArgument("--txxx", userText));
    for (const std::string& userLink : userLinks_) {
        // Only the address is tested for ISO-8859-1; the description before the equals sign is
        // not.
        v2.userLinks.push_back(DescribedArgument("--url", userLink));
        if (!Latin1Text(v2.userLinks.back().second))
            throw CLI::ValidationError("--url", "a link holds ISO-8859-1 characters only: '" +
                                                    Shown(v2.userLinks.back().second) + "'");
    }
    for (const std::string& deletion : deletions_)
        v2.deletions.push_back(DeletionArgument(deletion));
    if (lyrics_.given()) {
        v2.lyrics = ReadTextArgument("--lyrics", lyrics_.value);
        v2.lyricsDescription = lyricsDescription_;
    }
    if (syncedLyrics_.given()) {
        v2.syncedLyrics = SyncedLyricsArgument(syncedLyrics_.value);
        v2.syncedDescription = syncedDescription_;
    }
    // 0 means that no conversion was asked for, and leaves the version to EditFile.
    const int version = toV23_ ? 3 : toV24_ ? 4 : 0;
    if (track_.given()) {
        CheckTrack(track_.value);
        // The limit of 255 matters only where the trailer is wanted: "--track 300" is refused by
        // default but accepted with --v2, where it goes into TRCK alone.
        if (v1Wanted)
            v1.track = TrackByte(track_.value);
        v2.frames.emplace_back("TRCK", Value(track_.value));
    }
    if (albumArtist_.given())
        put("TPE2", lists_.Values(albumArtist_.values));
    if (disc_.given()) {
        CheckTrack(disc_.value, "--disc");
        v2.frames.emplace_back("TPOS", Value(disc_.value));
    }
    if (compilation_)
        v2.frames.emplace_back("TCMP", Value("1"));
    if (playCount_.given()) {
        // The play count is carried as a double, which is exact for whole numbers up to 2^53,
        // about 9.007 * 10^15. Fifteen digits stay below that, and also within the range of
        // std::stoull.
        if (!AllDigits(playCount_.value) || playCount_.value.size() > 15)
            throw CLI::ValidationError("--play-count",
                                       "expected a whole number, 0 or more, got '" + Shown(playCount_.value) + "'");
        v2.frames.emplace_back("PCNT", Value(static_cast<double>(std::stoull(playCount_.value))));
    }
    std::optional<std::string> trackTotal;
    if (trackTotal_.given()) {
        // At most four digits and not zero, so 1 to 9999. The number is written afresh below,
        // which drops leading zeros: "012" becomes "12".
        if (!AllDigits(trackTotal_.value) || trackTotal_.value.size() > 4 || std::stoul(trackTotal_.value) == 0)
            throw CLI::ValidationError("--track-total", "expected a number of tracks, got '" + trackTotal_.value + "'");
        trackTotal = std::to_string(std::stoul(trackTotal_.value));
    }
    // Set per file below; the trailer's track where it is written.
    if (autoNumber_ && v1Wanted)
        v1.track = 0;
    if (genre_.given()) {
        std::vector<std::string> genres;
        for (const std::string& value : lists_.Values(genre_.values)) {
            const Genre genre = ParseGenre(value);
            // An empty genre clears the ID3v2 genre and leaves the
            // trailer's, which takes the first genre.
            if (!value.empty() && !v1.genre)
                v1.genre = genre.byte;
            // The warning is given for the first value alone and only where the trailer is wanted,
            // since the other genres go into ID3v2 as text in either case.
            if (genres.empty() && genre.byte == kNoGenre && !genre.text.empty() && v1Wanted && !batch_.quiet)
                std::fprintf(
                    stderr,
                    "kestrel: '%s' is no ID3v1 genre: the ID3v2 genre is the text, the ID3v1 genre 255 (none)\n",
                    Shown(genre.text).c_str());
            genres.push_back(genre.text);
        }
        put("TCON", genres);
    }
    if (ratings_.given())
        v2.ratings = ratings_.Changes();
    // The MusicMatch fields have no place in the trailer. They are optionals as well, so that an
    // empty text given can be told from a field left alone.
    const auto only2 = [](const Text& field, std::optional<std::string>& v2Field) {
        if (field.given())
            v2Field = field.value;
    };
    only2(tempo_, v2.tempo);
    only2(mood_, v2.mood);
    only2(situation_, v2.situation);
    only2(preference_, v2.preference);

    const bool perFileTrack = trackTotal || autoNumber_;
    // Parsed here once for the whole batch. All --replace rules come before all --case rules,
    // whatever their order on the command line; within each option the order given is kept.
    std::vector<FieldRewrite> rewrites;
    for (const std::string& replacement : replacements_)
        rewrites.push_back(ReplaceArgument(replacement));
    for (const std::string& letterCase : cases_)
        rewrites.push_back(CaseArgument(letterCase));
    // Conversion, per-file track numbers and rewrites are work too, though they leave both plans
    // empty, so each is asked about separately.
    if (!v1.any() && !v2.any() && version == 0 && !perFileTrack && rewrites.empty())
        throw CLI::ValidationError("nothing to set: give at least one field");
    // With --v1 alone these options would have nowhere to go, so they are refused instead of
    // dropped. --auto-number is not among them, as the trailer holds a track number too.
    if (!v2Wanted &&
        (v2.tempo || v2.mood || v2.situation || v2.preference || !frames_.empty() || !v2.userTexts.empty() ||
         !v2.userLinks.empty() || v2.lyrics || v2.syncedLyrics || !v2.deletions.empty() || version != 0 ||
         albumArtist_.given() || disc_.given() || compilation_ || trackTotal || playCount_.given() || ratings_.given()))
        throw CLI::ValidationError(
            "--frame, --txxx, --url, --lyrics, --synced-lyrics, --delete-frame, --to-v2.3/2.4, -b, -d, "
            "--compilation, -N, --play-count, --rating, --popm and the MusicMatch fields exist only in ID3v2: "
            "drop --v1 or add --v2");

    // A plan is filled only when its tag is wanted and has something to set; an empty optional
    // makes the steps below leave that tag's fields alone.
    SetPlan plan;
    if (v1Wanted && v1.any())
        plan.v1 = v1;
    if (v2Wanted && v2.any())
        plan.v2 = v2;

    FileEdit edit;
    edit.rendered = true;
    // Without --v1 a trailer is written only where there is one, as mutagen
    // does: a new trailer would hold little more than the fields given.
    if (plan.v1)
        edit.trailer = v1_ ? TrailerWrite::Everywhere : TrailerWrite::WhereThere;
    // Compares an optional, so it is true only when a genre was given and has no ID3v1 number, not
    // when --genre is absent.
    edit.trailerWithoutGenre = plan.v1 && plan.v1->genre == kNoGenre;
    // The ID3v2 tag is also written when no field is planned for it but a conversion or a per-file
    // track number needs it.
    edit.id3v2 = plan.v2.has_value() || version != 0 || (v2Wanted && perFileTrack);
    // Rewrites change the trailer that a file has, as the fields do.
    if (edit.trailer == TrailerWrite::None && v1Wanted && RewritesTrailer(rewrites))
        edit.trailer = TrailerWrite::WhereThere;
    edit.id3v2 = edit.id3v2 || (v2Wanted && !rewrites.empty());
    if (plan.v2) {
        edit.described = SetPlan::SetFrames(*plan.v2);
        for (const auto& [name, value] : plan.v2->frames) {
            if (value.empty())
                edit.removedFrames.push_back(name);
        }
        // An empty year names both TYER and TDAT, since its dayMonth is empty as well. A year
        // alone, such as 2026, names only TDAT, as there is no day to go with the new year.
        if (plan.v2->date && plan.v2->date->text.empty())
            edit.removedFrames.push_back("TYER");
        if (plan.v2->date && plan.v2->date->dayMonth.empty())
            edit.removedFrames.push_back("TDAT");
    }
    const bool reports = write_.reports();
    // The part that is the same for every file. It captures copies of the plan and the flag, so it
    // does not depend on the locals of Run.
    edit.apply = [plan, reports](ID3Tag& tag, const TagRegions& regions,
                                 std::vector<std::string>& removed) -> std::optional<FileOutcome> {
        if (plan.v2 && reports) {
            // Must come before the plan is applied: it looks at what the tag holds now, and
            // afterwards the removed fields would be gone.
            const std::vector<std::string> fields = SetPlan::RemovedFields(*plan.v2, tag);
            removed.insert(removed.end(), fields.begin(), fields.end());
            // The year of an ID3v2.4 tag is its recording time.
            if (plan.v2->date && plan.v2->date->text.empty() && regions.id3v2Version() == 4)
                removed.push_back("TDRC");
        }
        if (plan.v2)
            SetPlan::Apply(*plan.v2, tag, regions.id3v2Version() == 4);
        if (plan.v1)
            SetPlan::Apply(*plan.v1, tag);
        // No outcome means that nothing stops the edit; the wrappers below test for this before
        // they go on.
        return std::nullopt;
    };
    batch_.dryRun = write_.dryRun;
    batch_.json = write_.json;
    batch_.writes = true;
    // Tells EditAndConvert when no field and no track number was asked for besides the new
    // version.
    const bool convertOnly = !plan.v1 && !plan.v2 && !perFileTrack;
    const bool autoNumber = autoNumber_;
    // Works in two stages: RunBatch hands over the list of files first, which numbering needs as a
    // whole, and gets back the job to run on each file with its position in that list.
    return RunBatch(
        batch_,
        [edit, version, convertOnly, trackTotal, autoNumber, rewrites, v1Wanted, v2Wanted,
         this](const std::vector<SongFile>& files) -> PositionedFileJob {
            // Shared, so that copies of the job use one table. It stays empty without
            // --auto-number, and the job uses that emptiness to tell numbering from --track-total.
            auto numbers = std::make_shared<const std::vector<std::pair<std::size_t, std::size_t>>>(
                autoNumber ? AutoNumbers(files) : std::vector<std::pair<std::size_t, std::size_t>>());
            return [edit, version, convertOnly, trackTotal, numbers, rewrites, v1Wanted, v2Wanted,
                    this](ID3Tag& tag, const std::string& file, std::size_t position) {
                // A copy for this file, because its apply function is replaced below by ones that
                // refer to this call's arguments and must not outlive it.
                FileEdit mine = edit;
                if (trackTotal || !numbers->empty()) {
                    mine.apply = [&](ID3Tag& t, const TagRegions& regions, std::vector<std::string>& removed) {
                        // The common fields are set first, so that the number written next
                        // replaces the 0 put into the trailer's plan.
                        std::optional<FileOutcome> stop = edit.apply(t, regions, removed);
                        if (stop)
                            return stop;
                        if (!numbers->empty()) {
                            const auto [number, total] = (*numbers)[position];
                            t.SetFrameV2("TRCK", Value(std::to_string(number) + "/" + std::to_string(total)));
                            // The trailer's track is one byte, so file 256 and later get 0 there,
                            // while TRCK still holds the full number, such as "256/300".
                            t.TrackV1(number <= 255 ? static_cast<std::uint8_t>(number) : 0);
                        } else {
                            // The file's own number, from the frame or else the trailer.
                            std::string number = t.GetFrameV2("TRCK").text();
                            // Only the number is kept and any old total dropped: with -N 12 a TRCK
                            // of "5/10" becomes "5/12".
                            number = number.substr(0, number.find('/'));
                            // The trailer is loaded only when TRCK gave no number, the file has a
                            // trailer and the tag has not read it yet, so that values already in
                            // memory are not read over.
                            if (number.empty() && regions.hasTrailer() && !t.TagPresentV1())
                                t.GetID3v1Tag(file);
                            // A track of 0 in the trailer means no number, so it is not copied
                            // into TRCK.
                            if (number.empty() && t.TagPresentV1() && t.TrackV1() != 0)
                                number = std::to_string(t.TrackV1());
                            if (!number.empty())
                                t.SetFrameV2("TRCK", Value(number + "/" + *trackTotal));
                        }
                        return stop;
                    };
                }
                if (!rewrites.empty()) {
                    // The earlier function is copied into set before mine.apply is assigned.
                    // Reached by reference, it would be this new function, which would then call
                    // itself without end.
                    mine.apply = [&, set = mine.apply](ID3Tag& t, const TagRegions& regions,
                                                       std::vector<std::string>& removed) {
                        // The fields and the track number come first, so the rewrites see the new
                        // values: with --title and a title rule, the rule changes the title just
                        // given. An outcome from the first step skips the rewrites.
                        if (std::optional<FileOutcome> stop = set(t, regions, removed))
                            return stop;
                        return ApplyRewrites(rewrites, t, v2Wanted, v1Wanted, regions.id3v2Version() == 4, removed,
                                             file);
                    };
                }
                // Both take the same edit, with the wrappers built above; the choice depends only
                // on whether a target version was asked for.
                return version == 0 ? EditFile(tag, file, write_, mine)
                                    : EditAndConvert(tag, file, write_, mine, version, convertOnly);
            };
        });
}

} // namespace kestrel::tool
