#pragma once

// The video window: one film in step with the transport, its alignment with the music, markers,
// frame rate, the sync tick, the sync trace and the soundtrack job. The drawing and the input of
// its content are VideoWindowContent.

#include "video/VideoWindow.h"
#include "video/core/VideoEngine.h"
#include "video/core/VideoJobs.h"
#include "video/core/VideoSyncPolicy.h"
#include "video/core/VideoSyncTrace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tq
{

class VideoWindowContent;

class VideoDocumentWindow final : public juce::DocumentWindow, public VideoWindow
{
public:
    // Makes the engine of each window (libmpv by default).
    static std::function<std::unique_ptr<VideoEngine>()> makeEngine;

    VideoDocumentWindow (const VideoSessionState& settings, HostCallbacks hooks);
    ~VideoDocumentWindow() override;

    // VideoWindow
    VideoSessionState getSettings() const override { return session; }
    void applySettings (const VideoSessionState& settings) override;
    juce::String openFile (const juce::File& file) override { return loadVideo (file.getFullPathName()); }
    void resetAnchors() override;
    void clearVideo() override;
    bool isApplyingSettings() const override { return suppressNotify; }
    void restoreAndFront() override;

    // VideoWindowFeed
    juce::String getStatusLabel() const override { return clockLabel; }
    void setStatusLabel (const juce::String& label) override;
    void setTickTimes (double tickStart, double positionSampled) override;
    void pollPlayerEvents (double beat, bool playing) override { syncTo (beat, playing); }
    void stepSyncClock() override { holdVideo(); }

    void closeButtonPressed() override;

    // Commands.
    juce::String loadVideo (const juce::String& path);
    void unloadVideo();
    void reloadRemembered();
    void addMarker (double t, const juce::String& label);
    void removeMarker (int index);
    // The marker nearest to t when it is less than maxDistance away; -1 when none.
    int nearestMarker (double t, double maxDistance) const;
    void setFpsOverride (int menuItem);
    void toggleOnTop();
    void setMuted (bool muted);
    void fit();
    void alignmentChanged();
    void notify();

    // Sync.
    void syncTo (double beat, bool playing);
    void holdVideo();
    double currentVideoTime();
    double videoDuration() const;
    double videoTimeToBeat (double t) const;
    double frameDuration() const { return videoFrameDuration (session.videoFps); }
    void fitToVideo();
    bool isLoadedAndReady() const { return loaded && primed && engine != nullptr && engine->isReady(); }
    bool isFilmLoaded() const { return loaded; }
    // A film is loaded with no error text and no media error: the picture is shown.
    bool isPictureVisible() const { return loaded && errorText.isEmpty() && engine != nullptr && ! engine->hasMediaError(); }
    int currentEdge() const { return edge; }

    // Trace.
    void setTraceEnabled (bool on);
    void exportSyncTrace();
    juce::StringArray traceHeaderLines() const;

    Palette getPalette() const;
    VideoEngine* getEngine() const { return engine.get(); }
    VideoWindowContent& getContent() const { return *content; }
    const HostCallbacks& getHooks() const { return hooks; }
    VideoSessionState& state() { return session; }
    const juce::String& getErrorText() const { return errorText; }
    double getFitScale() const { return fitScale; }
    VideoSyncTrace& getTrace() { return trace; }
    // The file the last export wrote (or tried to).
    juce::File lastTraceFile;

    // The rates of the fps menu's items 10 to 17.
    static constexpr double kFpsChoices[8] = { 23.976, 24, 25, 29.97, 30, 50, 59.94, 60 };
    static constexpr int kMinFitWidth = 580, kMaxFitWidth = 1920, kMinFitHeight = 300, kMaxFitHeight = 1200;

private:
    VideoSessionState session;
    HostCallbacks hooks;
    std::unique_ptr<VideoEngine> engine;
    VideoWindowContent* content = nullptr;
    bool loaded = false, primed = false, fitted = true, suppressNotify = false;
    double fitScale = 0.5;
    VideoSyncPolicy policy;
    double pendingSeekTarget = kVideoUnsetTime;
    int edge = 0;
    juce::String clockLabel, errorText;
    double lastStatusRefresh = -1.0;
    VideoSyncTrace trace;
    VideoJobThreads traceWriters;

    void resetSync();
    double tempo() const;
    void traceEarlyRecord (int state, double now, double beat, bool playing);
    void queryEngineForTrace (VideoSyncTraceRecord& r, double now);
    void applyOnTop();
    void showMessage (const juce::String& text) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoDocumentWindow)
};

// Sets VideoWindow::factory to make these windows.
void installVideoWindowFactory();

} // namespace tq
