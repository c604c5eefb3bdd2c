// The video window hand-over with a fake window: the hooks once the editor is gone, the
// settings round trip, a load without video, closing, opening files, the palette slots and the
// diagnostic lines per build.

#include "editor/core/EditorFixture.h"

#include "editor/core/EditorPaint.h"
#include "editor/services/VideoHandover.h"
#include "support/SkinChoice.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class FakeVideoWindow : public VideoWindow
{
public:
    struct Log
    {
        int made = 0, fronted = 0, destroyed = 0, applied = 0;
        VideoWindow::HostCallbacks hooks;
        // Set by the constructor and nulled by the destructor, so a null here means the window is
        // gone. This works for one window at a time: destroying an older window after a newer one
        // was made would clear the pointer to the newer.
        FakeVideoWindow* live = nullptr;
    };

    FakeVideoWindow (Log& l, VideoSessionState s, HostCallbacks h) : log (l), settings (std::move (s))
    {
        ++log.made;
        log.hooks = std::move (h);
        log.live = this;
    }
    ~FakeVideoWindow() override
    {
        ++log.destroyed;
        log.live = nullptr;
    }

    juce::String getStatusLabel() const override { return {}; }
    void setStatusLabel (const juce::String&) override {}
    void setTickTimes (double, double) override {}
    void pollPlayerEvents (double, bool) override {}
    void stepSyncClock() override {}

    VideoSessionState getSettings() const override { return settings; }
    void applySettings (const VideoSessionState& s) override
    {
        ++log.applied;
        settings = s;
    }
    // An empty result means success. A name starting with "broken" gives the error text and leaves
    // the old path in place, so a test picks the failure by the file name alone.
    juce::String openFile (const juce::File& f) override
    {
        if (f.getFileName().startsWith ("broken"))
            return "unsupported format";
        settings.videoPath = f.getFullPathName();
        return {};
    }
    // Clears the markers along with the numbers but keeps the path, which openFile sets
    // separately.
    void resetAnchors() override
    {
        settings.videoMarkers.clear();
        settings.videoAnchorBeat = settings.videoAnchorSec = settings.videoFps = 0.0;
    }
    void clearVideo() override { settings.videoPath.clear(); }
    bool isApplyingSettings() const override { return false; }
    void restoreAndFront() override { ++log.fronted; }

    Log& log;
    VideoSessionState settings;
};

class VideoHandoverTest : public SteppedEditorTest
{
protected:
    void SetUp() override
    {
        SteppedEditorTest::SetUp();
        // The factory is static and the lambda captures this fixture, so it must not outlast the
        // test; TearDown clears it.
        VideoWindow::factory = [this] (const VideoSessionState& s, VideoWindow::HostCallbacks h)
        { return std::make_unique<FakeVideoWindow> (log, s, std::move (h)); };
    }
    void TearDown() override
    {
        // The base goes first, while the factory is still set. A window that closes during this
        // call can still write to log, a member that lives until the fixture itself is destroyed.
        SteppedEditorTest::TearDown();
        VideoWindow::factory = nullptr;
    }

    // Writes to the sketch, not to a window. With a window already open, a test has to call
    // refreshVideoWindowSettings afterwards to pass the values on. The numbers are non-zero so
    // that a reset to 0.0 can be told from values that were kept.
    void setVideo (const juce::String& path)
    {
        setView ([&] (SketchViewState& v)
        {
            v.videoPath = path;
            v.videoAnchorBeat = 4.0;
            v.videoAnchorSec = 1.5;
            v.videoFps = 25.0;
            v.videoMarkers = { { 2.0, "intro" } };
        });
    }

    // Runs the message loop for 50 ms so that work posted for later, such as a delayed delete, is
    // carried out before the next check.
    static void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    // A file that exists (the fake window never reads it).
    static juce::File videoFile (const juce::String& name)
    {
        const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("videos").getChildFile (name);
        f.getParentDirectory().createDirectory();
        // Creates or overwrites the file, so repeated runs start alike. It has to exist on disk
        // because the editor ignores a chosen path that is missing.
        f.replaceWithText ("video");
        return f;
    }

    FakeVideoWindow::Log log;
};

