#include "files/MidiExportFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tq
{
namespace
{

constexpr double kLaneTimeSlack = 1e-9;

juce::MidiMessage tempoEvent(double bpm)
{
    const double clamped = std::isfinite(bpm) ? juce::jlimit(20.0, 999.0, bpm) : 120.0;
    return juce::MidiMessage::tempoMetaEvent(static_cast<int>(std::round(60000000.0 / clamped)));
}

juce::MidiMessage timeSignatureEvent(int numerator, int denominator)
{
    const int nn = juce::jlimit(1, 255, numerator);
    const int dd = std::max(1, denominator);
    int power = 0;
    while (power < 31 && (1LL << power) < dd)
        ++power;
    const std::uint8_t bytes[] = { 0xff, 0x58, 0x04, static_cast<std::uint8_t>(nn), static_cast<std::uint8_t>(power),
                                   0x01, 0x60 };
    return juce::MidiMessage(bytes, static_cast<int>(sizeof(bytes)), 0.0);
}

int laneValue(const CCAutomationLane& lane, double beat) noexcept
{
    const double v = lane.getValueAt(beat);
    const bool bend = lane.cc == CCAutomationLane::kPitchBend;
    const int top = bend ? 16383 : 127;
    if (!std::isfinite(v))
        return 0;
    return juce::jlimit(0, top, static_cast<int>(juce::jlimit(-1.0e6, 1.0e6, v * top + 0.5)));
}

juce::MidiMessage laneMessage(const CCAutomationLane& lane, int channel, int value)
{
    if (lane.cc == CCAutomationLane::kPitchBend)
        return juce::MidiMessage::pitchWheel(channel, value);
    if (lane.cc == CCAutomationLane::kChannelPressure)
        return juce::MidiMessage::channelPressureChange(channel, value);
    return juce::MidiMessage::controllerEvent(channel, lane.cc & 0x7f, value);
}

// One track holding the events of one channel, named after it at tick 0 after its other
// tick-0 events.
juce::MidiMessageSequence channelTrack(const juce::MidiMessageSequence& main, int channel)
{
    juce::MidiMessageSequence track;
    for (const auto* holder : main)
        if (holder->message.getChannel() == channel)
            track.addEvent(holder->message);
    track.addEvent(juce::MidiMessage::textMetaEvent(3, "Ch " + juce::String(channel)), 0.0);
    track.updateMatchedPairs();
    return track;
}

}  // namespace

const char* midiExportModeName(int mode) noexcept
{
    static constexpr const char* names[] = { "Notes only", "Note steps", "Bend lane", "MPE", "Multi-channel" };
    return names[juce::jlimit(0, 4, mode)];
}

void addControllerLaneEvents(MidiEventList& events, const CCLaneList& lanes, const std::vector<int>& usedChannels,
                             const MidiExportSettings& s)
{
    const bool ranged = s.hasRange();
    for (const auto& lane : lanes)
    {
        if (lane.cc <= CCAutomationLane::kHostParameterBase || lane.points.empty())
            continue;
        double from = lane.points.front().t, to = lane.points.back().t;
        if (ranged)
        {
            from = std::max(from, s.rangeStartBeat);
            to = std::min(to, s.rangeEndBeat);
        }
        if (!(from <= to))
            continue;

        std::vector<int> channels;
        if (lane.cc == CCAutomationLane::kPitchBend || lane.cc == CCAutomationLane::kChannelPressure || lane.ch > 0)
            channels.push_back(juce::jlimit(1, 16, static_cast<int>(lane.ch)));
        else if (s.mode == 4 && !usedChannels.empty())
            channels = usedChannels;
        else
            channels.push_back(1);

        std::optional<int> last;
        const double offset = ranged ? s.rangeStartBeat : 0.0;
        for (long long k = 0;; ++k)
        {
            const double t = from + static_cast<double>(k) * s.stepBeats;
            if (!(t <= to + kLaneTimeSlack) || (k > 0 && !(s.stepBeats > 0.0)))
                break;
            const int v = laneValue(lane, t);
            if (last && *last == v)
                continue;
            last = v;
            for (int ch : channels)
                events.push_back({ (t - offset) * s.ticksPerBeat, laneMessage(lane, ch, v) });
        }
    }
}

juce::MidiFile buildMidiExportSequence(const MidiExportSettings& settings, const NoteList& notes,
                                       const CCLaneList& lanes)
{
    juce::MidiFile file;
    auto exportNotes = collectExportNotes(notes, settings);
    if (exportNotes.empty())
        return file;

    MidiEventList events;
    events.reserve(exportNotes.size() * 16);
    events.push_back({ 0.0, tempoEvent(settings.bpm) });
    events.push_back({ 0.0, timeSignatureEvent(settings.numerator, settings.denominator) });
    if (!settings.trackName.empty())
        events.push_back({ 0.0, juce::MidiMessage::textMetaEvent(3, juce::String::fromUTF8(settings.trackName.c_str())) });

    std::vector<int> used;
    switch (juce::jlimit(0, 4, settings.mode))
    {
        case 0: addNotesOnlyEvents(events, exportNotes, settings); break;
        case 1: addPlainNoteEvents(events, exportNotes, settings); break;
        case 2: addSingleChannelNoteEvents(events, exportNotes, settings); break;
        case 3: used = addMpeNoteEvents(events, exportNotes, settings); break;
        default: used = assignExportChannels(events, exportNotes, settings); break;
    }
    addControllerLaneEvents(events, lanes, used, settings);

    auto main = toMidiSequence(std::move(events));
    main.updateMatchedPairs();
    if (!settings.oneTrackPerChannel)
    {
        file.addTrack(main);
        return file;
    }

    juce::MidiMessageSequence meta;
    std::array<bool, 17> present {};
    for (const auto* holder : main)
    {
        if (holder->message.isMetaEvent())
            meta.addEvent(holder->message);
        else if (holder->message.getChannel() > 0)
            present[static_cast<std::size_t>(holder->message.getChannel())] = true;
    }
    file.addTrack(meta);
    for (int ch = 1; ch <= 16; ++ch)
        if (present[static_cast<std::size_t>(ch)])
            file.addTrack(channelTrack(main, ch));
    return file;
}

juce::File deleteOldExportTempFiles(const juce::File& folder, const juce::String& prefix)
{
    const auto cutoff = juce::Time::getCurrentTime() - juce::RelativeTime::days(7);
    for (const auto& old : folder.findChildFiles(juce::File::findFiles, false, prefix + "_*.mid"))
        if (old.getLastModificationTime() < cutoff)
            old.deleteFile();
    return folder.getChildFile(prefix + "_" + juce::Uuid().toString() + ".mid");
}

bool writeMidiStreamToFile(const juce::MidiFile& source, int ticksPerBeat, const juce::File& target)
{
    juce::MidiFile file(source);
    file.setTicksPerQuarterNote(juce::jlimit(1, 0x7fff, ticksPerBeat));
    bool ok = false;
    {
        juce::FileOutputStream out(target);
        ok = out.openedOk() && out.setPosition(0) && out.truncate().wasOk() && file.writeTo(out, 1);
        out.flush();
        ok = ok && out.getStatus().wasOk();
    }
    if (!ok)
        target.deleteFile();
    return ok;
}

juce::File buildMidiExportFile(const MidiExportSettings& settings, const NoteList& notes, const CCLaneList& lanes,
                               const juce::String& namePrefix, const juce::File& folder)
{
    const auto file = buildMidiExportSequence(settings, notes, lanes);
    if (file.getNumTracks() == 0)
        return {};
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return {};
    const auto target = deleteOldExportTempFiles(folder, namePrefix);
    return writeMidiStreamToFile(file, settings.ticksPerBeat, target) ? target : juce::File();
}

}  // namespace tq
