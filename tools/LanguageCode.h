#pragma once

#include <CLI/CLI.hpp>

namespace kestrel::tool {

// A language code of a comment or lyrics: three ASCII letters (ISO 639-2).
CLI::Validator LanguageCode();

} // namespace kestrel::tool
