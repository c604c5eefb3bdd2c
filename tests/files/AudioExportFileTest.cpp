// The offline render loop with a sine and an impulse renderer and a small note source: sample
// totals and block splits, range flags and the block callback, progress, the event count and
// peak, the flush on every path, cancel and failures leaving no file, normalisation, and the
// files read back by sox.

#include "FileTestSupport.h"

#include "files/AudioExportFile.h"
#include "support/AudioFileFacts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tq
{
namespace
{

// A file stream that refuses every write once `limit` bytes went through (a full disk).
class FailingOutputStream : public juce::OutputStream
{
public:
    FailingOutputStream (std::unique_ptr<juce::OutputStream> s, juce::int64 limitBytes) : inner (std::move (s)), limit (limitBytes) {}
    void flush() override { inner->flush(); }
    bool setPosition (juce::int64 p) override { return inner->setPosition (p); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool write (const void* data, size_t n) override
    {
        // The bytes are counted before the check and even when refused, so the write that crosses
        // the limit is dropped whole and the later ones fail too. Seeking back does not lower the
        // count.
        written += (juce::int64) n;
        return written <= limit && inner->write (data, n);
    }

private:
    std::unique_ptr<juce::OutputStream> inner;
    juce::int64 limit, written = 0;
};

// Note-on where a note starts inside a block, note-off where it ends; releaseAll ends the rest.
class StepNoteSource : public RenderNoteSource
{
public:
    // Lives outside the source, because the render receives the source as a unique_ptr and the
    // test reads these values after the render has returned.
    struct Log
    {
        // One entry per rendered block, so it can be compared index by index with what the block
        // callback saw.
        std::vector<bool> inRange;
        int releases = 0;
        std::size_t notesSeen = 0;
    };
    // At 48000 Hz and 120 bpm a beat is 24000 samples; at 44100 Hz it is 22050.
    StepNoteSource (Log& l, double rate, double bpm) : log (l), samplesPerBeat (rate * 60.0 / bpm) {}

    void renderBlock (juce::MidiBuffer& midi, const NoteList& notes, double start, double length, int n, bool inRange) override
    {
        log.inRange.push_back (inRange);
        log.notesSeen = notes.size();
        // The block covers start up to but not including end, so an event on the border of two
        // adjoining blocks belongs to the later one and is sent once.
        const double end = start + length;
        for (const auto& note : notes)
        {
            // Notes start only inside the range, while the note-off below ignores inRange, so a
            // note can still end during the tail. The note-on comes first because a note that
            // starts and ends in one block must already be in sounding when its end is looked up.
            if (inRange && note.start >= start && note.start < end)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, note.nn, (juce::uint8) 100), offset (note.start, start, n));
                sounding.push_back (note.nn);
            }
            const double off = note.start + note.len;
            if (off >= start && off < end && std::find (sounding.begin(), sounding.end(), note.nn) != sounding.end())
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, note.nn), offset (off, start, n));
                sounding.erase (std::find (sounding.begin(), sounding.end(), note.nn));
            }
        }
    }

    void releaseAll (juce::MidiBuffer& midi) override
    {
        // Counted even when nothing sounds, so the tests can tell that the flush ran from whether
        // it had notes to end.
        ++log.releases;
        for (int nn : sounding)
            midi.addEvent (juce::MidiMessage::noteOff (1, nn), 0);
        // Emptied so that a second release would not end the same notes again.
        sounding.clear();
    }

private:
    int offset (double beat, double start, int n) const
    {
        // Rounds down to a sample: 1/128 beat into a block at 24000 samples a beat is 187.5, which
        // gives 187. The clamp keeps an event that rounding pushes to n inside the block, and the
        // inner max keeps the upper bound from going below 0 when n is 0.
        return juce::jlimit (0, std::max (0, n - 1), (int) std::floor ((beat - start) * samplesPerBeat));
    }
    Log& log;
    double samplesPerBeat;
    std::vector<int> sounding;
};

