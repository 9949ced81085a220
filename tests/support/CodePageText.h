#pragma once

#include <string>
#include <vector>

#include "support/Fixtures.h"

namespace kestrel::test {

// The UTF-8 text in a code page, through glibc's iconv ("CP1251", "CP932",
// ...): the bytes that a tagger of that code page stored in a frame it
// marked ISO-8859-1. Fails the test for a text the code page cannot hold.
Bytes EncodeIn(const std::string& utf8, const char* iconvName);

// A TXXX body marked ISO-8859-1 whose description and text are in the code
// page; with a language, the COMM (or USLT: the same layout) body of the
// same.
Bytes MislabelledUserText(const std::string& description, const std::string& text, const char* iconvName);
Bytes MislabelledComment(const std::string& language, const std::string& description, const std::string& text,
                         const char* iconvName);

// Texts as tag fields hold them, made from a list of words and names: each
// entry alone, then phrases of two to four entries (the first capitalised
// where the script has case), `count` in all, the same on every run.
std::vector<std::string> Phrases(const std::vector<std::string>& words, std::size_t count);

} // namespace kestrel::test
