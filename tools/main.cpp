// kestrel: reads and edits the ID3 tags of many MP3 files, in the manner of
// eyeD3 and id3v2: subcommands, short and long options, many files per call.
#include "ApplyCommand.h"
#include "ChaptersCommand.h"
#include "CleanCommand.h"
#include "CommandManual.h"
#include "Command.h"
#include "CommandHelp.h"
#include "CommentCommand.h"
#include "ConvertCommand.h"
#include "CopyCommand.h"
#include "FixEncodingCommand.h"
#include "GenresCommand.h"
#include "HelpCommand.h"
#include "LyricsCommand.h"
#include "PictureCommand.h"
#include "RemoveCommand.h"
#include "RenameCommand.h"
#include "ReplayGainCommand.h"
#include "SetCommand.h"
#include "TagsFromNameCommand.h"
#include "ShowCommand.h"
#include "TypelibCommand.h"

#include <kestrel/Version.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using kestrel::tool::Command;

// The deepest subcommand that the parse reached, for a short usage text.
const CLI::App* ReachedCommand(const CLI::App& app)
{
    // Without a filter, get_subcommands() returns the subcommands met in the parse, not all that
    // are registered. The loop stops at a command below which none was met, which is the app
    // itself if no command was reached.
    const CLI::App* reached = &app;
    while (!reached->get_subcommands().empty())
        reached = reached->get_subcommands().front();
    return reached;
}

// Walks up through the parents and puts each name in front, so `show` becomes "kestrel show", the
// form that a user types.
std::string FullName(const CLI::App* command)
{
    std::string name = command->get_name();
    for (const CLI::App* p = command->get_parent(); p != nullptr; p = p->get_parent())
        name = p->get_name() + " " + name;
    return name;
}

// Writes the message and a short usage to standard error and returns kExitUsage, in place of
// app.exit(), which would return CLI11's own error codes.
int UsageError(const CLI::App& app, const CLI::Error& error)
{
    const CLI::App* command = ReachedCommand(app);
    const std::string name = FullName(command);
    std::fprintf(stderr, "kestrel: %s\n%sRun '%s --help' for more.\n", error.what(),
                 CLI::Formatter().make_usage(command, name).c_str(), name.c_str());
    return kestrel::tool::kExitUsage;
}

} // namespace

// Registers all commands with the app, parses the command line, then runs the one command that was
// parsed; its result is the exit status.
int main(int argc, char** argv)
{
    CLI::App app("Reads and edits the ID3v1 and ID3v2 tags of MP3 files.", "kestrel");
    // Exactly one command per call: without one the parse throws, so the loop after it finds at
    // most one parsed command.
    app.require_subcommand(1);
    // The tool's own version, and that of the library it runs with.
    app.set_version_flag("--version",
                         "kestrel " KESTREL_VERSION_STRING " (Kestrel library " + kestrel::Version() + ")");
    app.set_help_all_flag("--help-all", "Print the help of every command");
    app.footer("Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments; each command's help "
               "says what 1 means for it, and how the lines of --json of the writing commands are made.");

    // Declared after app and so destroyed before it, as the commands are built on it. The vector
    // holds pointers, so when it grows the commands stay at their addresses and references to
    // their members remain valid.
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<kestrel::tool::ShowCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::SetCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::ConvertCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::PictureCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::CommentCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::ChaptersCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::RemoveCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::ReplayGainCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::LyricsCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::ApplyCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::CopyCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::RenameCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::TagsFromNameCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::CleanCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::FixEncodingCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::GenresCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::TypelibCommand>(app));
    commands.push_back(std::make_unique<kestrel::tool::HelpCommand>(app));
    // The exit statuses end each command's help; its manual comes first.
    kestrel::tool::AddHelpFooters(app);
    // Has to follow the registrations above, so that the app already holds every command.
    kestrel::tool::AddManual(app);

    try {
        // Throws for help and version requests as well as for errors, so the loop runs only after
        // a complete parse.
        app.parse(argc, argv);
        for (const auto& command : commands) {
            if (command->app()->parsed())
                return command->Run();
        }
    } catch (const CLI::CallForHelp& e) {
        // The help and version exceptions derive from ParseError, so their handlers must stand
        // before that one, or a request for help would end as a usage error. Here exit() prints
        // the text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11 takes a word that is no command for a missing command.
        if (app.get_subcommands().empty() && argc > 1 && argv[1][0] != '-')
            return UsageError(app, CLI::ValidationError("unknown command '" + std::string(argv[1]) + "'"));
        // Keeps CLI11's own message for the other cases: no argument at all, a first argument that
        // starts with '-', or an error after a command was reached.
        return UsageError(app, e);
    }
    // Reached only if the parse succeeds and no command in the list was parsed, such as a
    // subcommand added to the app but not to the list.
    return kestrel::tool::kExitUsage;
}