// Records every renderer call: its size and its MIDI (note-offs counted).
struct RendererLog
{
    int calls = 0;
    // Reset on every call, so after a render it describes the final call, which is the flush.
    int noteOffsInLastCall = 0;
};

// A sine of `amplitude` on both channels while any note sounds (note-on to note-off).
AudioBlockRenderer sineRenderer (RendererLog& log, float amplitude, double rate)
{
    // The lambda is not mutable and could not change plain captured values. Behind shared pointers
    // the phase and the held count also carry on from block to block and are common to all copies
    // of the renderer.
    auto phase = std::make_shared<double> (0.0);
    auto held = std::make_shared<int> (0);
    return [&log, amplitude, rate, phase, held] (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) {
        ++log.calls;
        log.noteOffsInLastCall = 0;
        std::vector<std::pair<int, int>> changes;  // sample, +1/-1
        for (const auto meta : midi)
        {
            const auto m = meta.getMessage();
            if (m.isNoteOn())
                changes.push_back ({ meta.samplePosition, 1 });
            else if (m.isNoteOff())
            {
                changes.push_back ({ meta.samplePosition, -1 });
                ++log.noteOffsInLastCall;
            }
        }
        std::size_t next = 0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // Changes apply from their own sample onwards: a note-on at sample 187 is heard at
            // 187. The count stops at 0, so an unmatched note-off cannot silence the next note.
            while (next < changes.size() && changes[next].first <= i)
                *held = std::max (0, *held + changes[next++].second);
            // The phase moves on during silence too. At 441 Hz and 48000 Hz a step is about 0.058
            // rad, so some sample lies within 0.029 rad of each crest and reaches at least 0.9995
            // of the amplitude, which is why the peak checks can be tight.
            const float v = *held > 0 ? amplitude * (float) std::sin (*phase) : 0.0f;
            *phase += 2.0 * juce::MathConstants<double>::pi * 441.0 / rate;
            audio.setSample (0, i, v);
            audio.setSample (1, i, v);
        }
    };
}

// One sample of `amplitude` at each note-on.
AudioBlockRenderer impulseRenderer (RendererLog& log, float amplitude)
{
    return [&log, amplitude] (juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) {
        ++log.calls;
        log.noteOffsInLastCall = 0;
        for (const auto meta : midi)
        {
            if (meta.getMessage().isNoteOn())
            {
                // The right channel is negated so that one impulse reaches both the positive and
                // the negative end of the scale. Other samples are left as passed in, so the
                // buffer has to arrive cleared.
                audio.setSample (0, meta.samplePosition, amplitude);
                audio.setSample (1, meta.samplePosition, -amplitude);
            }
            else if (meta.getMessage().isNoteOff())
                ++log.noteOffsInLastCall;
        }
    };
}

NoteData note (int nn, double start, double len)
{
    NoteData n;
    n.nn = nn;
    n.start = start;
    n.len = len;
    return n;
}

constexpr auto readBack = test::readAudioFileFacts;

// Removes the folder and its contents on destruction, so a test that stops at a failed ASSERT
// leaves nothing behind. The Uuid in the name keeps test processes that run at the same time
// apart.
struct TempDir
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-render-test-" + juce::Uuid().toString(), "", false);
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
    const juce::File& get() const { return dir; }
    juce::File child (const juce::String& name) const { return dir.getChildFile (name); }
};

struct AudioExportFileTest : ::testing::Test
{
    TempDir folder;
    StepNoteSource::Log sourceLog;
    RendererLog rendererLog;
    // The number outputs start at -1, which is no valid result, so a value that was never written
    // fails the checks. They are not reset between the cases of a loop.
    std::atomic<float> progress { -1.0f };
    std::atomic<int> events { -1 };
    std::atomic<int> noteOns { -1 };
    std::atomic<float> peak { -1.0f };
    NormalizeOutcome outcome = NormalizeOutcome::failed;

