// Decoding scan sources written by sox and lame: every format, mono and stereo, the chosen
// channel, the section and the cap; unreadable files; the MP3 decoder's delay.

#include "analysis/ScanDecode.h"

#include "support/HostileAudio.h"
#include "support/ScanAudio.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Builds small audio files in a temporary folder, reads them back through decodeScanSource and
// checks the status, sample count, times and content of what comes out. The signals are made so
// that their content tells which samples were read: a different pitch in each channel, a ramp with
// a value of its own at each sample, a single click. Files that cannot be read must give a cause
// and no samples, and a length claimed in a header must not outgrow the file. Each test has its
// own folder, so none depends on another having run.
constexpr double kRate = 44100.0;

// Frequency from zero crossings over the middle of the signal.
double crossingHz (const std::vector<float>& s, double rate)
{
    // Only the middle half is counted, which keeps a codec's padding and edge ringing out of the
    // reading. A sine changes sign twice a cycle: over samples 11025 to 33075 of a one-second file
    // (0.5 s) a 440 Hz tone crosses 440 times, and 440 / 2 / 0.5 gives 440. One crossing more or
    // less moves the result by 1 Hz.
    const size_t from = s.size() / 4, to = s.size() * 3 / 4;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f))
            ++crossings;
    return crossings / 2.0 / ((to - from) / rate);
}

// The defaults ask for the mix of the channels over the whole file: channel 0 is the mean, 1 and 2
// are left and right, and a start and end of -1 set no section.
ScanDecodeResult decode (const juce::File& f, int channel = 0, double start = -1.0, double end = -1.0, int cap = kScanSampleCap)
{
    ScanDecodeRequest r;
    r.path = f.getFullPathName();
    r.channel = channel;
    r.sectionStart = start;
    r.sectionEnd = end;
    r.sampleCap = cap;
    return decodeScanSource (r, nullptr);
}

struct Format
{
    const char* name;
    const char* extension;
    // Passed to sox for the formats it writes itself; the MP3 branch does not use them.
    juce::StringArray options;
    // Decides whether the decoded length must be exactly 44100 samples or may be longer, as a
    // lossy codec can pad the signal.
    bool lossy;
};

TEST (ScanDecode, EveryFormatDecodesMonoAndStereoWithTheChosenChannel)
{
    test::TempFolder dir ("tq-scandecode-");
    const Format formats[] = {
        { "WAV 16", "wav", { "-b", "16" }, false },
        { "WAV 24", "wav", { "-b", "24" }, false },
        { "WAV float", "wav", { "-b", "32", "-e", "floating-point" }, false },
        { "AIFF", "aiff", { "-b", "16" }, false },
        { "FLAC", "flac", { "-b", "16" }, false },
        { "Ogg", "ogg", {}, true },
        { "MP3", "mp3", {}, true },
    };
    // Numbers the files across all formats: the three WAV rows share an extension, so without it
    // they would overwrite each other.
    int made = 0;
    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        const bool mp3 = juce::String (format.extension) == "mp3";
        const auto file = [&] (int channels)
        {
            const auto name = "f" + juce::String (made++) + "-" + juce::String (channels);
            const auto target = dir.child (name + "." + format.extension);
            // One tone per channel, 440 Hz in the first and 660 Hz in the second, so the pitch of
            // a decoded signal names the channel it came from.
            const juce::StringArray tones = channels == 1 ? juce::StringArray { "sine", "440" }
                                                          : juce::StringArray { "sine", "440", "sine", "660" };
            juce::StringArray effect { "synth", "1" };
            effect.addArray (tones);
            effect.addArray ({ "vol", "0.5" });
            // The MP3 goes through a 16-bit WAV that lame then encodes. If either tool fails the
            // lambda returns an empty File, which the existsAsFile assertions below turn into a
            // stop before anything is decoded.
            if (! mp3)
                return test::soxSynth (target, kRate, channels, format.options, effect) ? target : juce::File();
            const auto wav = dir.child (name + ".wav");
            return test::soxSynth (wav, kRate, channels, { "-b", "16" }, effect) && test::lameEncode (wav, target) ? target : juce::File();
        };
        const auto mono = file (1), stereo = file (2);
        ASSERT_TRUE (mono.existsAsFile());
        ASSERT_TRUE (stereo.existsAsFile());

        const auto left = decode (stereo, 1), right = decode (stereo, 2), mix = decode (stereo, 0);
        // Asks a mono file for its second channel: the request must still decode and give the one
        // channel there is.
        const auto only = decode (mono, 2);
        for (const auto* r : { &left, &right, &mix, &only })
        {
            ASSERT_EQ (r->status, ScanDecodeResult::Status::decoded) << r->cause;
            EXPECT_EQ (r->sampleRate, kRate);
            if (format.lossy)
                EXPECT_GE (r->mono.size(), 44100u);
            else
                EXPECT_EQ (r->mono.size(), 44100u);
            EXPECT_NEAR (r->durationSeconds, r->mono.size() / kRate, 1e-9);
        }
        EXPECT_EQ (left.fileChannels, 2);
        EXPECT_EQ (only.fileChannels, 1);
        EXPECT_NEAR (crossingHz (left.mono, kRate), 440.0, 5.0);
        EXPECT_NEAR (crossingHz (right.mono, kRate), 660.0, 5.0);
        EXPECT_NEAR (crossingHz (only.mono, kRate), 440.0, 5.0);
        // (the mean of the channels, each read with the offset where it rests taken out)
        ASSERT_FALSE (mix.mono.empty());
        // The offset is taken out of each decode separately, so the mix may sit a constant away
        // from the mean of left and right. That constant is read at the first sample, held under
        // 1e-3, then subtracted so the rest can be compared to 1e-6.
        const float rest = mix.mono[0] - (left.mono[0] + right.mono[0]) * 0.5f;
        EXPECT_LT (std::abs (rest), 1e-3f);
        for (size_t i = 0; i < mix.mono.size(); i += 97)
            ASSERT_NEAR (mix.mono[i] - rest, (left.mono[i] + right.mono[i]) * 0.5f, 1e-6f) << i;
    }
}

