#pragma once

#include <kestrel/CodePage.h>

namespace kestrel::codepage {

// The name that glibc's iconv knows the code page by.
const char* IconvName(CodePage page);

} // namespace kestrel::codepage
