// The video window hand-over: importing and closing a video, the window's eight hooks, the
// settings it shares with the sketch, its palette and the diagnostic report.

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "editor/core/EditorPaint.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "app/StandaloneAudio.h"
#include "editor/services/VideoHandover.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

// Defined without a value; importVideo tests it before the call, so while no factory is set an
// import ends without a window.
VideoWindow::Factory VideoWindow::factory;

namespace
{
constexpr int kVideoHintMs = 6000;

juce::Colour lightOr (bool light, juce::uint32 onLight, juce::uint32 onDark)
{
    return juce::Colour (light ? onLight : onDark);
}
} // namespace

// Fills the palette by position: the slot numbers are the contract with whoever reads it, so a new
// colour must not shift the others. Slots 4 and 5 follow isLightFlag() while slot 12 follows
// isLight(), two separate queries of the skin. Slot 8 is the same red under every skin.
VideoWindow::Palette videoPaletteFor (const Theme& theme)
{
    const auto& skin = theme.getCurrentSkin();
    const bool lightBackground = skin.isLightFlag();
    const bool hasButton = skin.button != 0;
    VideoWindow::Palette p;
    auto& c = p.colours;
    c[0] = juce::Colour (skin.background);
    c[1] = juce::Colour (skin.header);
    c[2] = theme.getRaisedBackground();
    c[3] = skin.getButtonColour();
    c[4] = lightOr (lightBackground, 0xff111111, 0xfff1f5f9);
    c[5] = lightOr (lightBackground, 0xff555555, 0xffb0bec5);
    c[6] = juce::Colour (skin.accent);
    c[7] = juce::Colour (skin.play);
    c[8] = juce::Colour (0xfff87171);
    c[9] = theme.getCustomColourOr (juce::Colour (0xe0080c14), false);
    c[10] = theme.getDimmedCustomColour (juce::Colour (0xf0040810));
    c[11] = juce::Colour (hasButton && isLightColour (juce::Colour (skin.button)) ? 0x10000000u : 0x15ffffffu);
    // A faint overlay that must show against the button: black at alpha 16 of 255 on a light
    // button, white at alpha 21 otherwise. A button value of 0 counts as no button colour and
    // takes the white one.
    c[12] = lightOr (skin.isLight(), 0x33000000, 0xff475569);
    c[13] = skin.getHeaderOrCustom();
    c[14] = theme.getHeaderTextColour();
    c[15] = juce::Colour (skin.playhead);
    return p;
}

VideoSessionState videoSettingsOf (const SketchViewState& v)
{
    // The values are matched to the struct's members by position. Several neighbours are plain
    // numbers, so swapping two of them, here or in the struct, would still compile and mix up the
    // anchors.
    return { v.videoPath, v.videoAnchorBeat, v.videoAnchorSec, v.videoFps, v.videoTimeOffset, v.videoOnTop, v.videoMarkers };
}

// Overwrites the video fields only. Callers therefore start from a full copy of the view state and
// hand the whole copy back, which keeps the sketch's other view settings.
void storeVideoSettings (const VideoSessionState& s, SketchViewState& v)
{
    v.videoPath = s.videoPath;
    v.videoAnchorBeat = s.videoAnchorBeat;
    v.videoAnchorSec = s.videoAnchorSec;
    v.videoFps = s.videoFps;
    v.videoTimeOffset = s.videoTimeOffset;
    v.videoOnTop = s.videoOnTop;
    v.videoMarkers = s.videoMarkers;
}

