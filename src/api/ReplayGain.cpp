/*
 * Gathers the ReplayGain values of a file from its ID3v2 tag and then its APEv2 tag into one list
 * of readings, each with its quantity, number, text and source. User text frames and APE text
 * items share one path, which matches the key and parses the leading number, while RVA2 bodies are
 * decoded from their bytes. The list is then sorted by source and quantity, and a lookup by
 * quantity relies on that order, since it takes the first match.
 */
#include <kestrel/APETag.h>
#include <kestrel/Error.h>
#include <kestrel/FileSnapshot.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/ReplayGain.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "api/ReplayGainKeys.h"

namespace kestrel {

namespace {

using Quantity = ReplayGain::Quantity;

std::string Printed(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// An RVA2 body: the identification (ISO-8859-1, NUL), then per channel its
// type (1 the master volume), the adjustment in 1/512 dB (16-bit signed,
// big-endian), the bits of the peak and the peak in that many bits, rounded
// up to bytes. The master channel counts; else the first.
void ReadRVA2(const ByteString& body, ReplayGain& out)
{
    // Without the NUL the end of the identification is unknown, so the frame gives no reading.
    const auto nul = std::find(body.begin(), body.end(), 0);
    if (nul == body.end())
        return;
    std::string id(body.begin(), nul);
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
    if (id != "track" && id != "album")
        return;
    std::size_t at = static_cast<std::size_t>(nul - body.begin()) + 1;
    std::optional<std::pair<double, std::optional<double>>> chosen;
    while (at + 4 <= body.size()) {
        const std::uint8_t type = body[at];
        // The cast to 16 bits restores the sign: bytes FE 00 give 65024, which becomes -512, or
        // -1.00 dB.
        const auto raw = static_cast<std::int16_t>(body[at + 1] << 8 | body[at + 2]);
        const std::uint8_t bits = body[at + 3];
        const std::size_t bytes = (bits + 7u) / 8u;
        at += 4;
        // A peak cut short ends the walk and its channel is dropped, but a channel chosen earlier
        // still counts.
        if (at + bytes > body.size())
            break;
        std::optional<double> peak;
        // Zero bits means no peak. One wider than 8 bytes is left out too, yet its bytes are still
        // skipped so that the next channel is found.
        if (bits > 0 && bytes <= 8) {
            double value = 0;
            for (std::size_t i = 0; i < bytes; ++i)
                value = value * 256 + body[at + i];
            // Full scale is 2^(bits-1), as mutagen reads and writes it.
            peak = std::ldexp(value, 1 - bits);
        }
        at += bytes;
        // A later master volume replaces the first channel; another type does not.
        if (!chosen || type == 1)
            chosen = std::make_pair(raw / 512.0, peak);
        if (type == 1)
            break;
    }
    if (!chosen)
        return;
    const bool track = id == "track";
    out.readings.push_back({track ? Quantity::TrackGain : Quantity::AlbumGain, chosen->first,
                            Printed("%+.2f dB", chosen->first), "RVA2:" + id});
    if (chosen->second)
        out.readings.push_back({track ? Quantity::TrackPeak : Quantity::AlbumPeak, *chosen->second,
                                Printed("%.6f", *chosen->second), "RVA2:" + id});
}

void AddReading(ReplayGain& out, const std::string& key, const std::string& text, const std::string& source)
{
    for (const ReplayGainKey& k : kReplayGainKeys) {
        if (!SameKey(key, k.key))
            continue;
        // A text that starts with no number adds no reading.
        if (const auto value = LeadingNumber(text))
            out.readings.push_back({k.quantity, *value, text, source});
    }
}

void ReadID3v2(const ID3Tag& tag, ReplayGain& out)
{
    std::vector<std::shared_ptr<FrameV2>> rva2;
    for (const auto& frame : *tag.FramesV2()) {
        const std::string id = frame->ID();
        // TXX is the ID3v2.2 id. Both get the "TXXX:" prefix, which the sort in ReadReplayGain
        // looks for.
        if (id == "TXXX" || id == "TXX")
            AddReading(out, frame->Description(), frame->Text(), "TXXX:" + frame->Description());
        else if (id == "RVA2")
            rva2.push_back(frame);
    }
    for (const auto& frame : rva2)
        ReadRVA2(frame->Body(), out);
}

void ReadAPE(const APETag& ape, ReplayGain& out)
{
    for (const APEItem& item : ape.items) {
        if (item.type != APEItem::Type::Text)
            continue;
        AddReading(out, item.key, item.Text(), "APEv2:" + item.key);
        if (SameKey(item.key, "MP3GAIN_UNDO"))
            out.mp3gainUndo = item.Text();
        else if (SameKey(item.key, "MP3GAIN_MINMAX"))
            out.mp3gainMinMax = item.Text();
        else if (SameKey(item.key, "MP3GAIN_ALBUM_MINMAX"))
            out.mp3gainAlbumMinMax = item.Text();
    }
}

} // namespace

bool SameKey(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal takes no end for b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

std::optional<double> LeadingNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    // std::from_chars accepts a minus sign but no plus, so "+1.2" needs this step.
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // std::from_chars also parses "inf" and "nan", which are refused here. Text after the number
    // is ignored: "-6.54 dB" gives -6.54.
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<ReplayGain::Reading> ReplayGain::Get(Quantity quantity) const
{
    const auto it =
        std::find_if(readings.begin(), readings.end(), [quantity](const Reading& r) { return r.quantity == quantity; });
    if (it == readings.end())
        return std::nullopt;
    return *it;
}

const char* QuantityName(ReplayGain::Quantity quantity)
{
    switch (quantity) {
    case Quantity::TrackGain:
        return "track gain";
    case Quantity::TrackPeak:
        return "track peak";
    case Quantity::AlbumGain:
        return "album gain";
    case Quantity::AlbumPeak:
        return "album peak";
    }
    return "";
}

std::int32_t ReadReplayGain(const std::string& FileName, ReplayGain& out)
{
    out = ReplayGain{};
    ID3Tag tag;
    if (const std::int32_t r = ReadID3v2Tag(tag, FileName); r != 0)
        return r;
    ReadID3v2(tag, out);
    APETag ape;
    const std::int32_t r = ReadAPETag(FileName, ape);
    // A result of 1 does not stop the read. Any other error returns with the ID3v2 readings in
    // out, still unsorted.
    if (r != 0 && r != 1)
        return r;
    ReadAPE(ape, out);
    // Each place in the order of the quantities, whatever order the tag holds.
    const auto rank = [](const ReplayGain::Reading& r) {
        const int place = r.source.rfind("TXXX:", 0) == 0 ? 0 : r.source.rfind("RVA2:", 0) == 0 ? 1 : 2;
        // RVA2 ranks start at 4 and APEv2 ranks at 8, so the places stay apart as long as the
        // quantities number 0 to 3.
        return place * 4 + static_cast<int>(r.quantity);
    };
    // The sort must be stable: readings of equal rank keep the order in which they were added, so
    // Get returns the earliest.
    std::stable_sort(out.readings.begin(), out.readings.end(),
                     [&rank](const ReplayGain::Reading& a, const ReplayGain::Reading& b) { return rank(a) < rank(b); });
    return 0;
}

} // namespace kestrel