    // At 120 bpm a beat is half a second, so a render lasts (endBeat - startBeat) / 2 + tail
    // seconds. The settings point into the fixture, and the test changes the returned copy for
    // format, normalising and callbacks.
    AudioRenderSettings settings (double rate, double startBeat, double endBeat, double tail)
    {
        AudioRenderSettings s;
        s.sampleRate = rate;
        s.blockSize = 512;
        s.bpm = 120.0;
        s.startBeat = startBeat;
        s.endBeat = endBeat;
        s.tailSeconds = tail;
        s.progressOut = &progress;
        s.midiEventCountOut = &events;
        s.noteOnCountOut = &noteOns;
        s.peakOut = &peak;
        s.normalizeOutcomeOut = &outcome;
        // Builds a new source for each render from the rate and tempo in the settings passed to
        // it, while the log stays the fixture's.
        s.noteSource = [this] (const AudioRenderSettings& r) { return std::make_unique<StepNoteSource> (sourceLog, r.sampleRate, r.bpm); };
        return s;
    }

    juce::File target (const juce::String& ext = "wav") const { return folder.child ("render." + ext); }
    int filesLeft() const { return folder.get().getNumberOfChildFiles (juce::File::findFiles); }
};

TEST_F (AudioExportFileTest, SplitsTheRenderIntoBlocksAndWritesEverySample)
{
    struct Case
    {
        double start, end, tail;
        juce::int64 total;
        int fullBlocks, lastBlock;
    };
    // 16 beats are 8 s, plus a 2 s tail: 10 s at 44100 Hz is 441000 samples, or 861 blocks of 512
    // and a last one of 168. The 4 beats of the second case are 88200 samples, 172 blocks and 136.
    // The third range is empty and must still give a readable file.
    for (const auto& c : { Case { 0.0, 16.0, 2.0, 441000, 861, 168 }, Case { 4.0, 8.0, 0.0, 88200, 172, 136 },
                           Case { 2.0, 2.0, 0.0, 0, 0, 0 } })
    {
        SCOPED_TRACE (c.total);
        // The logs add up over renders, and the checks below count calls and releases for one
        // case.
        rendererLog = {};
        sourceLog = {};
        auto s = settings (44100.0, c.start, c.end, c.tail);
        std::vector<int> sizes;
        s.blockCallback = [&] (double, double, int n, bool, juce::MidiBuffer&) { sizes.push_back (n); };
        const auto file = target();
        // The note starts with the range, so in the empty case it also lies at the range's end and
        // produces no event.
        ASSERT_TRUE (writeAudioExportFile (file, impulseRenderer (rendererLog, 0.5f), { note (60, c.start, 1.0) }, s, nullptr));

        ASSERT_EQ ((int) sizes.size(), c.fullBlocks + (c.lastBlock > 0 ? 1 : 0));
        for (int i = 0; i < c.fullBlocks; ++i)
            ASSERT_EQ (sizes[(size_t) i], 512);
        if (c.lastBlock > 0)
        {
            EXPECT_EQ (sizes.back(), c.lastBlock);
        }
        // The callback sees the blocks but not the flush, hence one renderer call more than there
        // are sizes. The empty range is flushed as well.
        EXPECT_EQ (rendererLog.calls, (int) sizes.size() + 1) << "every block, then the flush";
        EXPECT_EQ (sourceLog.releases, 1);
        const auto back = readBack (file);
        EXPECT_EQ (back.length, c.total);
        EXPECT_EQ (back.channels, 2);
        if (c.total == 0)
        {
            EXPECT_EQ (events.load(), 0);
            EXPECT_EQ (peak.load(), 0.0f);
        }
        file.deleteFile();
    }
}

