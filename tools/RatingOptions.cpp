/*
 * Turns the rating options of a command line into a checked list of POPM changes. AddTo binds the
 * options to this object's members, so it must run before the parse, and the object must stay in
 * place until the parse is over; given and Changes then read what was left there. The values stay
 * text until Changes converts them, so a bad number throws there and not in given.
 */
#include "RatingOptions.h"

#include "ShownText.h"

#include <kestrel/Ratings.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>

namespace kestrel::tool {

namespace {

// The length limit is what makes the later conversions fit: three digits fit an int, and fifteen
// digits stay below 2^53, so a count is exact as a double. An empty text, a sign or a space gives
// false. The lambda takes unsigned char because std::isdigit is undefined for a negative char.
bool Digits(const std::string& text, std::size_t most)
{
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Digits is tested first, so std::stoi meets neither an empty text nor an overflow. With highest
// 255, "007" gives 7, while "256", "-1" and the four digits of "0255" are refused.
int Number(const char* option, const std::string& text, int highest, const char* what)
{
    if (!Digits(text, 3) || std::stoi(text) > highest)
        throw CLI::ValidationError(option, std::string("expected ") + what + ", got '" + Shown(text) + "'");
    return std::stoi(text);
}

// EMAIL:RATING[:COUNT]; an e-mail may hold ":" itself, so the numbers are
// taken from the end: two numbers there after an e-mail are rating and count.
RatingChange PopmArgument(const std::string& argument)
{
    const std::size_t last = argument.rfind(':');
    if (last == std::string::npos || last == 0)
        throw CLI::ValidationError("--popm", "expected EMAIL:RATING[:COUNT], got '" + Shown(argument) + "'");
    RatingChange change;
    std::string head = argument.substr(0, last);
    std::string rating = argument.substr(last + 1);
    const std::size_t before = head.rfind(':');
    // "a@b:196:12" gives the count 12, the rating 196 and the e-mail "a@b". In "a:b:196" the "b"
    // is no number, so the e-mail is "a:b" and there is no count.
    if (before != std::string::npos && before != 0 && Digits(head.substr(before + 1), 3) && Digits(rating, 15)) {
        // The order matters: rating still holds the count here and is overwritten next, and head
        // is cut only after the rating has been copied out of it.
        change.count = static_cast<double>(std::stoull(rating));
        rating = head.substr(before + 1);
        head.erase(before);
    }
    change.email = head;
    change.rating = Number("--popm", rating, 255, "a rating from 0 to 255 (EMAIL:RATING[:COUNT])");
    return change;
}

} // namespace

void RatingOptions::AddTo(CLI::App& command)
{
    rating_ = command.add_option("--rating", ratingText_,
                                 "The rating, 0 to 5 stars (0 none), written as the POPM of the e-mail \"" +
                                     std::string(kDefaultRatingEmail) +
                                     "\" (what Windows, foobar2000 and most players read) unless --email names "
                                     "another; the POPM's play count stays (ID3v2 only)");
    command.add_flag("--rating-raw", raw_, "--rating is the POPM rating byte, 0 to 255 (1 to 255 rated, 0 unknown)")
        ->needs(rating_);
    command
        .add_option("--email", email_,
                    "The e-mail of the POPM that --rating writes; conventional ones: \"" +
                        std::string(kDefaultRatingEmail) +
                        "\" (Windows Media Player, the default), \"MusicBee\", \"rating@winamp.com\" (Winamp), "
                        "\"no@email\" (Media Monkey), \"quodlibet@lists.sacredchao.net\" (Quod Libet)")
        ->needs(rating_);
    // A vector option would otherwise go on taking the arguments after it, file names included;
    // this way each --popm takes one.
    command
        .add_option("--popm", popms_,
                    "A POPM as it is stored, EMAIL:RATING[:COUNT]: the rating byte 0 to 255 and the play count it "
                    "keeps (without COUNT the file's own count stays); repeatable, one per e-mail (ID3v2 only)")
        ->allow_extra_args(false)
        ->type_name("EMAIL:RATING[:COUNT]");
}

bool RatingOptions::given() const
{
    // rating_ is null until AddTo has run, hence the test before count().
    return (rating_ && rating_->count() > 0) || !popms_.empty();
}

std::vector<RatingChange> RatingOptions::Changes() const
{
    std::vector<RatingChange> changes;
    if (rating_ && rating_->count() > 0) {
        RatingChange change;
        change.email = email_.empty() ? kDefaultRatingEmail : email_;
        change.rating = raw_ ? Number("--rating", ratingText_, 255, "a rating byte from 0 to 255")
                             : RatingFromStars(Number("--rating", ratingText_, 5, "0 to 5 stars"));
        changes.push_back(change);
    }
    for (const std::string& popm : popms_)
        changes.push_back(PopmArgument(popm));
    // The change from --rating is compared too, so --rating with a --popm for the same e-mail is
    // refused. E-mails are compared byte by byte: a difference in case makes two.
    for (std::size_t i = 0; i < changes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (changes[j].email == changes[i].email)
                throw CLI::ValidationError("--popm", "two ratings for the e-mail '" + Shown(changes[i].email) +
                                                         "': a tag holds one POPM an e-mail");
    return changes;
}

} // namespace kestrel::tool