juce::String isoTimeWithOffset (juce::Time t)
{
    const int offsetSeconds = t.getUTCOffsetSeconds();
    // getMonth() counts from 0, hence the + 1: January is printed as 01.
    juce::String s = juce::String::formatted ("%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.getYear(), t.getMonth() + 1,
                                              t.getDayOfMonth(), t.getHours(), t.getMinutes(), t.getSeconds(),
                                              t.getMilliseconds());
    if (offsetSeconds == 0)
        return s + "Z";
    // The sign is printed on its own, so hours and minutes are taken from the absolute offset. For
    // -12600 seconds that is 210 minutes, 210 / 60 = 3 and 210 % 60 = 30, giving "-03:30";
    // dividing the signed value would put a second minus before the minutes.
    const int minutes = std::abs (offsetSeconds) / 60;
    return s + juce::String::formatted ("%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// Formats only what the inputs hold and asks the system for nothing. The result has four lines,
// and a fifth when the main display is known.
juce::StringArray diagnosticLines (const DiagnosticInputs& in)
{
    juce::StringArray lines;
    lines.add ("app Tonquill " + juce::String (kVersionText) + " | exe " + isoTimeWithOffset (in.exeModified) + " | os "
               + in.osName);
    lines.add ("wrapper " + in.wrapperName + " | host " + (in.standalone ? juce::String ("Standalone") : in.hostDescription));
    lines.add ("processor sample_rate " + juce::String (in.sampleRate, 1) + " | block " + juce::String (in.blockSize)
               + " | plugin_latency_samples " + juce::String (in.latencySamples) + " (processing latency only)");
    if (in.standalone && in.device.has_value())
        lines.add ("audio_device " + in.device->typeName + " / " + in.device->name + " | rate "
                   + juce::String (in.device->sampleRate, 1) + " | buffer " + juce::String (in.device->bufferSize)
                   + " | output_latency_samples " + juce::String (in.device->outputLatency)
                   + " | input_latency_samples " + juce::String (in.device->inputLatency));
    else
        lines.add ("audio_device unknown (plugin: the host owns the device and its output latency)");
    if (in.mainDisplay.has_value())
        lines.add ("primary_display scale " + juce::String (in.mainDisplay->scale, 2) + " | " + juce::String (in.mainDisplay->width)
                   + "x" + juce::String (in.mainDisplay->height) + " logical | refresh unknown | ui_scale "
                   + juce::String (in.uiScale, 2));
    return lines;
}

// ---- the editor's side ------------------------------------------------------------------------

juce::StringArray TonquillAudioProcessorEditor::buildDiagnosticReport() const
{
    const auto& p = *processor;
    DiagnosticInputs in;
    // In a plug-in build this is the plug-in's own binary, not the host program, so the reported
    // time tells which build is loaded.
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    in.exeModified = module.existsAsFile() ? module.getLastModificationTime() : juce::Time();
    in.osName = juce::SystemStats::getOperatingSystemName();
    in.wrapperName = juce::AudioProcessor::getWrapperTypeDescription (p.wrapperType);
    in.standalone = isStandalone();
    if (! in.standalone)
        in.hostDescription = juce::PluginHostType().getHostDescription();
    in.sampleRate = p.getSampleRate();
    in.blockSize = p.getBlockSize();
    in.latencySamples = p.getLatencySamples();
    // Each link can be missing: the finder, its holder, the device manager or an open device. At
    // the first gap in.device stays empty.
    if (in.standalone && StandaloneAudio::find)
        if (const auto holder = StandaloneAudio::find(); holder.has_value() && holder->deviceManager != nullptr)
            if (auto* d = holder->deviceManager->getCurrentAudioDevice())
                in.device = DiagnosticInputs::Device { d->getTypeName(), d->getName(), d->getCurrentSampleRate(),
                                                       d->getCurrentBufferSizeSamples(), d->getOutputLatencyInSamples(),
                                                       d->getInputLatencyInSamples() };
    if (const auto* main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        in.mainDisplay = DiagnosticInputs::Display { main->scale, main->totalArea.getWidth(), main->totalArea.getHeight() };
    in.uiScale = AppSettings::getInstance().getUiScale();
    return diagnosticLines (in);
}

VideoSessionState TonquillAudioProcessorEditor::buildVideoSettings() const
{
    return videoSettingsOf (processor->copyViewState());
}

// The window keeps these hooks and can outlive the editor, so those that need the editor go
// through a safe pointer. Once it is gone they answer with neutral values (beat 0, 120 BPM, an
// empty report) or do nothing. The palette hook reads the global theme and needs no editor.
VideoWindow::HostCallbacks TonquillAudioProcessorEditor::makeVideoHooks()
{
    using Safe = juce::Component::SafePointer<TonquillAudioProcessorEditor>;
    const Safe safe (this);
    VideoWindow::HostCallbacks h;
    h.currentBeat = [safe] { return safe != nullptr ? safe->roll.playheadBeat.load() : 0.0; };
    h.currentBpm = [safe] { return safe != nullptr ? safe->processor->tempoBpm.load() : 120.0; };
    // While stopped the window follows the roll's marker (the tick's "roll marker" clock), so a
    // seek moves the marker; the playhead is drawn there until the next tick.
    h.seekToBeat = [safe] (double beat)
    {
        // While the host or the editor's own transport plays, that transport sets the position, so
        // a seek from the window is ignored.
        if (auto* e = safe.getComponent(); e != nullptr && ! e->processor->isHostPlaying() && ! e->processor->ownTransportPlaying.load())
        {
            // A video can reach back before the sketch starts: a seek to beat -2 lands on 0. The
            // playhead then takes the clamped marker, not the raw beat, so the two agree.
            e->roll.uiMarker = std::max (beat, 0.0);
            e->roll.setPlayheadBeat (e->roll.uiMarker);
            e->roll.repaint();
        }
    };
    h.settingsChanged = [safe]
    {
        auto* e = safe.getComponent();
        if (e == nullptr || e->services.videoWindow == nullptr)
            return;
        auto v = e->processor->copyViewState();
        storeVideoSettings (e->services.videoWindow->getSettings(), v);
        e->processor->setViewState (v);
    };
    h.closed = [safe]
    {
        // The owner pointer doubles as the guard: after the first call it is empty, so a repeated
        // close does nothing, and settingsChanged stops at the same test.
        auto* e = safe.getComponent();
        if (e == nullptr || e->services.videoWindow == nullptr)
            return;
        e->videoWindow = nullptr;
        // The window calls this hook from its own code, so destroying it here would pull the
        // object from under its running method. Ownership moves out at once, which lets
        // importVideo make a new window, and the old one dies in a later message. It is a
        // shared_ptr because callAsync stores a copyable function, which a captured unique_ptr
        // would prevent.
        std::shared_ptr<VideoWindow> closing (std::move (e->services.videoWindow));
        juce::MessageManager::callAsync ([closing]() mutable { closing.reset(); });
    };
    h.palette = [] { return videoPaletteFor (getTheme()); };
    h.diagnostics = [safe] { return safe != nullptr ? safe->buildDiagnosticReport() : juce::StringArray(); };
    h.showHint = [safe] (const juce::String& text)
    {
        if (auto* e = safe.getComponent())
            e->roll.showHint (text, kVideoHintMs);
    };
    return h;
}

// With choose set it only starts the file chooser and returns; the picked file arrives later in
// onVideoFileChosen, which calls back with false to get a window. With false it makes the window
// if needed, from the sketch's stored settings, and brings it to the front.
void TonquillAudioProcessorEditor::importVideo (bool choose)
{
    if (choose)
    {
        const auto videos = juce::File::getSpecialLocation (juce::File::userMoviesDirectory);
        launchSketchChooser (services.videoChooser, "Import Video", videos.isDirectory() ? videos : juce::File(),
                             "*.mp4;*.mov;*.m4v", false,
                             [] (TonquillAudioProcessorEditor& e, const juce::File& f) { e.onVideoFileChosen (f); });
        return;
    }
    if (services.videoWindow == nullptr && VideoWindow::factory)
    {
        services.videoWindow = VideoWindow::factory (buildVideoSettings(), makeVideoHooks());
        // A second, non-owning pointer to the same window. Wherever the owner is emptied this one
        // is cleared first, so it never dangles.
        videoWindow = services.videoWindow.get();
    }
    if (services.videoWindow != nullptr)
        services.videoWindow->restoreAndFront();
}

void TonquillAudioProcessorEditor::onVideoFileChosen (const juce::File& file)
{
    if (! file.existsAsFile())
        return;
    // Makes the window or brings it forward before the file is opened; without a factory there is
    // still none, and the choice is dropped.
    importVideo (false);
    auto* w = services.videoWindow.get();
    if (w == nullptr)
        return;
    // Anchors tie a moment of one video to a beat, so they mean nothing for another file. Picking
    // the same path again keeps them. The comparison must come before openFile, while the settings
    // still name the previous video.
    if (w->getSettings().videoPath != file.getFullPathName())
        w->resetAnchors();
    if (const auto error = w->openFile (file); error.isNotEmpty())
        roll.showHeaderTip ("Could not open " + file.getFileName(), error);
}

// Without forget only the window goes: the sketch keeps its video settings, and importVideo
// (false) can bring the window back with them. With no window open nothing happens, whatever
// forget says.
void TonquillAudioProcessorEditor::closeVideo (bool forget)
{
    auto* w = services.videoWindow.get();
    if (w == nullptr)
        return;
    if (forget)
    {
        w->clearVideo();
        // The hook reads the settings from the window, so it has to run before the window is
        // destroyed below. It is skipped while the window is applying settings.
        if (! w->isApplyingSettings())
            makeVideoHooks().settingsChanged();
    }
    videoWindow = nullptr;
    services.videoWindow.reset();
    if (forget)
    {
        // Clears the path, anchors and frame rate in the sketch directly, so they are gone even
        // when the hook above was skipped. The time offset, on-top flag and markers are not
        // touched here.
        auto v = processor->copyViewState();
        v.videoPath.clear();
        v.videoAnchorSec = v.videoAnchorBeat = v.videoFps = 0.0;
        processor->setViewState (v);
    }
}

// Brings an open window in line with the sketch's stored settings. It never opens one, and a
// sketch without a video path closes it, with nothing written back.
void TonquillAudioProcessorEditor::refreshVideoWindowSettings()
{
    if (services.videoWindow == nullptr)
        return;
    const auto settings = buildVideoSettings();
    if (settings.videoPath.isEmpty())
    {
        videoWindow = nullptr;
        services.videoWindow.reset();
        return;
    }
    services.videoWindow->applySettings (settings);
}

} // namespace tq