TEST_F (AudioExportFileTest, ReportsRangeProgressEventsAndPeak)
{
    // 48 kHz, 120 bpm: a 512-sample block is 1/46.875 beat. Beats 0..2 and a 1 s tail.
    auto s = settings (48000.0, 0.0, 2.0, 1.0);
    std::vector<std::pair<double, bool>> seen;
    std::vector<float> progressSeen;
    s.blockCallback = [&] (double beat, double, int, bool inRange, juce::MidiBuffer&) {
        seen.push_back ({ beat, inRange });
        // Read while the render is under way; the strict comparison below requires progress to
        // advance between every two callbacks.
        progressSeen.push_back (progress.load());
    };
    const NoteList notes { note (60, 0.0, 0.5), note (64, 1.0, 0.5) };
    ASSERT_TRUE (writeAudioExportFile (target(), sineRenderer (rendererLog, 0.5f, 48000.0), notes, s, nullptr));

    ASSERT_FALSE (seen.empty());
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        // The flag follows the block's start alone. Beat 2 is sample 48000, so block 93, which
        // starts at 47616, is in range although it runs on past the end; block 94, at 48128, is
        // the first of the tail.
        EXPECT_EQ (seen[i].second, seen[i].first < 2.0) << "block at beat " << seen[i].first;
        EXPECT_EQ (sourceLog.inRange[i], seen[i].second);
    }
    EXPECT_TRUE (seen.back().first > 2.0) << "the tail was rendered";
    for (std::size_t i = 1; i < progressSeen.size(); ++i)
        EXPECT_GT (progressSeen[i], progressSeen[i - 1]);
    EXPECT_FLOAT_EQ (progress.load(), 1.0f);
    // The notes end at beats 0.5 and 1.5, both within the range, so nothing is left sounding for
    // the flush to add.
    EXPECT_EQ (events.load(), 4) << "two note-ons and two note-offs";
    EXPECT_EQ (noteOns.load(), 2);
    EXPECT_NEAR (peak.load(), 0.5f, 0.001f);
    EXPECT_NEAR (readBack (target()).peak, 0.5f, 0.001f);
    EXPECT_EQ (outcome, NormalizeOutcome::notRequested);
}

TEST_F (AudioExportFileTest, DropsNotesThatStartAtTheEndOfTheRange)
{
    // The end of the range has a tolerance between 1e-10 and 1e-8 beat: a note closer to it than
    // that counts as being at the end. The note at -2 is over before the range begins and is still
    // handed to the source, so lying ahead of the range does not drop a note.
    for (const auto& [start, kept] : std::vector<std::pair<double, std::size_t>> {
             { 4.0, 0 }, { 4.0 - 1.0e-10, 0 }, { 4.0 - 1.0e-8, 1 }, { -2.0, 1 } })
    {
        auto s = settings (48000.0, 0.0, 4.0, 0.0);
        ASSERT_TRUE (writeAudioExportFile (target(), impulseRenderer (rendererLog, 0.5f), { note (60, start, 1.0) }, s, nullptr));
        EXPECT_EQ (sourceLog.notesSeen, kept) << "note at " << start;
        target().deleteFile();
    }
}

TEST_F (AudioExportFileTest, FailuresAndCancelLeaveNoFileAndStillFlush)
{
    enum Fault { cancelBefore, cancelDuring, rendererThrows, writeFails, cannotOpen };
    for (const auto fault : { cancelBefore, cancelDuring, rendererThrows, writeFails, cannotOpen })
    {
        SCOPED_TRACE (fault);
        rendererLog = {};
        sourceLog = {};
        // Already set for cancelBefore, so that render is cancelled before its first block.
        std::atomic<bool> cancel { fault == cancelBefore };
        auto s = settings (48000.0, 0.0, 8.0, 0.0);
        int block = 0;
        s.blockCallback = [&] (double, double, int, bool, juce::MidiBuffer&) {
            // The range is 4 s, or 375 blocks, so stopping at block 10 leaves most of the render
            // undone.
            if (++block == 10 && fault == cancelDuring)
                cancel = true;
        };
        auto inner = sineRenderer (rendererLog, 0.5f, 48000.0);
        AudioBlockRenderer renderer = [&, inner] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) {
            inner (a, m);
            // The inner renderer runs first and counts the call, so the 20th call throws.
            // Comparing with == rather than >= lets the flush that follows pass through the same
            // renderer without throwing again.
            if (fault == rendererThrows && rendererLog.calls == 20)
                throw std::runtime_error ("synth failed");
        };
        AudioExportIo io;
        io.openOutput = [&] (const juce::File& f) -> std::unique_ptr<juce::OutputStream> {
            if (fault == cannotOpen)
                return nullptr;
            // Opening the stream creates the file on disk, so finding no file afterwards means it
            // was removed again.
            auto stream = std::make_unique<juce::FileOutputStream> (f);
            // Even at 16 bits the render would be 192000 frames of 4 bytes, 768000 in all, so
            // 60000 bytes run out partway through.
            if (fault == writeFails)
                return std::make_unique<FailingOutputStream> (std::move (stream), 60000);
            return stream;
        };
        // It would end at beat 100, far beyond the range, so no block sends its note-off. The one
        // counted below can come only from releaseAll.
        const NoteList notes { note (60, 0.0, 100.0) };  // sounds through the whole render
        EXPECT_FALSE (writeAudioExportFile (target(), renderer, notes, s, &cancel, io));
        EXPECT_FALSE (target().exists());
        EXPECT_EQ (filesLeft(), 0);
        if (fault == cannotOpen)
            continue;
        EXPECT_EQ (sourceLog.releases, 1) << "the flush ran";
        // A render cancelled before its first block may have no note sounding, so only the release
        // itself is required there.
        if (fault != cancelBefore)
        {
            EXPECT_EQ (rendererLog.noteOffsInLastCall, 1) << "the held note was ended through the renderer";
        }
    }
}

