/*
 * Turns a list of hits into a one-track MIDI file and names the folder where such files are kept.
 * A write merges and trims the hits first, then places them on a tick grid in memory. Only then
 * does it touch the disk, through a temporary file, so a failure while writing leaves an existing
 * target as it was.
 */
#include "tools/generators/ChopRhythmFile.h"

#include "platform/AppFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tq
{

juce::File getChopRhythmsFolder()
{
    const auto base = platform::getApplicationDataFolder();
    return base == juce::File() ? juce::File() : base.getChildFile ("Rhythms");
}

bool writeChopRhythmFile (const juce::File& target, std::vector<ChopHit> hits)
{
    if (target == juce::File())
        return false;
    std::sort (hits.begin(), hits.end(), [] (const ChopHit& a, const ChopHit& b)
               { return a.onset < b.onset || (a.onset == b.onset && a.end < b.end); });
    std::vector<ChopHit> merged;
    for (const auto& h : hits)
    {
        if (! std::isfinite (h.onset) || ! std::isfinite (h.end))
            continue;
        // The comparison is with the onset that opened the group: hits 1.0 to 1.2 and 1.00005 to
        // 1.5 become one hit from 1.0 to 1.5.
        if (! merged.empty() && std::abs (h.onset - merged.back().onset) < 1.0e-4)
            merged.back().end = std::max (merged.back().end, h.end);
        else
            merged.push_back (h);
    }
    // The notes share key 60, so with an overlap one hit's note-off would end the next hit's note.
    for (size_t i = 0; i + 1 < merged.size(); ++i)
        merged[i].end = std::min (merged[i].end, merged[i + 1].onset);

    constexpr int ticksPerBeat = 960;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    bool any = false;
    for (const auto& h : merged)
    {
        if (! (h.end - h.onset >= 0.001))
            continue;
        any = true;
        // Beat 0.75 becomes tick 720.
        const auto on = static_cast<double> (std::llround (h.onset * ticksPerBeat));
        const auto off = static_cast<double> (std::llround (h.end * ticksPerBeat));
        track.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), on);
        track.addEvent (juce::MidiMessage::noteOff (1, 60, static_cast<juce::uint8> (0)), off);
    }
    if (! any)
        return false;

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerBeat);
    file.addTrack (track);

    if (! target.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temp (target);
    {
        // The inner scope closes the stream before the replacement below, since Windows can refuse
        // to move a file that is still open.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! file.writeTo (out, 1))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (temp.overwriteTargetFileWithTemporary())
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}

} // namespace tq