TEST_F (VideoHandoverTest, HooksGiveDefaultsOnceTheEditorIsGone)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    // 97 bpm and beat 6 differ from the fallbacks 120 and 0 checked below, so the two sets of
    // answers cannot be confused.
    processor->tempoBpm.store (97.0);
    e.roll.setPlayheadBeat (6.0);
    e.importVideo (false);
    ASSERT_NE (log.live, nullptr);
    EXPECT_DOUBLE_EQ (log.hooks.currentBeat(), 6.0);
    EXPECT_DOUBLE_EQ (log.hooks.currentBpm(), 97.0);
    EXPECT_FALSE (log.hooks.diagnostics().isEmpty());

    const auto hooks = log.hooks;
    // The window goes down with the editor, while the copied hooks live on and must notice that
    // their target is gone.
    editor.reset();
    EXPECT_EQ (log.destroyed, 1);
    EXPECT_DOUBLE_EQ (hooks.currentBeat(), 0.0);
    EXPECT_DOUBLE_EQ (hooks.currentBpm(), 120.0);
    EXPECT_TRUE (hooks.diagnostics().isEmpty());
    // These calls return nothing to compare. They pass by running through without the editor, and
    // drain gives anything they posted the chance to run as well.
    hooks.seekToBeat (3.0);
    hooks.settingsChanged();
    hooks.closed();
    hooks.showHint ("late");
    drain();
}

TEST_F (VideoHandoverTest, SettingsRoundTripBetweenWindowAndSketch)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    setVideo ("/videos/take.mp4");
    e.importVideo (false);
    ASSERT_NE (log.live, nullptr);
    EXPECT_EQ (log.live->settings.videoPath, "/videos/take.mp4");
    EXPECT_DOUBLE_EQ (log.live->settings.videoFps, 25.0);

    // The window's changes go into the sketch, markers in order.
    log.live->settings.videoAnchorBeat = 8.0;
    log.live->settings.videoOnTop = false;
    log.live->settings.videoMarkers = { { 1.0, "a" }, { 3.0, "b" } };
    log.hooks.settingsChanged();
    const auto v = processor->copyViewState();
    EXPECT_DOUBLE_EQ (v.videoAnchorBeat, 8.0);
    EXPECT_FALSE (v.videoOnTop);
    ASSERT_EQ (v.videoMarkers.size(), 2u);
    EXPECT_EQ (v.videoMarkers[1].label, "b");

    // A loaded sketch's settings reach the open window.
    setVideo ("/videos/other.mov");
    e.refreshVideoWindowSettings();
    EXPECT_EQ (log.live->settings.videoPath, "/videos/other.mov");
    // setVideo wrote 4.0 to the sketch again, so the 8.0 set in the window must have been
    // replaced.
    EXPECT_DOUBLE_EQ (log.live->settings.videoAnchorBeat, 4.0);
}

TEST_F (VideoHandoverTest, ALoadWithoutVideoClosesTheWindow)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    setVideo ("/videos/take.mp4");
    e.importVideo (false);
    // Empties the path but still writes anchors, frame rate and a marker, so the empty path alone
    // has to close the window.
    setVideo ("");
    e.refreshVideoWindowSettings();
    EXPECT_EQ (log.live, nullptr);
    EXPECT_EQ (e.videoWindow, nullptr);
}

TEST_F (VideoHandoverTest, ShowingAnOpenWindowOnlyFrontsIt)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.importVideo (false);
    // The first call makes the window and fronts it, the second finds it open and fronts it again:
    // one made, two fronted.
    e.importVideo (false);
    EXPECT_EQ (log.made, 1);
    EXPECT_EQ (log.fronted, 2);
    EXPECT_EQ (e.videoWindow, log.live);
}

TEST_F (VideoHandoverTest, TheCloseButtonDeletesTheWindowLater)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.importVideo (false);
    // The hook is called from the window's own code. Deleting the window inside it would destroy
    // the caller while its function is still running, so the editor drops its pointer at once and
    // leaves the delete to the message loop.
    log.hooks.closed();
    EXPECT_EQ (e.videoWindow, nullptr);
    EXPECT_EQ (log.destroyed, 0);  // never inside its own call
    drain();
    EXPECT_EQ (log.destroyed, 1);
}

TEST_F (VideoHandoverTest, CloseVideoForgetsTheSketchsVideoOnlyWhenAsked)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    setVideo ("/videos/take.mp4");
    e.importVideo (false);
    e.closeVideo (false);
    EXPECT_EQ (log.live, nullptr);
    EXPECT_EQ (processor->copyViewState().videoPath, "/videos/take.mp4");

    // Opens a second window, since the first was closed above, so that the forgetting variant also
    // starts from an open one.
    e.importVideo (false);
    e.closeVideo (true);
    const auto v = processor->copyViewState();
    EXPECT_TRUE (v.videoPath.isEmpty());
    EXPECT_DOUBLE_EQ (v.videoAnchorBeat, 0.0);
    EXPECT_DOUBLE_EQ (v.videoFps, 0.0);
    EXPECT_EQ (v.videoMarkers.size(), 1u);  // markers stay
}

