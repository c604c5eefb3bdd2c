#pragma once

// The video engine over libmpv: software rendering into caller memory, one mpv instance per
// film. mpv's events are read on the player's own thread and only update atomics.

#include "video/core/VideoEngine.h"

#include <atomic>
#include <memory>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace tq
{

class MpvPlayer : public VideoEngine
{
public:
    struct Options
    {
        // mpv's audio output; "null" plays without a sound device. Empty: mpv's own choice.
        juce::String audioOutput;
    };

    MpvPlayer();
    explicit MpvPlayer (Options options);
    ~MpvPlayer() override;

    juce::String load (const juce::File& file) override;
    void stop() override;

    bool hasMedia() const override { return handle != nullptr; }
    bool isReady() const override { return ready.load(); }
    bool hasMediaError() const override { return mediaError.load(); }
    int errorCode() const override { return errorCodeValue.load(); }
    bool isPaused() const override;
    bool isEnded() const override;
    bool isSeeking() const override;
    int readyState() const override;

    int seekTo (double seconds) override;
    int play() override;
    int pause() override;
    void setMuted (bool muted) override;

    double position() const override;
    double duration() const override;
    bool nativeSize (int& width, int& height) const override;
    double statistic (Stat which, int* resultOut, int* typeOut) const override;
    std::array<int, numEvents> eventCounts() const override;

    bool takeFrameUpdate() override;
    bool renderFrame (void* pixels, int width, int height, int strideBytes) override;

    // The user text for an mpv end-of-file error (codes 1-4 as the sync tick maps them).
    static int errorCodeFor (int mpvError);

private:
    Options options;
    mpv_handle* handle = nullptr;
    mpv_render_context* render = nullptr;
    std::thread eventThread;
    std::atomic<bool> quit { false };
    std::atomic<bool> ready { false }, mediaError { false }, frameDecoded { false }, frameWaiting { false };
    std::atomic<bool> seekPending { false };
    std::atomic<int> errorCodeValue { 0 };
    std::array<std::atomic<std::uint16_t>, numEvents> counters {};
    bool muted = true;

    void readEvents();
    void count (Event e) { counters[static_cast<size_t> (e)].fetch_add (1); }
    double doubleProperty (const char* name, int* result = nullptr) const;
    bool flagProperty (const char* name) const;
};

} // namespace tq