TEST (ScanDecode, SectionAndCapChooseTheSamples)
{
    test::TempFolder dir ("tq-scandecode-");
    const auto wav = dir.child ("ramp.wav");
    // a ramp of sign flipping each sample: a tone the offset filter passes, each sample its own
    std::vector<float> ramp (44100);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (i % 2 == 0 ? 1.0f : -1.0f) * (static_cast<float> (i) / 44100.0f - 0.5f);
    // 24 bits are needed for the 1e-5 comparisons below: a 16-bit step is about 3e-5, so rounding
    // alone could exceed them.
    ASSERT_TRUE (test::writeScanWav (wav, kRate, { ramp }, 24));

    // `first` and `count` are in samples, `duration` is the length of the chosen section before
    // the cap. A section from 0.25 s starts at 0.25 * 44100 = 11025; capped at 1000 samples it
    // still lasts 0.5 s, while the analysed time is 1000 / 44100, about 0.023 s. Sections under 50
    // ms or running backwards fall back to the whole file, and an end past the file is cut to it.
    struct Case { const char* what; double start, end; int cap; juce::int64 first; size_t count; double duration; };
    const Case cases[] = {
        { "whole file", -1.0, -1.0, kScanSampleCap, 0, 44100, 1.0 },
        { "section", 0.25, 0.75, kScanSampleCap, 11025, 22050, 0.5 },
        { "end past the file", 0.5, 9.0, kScanSampleCap, 22050, 22050, 0.5 },
        { "shorter than 50 ms", 0.25, 0.29, kScanSampleCap, 0, 44100, 1.0 },
        { "start after end", 0.5, 0.25, kScanSampleCap, 0, 44100, 1.0 },
        { "capped", 0.25, 0.75, 1000, 11025, 1000, 0.5 },
    };
    for (const auto& c : cases)
    {
        const auto r = decode (wav, 0, c.start, c.end, c.cap);
        ASSERT_EQ (r.status, ScanDecodeResult::Status::decoded) << c.what;
        EXPECT_EQ (r.sectionStartSample, c.first) << c.what;
        EXPECT_EQ (r.mono.size(), c.count) << c.what;
        EXPECT_NEAR (r.durationSeconds, c.duration, 1e-9) << c.what;
        EXPECT_NEAR (r.analysedSeconds, c.count / kRate, 1e-9) << c.what;
        // the section's samples, their offset taken out
        std::vector<float> want (ramp.begin() + c.first, ramp.begin() + c.first + static_cast<std::ptrdiff_t> (c.count));
        // The filter runs on the cut slice, not on the whole ramp, because its output depends on
        // where it starts.
        removeDcOffset (want, kRate);
        ASSERT_FALSE (r.mono.empty());
        // With the count already checked, the two ends pin the range: neighbouring ramp values
        // differ by 1/44100 (2.3e-5) in size as well as in sign, more than the tolerance.
        EXPECT_NEAR (r.mono.front(), want.front(), 1e-5f) << c.what;
        EXPECT_NEAR (r.mono.back(), want.back(), 1e-5f) << c.what;
    }
}