TEST_F (VideoHandoverTest, ChosenFiles)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    const auto take = videoFile ("take.mp4");
    // The sketch points at the real file, so choosing that file later counts as opening the same
    // video again.
    setVideo (take.getFullPathName());

    // A missing file or a folder: no window, nothing changes.
    e.onVideoFileChosen (take.getSiblingFile ("gone.mp4"));
    e.onVideoFileChosen (take.getParentDirectory());
    EXPECT_EQ (log.made, 0);

    e.onVideoFileChosen (take);  // the open file: anchors and markers stay
    ASSERT_NE (log.live, nullptr);
    EXPECT_DOUBLE_EQ (log.live->settings.videoAnchorBeat, 4.0);
    EXPECT_EQ (log.live->settings.videoMarkers.size(), 1u);

    e.onVideoFileChosen (videoFile ("new.mp4"));
    // The fake's openFile does not touch anchors or markers, so the zero and the empty list come
    // from the editor resetting them for a different file.
    EXPECT_DOUBLE_EQ (log.live->settings.videoAnchorBeat, 0.0);
    EXPECT_TRUE (log.live->settings.videoMarkers.empty());

    // The text returned by openFile becomes the banner's text, and the file name goes into its
    // title.
    e.onVideoFileChosen (videoFile ("broken.mp4"));
    EXPECT_EQ (e.roll.canvas.bannerTitle, "Could not open broken.mp4");
    EXPECT_EQ (e.roll.canvas.bannerText, "unsupported format");
    EXPECT_NE (log.live, nullptr);  // the window stays
}

TEST_F (VideoHandoverTest, ImportAsksForOneVideoFile)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    juce::String title, patterns;
    // Starts as true so that the later check for false proves the chooser was really asked to open
    // and not to save.
    bool saving = true;
    std::function<void (const juce::File&)> done;
    // Replaces the file dialog and keeps its callback, which lets the test give the user's answer
    // itself. The lambda refers to locals, so it must not be called after this test's body ends.
    e.sketchHooks.launchChooser = [&] (const juce::String& t, const juce::File&, const juce::String& p, bool s,
                                       std::function<void (const juce::File&)> d)
    {
        title = t;
        patterns = p;
        saving = s;
        done = std::move (d);
    };
    e.importVideo (true);
    EXPECT_EQ (title, "Import Video");
    EXPECT_EQ (patterns, "*.mp4;*.mov;*.m4v");
    EXPECT_FALSE (saving);
    EXPECT_EQ (log.made, 0);  // nothing before a choice

    // Calling an empty std::function throws, so the test stops here if no callback was passed.
    ASSERT_TRUE (static_cast<bool> (done));
    done (juce::File());  // cancelled
    EXPECT_EQ (log.made, 0);
    const auto clip = videoFile ("clip.mov");
    done (clip);
    ASSERT_NE (log.live, nullptr);
    EXPECT_EQ (log.live->settings.videoPath, clip.getFullPathName());
}

TEST_F (VideoHandoverTest, SeekingOnlyWhileNothingPlays)
{
    auto& e = openStepped (juce::AudioProcessor::wrapperType_Standalone);
    e.importVideo (false);
    // A beat before the start is held at 0.0.
    log.hooks.seekToBeat (-3.0);
    EXPECT_DOUBLE_EQ (e.roll.playheadBeat.load(), 0.0);
    log.hooks.seekToBeat (12.5);
    EXPECT_DOUBLE_EQ (e.roll.playheadBeat.load(), 12.5);
    // With the transport running the seek to 2.0 is ignored and the playhead stays at 12.5 from
    // the call before.
    processor->ownTransportPlaying.store (true);
    log.hooks.seekToBeat (2.0);
    EXPECT_DOUBLE_EQ (e.roll.playheadBeat.load(), 12.5);
    processor->ownTransportPlaying.store (false);
    log.hooks.showHint ("synced");
    EXPECT_EQ (e.roll.hintText, "synced");
}

