#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace kestrel::tool {

// A POPM to write: the e-mail it is kept under, the rating byte (0 to 255,
// 0 unknown) and the play count it keeps; without a count the file's own
// count under that e-mail stays.
struct RatingChange {
    std::string email;
    int rating = 0;
    std::optional<double> count;
};

// --rating N (stars, or the byte with --rating-raw) under --email, and
// --popm EMAIL:RATING[:COUNT], repeatable.
struct RatingOptions {
    void AddTo(CLI::App& command);
    bool given() const;
    // The changes the options give, checked; throws CLI::ValidationError.
    std::vector<RatingChange> Changes() const;

private:
    CLI::Option* rating_ = nullptr;
    std::string ratingText_;
    bool raw_ = false;
    std::string email_;
    std::vector<std::string> popms_;
};

} // namespace kestrel::tool
