/*
 * Registers the replaygain subcommand and turns its options into one of two per-file jobs for
 * RunBatch. Without --to-id3 the job reads a file's ReplayGain values and lays them out as text;
 * with it, the job copies the APEv2 values into TXXX frames and reports each copy as a
 * before/after pair. The constructor binds the options to members, so Run makes sense only after
 * the command line is parsed. In both jobs a nonzero result code ends that file with a failure
 * outcome.
 */
#include "ReplayGainCommand.h"

#include "Batch.h"
#include "FileTimes.h"
#include "ShownText.h"

#include <kestrel/Error.h>
#include <kestrel/ReplayGain.h>

#include <CLI/CLI.hpp>

#include <cstring>
#include <sys/stat.h>

namespace kestrel::tool {

namespace {

using Quantity = ReplayGain::Quantity;

std::string ViewText(const std::string& file, const ReplayGain& gain)
{
    std::string out = Shown(file) + "\n";
    if (gain.readings.empty() && gain.mp3gainUndo.empty())
        return out + "  no ReplayGain\n";
    for (const Quantity q : {Quantity::TrackGain, Quantity::TrackPeak, Quantity::AlbumGain, Quantity::AlbumPeak}) {
        const char* name = QuantityName(q);
        // Pads the name to a column of 12: a name of 9 characters gets 3 spaces. A name longer
        // than 12 would wrap the unsigned subtraction and ask for an enormous string, so a longer
        // quantity name needs a wider column.
        const std::string label = std::string(name) + std::string(12 - std::strlen(name), ' ');
        const auto chosen = gain.Get(q);
        out += "  " + label + (chosen ? Shown(chosen->text) + "  (" + chosen->source + ")" : "(none)") + "\n";
        // Values elsewhere that a player reading another place would get.
        for (const ReplayGain::Reading& r : gain.readings)
            if (r.quantity == q && chosen && r.source != chosen->source)
                out += "    also " + Shown(r.text) + "  (" + r.source + ")\n";
    }
    if (!gain.mp3gainUndo.empty())
        out += "  MP3Gain undo  " + Shown(gain.mp3gainUndo) + "  (APEv2:MP3GAIN_UNDO)\n";
    if (!gain.mp3gainMinMax.empty())
        out += "  MP3Gain min/max  " + Shown(gain.mp3gainMinMax) + "  (APEv2:MP3GAIN_MINMAX)\n";
    if (!gain.mp3gainAlbumMinMax.empty())
        out += "  MP3Gain album min/max  " + Shown(gain.mp3gainAlbumMinMax) + "  (APEv2:MP3GAIN_ALBUM_MINMAX)\n";
    return out;
}

ChangeList Changes(const std::vector<ReplayGainChange>& changes)
{
    // An empty text stands for no value at all, so it becomes nullopt and not an empty string in
    // the change list.
    const auto value = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional<std::string>(Shown(text));
    };
    ChangeList list;
    for (const ReplayGainChange& c : changes)
        list.push_back({Shown(c.frame), value(c.before), value(c.after)});
    return list;
}

} // namespace

ReplayGainCommand::ReplayGainCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("replaygain",
                                 "Show the ReplayGain values of the files from TXXX, RVA2 and APEv2, or copy the "
                                 "APEv2 ones into TXXX frames");
    batch_.AddTo(*app_);
    app_->add_flag("--to-id3", toID3_, "Copy the APEv2 ReplayGain values into TXXX frames of the ID3v2 tag");
    app_->add_flag("--remove-ape", removeAPE_,
                   "With --to-id3: take the ReplayGain and MP3Gain items out of the APEv2 tag (the tag goes when "
                   "nothing else is left in it)");
    write_.AddTo(*app_, false, false);
}

int ReplayGainCommand::Run()
{
    if (removeAPE_ && !toID3_)
        throw CLI::ValidationError("--remove-ape", "needs --to-id3");
    // Reading changes no file, so the options that only steer a write are refused instead of
    // silently ignored.
    if (!toID3_ && (write_.dryRun || write_.preserveTimes))
        throw CLI::ValidationError("--dry-run, --preserve-times", "need --to-id3");
    if (!toID3_)
        return RunBatch(batch_, [](ID3Tag&, const std::string& file) {
            ReplayGain gain;
            if (const std::int32_t r = ReadReplayGain(file, gain); r != 0)
                return Failed(file, r);
            return FileOutcome{FileOutcome::Kind::Read, ViewText(file, gain), {}};
        });
    batch_.writes = true;
    batch_.dryRun = write_.dryRun;
    batch_.json = write_.json;
    return RunBatch(batch_, [this](ID3Tag&, const std::string& file) {
        // Taken before the copy, since writing the file moves its modification time.
        struct stat before {};
        const bool stated = ::stat(file.c_str(), &before) == 0;
        std::vector<ReplayGainChange> changes;
        if (const std::int32_t r = CopyReplayGainToID3(file, removeAPE_, write_.dryRun, changes); r != 0)
            return NotWritten(file, r, r == 1 ? "the APEv2 tag is malformed; nothing copied" : "");
        // With nothing to change the file counts as untouched: a default outcome, and its times
        // are left alone.
        if (changes.empty())
            return FileOutcome{};
        // The times are put back only after a real write, and only if stat succeeded; otherwise
        // before is all zeros.
        if (write_.preserveTimes && !write_.dryRun && stated)
            KeepTimes(file, before);
        FileOutcome outcome{FileOutcome::Kind::Changed, {}, {}};
        outcome.changes = Changes(changes);
        if (write_.dryRun)
            outcome.out = Shown(file) + "\n" + ChangeLines(outcome.changes);
        return outcome;
    });
}

} // namespace kestrel::tool