TEST_F (VideoHandoverTest, PaletteSlotsFollowTheSkin)
{
    auto& theme = getTheme();
    auto& skin = theme.skins[static_cast<size_t> (theme.current)];
    const auto saved = skin;
    // The skin is edited in place in the shared theme, so it is put back however the test ends.
    // The guard is declared after saved and therefore runs while that copy still exists.
    const juce::ScopeGuard restore { [&] { skin = saved; } };

    skin.background = 0xff101010;
    // Zero stands for a colour that is not set. Slots 3 and 9 then use fixed dark values, and slot
    // 13 takes the header colour 0xff202020 in place of the ruler's.
    skin.button = 0;
    skin.rulerBg = 0;
    skin.header = 0xff202020;
    auto p = videoPaletteFor (theme);
    EXPECT_EQ (p.colours[3], juce::Colour (0xff0a0e18));
    EXPECT_EQ (p.colours[9], juce::Colour (0xe0080c14));
    EXPECT_EQ (p.colours[11], juce::Colour (0x15ffffff));
    EXPECT_EQ (p.colours[13], juce::Colour (0xff202020));
    EXPECT_EQ (p.colours[4], juce::Colour (0xfff1f5f9));

    // A light button colour now fills slots 3 and 9, and slot 11 turns from translucent white to
    // translucent black although the background is still dark.
    skin.button = 0xffeeeeee;
    skin.rulerBg = 0xff334455;
    p = videoPaletteFor (theme);
    EXPECT_EQ (p.colours[3], juce::Colour (0xffeeeeee));
    EXPECT_EQ (p.colours[9], juce::Colour (0xffeeeeee));
    EXPECT_EQ (p.colours[11], juce::Colour (0x10000000));
    EXPECT_EQ (p.colours[13], juce::Colour (0xff334455));

    // With the button unset again, the light background picks the fallbacks: slot 3 becomes light,
    // and slots 4 and 5 become dark.
    skin.background = 0xfff0f0f0;
    skin.button = 0;
    p = videoPaletteFor (theme);
    EXPECT_EQ (p.colours[3], juce::Colour (0xffe2e8f0));
    EXPECT_EQ (p.colours[4], juce::Colour (0xff111111));
    EXPECT_EQ (p.colours[5], juce::Colour (0xff555555));
}

TEST (DiagnosticLines, PerBuild)
{
    // Holds what both builds share. Wrapper, host and device are left out, and the display is
    // given without a refresh rate, which is reported as unknown.
    DiagnosticInputs base;
    base.exeModified = juce::Time (0);
    base.osName = "Linux";
    base.sampleRate = 48000.0;
    base.blockSize = 256;
    base.latencySamples = 64;
    base.uiScale = 1.25f;
    base.mainDisplay = DiagnosticInputs::Display { 2.0, 1920, 1080 };

    auto standalone = base;
    standalone.standalone = true;
    standalone.wrapperName = "Standalone";
    standalone.device = DiagnosticInputs::Device { "ALSA", "hw:0", 48000.0, 512, 1024, 300 };
    const auto s = diagnosticLines (standalone);
    ASSERT_EQ (s.size(), 5);
    // Start and end are compared separately, which leaves the exe time between them unchecked.
    EXPECT_TRUE (s[0].startsWith ("app Tonquill " + juce::String (kVersionText) + " | exe "));
    EXPECT_TRUE (s[0].endsWith (" | os Linux"));
    EXPECT_EQ (s[1], "wrapper Standalone | host Standalone");
    EXPECT_EQ (s[2], "processor sample_rate 48000.0 | block 256 | plugin_latency_samples 64 (processing latency only)");
    EXPECT_EQ (s[3], "audio_device ALSA / hw:0 | rate 48000.0 | buffer 512 | output_latency_samples 1024 | input_latency_samples 300");
    EXPECT_EQ (s[4], "primary_display scale 2.00 | 1920x1080 logical | refresh unknown | ui_scale 1.25");

    auto plugin = base;
    plugin.wrapperName = "VST3";
    plugin.hostDescription = "Some Host";
    plugin.device = standalone.device;  // ignored outside the standalone program
    // Without a display its line is dropped, so four lines remain instead of five.
    plugin.mainDisplay.reset();
    const auto p = diagnosticLines (plugin);
    ASSERT_EQ (p.size(), 4);
    EXPECT_EQ (p[1], "wrapper VST3 | host Some Host");
    EXPECT_EQ (p[3], "audio_device unknown (plugin: the host owns the device and its output latency)");
}

TEST (DiagnosticLines, TimesCarryMillisecondsAndTheirOffset)
{
    // juce::Time counts months from 0, so 2 is March and prints as 03. The final true makes the
    // fields local time, and 42 ms is padded to 042.
    const auto t = juce::Time (2026, 2, 5, 14, 3, 9, 42, true);
    const auto text = isoTimeWithOffset (t);
    EXPECT_TRUE (text.startsWith ("2026-03-05T14:03:09.042"));
    const int offset = t.getUTCOffsetSeconds();
    // Compares two truths so the test holds in any time zone: an offset of 0 must end in Z, and an
    // offset of 3600 must not.
    EXPECT_EQ (text.endsWith ("Z"), offset == 0);
}

} // namespace
} // namespace tq::test
