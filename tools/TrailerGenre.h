#pragma once

#include <string>
#include <sys/stat.h>

namespace kestrel::tool {

// Sets the genre byte of the file's ID3v1 trailer to 255 (no genre). The
// library's trailer write takes 255 for "keep the genre that is there", so
// a genre that the table does not name would leave an old one standing
// beside a new ID3v2 genre. Written in place under the lock that every
// Kestrel write takes, and only where the name stands for the file read
// (`read`) or one that its writer could have put there (WriteConditions.h);
// a file without a trailer is left alone. Throws kestrel::Error.
void ClearTrailerGenre(const std::string& file, const struct stat& read);

} // namespace kestrel::tool