TEST (ScanDecode, MissingEmptyAndGarbageFilesAreUnreadableWithACause)
{
    test::TempFolder dir ("tq-scandecode-");
    const auto empty = dir.child ("empty.wav");
    empty.create();
    const auto garbage = dir.child ("garbage.mp3");
    juce::MemoryBlock noise (20000);
    // A fixed seed gives the same bytes on each run.
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    garbage.replaceWithData (noise.getData(), noise.getSize());
    const auto header = dir.child ("header-only.wav");
    ASSERT_TRUE (test::writeScanWav (header, kRate, { {} }));

    for (const auto& f : { dir.child ("missing.wav"), empty, garbage, header, dir.get() })
    {
        const auto r = decode (f);
        EXPECT_EQ (r.status, ScanDecodeResult::Status::unreadable) << f.getFileName();
        EXPECT_TRUE (r.cause.isNotEmpty()) << f.getFileName();
        EXPECT_TRUE (r.mono.empty());
    }
    // Built by hand because decode() takes a File and passes on its full path, so a relative one
    // could not get through it.
    ScanDecodeRequest relative;
    relative.path = "relative.wav";
    EXPECT_EQ (decodeScanSource (relative, nullptr).status, ScanDecodeResult::Status::unreadable);
}

// Headers are outside input: frames too wide for the readers are refused at once (they used
// to hang the decode), and a length the file cannot hold decodes as what the file holds.
TEST (ScanDecode, HostileHeadersAreRefusedOrCutToTheFile)
{
    test::TempFolder dir ("tq-scandecode-");
    for (const auto& w : test::hostileWavs())
    {
        SCOPED_TRACE (w.name);
        const auto file = test::writeHostileWav (dir.get(), w);
        // Shared and captured by value, so a decode still running after the time limit writes into
        // a result it co-owns, not into a local that is gone. For the same reason the result is
        // not read when the call has not returned.
        auto result = std::make_shared<ScanDecodeResult>();
        if (! test::returnsWithin (120.0, [file, result] { *result = decode (file); }))
            continue;
        if (w.refused)
        {
            EXPECT_EQ (result->status, ScanDecodeResult::Status::unreadable);
            EXPECT_TRUE (result->cause.isNotEmpty());
            EXPECT_TRUE (result->mono.empty());
            continue;
        }
        // An upper bound on the frames the file can hold: its whole size, header included, over
        // the bytes of one frame (2 channels of 16 bits make 4).
        const auto frames = static_cast<double> (file.getSize()) / (w.channels * w.bits / 8);
        ASSERT_EQ (result->status, ScanDecodeResult::Status::decoded) << result->cause;
        EXPECT_LE (static_cast<double> (result->mono.size()), frames);
        EXPECT_GE (result->mono.size(), w.actual / 2u);
        EXPECT_LE (result->durationSeconds, frames / kRate);
    }

    // An AIFF comment list of 65,535 entries in a chunk of two bytes is refused before the
    // framework's reader walks it.
    juce::MemoryOutputStream aiff;
    aiff.write ("FORM", 4);
    // The form's size counts the "AIFF" type (4 bytes) and one chunk of 10: its id, its size field
    // and two bytes of content. Those two bytes are the entry count, 0xFFFF, with no entries after
    // it.
    aiff.writeIntBigEndian (4 + 10);
    aiff.write ("AIFFCOMT", 8);
    aiff.writeIntBigEndian (2);
    aiff.writeShortBigEndian (static_cast<short> (0xFFFF));
    const auto comments = test::writeBytes (dir.child ("comments.aiff"), aiff.getMemoryBlock());
    const auto r = decode (comments);
    EXPECT_EQ (r.status, ScanDecodeResult::Status::unreadable);
    // The exact cause matters: this file has no sound in it and could be unreadable for other
    // reasons, so the status alone would not show that the list was what refused it.
    EXPECT_EQ (r.cause, "the file's marker or comment list does not fit it");
}

TEST (ScanDecode, TheMp3DecoderKeepsTheEncoderDelayOfAboutOneFrame)
{
    test::TempFolder dir ("tq-scandecode-");
    std::vector<float> click (44100, 0.0f);
    const size_t at = 22050;
    for (size_t i = 0; i < 8; ++i)
        click[at + i] = 0.9f;
    const auto wav = dir.child ("click.wav"), mp3 = dir.child ("click.mp3");
    ASSERT_TRUE (test::writeScanWav (wav, kRate, { click }));
    ASSERT_TRUE (test::lameEncode (wav, mp3));
    const auto r = decode (mp3);
    ASSERT_EQ (r.status, ScanDecodeResult::Status::decoded);
    // Compared by magnitude, since the codec may ring below zero around the click.
    const auto peak = static_cast<long> (std::max_element (r.mono.begin(), r.mono.end(),
                                                           [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                         - r.mono.begin());
    // Signed, so a peak before the click would show as a negative delay. An MPEG-1 Layer III frame
    // is 1152 samples; the 64 either way accept a peak from sample 23138 to 23266, which leaves
    // room for the click's own width of 8.
    const long delay = peak - static_cast<long> (at);
    EXPECT_NEAR (static_cast<double> (delay), 1152.0, 64.0) << "measured " << delay;
}

} // namespace
} // namespace tq
