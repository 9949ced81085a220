#pragma once

namespace kestrel {

/// A documented class with one member that is not.
class Documented {
public:
    int Undocumented() const;
};

} // namespace kestrel
