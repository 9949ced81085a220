/*
 * Keeps the prose manual of the tool as a table built at compile time, and hangs each text on the
 * command it describes. Each row pairs a command name with its text; picture and comment share one
 * text, so an edit to it shows in the help of both. AddManual walks the table once, looks up the
 * command in the finished command tree and puts the text in front of the footer the command
 * already has. Nothing here parses arguments or touches files. The work depends on order: the
 * commands must exist before the walk, and what they say in their own footers must be set by then.
 */
#include "CommandManual.h"

#include <array>
#include <string>
#include <string_view>

namespace kestrel::tool {

namespace {

// What picture and comment take, in one text for both.
constexpr std::string_view kPicturesAndComments =
    R"manual(picture add and comment add take the files first and the image or the text last
(picture add cover.jpg song.mp3, the order of eyeD3, is a usage error that
shows this order); picture remove and comment remove the files and then a
position (or --all, or for comments --description TEXT); picture extract the
files and then a position (default 1), or --all, and -o: a file for one
picture, a folder (DIR/) for many, or a pattern of names with the fields of
rename and type, position, description, ext (-o
'covers/%artist%/%album%/%type%.%ext%'; a song that lacks a field is reported
and gives no image). The folder that -o names must be there (one line says so
otherwise); those that a pattern's fields name are made as mkdir -p makes them.
The output is written as cp writes its destination (a link is followed only
under the rule for links, LINKS AND RECORDS in kestrel help, so not one that
another user could have planted; a device or FIFO is written, never replaced,
-o /dev/stdout works), and a regular file that is there only with --force; an
image name that an earlier song of the batch takes is refused, also with
--force. -n names the image files that would be written, refuses what the run
would refuse, and writes nothing.

comment add with a description that a comment already has gives that comment
the new text rather than adding a second one; picture add replaces the picture
of the same description. A new picture is a front cover unless --type says
otherwise; a new comment (comment add, set -c) has the language of --lang, or
"XXX", the code of an unknown language.)manual";

// One row of the table. Both members are views into string literals, which live as long as the
// program, so a row owns nothing and the table needs no allocation or start-up work. A row made
// from a temporary std::string would be left pointing at freed memory; text put together at run
// time needs an owner elsewhere that outlives AddManual, which copies the text into the command's
// footer.
struct Manual {
    // The name is looked up whole among the direct subcommands of the root, so it must be spelled
    // as the command gave it to add_subcommand. A nested command cannot be reached from here:
    // "picture add" would be sought as one name containing a blank and not found, which is why the
    // text for picture covers its add, remove and extract together.
    std::string_view command; // "" for the tool itself
    // The line breaks of the literal are part of the text, so the width at which it is wrapped
    // here goes into the footer. The text starts right after the opening parenthesis and ends
    // right before the closing one, with no newline at either end: AddManual puts the blank line
    // between this text and the rest of the footer itself, and a newline added here would widen
    // that gap.
    std::string_view text;
};

// The element type and the size of the array are deduced from the rows, so a new row needs no
// count changed, but it must spell out Manual, as bare braces give nothing to deduce from. The raw
// strings carry the delimiter manual because the texts contain a parenthesis followed by a quote,
// as in "(not Latin-1: ?)" under set, which would end a plain raw string. Backslashes, as in the
// regular expressions of set, stand as typed. Options, error numbers and exit statuses named in
// the prose are not tied to the code by the compiler: whoever changes one there must change it
// here too.
constexpr std::array kManuals = {
    Manual{"", R"manual(kestrel reads and edits the tags of many files at once, in the manner of eyeD3
and id3v2. This help is its manual: kestrel help COMMAND (kestrel help picture
add) tells what a command does and takes. The man page kestrel(1), installed
with the tool, is made from these texts by help2man, with a section for each
command and one of examples; the bash completion offers a command's options
also after file names.

Every command that writes tags takes -n/--dry-run (per file, what would change,
old -> new; nothing is written) and --preserve-times (written files keep their
access and modification times). A file that holds no MPEG audio frame and no
ID3 tag is not written (--force writes it anyway); show says "no MPEG audio"
for it and counts it apart.

show, set, remove, picture, comment, copy, rename and fix-encoding take files
and, with -r, folders (every .mp3 file in them, of any case, but not hidden
files and folders; links to folders are not followed, a link to a song only
under the rule for links (LINKS AND RECORDS in kestrel help), so that root
running kestrel remove -r /home/alice does not follow alice's link to another
user's file); -j N sets the number of worker threads (default: one per core).
Every file that the tool opens is opened without blocking and must be a regular
file: a FIFO or a device is reported, never waited on.

On a terminal a progress bar appears when a run takes longer than a second, and
a summary line (files read, changed, failed) ends the run (-q leaves it out); a
file counts as changed only when its bytes changed. A bad file never stops a
batch: a line on standard error tells what happened to which file, the error
number, then why (kestrel: song.mp3: not written (error 70): permission
denied). Exit status: 0 done, 1 some file failed, 2 bad arguments (with a short
usage text). Files are never left half-written.

LINKS AND RECORDS. A write follows a symbolic link on the way to its file (the
file's own name and every folder of its path) only when the link belongs to the
caller or to root, or when nobody but those two can write the folder that holds
it (its mode bits and POSIX ACL): the rule of the kernel's protected_symlinks,
applied in every folder; otherwise the file fails with error 70 naming the
link. A write cut short while it changed a file in place leaves a record
.kestrel-redo-INODE beside the file, which the next write of the file or
kestrel clean finishes. A record is followed only when it belongs to the file's
owner or to the user running kestrel, is a regular file of one link that
neither its group nor others may write, and names the file by device, inode and
a name that still stands for it; show names any other record, writes of the
file fail with error 75 naming it, and clean lists it, never following it. The
manual's design page (docs/manual/design.md) has the whole of these rules.)manual"},
    Manual{"show", R"manual(show lists every frame of the ID3v2 tag in tag order, under the tag's version
("ID3v2.4"), one line each: its id as the tag holds it (TT2 in an ID3v2.2 tag,
TSOP and TMOO in 2.4), its kind in words and its fields (TXXX and WXXX with
their description, USLT and COMM with language and description and each further
line of the text under the first, POPM, PCNT, UFID and PRIV owners and data
sizes, GEOB with MIME type, file name, description and data size, SYLT and RVA2
with the number of their timed texts and channels, CHAP with element id, times
and the number of frames it embeds, CTOC with its entries); values of a list
are joined as "A / B". Every frame kind of ID3v2.3 and 2.4 is read by its
fields; a frame that Kestrel keeps as raw bytes (unknown kind, encrypted, a
body that does not parse) is shown as "<N bytes, not read>". A compressed frame
whose inflated size is declared wrongly is read to the end of its deflate
stream and says so ("remark" in JSON). Below them the pictures (with their
type) and comments (with their language) by the positions that picture and
comment take, and the MusicMatch fields that the tag has. The length has its
fraction of a second ("3:35.43"). A genre is shown by its names as the formats
write genres (kestrel::GenresOf, <kestrel/Genres.h>; Python
kestrel.GenreNamesOf, which File.genre gives): (17) and 17 are "Rock (17)",
(9)Metal "Metal (9)", (4)Eurodisco "Disco (4) / Eurodisco", ((text "(text";
rename's %genre% takes the first name; --json keeps the stored text, gives each
frame with its id, its size, whether it was read (parsed) and the fields of its
kind (texts as arrays of strings; SYLT's synced_texts with their times, RVA2's
channels, CHAP and CTOC with element_id, times, child_ids, flags and their
embedded frames), "truncated" (the tag runs past the end of the file: text
output says "cut short" after the version, and every write and dry run refuses
the file), the length in seconds with its fraction, path_bytes (the name's
bytes in hex) beside a file name that is no UTF-8, and a line {"file": ...,
"error": {"number": ..., "message": ...}} for a file that cannot be read. A
record of a write cut short beside the file (LINKS AND RECORDS in kestrel help)
gives a line Pending: under the name (pending_copy in JSON, else null) with the
record's path and what it is; the file is shown as it is. Text output and error
lines escape control characters in names and tag texts as ls -b does (\n, \033,
\\).

show -s (--short) gives one line per file ("FILE: 07. Artist - Title (Album,
2026) [3:35]", the parts the file has), show --format PATTERN one line per file
from the fields of rename and length, bitrate, file (--format '%track:02%
%artist% - %title% [%length%]').)manual"},
    Manual{"set", R"manual(set writes the ID3v2 tag and updates an ID3v1 trailer where the file has one;
it adds no trailer (as mutagen does) unless --v1 is given, which writes one
into every file; --v2 alone leaves trailers as they are. Title, artist, album,
year, track and genre go into the trailer and into the frames TIT2, TPE1, TALB,
TYER, TRCK and TCON; the comment into the trailer and the ID3v2 comment without
description. -T takes 7 or 7/12. A genre that the table does not name is the
ID3v2 genre as it is, and the trailer gets 255 (no genre): the tool says so.
--frame NAME=VALUE sets a text frame other than TXXX, a URL frame, USLT or
PCNT; an empty value removes the frame, but not one of those a tag may hold
many of, told apart by owner or description (TXXX, PRIV, UFID, POPM, GEOB ...),
which a name alone does not reach. --frame also takes the ids of ID3v2.4 and of
iTunes (TDRC, TSOP, TMOO, TCMP, WFED ...). --txxx DESC=VALUE and --url DESC=URL
set the TXXX and WXXX frame of that description, --lyrics FILE (or -) the
lyrics of --lyrics-description (none by default) in the language of --lang,
which goes for -c too; without --lang the lyrics of that description are
changed in whatever language they have, and new ones get "XXX". An empty value
or file removes the frame. URLs are ISO-8859-1 by format: other characters are
refused. --delete-frame ID[:DESC] removes every frame of that id as the tag
holds it (a raw frame too), or with DESC those of that description (COMM, USLT,
APIC, TXXX, WXXX, GEOB, SYLT), owner (UFID, PRIV; the identification of RVA2
and EQU2), element id (CHAP, CTOC) or e-mail (POPM), before the fields are set;
a removal of nothing leaves the file unchanged. These and --tempo, --mood,
--situation, --preference write only into ID3v2, as do the shortcuts
-b/--album-artist (TPE2), -d/--disc N[/M] (TPOS), --compilation (TCMP 1),
--play-count N (PCNT) and -N/--track-total M (TRCK N/M with each file's own
number, from the frame or the trailer; a file without one is left).
--auto-number numbers the files of each folder 1..n in the batch's order (name
order with -r), TRCK n/total and the trailer's track. The trailer keeps Latin-1
text: other characters become ?, and -n says so ("(not Latin-1: ?)", "(cut to
30)").

--rating N (0-5 stars; 0-255 with --rating-raw) writes the POPM of Windows
Media Player's e-mail ("Windows Media Player 9 Series") unless --email names
another, keeping the play count the file has for it; --popm
EMAIL:RATING[:COUNT] writes one as stored. -a, -b, -g and --frame given again
(or one value split on --sep) write several values: a list in ID3v2.4, joined
in 2.3 by "/" (or --v23-sep); show joins them as "A / B".

--replace 'FIELD/REGEX/REPLACEMENT/' rewrites a field's text by a regular
expression (PCRE2, UTF-8; an i after the last slash ignores case): every match
is replaced, $1 is a capture, a value that becomes empty is removed, and each
value of a list is rewritten apart. --case FIELD:upper|lower|title|sentence
changes the letter case of Latin, Greek and Cyrillic text whatever the locale.
Both run after the fields given, --replace first; -n shows the result:
  kestrel set -n --replace 'title/ *\(Remaster(ed)?\)//' -r ~/Music
  kestrel set --replace 'artist/^(.*), The$/The $1/' --case album:title *.mp3

-y takes a year (2026) or a date (2026-05-01, whose day and month go into
TDAT). An ID3v2.4 tag keeps its version, and its year is the recording time
TDRC: show lists it by that id, and -y writes the whole date there and removes
any TDAT (a TYER frame beside TDRC, which is no 2.4 frame, stays as it is).)manual"},
    Manual{"convert", R"manual(convert --to 2.3|2.4 (or set --to-v2.3, --to-v2.4 with other fields) writes the
ID3v2 tag in that version ("song.mp3: converted to ID3v2.3, dropped RVA2"); a
file in that version or without a tag stays as it is. -n tells the version
change and what it would drop, found by rendering the converted tag in memory,
as the write would.)manual"},
    Manual{"copy", R"manual(copy SRC DEST... gives the files the tags of SRC: its trailer (where it has
one) and, in ID3v2, the pictures, the comments, the custom fields and every
other frame that Kestrel reads, by identity key (TXXX:description,
USLT:description:language, PRIV:owner, the id alone for single frames), as a
conversion to DEST's ID3v2 version writes them: into a 2.3 tag TDOR becomes
TORY, TIPL IPLS, TDRC TYER and TDAT, and the strings of a multi-string text are
joined by "/"; what that version has no form for (TDRL, TMOO in 2.3) is not
copied. What DEST has of these keys and SRC has not is removed; frames that
DEST holds the same already stay where they are, so a second copy writes
nothing. A UFID, PRIV or POPM that cannot be written as SRC holds it (a UFID of
more than 64 bytes) fails the file. Frames kept as raw bytes (encrypted,
unreadable) stay as DEST has them.)manual"},
    Manual{"apply", R"manual(apply FILE.jsonl (or - for standard input) takes the lines of show --json,
edited, and gives each file they name the tags they hold, writing only what
differs: an untouched listing changes nothing. A section missing from a line
leaves that tag alone, null removes it. Written are the ID3v1 fields; of
"frames" the text frames (but IPLS, TIPL and TMCL), TXXX, URL frames, WXXX,
USLT and PCNT, one that the file has and the line lacks being removed; the
comments of "comments", by description and language; the type and description
of the pictures of "pictures", by index (a picture without an entry is removed,
none is added); the custom fields. What a line does not carry in full (PRIV,
UFID, POPM, GEOB, frames kept raw, picture data, COMM and APIC entries of
"frames") and the tag's version are never changed. "frames" is the whole list,
as show --json gives it; the patch form changes only what it names:
"frames_set" (frame objects as in "frames": each takes that content, or is
added) and "frames_remove" ({"id": "TXXX", "description": "foo"}: every frame
of the id, or of the id and the description or language given), for example
{"file": "a.mp3", "id3v2": {"frames_set": [{"id": "TALB", "text": ["X"]}]}};
the two forms exclude each other in one line. A dry run is the run without the
write: the same matching and the update's own rendering, so it refuses what the
run refuses, with the same line. A file named on several lines takes the last
one; error lines are passed over; a line that is no JSON, names no file or
holds a value of the wrong type is reported with its line number, and the run
ends with status 1.)manual"},
    Manual{"rename", R"manual(rename -p PATTERN moves each file to a name made from its tags (fields artist,
album, title, track, disc, year, genre, albumartist, composer; %track:02% pads
with zeros; %albumartist|artist% takes the first field that is not empty;
%disc:?% may be empty and then leaves out the text after it up to the next
field or /: %disc:?%-%track:02% is 1-07, or 07 without a disc), below --to DIR
or the file's own folder, with its extension. Each file is named by its own
tags only: one that lacks a field of the pattern is left where it is and
reported ("not renamed: no artist, title"). Control characters (C0, DEL and
C1), / in a field and what file systems reject (\ : * ? " < > |) become _, a
name never starts or ends with a space or a dot, a device name of Windows (CON,
nul, COM1 ...) gets _ in front, folders are made (no link that another user
could have planted is followed), and an existing file is never replaced. A name
goes to the first file of the batch that would take it (in the order of the
files, whatever -j is), and the name of another file of the batch counts as
taken, so that -n tells exactly what the run does. A file whose new name is on
another file system is copied there (created anew, never over a file; data,
mode, times and extended attributes where permitted; flushed) and only then
removed; if anything fails, the copy goes and the file stays
(kestrel::MoveFile, <kestrel/MoveFile.h>, for any client).)manual"},
    Manual{"clean", R"manual(clean looks in the folders (with -r those below them too) and in the temporary
folder for what writes that were killed left behind: new files never renamed
(.NAME.kestrel-XXXXXX beside a song), the private folders of that name (mode
0700) in which a write in a folder that others can write named its new file,
with the new files in them, and tag copies of older versions (ID3XXXXXX in
$TMPDIR) are removed, writes cut short (.kestrel-redo-INODE) are finished. A
file or folder that a live process holds open or locks, or that changed in the
last five minutes, is kept, and so is a private folder that holds anything
else. A record that Kestrel does not follow (LINKS AND RECORDS in kestrel help)
is listed on standard error with the reason and left as it is (exit status 1).
The library does the same for any client (kestrel::FindLeftovers and
kestrel::CleanLeftover, <kestrel/Leftovers.h>, with a dry run).)manual"},
    Manual{"fix-encoding", R"manual(fix-encoding looks at every ID3v2 text frame, TXXX, COMM and USLT marked
ISO-8859-1 and shows, per frame, the text as stored and as the code page that
the library's detector (the manual's library page, "Text in the wrong code
page") finds most plausible reads it (TIT2: "Ïðèâåò" -> "Привет" (CP1251)).
Without -n it rewrites those frames, through the library's normal update, in
Unicode (UTF-16 in ID3v2.3, UTF-8 in 2.4) where that code page beats ISO-8859-1
by the detector's margin; a frame it is unsure of is reported ("left alone:
CP1250 would read ..., not sure") and stays as it is, and so does every frame
that reads as plausible ISO-8859-1. --from CP takes the code page instead
(CP1250, CP1251, CP1252, KOI8-R, Shift-JIS, EUC-KR, GBK, Big5, or names such as
windows-1251 and sjis): every such frame that it reads otherwise is rewritten,
one that holds a byte it lacks is reported and left alone. With --v1 the
repaired title, artist, album and comment of the ID3v1 trailer go into TIT2,
TPE1, TALB and COMM where that frame is missing (a frame that holds the
trailer's bytes is repaired with the frames, one that holds other text stays);
the trailer keeps its bytes.)manual"},
    Manual{"picture", kPicturesAndComments},
    Manual{"comment", kPicturesAndComments},
    Manual{"tags-from-name", R"manual(tags-from-name -p PATTERN is rename read backwards: the fields of rename's
patterns are taken from each file's name (each / of the pattern a folder of
its path, the extension left out) and written into the ID3v2 tag and into the
trailer where the file has one. A name that does not match is reported and the
file left alone (exit status 1); -n shows what would change:
  kestrel tags-from-name -n -p '%artist%/%album%/%track% - %title%' -r ~/Music)manual"},
    Manual{"chapters", R"manual(chapters FILE... lists the chapters (CHAP) in the order of the table of contents
(CTOC): 00:00:00.000-00:05:12.340 "Intro". chapters import FILE... LIST
replaces the chapters (CHAP, with a top-level ordered CTOC) with those of the
list, "HH:MM:SS.mmm Title" lines or ffmpeg's ;FFMETADATA1 form: a chapter ends
where the next starts, the last where the audio ends; starts out of order are
sorted and said; overlapping or negative times, a start past the audio's end
and a list that is not UTF-8 are refused with the line, nothing written.
chapters export writes the simple list (--ffmetadata: ffmpeg's form), chapters
remove drops every CHAP and CTOC; -n shows old and new.)manual"},
    Manual{"lyrics", R"manual(lyrics export writes the unsynchronised lyrics (USLT) of the files, or with
--lrc their synchronised lyrics (SYLT) as LRC lines ([mm:ss.xx]text), to
standard output or with -o into a file (kept unless --force). set
--synced-lyrics FILE.lrc [--lang L] [--desc D] writes them: several time
stamps on a line give one entry each, [offset:+/-ms] is applied, the header
tags (ar, ti, al, by) are not written, an LRC that is not UTF-8 is refused.)manual"},
};

} // namespace

// Call it once, after the commands are built. CLI11 gives a new subcommand a copy of its parent's
// footer as it is at that moment, so a command added to the root afterwards would start with the
// whole manual of the tool as its own footer. Commands that exist already have their copy and do
// not see the change to the root, and nested ones such as comment add likewise keep the footer
// they were built with. A second call would find the manual in the footer and put it there again.
void AddManual(CLI::App& root)
{
    // Each row changes the footer of one command only, so the order of the rows has no effect on
    // the help, and a command without a row keeps its footer as it is. A name listed twice would
    // get both texts, the later row on top, since the second pass takes the text of the first for
    // the command's own footer.
    for (const Manual& manual : kManuals) {
        // The empty name has to be caught first, because the root is not a subcommand of itself.
        // For any other name get_subcommand throws CLI::OptionNotFound when the root has no such
        // command, so a row left behind after a command is renamed or dropped fails as soon as
        // AddManual runs, rather than losing its text quietly. The lookup takes a std::string, to
        // which a string_view does not convert implicitly, hence the explicit conversion.
        CLI::App* command = manual.command.empty() ? &root : root.get_subcommand(std::string(manual.command));
        // The manual comes before what the command's footer says already.
        const std::string own = command->get_footer();
        // Setting a footer replaces the old one, so the earlier text, copied into own just before,
        // is added again here. For copy the result is the manual text, a blank line, and then the
        // "Copied: ..." footer set by its constructor with whatever that took over from the
        // parent. When own is empty the separator is left out as well, and the help does not end
        // in stray blank lines. Code that sets a footer after this must read and append the
        // present one in the same way, or the manual is lost.
        command->footer(std::string(manual.text) + (own.empty() ? "" : "\n\n" + own));
    }
}

} // namespace kestrel::tool
