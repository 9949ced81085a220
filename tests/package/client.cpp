#include <kestrel/kestrel.h>

#include <iostream>

int main()
{
    kestrel::ID3Tag tag;
    std::cout << tag.GetGenreFromByte(17) << '\n';
    return tag.GetGenreFromByte(17) == "Rock" ? 0 : 1;
}
