/*
 * Adds the exit statuses to the help of the commands and, where a command's row asks for it, the
 * form of the --json lines. AddHelpFooters goes through a table, looks each command up below the
 * root and extends its footer. It has to run after the commands have registered themselves, since
 * get_subcommand throws for a name it does not know, and only once, since a second run would
 * append the text again.
 */
#include "CommandHelp.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <string>

namespace kestrel::tool {

namespace {

// Starts with a line break because it is appended straight to the status sentence. It describes
// what JsonWriteReport prints, so the two have to change together.
constexpr const char* kJsonLines =
    "\n--json prints one JSON object a line, a line a file, in the order of the files: {\"file\": NAME, \"status\": "
    "\"changed\" | \"unchanged\" | \"would change\" (with -n) | \"failed\", \"changes\": [{\"field\": FIELD, "
    "\"old\": OLD, \"new\": NEW}, ...], \"notes\": [TEXT, ...]}, and for a failed file \"error\": {\"number\": N, "
    "\"message\": TEXT}. FIELD is named as the lines of -n name it (TIT2, TXXX \"desc\", COMM \"\" eng, POPM "
    "\"e-mail\", ID3v1 title, ID3v2 version, name); OLD and NEW are null where the field is absent, a string for "
    "a text, an array for a text of several values, else the value as -n shows it (<31 bytes (rating 196, 4 "
    "stars)>). A name that is no UTF-8 comes with \"path_bytes\", its bytes in hex. A run reports the changes "
    "that its -n gives.";

// For commands where status 1 means just that some files failed: RunBatch carries on past a bad
// file, hence "the others were".
constexpr const char* kWriteFailure = "a file could not be read or written (the others were)";

// What one command's help is to say.
struct Footer {
    const char* command; // words below the root
    const char* failure; // when the status is 1; none: never
    bool json;
};

// The words must match the registered names, and a command without a row keeps its footer as it
// is. A group such as picture has rows for its subcommands only, while chapters has one of its own
// too, since it also works without a subcommand.
constexpr Footer kFooters[] = {
    {"show", "a file could not be read (the others were shown)", false},
    {"set", kWriteFailure, true},
    {"convert", kWriteFailure, true},
    {"picture add",
     "the image could not be read or decoded (nothing was written), or a file could not be read or "
     "written (the others were)",
     true},
    {"picture extract", "a picture could not be written (no folder, a name taken, a file there without --force)",
     false},
    {"picture remove", kWriteFailure, true},
    {"picture types", nullptr, false},
    {"comment add", kWriteFailure, true},
    {"comment remove", kWriteFailure, true},
    {"remove", kWriteFailure, true},
    {"replaygain", "a file could not be read, or with --to-id3 written (the others were)", true},
    {"apply",
     "the input could not be read, a line of it was no tag or patch (the other lines were applied), or a "
     "file could not be read or written",
     true},
    {"copy", "the source could not be read (nothing was written), or a file could not be read or written", true},
    {"rename", "a file was not renamed (a field of the pattern missing, the name taken, the move failed)", true},
    {"clean", "a leftover could not be cleaned (it is left as it is)", true},
    {"fix-encoding", kWriteFailure, true},
    {"tags-from-name", "a name did not match the pattern (that file was left), or a file could not be read or written",
     true},
    {"chapters", "a file could not be read (the others were listed)", false},
    {"chapters import",
     "the list could not be read or was refused (nothing was written), or a file could not be read or written", true},
    {"chapters export", "a file could not be read, or the output could not be written", false},
    {"chapters remove", kWriteFailure, true},
    {"lyrics export", "a file could not be read or has no such lyrics, or the output could not be written", false},
    {"genres", nullptr, false},
    {"typelib", nullptr, false},
    {"help", nullptr, false},
};

// Goes down one level per word: "picture add" leads from the root to picture and from there to
// add.
CLI::App* Find(CLI::App& root, const std::string& words)
{
    CLI::App* command = &root;
    std::istringstream in(words);
    for (std::string word; in >> word;)
        command = command->get_subcommand(word);
    return command;
}

} // namespace

void AddHelpFooters(CLI::App& root)
{
    for (const Footer& footer : kFooters) {
        std::string text = "Exit status: 0 done (nothing to do included)";
        // Without a failure text status 1 is left out, so genres reads "Exit status: 0 done
        // (nothing to do included), 2 bad arguments (nothing was done)."
        if (footer.failure)
            text += std::string(", 1 ") + footer.failure;
        text += ", 2 bad arguments (nothing was done).";
        if (footer.json)
            text += kJsonLines;
        CLI::App* command = Find(root, footer.command);
        // Setting a footer replaces the old one, so the command's own text is fetched first and
        // put back in front, with a blank line between.
        const std::string own = command->get_footer();
        command->footer(own.empty() ? text : own + "\n\n" + text);
    }
}

} // namespace kestrel::tool