// The peak reported is the finished file's: after normalising, -1 dBFS. A 24-bit render that
// went over full scale holds full scale, so it is normalised from there and reaches -1 dBFS too.
TEST_F (AudioExportFileTest, NormalisesToMinusOneDbfsUnderTheSameName)
{
    struct Case
    {
        float amplitude;
        int depth;
        NormalizeOutcome expected;
        float peakAfter;
    };
    // -1 dBFS is 10^(-1/20), about 0.8913. A render already at that level is left as it is, and so
    // is one at 0.000001 (-120 dBFS), which is not raised. At 32 bits the file holds 1.5 itself
    // and has to come down by a factor of about 0.594.
    for (const auto& c : { Case { 0.5f, 32, NormalizeOutcome::normalized, 0.8913f }, Case { 0.8913f, 32, NormalizeOutcome::unchanged, 0.8913f },
                           Case { 0.000001f, 32, NormalizeOutcome::unchanged, 0.000001f }, Case { 0.5f, 24, NormalizeOutcome::normalized, 0.8913f },
                           Case { 1.5f, 24, NormalizeOutcome::normalized, 0.8913f }, Case { 1.5f, 32, NormalizeOutcome::normalized, 0.8913f } })
    {
        SCOPED_TRACE (juce::String (c.amplitude) + " at " + juce::String (c.depth) + " bits");
        auto s = settings (48000.0, 0.0, 2.0, 0.0);
        s.bitDepth = c.depth;
        s.normalizePeak = true;
        ASSERT_TRUE (writeAudioExportFile (target(), sineRenderer (rendererLog, c.amplitude, 48000.0), { note (60, 0.0, 1.0) }, s, nullptr));
        EXPECT_EQ (outcome, c.expected);
        const auto back = readBack (target());
        // The tolerance is relative, so the nearly silent case is held to 0.2 percent of its own
        // peak and not to a fixed margin that it would meet whatever it contained.
        EXPECT_NEAR (back.peak, c.peakAfter, c.peakAfter * 0.002f);
        // Ten times tighter than the check above: the reported peak has to describe this file and
        // not merely lie near the target.
        EXPECT_NEAR (peak.load(), back.peak, back.peak * 0.0002f) << "the peak reported";
        EXPECT_EQ (back.length, 48000);
        EXPECT_EQ (filesLeft(), 1) << "no _norm file";
        target().deleteFile();
    }
}

