/*
 * Carries out each command within the call itself, with no thread, file access or decoding. A load
 * sets media but leaves ready false, so the test has to raise ready before seekTo and play are
 * accepted. Accepted commands change pos or paused at once and are added to calls in order, which
 * lets a test check both the resulting state and the sequence.
 */
#pragma once

// A video engine driven by the test: it reports what the test sets and records the commands.

#include "video/core/VideoEngine.h"

#include <limits>
#include <vector>

namespace tq::videotest
{

class FakeVideoEngine : public VideoEngine
{
public:
    struct Call
    {
        enum Kind { seek, play, pause } kind;
        double t = 0;
    };

    // No command sets ended or seeking: a seek here is over when seekTo returns, and a test that
    // needs either state sets it by hand.
    bool media = false, ready = false, error = false, paused = true, ended = false, seeking = false, muted = false;
    int code = 0;
    double pos = 0, dur = 0;
    int width = 0, height = 0;
    bool frameWaiting = false;
    // Refused seeks and plays are not listed, only their result code tells of them.
    std::vector<Call> calls;
    juce::String loadError;
    juce::File loadedFile;
    int loads = 0;

    juce::String load (const juce::File& f) override
    {
        ++loads;
        loadedFile = f;
        // A text in loadError makes the load fail, and it stays in force for later loads until the
        // test clears it.
        media = loadError.isEmpty();
        ready = error = false;
        return loadError;
    }
    void stop() override { media = ready = error = false; }
    bool hasMedia() const override { return media; }
    bool isReady() const override { return ready; }
    bool hasMediaError() const override { return error; }
    int errorCode() const override { return code; }
    bool isPaused() const override { return paused; }
    bool isEnded() const override { return ended; }
    bool isSeeking() const override { return seeking; }
    // -1 without media, 0 after a load and 2 once the test has set ready.
    int readyState() const override { return media ? (ready ? 2 : 0) : -1; }
    int seekTo (double t) override
    {
        if (! (media && ready))
            return lastSeekResult = kVideoResultNotIssued;
        calls.push_back ({ Call::seek, t });
        // The time is taken as it is, without a limit at zero or dur.
        pos = t;
        return lastSeekResult = 0;
    }
    int play() override
    {
        if (! (media && ready))
            return lastPlayResult = kVideoResultNotIssued;
        calls.push_back ({ Call::play, 0 });
        paused = false;
        return lastPlayResult = 0;
    }
    int pause() override
    {
        // Unlike play, a pause is accepted and recorded even with no media loaded.
        calls.push_back ({ Call::pause, 0 });
        paused = true;
        return lastPauseResult = 0;
    }
    void setMuted (bool m) override { muted = m; }
    double position() const override { return pos; }
    double duration() const override { return ready ? dur : 0.0; }
    bool nativeSize (int& w, int& h) const override
    {
        // On false the caller's w and h keep their values.
        if (! ready || width <= 0 || height <= 0)
            return false;
        w = width;
        h = height;
        return true;
    }
    double statistic (Stat, int* result, int* type) const override
    {
        if (result != nullptr)
            *result = -1;
        if (type != nullptr)
            *type = -1;
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::array<int, numEvents> eventCounts() const override { return {}; }
    // Reading clears the flag, so setting frameWaiting once announces one frame.
    bool takeFrameUpdate() override { return std::exchange (frameWaiting, false); }
    bool renderFrame (void* pixels, int w, int h, int stride) override
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The stride counts bytes, so rows may be longer than w * 4.
                auto* p = static_cast<std::uint8_t*> (pixels) + y * stride + x * 4;
                p[0] = 0x20, p[1] = 0x40, p[2] = 0x80, p[3] = 0xff;
            }
        return true;
    }
};

} // namespace tq::videotest
