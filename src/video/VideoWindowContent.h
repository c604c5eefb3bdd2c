#pragma once

// The single component of the video window: top bar, picture, timeline strip with the
// soundtrack, bottom toolbar with the status panel; mouse and keys map to the window's commands.

#include "app/FileChoosers.h"
#include "video/VideoChromeButton.h"
#include "video/core/VideoJobs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace tq
{

class VideoDocumentWindow;

class VideoWindowContent final : public juce::Component
{
public:
    enum ButtonId { loadButton, rememberedButton, locateButton, unloadButton, backButton, forwardButton, alignBack,
                    alignForward, framePlayhead, markButton, fpsButton, fitButton, onTopButton, muteButton, numButtons };

    explicit VideoWindowContent (VideoDocumentWindow& window);
    ~VideoWindowContent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Commands of the content.
    void openVideoChooser (bool locate);
    void alignFrames (int n);
    void anchorToPlayhead();
    void lineUpStart();
    void dragAnchor (float x);
    void scrubAt (float x);
    void stepFrame (int dir);
    void showFpsMenu();
    void chooseFps (int item);

    void refreshFpsText();
    void refreshStatus();
    // The top bar's file label: the film, the remembered file, why a remembered path does not
    // open, or "no video"; `colour` is its palette entry.
    juce::String fileLabel (int& colour) const;
    // Draws a waiting frame of the film, re-fitting the picture when needed.
    void updatePicture();
    void drawTimelineStrip (juce::Graphics& g, juce::Rectangle<int> strip);

    // The soundtrack job.
    void startWaveJob (const juce::String& path, bool probeFps);
    void cancelWaveJob();
    void applyWaveResult (int jobId, std::vector<float> newPeaks, double duration, double fps);

    VideoChromeButton& button (ButtonId id) { return *buttons[static_cast<size_t> (id)]; }

    // Layout and status, for the window and for tests.
    juce::Rectangle<int> pictureArea, fileLabelArea, statusArea, stripArea, pictureFit;
    bool twoRows = false;
    juce::String statusWord, timeText, frameText;
    juce::StringArray chips;
    std::vector<float> peaks;
    double decodedDuration = 0.0;
    int waveJobId = 0;
    int fpsOverrideItem = 0;
    bool hoverAnchor = false, draggingAnchor = false;
    juce::Image frame;

    float anchorX() const;
    float markerX (double t) const;
    bool onAnchorHandle (juce::Point<float> p) const;
    // The marker nearest to x within 8 px on the strip; -1 when none.
    int markerNear (float x) const;

private:
    struct WaveJob
    {
        std::atomic<bool> cancelled { false };
    };

    VideoDocumentWindow& window;
    std::array<std::unique_ptr<VideoChromeButton>, numButtons> buttons;
    std::shared_ptr<WaveJob> waveJob;
    VideoJobThreads waveThreads;
    std::unique_ptr<tq::ScaledFileChooser> chooser;
    juce::VBlankAttachment vblank;
    juce::String traceSummary;
    double traceSummaryTime = -1.0;
    bool movedSincePress = false;
    // Change detection of refreshStatus.
    bool lastReady = false, lastVisible = false, lastLoaded = false;
    float lastScale = 1.0f;
    juce::String lastPath;
    juce::Colour lastBackground;
    int lastEdge = 0;

    void layoutTopBar (int w, int T);
    void layoutToolbar (int w, int h, int B);
    void placePicture();
    void onDisplayRefresh();
    void paintStatus (juce::Graphics& g) const;
    void paintPictureOverlay (juce::Graphics& g, const VideoWindow::Palette& p) const;
    double stripTime (float x, double d) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoWindowContent)
};

} // namespace tq