TEST_F (AudioExportFileTest, AFailedNormalisationKeepsTheRender)
{
    // Two points of failure: writing the normalised copy, then putting it in the place of the
    // render. In both the export still succeeds and only the outcome reports the failure.
    for (const bool failMove : { false, true })
    {
        SCOPED_TRACE (failMove);
        auto s = settings (48000.0, 0.0, 2.0, 0.0);
        s.bitDepth = 24;
        s.normalizePeak = true;
        AudioExportIo io;
        io.openOutput = [&] (const juce::File& f) -> std::unique_ptr<juce::OutputStream> {
            auto stream = std::make_unique<juce::FileOutputStream> (f);
            // Only the copy with _norm in its name gets the failing stream; the render itself is
            // written normally. One second of 24-bit stereo is 288000 bytes, so the copy fails
            // partway at 30000.
            if (! failMove && f.getFileName().contains ("_norm"))
                return std::make_unique<FailingOutputStream> (std::move (stream), 30000);
            return stream;
        };
        if (failMove)
            io.replace = [] (const juce::File&, const juce::File&) { return false; };
        ASSERT_TRUE (writeAudioExportFile (target(), sineRenderer (rendererLog, 0.5f, 48000.0), { note (60, 0.0, 1.0) }, s, nullptr, io));
        EXPECT_EQ (outcome, NormalizeOutcome::failed);
        EXPECT_NEAR (readBack (target()).peak, 0.5f, 0.001f) << "the render as written";
        EXPECT_EQ (filesLeft(), 1) << "the _norm file was removed";
        target().deleteFile();
    }
}

// sox's own reader checks what was written.
// Full scale is where the file's own samples stand: a peak of -0.0002 dBFS is at full scale in
// a 16-bit file (it is written as the top code) and not in a 24-bit or float one; -0.004 dBFS
// is at full scale nowhere. The count matches the samples read back at the format's end codes.
TEST_F (AudioExportFileTest, CountsTheSamplesTheFileHoldsAtFullScale)
{
    struct Case
    {
        bool flac;
        int depth;
        float amplitude;
        juce::int64 atFullScale;
    };
    // nearTop is about 0.999977. The 0.000023 it lacks is less than one 16-bit step (1/32768,
    // about 0.000031) but some 193 steps at 24 bits. below is about 0.99954, roughly 15 steps
    // short even at 16 bits.
    const float nearTop = std::pow (10.0f, -0.0002f / 20.0f), below = std::pow (10.0f, -0.004f / 20.0f);
    // A count of 2 is a single impulse counted once on each channel, positive on the left and
    // negative on the right. Float files keep 1.5 as it is, and it counts the same as 1.0.
    for (const auto& c : { Case { false, 16, nearTop, 2 }, Case { false, 24, nearTop, 0 }, Case { false, 32, nearTop, 0 },
                           Case { true, 16, nearTop, 2 }, Case { true, 24, nearTop, 0 }, Case { false, 16, below, 0 },
                           Case { false, 24, 1.0f, 2 }, Case { false, 32, 1.0f, 2 }, Case { true, 24, 1.0f, 2 },
                           Case { false, 32, 1.5f, 2 } })
    {
        SCOPED_TRACE (juce::String (c.flac ? "flac " : "wav ") + juce::String (c.depth) + " at " + juce::String (c.amplitude, 6));
        std::atomic<juce::int64> clipped { -1 };
        auto s = settings (48000.0, 0.0, 1.0, 0.0);
        s.flac = c.flac;
        s.bitDepth = c.depth;
        s.clippedSamplesOut = &clipped;
        const auto file = target (c.flac ? "flac" : "wav");
        ASSERT_TRUE (writeAudioExportFile (file, impulseRenderer (rendererLog, c.amplitude), { note (60, 0.0, 0.5) }, s, nullptr));
        EXPECT_EQ (clipped.load(), c.atFullScale);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        juce::int64 held = 0;
        // Float files have no end codes, so there full scale means a magnitude of 1.0 or more;
        // integer files are compared with the lowest and highest code of their depth.
        if (reader->usesFloatingPointData)
        {
            juce::AudioBuffer<float> back (2, (int) reader->lengthInSamples);
            reader->read (&back, 0, back.getNumSamples(), 0, true, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < back.getNumSamples(); ++i)
                    held += std::abs (back.getSample (ch, i)) >= 1.0f ? 1 : 0;
        }
        else
        {
            std::vector<int> left ((size_t) reader->lengthInSamples), right (left.size());
            int* channels[] = { left.data(), right.data() };
            reader->read (channels, 2, 0, (int) left.size(), false);
            // The reader delivers integers aligned to the top of 32 bits, so they are shifted down
            // to the file's own depth. For 16 bits the shift is 16, which makes top 32767 and
            // bottom -32768.
            const int shift = 32 - (int) reader->bitsPerSample;
            const int top = std::numeric_limits<int>::max() >> shift, bottom = std::numeric_limits<int>::min() >> shift;
            for (const auto* samples : { &left, &right })
                for (const int v : *samples)
                    held += (v >> shift) >= top || (v >> shift) <= bottom ? 1 : 0;
        }
        EXPECT_EQ (held, c.atFullScale) << "read back";
        file.deleteFile();
    }
}

