// Signals made by sox and espeak-ng, through the analyser into the tracker, beside the notes
// Debian's aubionotes finds in the same files.

#include "voice/VoiceSignals.h"
#include "voice/engine/VoiceTracker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tq
{
namespace
{

using namespace testvoice;

constexpr double kRate = 48000.0;
// 128 samples at 48 kHz make a frame of about 2.67 ms, the finest step in which an onset can be
// placed.
constexpr int kHop = 128;

struct PlayedNote
{
    double onset;  // seconds
    int note;
};

// The tracker's notes of a signal, with the onsets of its note-event log.
std::vector<PlayedNote> trackedNotes(const std::vector<float>& samples)
{
    VoiceAnalyser analyser;
    const auto frames = analyse(analyser, samples, kRate, kHop);
    VoiceTracker tracker;
    // Pressure and slide are switched off as only the notes matter here; the callback drops
    // whatever is not a note on.
    tracker.pressureEnabled = false;
    tracker.slideFromBrightness = false;
    std::vector<int> ons;
    tracker.beginTake(kRate, kHop, 48.0, [&ons](const juce::MidiMessage& m) {
        if (m.isNoteOn())
            ons.push_back(m.getNoteNumber());
    });
    std::vector<double> onsets;
    int head = 0;
    for (const auto& f : frames)
    {
        // The position is set before the frame is processed, so that events logged during the step
        // carry this frame's time. It lies 1024 samples, about 21 ms, after the frame's own sample
        // position.
        tracker.framePos = static_cast<std::uint64_t>(f.samplePos + 1024);
        tracker.processFrame(f);
        // The log is a ring, so it is emptied after each frame, before new events can overwrite
        // unread ones. The mask turns the running head into a slot, which needs a size that is a
        // power of two.
        for (; head < tracker.noteEventHead.load(); ++head)
        {
            const auto slot = static_cast<size_t>(head & (VoiceTracker::kNoteEvents - 1));
            // Kind 0 is passed over; the other entries are taken as note starts, with their time
            // in samples.
            if (tracker.noteEventKind[slot].load() != 0)
                onsets.push_back(static_cast<double>(tracker.noteEventTime[slot].load()) / kRate);
        }
    }
    std::vector<PlayedNote> notes;
    // Notes and onsets come from two separate outputs and are paired by order. The shorter length
    // keeps the indexing in range if they disagree, and the check below then reports it. It is not
    // an ASSERT because those cannot be used in a function that returns a value.
    for (size_t i = 0; i < std::min(ons.size(), onsets.size()); ++i)
        notes.push_back({ onsets[i], ons[i] });
    EXPECT_EQ(ons.size(), onsets.size());
    return notes;
}

struct AubioNote
{
    double onset, offset;
    double note;
};

std::vector<AubioNote> aubioNotes(const juce::File& wav, bool& ok)
{
    std::vector<AubioNote> out;
    for (const auto& line : juce::StringArray::fromLines(runTool({ "aubionotes", "-i", wav.getFullPathName() }, &ok)))
    {
        const auto parts = juce::StringArray::fromTokens(line, "\t ", "");
        // A note line has three fields, in the order note, onset, offset. Lines with another
        // number of fields are skipped.
        if (parts.size() == 3)
            out.push_back({ parts[1].getDoubleValue(), parts[2].getDoubleValue(), parts[0].getDoubleValue() });
    }
    return out;
}

// The files one after another, by sox.
juce::File joined(const test::TempFolder& dir, const juce::StringArray& parts, const char* name)
{
    const auto out = dir.child(name);
    juce::StringArray join{ "sox", "-V1" };
    join.addArray(parts);
    join.add(out.getFullPathName());
    runTool(join);
    return out;
}

TEST(VoiceTrackerAubio, SoxMelodyNotesMatchAubionotes)
{
    test::TempFolder dir;
    juce::StringArray parts;
    // Neighbouring tones lie at least two semitones apart and each is followed by 0.15 s of
    // silence, so both trackers have a clear new onset every 0.6 s.
    for (const int hz : { 220, 247, 294, 262, 330 })
    {
        const auto part = dir.child("n" + juce::String(hz) + ".wav");
        runTool({ "sox", "-V1", "-n", "-r", "48000", "-c", "1", part.getFullPathName(), "synth", "0.45", "sawtooth",
                  juce::String(hz), "vol", "0.4", "fade", "0.01", "0.45", "0.02", "pad", "0", "0.15" });
        parts.add(part.getFullPathName());
    }
    const auto melody = joined(dir, parts, "melody.wav");
    bool ok = false;
    const auto reference = aubioNotes(melody, ok);
    // A tool that fails to run stops the test here, before its empty result could be taken for a
    // difference in the notes.
    ASSERT_TRUE(ok) << "aubionotes failed";
    ASSERT_EQ(reference.size(), 5u);
    const auto ours = trackedNotes(soxConvert(dir, melody, kRate));
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t i = 0; i < ours.size(); ++i)
    {
        // The reference pitch can be fractional, so it is rounded to the nearest note before
        // comparing. The 60 ms allowed for the onset is about 22 frames.
        EXPECT_EQ(ours[i].note, static_cast<int>(std::lround(reference[i].note))) << "note " << i;
        EXPECT_NEAR(ours[i].onset, reference[i].onset, 0.06) << "note " << i;
    }
}

TEST(VoiceTrackerAubio, EspeakPhraseNotesMatchAubionotes)
{
    test::TempFolder dir;
    juce::StringArray parts;
    for (const int pitch : { 40, 60, 80 })
    {
        const auto spoken = espeakWav(dir, "syllable" + juce::String(pitch), "[[mA::::]]", pitch, "en+f3");
        const auto part = dir.child("part" + juce::String(pitch) + ".wav");
        // Each syllable is brought to 48 kHz, as sox joins only files of equal rate, and to a peak
        // of -3 dB, so that the voice's pitch setting does not decide which ones are loud enough.
        runTool({ "sox", "-V1", spoken.getFullPathName(), "-r", "48000", part.getFullPathName(), "gain", "-n", "-3", "pad", "0", "0.25" });
        parts.add(part.getFullPathName());
    }
    const auto phrase = joined(dir, parts, "phrase.wav");
    bool ok = false;
    const auto reference = aubioNotes(phrase, ok);
    ASSERT_TRUE(ok) << "aubionotes failed";
    ASSERT_GE(reference.size(), 3u);
    const auto ours = trackedNotes(soxConvert(dir, phrase, kRate));
    ASSERT_GE(ours.size(), 3u);

    // Every note of ours starts near one of aubio's, at a pitch within a semitone of it.
    for (const auto& n : ours)
    {
        // The search always finds something, since at least three reference notes were required
        // above.
        const auto near = std::min_element(reference.begin(), reference.end(), [&n](const auto& a, const auto& b) {
            return std::abs(a.onset - n.onset) < std::abs(b.onset - n.onset);
        });
        EXPECT_LT(std::abs(near->onset - n.onset), 0.06) << "our note " << n.note << " at " << n.onset;
        EXPECT_LE(std::abs(near->note - n.note), 1.0) << "our note at " << n.onset;
    }
    // Every syllable aubio hears (a gap of 0.5 s before it) is one we play.
    for (size_t i = 0; i < reference.size(); ++i)
    {
        // The first note is always checked. A later one that starts, say, 0.3 s after the previous
        // one ended counts as part of the same syllable, which the two trackers may split
        // differently.
        if (i > 0 && reference[i].onset - reference[i - 1].offset < 0.5)
            continue;
        const bool played = std::any_of(ours.begin(), ours.end(), [&](const auto& n) { return std::abs(n.onset - reference[i].onset) < 0.06; });
        EXPECT_TRUE(played) << "aubio's note at " << reference[i].onset;
    }
}

}  // namespace
}  // namespace tq
