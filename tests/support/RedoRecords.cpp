#include "support/RedoRecords.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace kestrel::test {

namespace {

void Append(Bytes& out, const void* data, std::size_t n)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + n);
}

} // namespace

Bytes RecordBytes(const RedoRecord& r)
{
    const std::uint64_t length = r.data.size(), nameLength = r.name.size();
    const std::vector<std::uint64_t> fields =
        r.whole ? std::vector<std::uint64_t>{r.device, r.inode, length, nameLength}
                : std::vector<std::uint64_t>{r.device, r.inode, r.offset, length, r.fileLength, nameLength};
    std::uint64_t check = 0xcbf29ce484222325ULL; // FNV-1a over the fields and the name
    Bytes hashed;
    for (const std::uint64_t v : fields)
        Append(hashed, &v, sizeof v);
    Append(hashed, r.name.data(), r.name.size());
    for (const std::uint8_t b : hashed) {
        check ^= b;
        check *= 0x100000001b3ULL;
    }
    Bytes out = r.data;
    Append(out, r.name.data(), r.name.size());
    Append(out, r.whole ? "KestrelC" : "KestrelR", 8);
    for (const std::uint64_t v : fields)
        Append(out, &v, sizeof v);
    Append(out, &check, sizeof check);
    return out;
}

RedoRecord RecordFor(const std::string& file, const Bytes& data, std::uint64_t offset)
{
    struct stat st {};
    ::stat(file.c_str(), &st);
    return {data,
            std::filesystem::path(file).filename().string(),
            static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            offset,
            static_cast<std::uint64_t>(st.st_size)};
}

std::string RecordPathOf(const std::string& file)
{
    struct stat st {};
    ::stat(file.c_str(), &st);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(st.st_ino));
    return (std::filesystem::path(file).parent_path() / (".kestrel-redo-" + std::string(hex))).string();
}

} // namespace kestrel::test