TEST_F (AudioExportFileTest, FilesReadBackWithSox)
{
    juce::String version;
    // Either program answering is enough to go on; the test is skipped when neither runs.
    if (! test::runCommand ({ "soxi", "-V0", "--version" }, &version) && ! test::runCommand ({ "sox", "--version" }, &version))
        GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";

    struct Case
    {
        bool flac;
        int depth;
        double rate;
        int bitsRead;
        const char* encoding;
    };
    // bitsRead differs from depth in one case: FLAC asked for at 32 bits is expected to come back
    // as 24.
    for (const auto& c : { Case { false, 16, 44100.0, 16, "Signed Integer PCM" }, Case { false, 24, 48000.0, 24, "Signed Integer PCM" },
                           Case { false, 32, 96000.0, 32, "Floating Point PCM" }, Case { true, 16, 48000.0, 16, "FLAC" },
                           Case { true, 24, 44100.0, 24, "FLAC" }, Case { true, 32, 48000.0, 24, "FLAC" } })
    {
        SCOPED_TRACE (juce::String (c.flac ? "flac " : "wav ") + juce::String (c.depth));
        auto s = settings (c.rate, 0.0, 1.0, 0.25);
        s.flac = c.flac;
        s.bitDepth = c.depth;
        const auto file = target (c.flac ? "flac" : "wav");
        ASSERT_TRUE (writeAudioExportFile (file, sineRenderer (rendererLog, 0.5f, c.rate), { note (60, 0.0, 0.5) }, s, nullptr));

        const auto query = [&] (const char* option) {
            juce::String out;
            // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
            // lambda returns one.
            EXPECT_TRUE (test::runCommand ({ "soxi", "-V1", option, file.getFullPathName() }, &out));
            return out.trim();
        };
        EXPECT_EQ (query ("-r").getDoubleValue(), c.rate);
        EXPECT_EQ (query ("-c").getIntValue(), 2);
        EXPECT_EQ (query ("-b").getIntValue(), c.bitsRead);
        EXPECT_EQ (query ("-e"), c.encoding);
        // One beat is 0.5 s and the tail 0.25 s, so 0.75 s in all: 33075 frames at 44100 Hz.
        EXPECT_EQ (query ("-s").getLargeIntValue(), (juce::int64) (0.75 * c.rate));

        juce::String stats;
        juce::ChildProcess sox;
        // The stat effect prints its figures on standard error, so that is the stream to capture;
        // -n stands in for an output file.
        ASSERT_TRUE (sox.start ({ "sox", "-V1", file.getFullPathName(), "-n", "stat" }, juce::ChildProcess::wantStdErr));
        stats = sox.readAllProcessOutput();
        const auto line = stats.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_NEAR (line.trim().getDoubleValue(), 0.5, 0.002) << stats;
        file.deleteFile();
    }
}

