#pragma once

// A tracker fed with hand-built frames at a 128-sample hop of 48 kHz (2.67 ms a frame), with
// every message it sends collected as bytes.

#include "voice/engine/VoiceTracker.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tq::testtracker
{

using Frame = PitchTracker::Frame;
using Bytes = std::vector<int>;
using Messages = std::vector<Bytes>;

inline Frame voiced(float pitch, float clarity = 0.9f, float rms = 0.2f, float peak = 0.3f)
{
    Frame f;
    f.pitch = pitch;
    f.clarity = clarity;
    f.rms = rms;
    f.peak = peak;
    f.peakIndex = 100;
    f.brightness = 0.5f;
    return f;
}

inline Frame silent()
{
    Frame f;
    f.rms = 0.001f;
    f.peak = 0.002f;
    return f;
}

// A loud unpitched consonant.
inline Frame hiss()
{
    Frame f;
    f.clarity = 0.1f;
    f.noise = 0.9f;
    f.rms = 0.2f;
    f.peak = 0.3f;
    f.peakIndex = 100;
    return f;
}

// A voiced frame with every route's source off its rest value.
inline Frame expressive()
{
    auto f = voiced(60.0f);
    f.brightness = 0.6f;
    f.jaw = 0.3f;
    f.tongue = 0.7f;
    f.noise = 0.5f;
    f.growl = 0.4f;
    f.reso = 0.6f;
    f.clip = 0.2f;
    f.punch = 0.9f;
    return f;
}

struct TrackerRig
{
    VoiceTracker t;
    Messages out;
    std::uint64_t pos = 1000000;
    int frames = 0;

    explicit TrackerRig(double bendRange = 48.0, bool routesOn = false)
    {
        if (!routesOn)
        {
            t.pressureEnabled = false;
            t.slideFromBrightness = false;
        }
        begin(bendRange);
    }

    void begin(double bendRange)
    {
        t.beginTake(48000.0, 128, bendRange, [this](const juce::MidiMessage& m) {
            const auto* d = m.getRawData();
            out.emplace_back(d, d + m.getRawDataSize());
        });
    }

    void run(const Frame& f, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            pos += 128;
            ++frames;
            t.framePos = pos;
            t.processFrame(f);
        }
    }

    // Runs frames until something is sent (at most limit); returns how many ran, -1 when none sent.
    int runUntilSent(const Frame& f, int limit)
    {
        for (int i = 1; i <= limit; ++i)
        {
            run(f);
            if (!out.empty())
                return i;
        }
        return -1;
    }

    Messages take() { return std::exchange(out, {}); }

    std::uint64_t lastEventTime() const
    {
        const int h = t.noteEventHead.load() - 1;
        return t.noteEventTime[static_cast<size_t>(h & (VoiceTracker::kNoteEvents - 1))].load();
    }
    int lastEventKind() const
    {
        const int h = t.noteEventHead.load() - 1;
        return t.noteEventKind[static_cast<size_t>(h & (VoiceTracker::kNoteEvents - 1))].load();
    }

    // A note at 60 from six steady frames (the default onset at this frame period).
    void startNote60()
    {
        run(voiced(60.0f), 6);
        out.clear();
    }
};

}  // namespace tq::testtracker
