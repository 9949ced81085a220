#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrel::tool {

// How `set` takes several values of one text frame: the option given again
// (-a A -a B) or one argument split on --sep; --v23-sep joins them in an
// ID3v2.3 tag where the format has no separator of its own.
struct ValueLists {
    std::string separator;          // --sep; empty: arguments are not split
    std::string v23Separator = "/"; // --v23-sep

    void AddTo(CLI::App& command);
    // The values of the arguments of one option, each split on the
    // separator; empty values are dropped where others remain, so that
    // "A;;B" is two values and "" alone (a removal) stays one.
    std::vector<std::string> Values(const std::vector<std::string>& arguments) const;
};

} // namespace kestrel::tool