// A 32-bit float WAV (96 kHz, plain and normalised) carries what readers of a format other than
// PCM expect: a "fmt " chunk of 18 bytes whose extension size is 0, IEEE float (3), and a
// "fact" chunk with the number of frames; python's chunk walk reads it and sox takes it
// without a warning.
TEST_F (AudioExportFileTest, FloatWavHasTheFormatChunkAndFactChunkReadersExpect)
{
    juce::String ignored;
    if (! test::runCommand ({ "sox", "--version" }, &ignored))
        GTEST_SKIP() << "sox is not installed (scripts/setup.sh installs it)";
    const auto python = test::findPythonWith ("struct");
    ASSERT_TRUE (python.isNotEmpty());
    // Chunks start at byte 12, after the RIFF tag, the size and the WAVE tag. Each has an 8-byte
    // header, and its data is padded to an even length, hence size & 1 in the step. The first
    // chunk of each name is the one kept. cb is read only when the fmt chunk has at least 18
    // bytes, and prints as None otherwise.
    const juce::String walk = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', 'not RIFF/WAVE'
assert struct.unpack('<I', data[4:8])[0] == len(data) - 8, 'RIFF size'
pos, chunks = 12, {}
while pos + 8 <= len(data):
    cid, size = data[pos:pos + 4].decode('latin-1'), struct.unpack('<I', data[pos + 4:pos + 8])[0]
    chunks.setdefault(cid, (pos + 8, size))
    pos += 8 + size + (size & 1)
order = [c for c in ('fmt ', 'fact', 'data') if c in chunks]
at, size = chunks['fmt ']
tag, channels, rate, avg, align, bits = struct.unpack('<HHIIHH', data[at:at + 16])
cb = struct.unpack('<H', data[at + 16:at + 18])[0] if size >= 18 else None
fact = struct.unpack('<I', data[chunks['fact'][0]:chunks['fact'][0] + 4])[0] if 'fact' in chunks else None
frames = chunks['data'][1] // align
print('fmt', size, 'tag', tag, 'cb', cb, 'ch', channels, 'rate', rate, 'bits', bits, 'fact', fact, 'frames', frames,
      'order', ','.join(o.strip() for o in order))
)";
    // The normalised file is checked separately because it is written anew, so its header has to
    // be right as well.
    for (const bool normalise : { false, true })
    {
        SCOPED_TRACE (normalise ? "normalised" : "plain");
        auto s = settings (96000.0, 0.0, 1.0, 0.25);
        s.bitDepth = 32;
        s.normalizePeak = normalise;
        const auto file = target();
        ASSERT_TRUE (writeAudioExportFile (file, sineRenderer (rendererLog, 0.5f, 96000.0), { note (60, 0.0, 0.5) }, s, nullptr));
        EXPECT_EQ (outcome, normalise ? NormalizeOutcome::normalized : NormalizeOutcome::notRequested);

        juce::String header;
        EXPECT_TRUE (test::runCommand ({ python, "-c", walk, file.getFullPathName() }, &header)) << header;
        // 0.75 s at 96000 Hz is 72000 frames. The fact chunk states that number, while frames is
        // worked out from the data size at 8 bytes a frame, so the two agree only if the header
        // matches the samples written.
        EXPECT_EQ (header.trim(), "fmt 18 tag 3 cb 0 ch 2 rate 96000 bits 32 fact 72000 frames 72000 order fmt,fact,data");

        juce::String soxSays;
        // The higher verbosity matters: at -V1 sox would keep its warnings to itself and the two
        // checks below would prove nothing.
        EXPECT_TRUE (test::runCommand ({ "sox", "-V3", file.getFullPathName(), "-n", "stat" }, &soxSays)) << soxSays;
        EXPECT_FALSE (soxSays.containsIgnoreCase ("warn")) << soxSays;
        EXPECT_FALSE (soxSays.contains ("missing")) << soxSays;
        const auto line = soxSays.fromFirstOccurrenceOf ("Maximum amplitude:", false, false).upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_NEAR (line.trim().getDoubleValue(), normalise ? 0.8913 : 0.5, 0.002) << soxSays;
        EXPECT_NEAR (readBack (file).peak, normalise ? 0.8913f : 0.5f, 0.002f) << "the framework's reader too";
        file.deleteFile();
    }
}

} // namespace
} // namespace tq
