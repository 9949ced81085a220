#pragma once

namespace CLI {
class App;
}

namespace kestrel::tool {

// Ends the help of every command (and so its section of the man page) with
// its exit statuses, and that of every writing command with the shape of
// the lines of its --json: one table for all of them.
void AddHelpFooters(CLI::App& root);

} // namespace kestrel::tool
