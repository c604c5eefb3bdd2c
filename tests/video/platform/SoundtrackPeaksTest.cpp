/*
 * Checks the peak list of decodeSoundtrackPeaks against films whose loud stretch is known
 * beforehand. burstClip makes a tone with sox and joins it to a grey picture with ffmpeg, and
 * soxMaximum measures the same tone independently for comparison. Other tests cover inputs that
 * must give no peaks and a decode cancelled from another thread. The clips are kept by name in the
 * shared clip folder, so tests that use the same name share one film.
 */
#include "video/core/VideoJobs.h"
#include "video/platform/SoundtrackPeaks.h"
#include "video/support/VideoTestClips.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tq
{
namespace
{

// A film of the given length whose soundtrack is silent but for a 440 Hz burst.
juce::File burstClip (const juce::String& name, double length, double burstStart, double burstLength)
{
    // sox reads a length of 0 as endless: every length here is above 0.
    if (burstLength <= 0.0 || length <= burstStart + burstLength)
        return {};
    // An existing tone is reused without a look at its lengths, so one name has to stand for one
    // set of lengths.
    const auto wav = videotest::clipFolder().getChildFile (name + ".wav");
    if (! wav.existsAsFile())
        videotest::runTool ({ "sox", "-n", "-r", "44100", "-c", "2", wav.getFullPathName(), "synth",
                              juce::String (burstLength), "sine", "440", "vol", "0.5", "pad", juce::String (burstStart),
                              juce::String (length - burstStart - burstLength) });
    // The silence after the tone is what remains of the length: burst_short has 2 s before, 1 s of
    // tone and 6 - 2 - 1 = 3 s after. If the tone could not be made, ffmpeg fails on its input and
    // an empty File comes back.
    return videotest::makeClip (name + ".mp4", { "-f", "lavfi", "-i", "color=c=gray:s=32x32:r=5:d=" + juce::String (length),
                                                 "-i", wav.getFullPathName(), "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                                 "-c:a", "aac", "-b:a", "96k", "-shortest" });
}

// sox's own maximum amplitude of the tone.
double soxMaximum (const juce::String& name)
{
    juce::ChildProcess p;
    // sox writes its stat report to the error stream, so that stream must be captured too.
    p.start (juce::StringArray { "sox", videotest::clipFolder().getChildFile (name + ".wav").getFullPathName(), "-n", "stat" },
             juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut);
    juce::StringArray lines;
    // The output is read to its end before the wait, because a child stuck on a full pipe would
    // not exit.
    lines.addLines (p.readAllProcessOutput());
    p.waitForProcessToFinish (30000);
    for (auto& l : lines)
        if (l.startsWith ("Maximum amplitude:"))
            return l.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
    // With no such line the result is 0, which cannot pass the comparison while the burst itself
    // has to stay above 0.3.
    return 0;
}

TEST (SoundtrackPeaks, ABurstShowsWhereItWasPutInBothModes)
{
    struct Case
    {
        const char* name;
        double length, burstStart, burstLength;
    };
    // The same 1200 buckets cover very different spans: 5 ms each for 6 s, about 167 ms each for
    // 200 s.
    for (const auto& c : { Case { "burst_short", 6.0, 2.0, 1.0 }, Case { "burst_long", 200.0, 100.0, 20.0 } })
    {
        SCOPED_TRACE (c.name);
        const auto clip = burstClip (c.name, c.length, c.burstStart, c.burstLength);
        ASSERT_TRUE (clip.existsAsFile());
        std::atomic<bool> cancel { false };
        double duration = 0;
        const auto peaks = decodeSoundtrackPeaks (clip, 1200, duration, cancel);
        ASSERT_EQ (peaks.size(), 1200u);
        EXPECT_NEAR (duration, c.length, 0.1);
        // Uses the decoded duration rather than the nominal one: with 6 s, the time 2.5 s falls
        // into bucket 2.5 / 6 * 1200 = 500.
        auto bucket = [&] (double t) { return static_cast<size_t> (t / duration * 1200); };
        // Only the middle 80 % of the burst is looked at, 2.1 to 2.9 s or 102 to 118 s, so buckets
        // shared with the silence at its edges stay out.
        const float inside = *std::max_element (peaks.begin() + static_cast<long> (bucket (c.burstStart + 0.1 * c.burstLength)),
                                                peaks.begin() + static_cast<long> (bucket (c.burstStart + 0.9 * c.burstLength)));
        // The minimum shows that no bucket within the burst was left empty, which the maximum
        // alone would hide.
        const float minInside = *std::min_element (peaks.begin() + static_cast<long> (bucket (c.burstStart + 0.1 * c.burstLength)),
                                                   peaks.begin() + static_cast<long> (bucket (c.burstStart + 0.9 * c.burstLength)));
        // A bucket's reach: its own width plus the few decoded frames of a seek.
        const double margin = std::max (0.15, 3.0 * duration / 1200);
        // The margin is 0.15 s for the short film and 3 * 200 / 1200 = 0.5 s for the long one, so
        // the silence is checked up to 1.85 s and 99.5 s.
        const float before = *std::max_element (peaks.begin(), peaks.begin() + static_cast<long> (bucket (c.burstStart - margin)));
        const float after = *std::max_element (peaks.begin() + static_cast<long> (bucket (c.burstStart + c.burstLength + margin)),
                                               peaks.end());
        EXPECT_NEAR (inside, soxMaximum (c.name), 0.06);
        EXPECT_GT (minInside, 0.3f);
        EXPECT_LT (before, 0.01f);
        EXPECT_LT (after, 0.01f);
    }
}

TEST (SoundtrackPeaks, FilmsWithoutSoundOrNotFilmsGiveNone)
{
    const auto text = videotest::clipFolder().getChildFile ("words.mp4");
    text.replaceWithText ("not a film\n");
    const auto silent = videotest::makeClip ("silent.mp4", { "-f", "lavfi", "-i", "color=c=gray:s=32x32:r=5:d=3", "-f", "lavfi",
                                                             "-i", "anullsrc=r=44100:cl=stereo", "-t", "3", "-c:v", "libx264",
                                                             "-pix_fmt", "yuv420p", "-c:a", "aac" });
    // The first film has no sound track at all, while the last has one that holds nothing but
    // silence; both must give an empty list.
    const juce::File cases[] = { videotest::lumaClip(), text, juce::File ("/nonexistent/tq/film.mp4"), silent };
    for (const auto& f : cases)
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        std::atomic<bool> cancel { false };
        double duration = -1;
        EXPECT_TRUE (decodeSoundtrackPeaks (f, 1200, duration, cancel).empty());
    }
    EXPECT_NEAR (probeVideoStreamFps (videotest::lumaClip()), 25.0, 1e-9);
    EXPECT_EQ (probeVideoStreamFps (text), 0.0);
}

TEST (SoundtrackPeaksConcurrency, ACancelMidDecodeIsJoinedWithNoResult)
{
    const auto clip = burstClip ("burst_long", 200.0, 100.0, 20.0);
    std::atomic<bool> cancel { false };
    std::atomic<bool> started { false };
    // Starts with one element, so an empty vector afterwards proves that the job has stored its
    // result.
    std::vector<float> peaks { 1.0f };
    {
        // The inner block ends the life of jobs before peaks is read. The job writes that plain
        // vector without a lock, so it must have finished by then; what it captures by reference
        // is declared outside the block and outlives it.
        VideoJobThreads jobs;
        jobs.start ([&]
                    {
                        started = true;
                        double d = 0;
                        peaks = decodeSoundtrackPeaks (clip, 1200, d, cancel);
                    });
        // Without this wait the cancel could be set before the job runs at all. It may still come
        // just before the decode begins, and the result must be empty then too.
        while (! started.load())
            std::this_thread::yield();
        cancel = true;
    }
    EXPECT_TRUE (peaks.empty());
    EXPECT_TRUE (waitForVideoJobs());
    EXPECT_EQ (videoJobCounter().load(), 0);
}

} // namespace
} // namespace tq
