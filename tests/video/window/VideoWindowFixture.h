#pragma once

// A video window over the fake engine, with hooks that record what the window asks of the editor.

#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "video/VideoDocumentWindow.h"
#include "video/VideoWindowContent.h"
#include "video/core/VideoClock.h"
#include "video/support/FakeVideoEngine.h"
#include "video/support/VideoTestClips.h"

#include <gtest/gtest.h>

namespace tq::videotest
{

class VideoWindowTest : public ::testing::Test
{
protected:
    test::ForgivingXErrors forgiving;
    FakeVideoEngine* fake = nullptr;
    std::unique_ptr<VideoDocumentWindow> window;
    double markerBeat = 0.0, bpm = 120.0;
    std::vector<double> rollSeeks;
    int changes = 0, closes = 0;
    juce::StringArray messages;
    std::function<std::unique_ptr<VideoEngine>()> savedMaker;

    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        savedMaker = VideoDocumentWindow::makeEngine;
        VideoDocumentWindow::makeEngine = [this]
        {
            auto e = std::make_unique<FakeVideoEngine>();
            fake = e.get();
            return std::unique_ptr<VideoEngine> (std::move (e));
        };
    }
    void TearDown() override
    {
        window.reset();
        if (savedMaker)
            VideoDocumentWindow::makeEngine = savedMaker;
    }

    VideoWindow::HostCallbacks hooks()
    {
        VideoWindow::HostCallbacks h;
        h.currentBeat = [this] { return markerBeat; };
        h.currentBpm = [this] { return bpm; };
        h.seekToBeat = [this] (double b) { rollSeeks.push_back (b); };
        h.settingsChanged = [this] { ++changes; };
        h.closed = [this] { ++closes; };
        h.diagnostics = [] { return juce::StringArray { "app Tonquill test" }; };
        h.showHint = [this] (const juce::String& m) { messages.add (m); };
        return h;
    }

    void open (const VideoSessionState& s = {}, int width = 640, int height = 460)
    {
        window = std::make_unique<VideoDocumentWindow> (s, hooks());
        window->setSize (width, height);
    }

    // A file that exists (its content does not matter to the fake engine).
    static juce::File someFilm (const juce::String& name = "film.mp4")
    {
        auto f = clipFolder().getChildFile (name);
        if (! f.existsAsFile())
            f.replaceWithText ("stand-in for a film");
        return f;
    }

    // Loads a stand-in film and lets the fake report it ready; one stopped tick primes the window.
    void loadReady (double fps = 25.0, double duration = 60.0, int w = 1920, int h = 1080)
    {
        auto s = window->getSettings();
        s.videoFps = fps;
        window->applySettings (s);
        ASSERT_EQ (window->loadVideo (someFilm().getFullPathName()), "");
        fake->ready = true;
        fake->dur = duration;
        fake->width = w;
        fake->height = h;
        window->syncTo (0.0, false);
        ASSERT_TRUE (window->isLoadedAndReady());
        fake->calls.clear();
    }

    VideoWindowContent& content() { return window->getContent(); }

    // Runs the message loop until the condition holds or 10 s have passed.
    static bool pumpUntil (const std::function<bool()>& condition)
    {
        const double deadline = videoNowSeconds() + 10.0;
        while (! condition())
        {
            if (videoNowSeconds() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }
};

} // namespace tq::videotest
