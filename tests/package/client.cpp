// A client of the installed library, built on the compiler's default language
// standard: the package has to bring C++20 along. It crosses the library
// boundary with each kind of thing the public API hands out: plain calls,
// an exception, an automation object and a class recognised by As<T>().
#include <kestrel/kestrel.h>

#include <iostream>

int main()
{
    kestrel::ID3Tag tag;
    if (tag.GetGenreFromByte(17) != "Rock")
        return 1;
    try {
        kestrel::CreateObject("Kestrel.NoSuchClass");
        return 2;
    } catch (const kestrel::Error& e) {
        if (e.number() != kestrel::automation::kCannotCreateObject)
            return 3;
    }
    // The frame catalogue: static data behind exported lookups.
    const auto title = kestrel::Catalogue::Find("TT2");
    if (!title || title->ID() != "TIT2" || kestrel::Catalogue::FindNumber(36) != title)
        return 6;
    auto object = kestrel::CreateObject("Kestrel.ID3Tag");
    if (!object->As<kestrel::ID3Tag>())
        return 4;
    object->Let("TitleV1", "Client");
    std::cout << object->Get("TitleV1").ToText() << '\n';
    return object->Get("TitleV1").ToText() == "Client" ? 0 : 5;
}
