// Costs of the video window's drawing: one 1920x1080 frame rendered by libmpv into a 960x540
// image (target under 8 ms) and a repaint of the timeline strip with 1200 peaks (under 2 ms).

#include "video/VideoStrip.h"
#include "video/core/VideoClock.h"
#include "video/platform/MpvPlayer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace
{

// A 1920x1080 H.264 clip made by the ffmpeg command-line tool in a temporary folder.
juce::File benchClip (const juce::TemporaryFile& folder)
{
    // TemporaryFile only picks a name, so the folder has to be created before ffmpeg can write
    // into it.
    folder.getFile().createDirectory();
    const auto clip = folder.getFile().getChildFile ("hd.mp4");
    juce::ChildProcess p;
    // The arguments go in as a list, so no shell parses the path. The results of the start and of
    // the wait are ignored: if ffmpeg is absent or fails, the caller finds out by testing for the
    // clip.
    p.start (juce::StringArray { "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                 "testsrc2=s=1920x1080:r=25:d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                 clip.getFullPathName() });
    p.waitForProcessToFinish (120000);
    return clip;
}

void BM_VideoFrameRender1080pInto960x540 (benchmark::State& state)
{
    juce::TemporaryFile folder;
    const auto clip = benchClip (folder);
    tq::MpvPlayer player (tq::MpvPlayer::Options { "null" });
    juce::Image image (juce::Image::ARGB, 960, 540, true);
    // load() reports success with an empty string. The existence test comes first, so the player
    // is never given a missing file.
    if (! clip.existsAsFile() || player.load (clip).isNotEmpty())
    {
        state.SkipWithError ("no clip or no player");
        return;
    }
    // Wait (with a deadline) for the first frame of a paused seek.
    const double deadline = tq::videoNowSeconds() + 20.0;
    // The first successful render happens here, outside the timed loop, so start-up and decoding
    // of the opening frame stay out of the result.
    bool drawn = false;
    while (! drawn && tq::videoNowSeconds() < deadline)
    {
        if (player.isReady() && player.readyState() == 2)
        {
            juce::Image::BitmapData bd (image, juce::Image::BitmapData::writeOnly);
            // A false return leaves the loop polling every 5 ms until the deadline. The stride is
            // passed along because an image row may be longer than width times pixel size.
            drawn = player.renderFrame (bd.data, bd.width, bd.height, bd.lineStride);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    if (! drawn)
    {
        state.SkipWithError ("no frame");
        return;
    }
    for (auto _ : state)
    {
        // Mapping the image is inside the timed loop, so its cost counts towards each frame.
        juce::Image::BitmapData bd (image, juce::Image::BitmapData::writeOnly);
        benchmark::DoNotOptimize (player.renderFrame (bd.data, bd.width, bd.height, bd.lineStride));
    }
    folder.getFile().deleteRecursively();
}
BENCHMARK (BM_VideoFrameRender1080pInto960x540)->Unit (benchmark::kMillisecond);

void BM_VideoStripRepaint1200Peaks (benchmark::State& state)
{
    std::vector<float> peaks (1200);
    // Peaks stay within 0 to 1; one wave takes about 126 entries, giving some nine and a half
    // across the strip.
    for (size_t i = 0; i < peaks.size(); ++i)
        peaks[i] = static_cast<float> (0.5 + 0.5 * std::sin (static_cast<double> (i) * 0.05));
    std::vector<tq::VideoMarker> markers { { 12.0, "M1" }, { 40.0, "hit" }, { 71.5, "M3" } };
    tq::VideoStripModel model;
    // Each step adds 5 to red, green and blue. The last colour is 0xff6b7b8b, so no channel
    // carries into the next and alpha stays opaque.
    for (int i = 0; i < 16; ++i)
        model.palette.colours[static_cast<size_t> (i)] = juce::Colour (0xff203040u + static_cast<juce::uint32> (i * 0x050505));
    model.duration = 90.0;
    // The model keeps pointers to the peaks and markers, so both vectors must outlive it and stay
    // in place.
    model.peaks = &peaks;
    model.markers = &markers;
    model.anchorSec = 3.0;
    model.anchorBeat = 16.5;
    model.playhead = 30.0;
    juce::Image image (juce::Image::ARGB, 1200, 58, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        tq::drawVideoStrip (g, { 0, 0, 1200, 58 }, model);
    }
}
BENCHMARK (BM_VideoStripRepaint1200Peaks)->Unit (benchmark::kMillisecond);

} // namespace
