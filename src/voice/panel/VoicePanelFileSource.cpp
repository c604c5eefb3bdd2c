// The audio file source: drops, the chooser, loading, the MIC / FILE switch, the monitor button
// and the singer's range read from the file's pitches.

#include "voice/panel/VoiceSettingsComponent.h"

#include "voice/capture/InputRecorder.h"
#include "voice/files/RecorderHooks.h"
#include "voice/files/VoiceFilePlayer.h"
#include "voice/panel/VoiceFileChoosers.h"
#include "voice/panel/VoicePanelText.h"

#include <algorithm>

namespace tq
{
namespace
{
// Compares the extension without its dot and ignoring case, so "Take.WAV" passes. Only the name is
// examined; the file isn't opened.
bool hasAudioExtension (const juce::String& path)
{
    static const juce::StringArray extensions { "wav", "aif", "aiff", "mp3", "flac", "ogg" };
    return extensions.contains (juce::File (path).getFileExtension().trimCharactersAtStart ("."), true);
}
} // namespace

// One audio file among the dragged ones is enough to accept the drag. filesDropped then uses the
// first such file and ignores the others.
bool VoiceSettingsComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return std::any_of (files.begin(), files.end(), [] (const juce::String& f) { return hasAudioExtension (f); });
}

void VoiceSettingsComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    const auto* first = std::find_if (files.begin(), files.end(), [] (const juce::String& f) { return hasAudioExtension (f); });
    if (first == files.end())
        return;
    const juce::String path = *first;
    if (currentTab == tabTrig)
    {
        // With fewer than eight triggers, the areas past the last one are not tested, so
        // selectedTrigger can only name an existing trigger.
        const int n = juce::jmin (8, static_cast<int> (triggers.size()));
        for (int i = 0; i < n; ++i)
            if (layoutState.trigPadAreas[static_cast<size_t> (i)].contains (x, y))
            {
                selectedTrigger = i;
                // An empty hook is skipped, but the drop still selects the pad and ends here, so a
                // pad drop never replaces the panel's audio source.
                if (pageHooks.assignTriggerSample)
                    pageHooks.assignTriggerSample (i, path);
                if (pageHooks.refreshTriggerSampleButton)
                    pageHooks.refreshTriggerSampleButton();
                repaint();
                return;
            }
    }
    // Reached from the other tabs, and on the trigger tab when the drop missed every pad.
    loadDroppedAudioFile (juce::File (path));
}

void VoiceSettingsComponent::chooseAudioFile()
{
    // launchAsync returns while the dialog is still open, so the chooser is held in a member to
    // stay alive until the callback has run.
    audioFileChooser = chooseVoiceAudioFile ({});
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    audioFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [safe] (const juce::FileChooser& chooser) {
                                       const auto file = chooser.getResult();
                                       // A cancelled dialog yields an empty File, and `safe` is
                                       // null when the panel was closed while the dialog was open.
                                       if (safe != nullptr && file != juce::File() && ! file.isDirectory())
                                           safe->loadDroppedAudioFile (file);
                                   });
}

void VoiceSettingsComponent::loadDroppedAudioFile (const juce::File& file)
{
    // Tested again because a path from the chooser has not been through the drop filter.
    if (! hasAudioExtension (file.getFullPathName()))
        return;
    auto* player = host.getVoiceFilePlayer();
    const auto name = file.getFileName();
    host.showHeaderTip ("Loading " + name + "...", "Long files decode in the background.");
    if (player == nullptr)
    {
        host.showHeaderTip ("Could not load " + name, "No file player is available.");
        return;
    }
    const double rate = host.getInputRecorder().getSampleRate();
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    // A recorder rate of 0 is replaced by 44100 so the player is always given a positive rate. The
    // callback can arrive after the panel is gone, hence the weak pointer and the copied name.
    player->loadAudioFile (file, rate > 0.0 ? rate : 44100.0, [safe, name] (bool ok, const juce::String& message) {
        if (safe == nullptr)
            return;
        if (! ok)
        {
            safe->host.showHeaderTip ("Could not load " + name, message);
            return;
        }
        safe->startFileAnalysis (0);
        // Needed even when the source already is the file: the recorder is then left alone, but
        // the controls are refreshed, and the print button depends on the length of the newly
        // loaded file.
        safe->setSourceIsFile (true);
        safe->host.showHeaderTip ("Loaded: " + name, "Play + PRINT, or arm record to place sections at the playhead.");
    });
}

// Switches the recorder between microphone and file, then brings the source controls in line. A
// call with the current value changes no audio state and only refreshes the controls.
void VoiceSettingsComponent::setSourceIsFile (bool on)
{
    auto& recorder = host.getInputRecorder();
    auto* player = host.getVoiceFilePlayer();
    const bool was = recorder.isSourceFile();
    // Only a real change of source stops file playback and the preview note; loading another file
    // while on FILE skips this.
    if (was != on)
    {
        host.setRecorderFileSource (on);
        if (player != nullptr)
            player->setFilePlaying (false);
        host.stopVoicePreviewNote();
    }
    // Read back from the recorder rather than taken from `on`, so the buttons show the source it
    // reports even if the host could not make the switch.
    const bool isFile = recorder.isSourceFile();
    frame.sourceMicButton.setColour (juce::TextButton::buttonColourId, juce::Colour (isFile ? 0xff1a2235 : 0x4022c55e));
    frame.sourceFileButton.setColour (juce::TextButton::buttonColourId, juce::Colour (isFile ? 0x4022c55e : 0xff1a2235));
    frame.filePlayButton.setVisible (isFile);
    frame.fileNameLabel.setVisible (isFile);
    frame.fileMonitorButton.setVisible (true);
    refreshMonitorTooltip();
    frame.printToNotesButton.setVisible (isFile && player != nullptr && player->getFileLength() > 0);
    // The visible buttons differ between the two sources, so the layout has to be computed again.
    resized();
    repaint();
}

void VoiceSettingsComponent::refreshMonitorTooltip()
{
    auto& recorder = host.getInputRecorder();
    const auto* player = host.getVoiceFilePlayer();
    const bool isFile = recorder.isSourceFile();
    // Each source has its own monitor switch: the player's mute for the file, the recorder's flag
    // for the microphone. File source without a player counts as not heard.
    const bool heard = isFile ? (player != nullptr && ! player->isFileMonitorMuted()) : recorder.liveMonitorOn.load();
    auto& b = frame.fileMonitorButton;
    b.setGlyph (heard ? GlyphButton::speaker : GlyphButton::mutedSpeaker);
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (heard ? 0xff14532d : 0xff1a2235));
    b.setTooltip (isFile ? "Monitor the file's own audio while it plays. Mute to hear ONLY the synth following it."
                         : "Hear your own processed mic in the output. Headphones recommended - speakers + an open mic can feedback.");
}

// Decodes the loaded file into pitch frames in the background and sets the tracker's range from
// them. `retry` is the number of earlier attempts; callers outside the retry timer pass 0.
void VoiceSettingsComponent::startFileAnalysis (int retry)
{
    auto* player = host.getVoiceFilePlayer();
    if (player == nullptr)
        return;
    juce::Component::SafePointer<VoiceSettingsComponent> safe (this);
    player->decodeFileAsync (256, chainSettingsOf (host.getInputRecorder()),
                             [safe, retry] (std::shared_ptr<std::vector<PitchTracker::Frame>> frames) {
                                 if (safe == nullptr)
                                     return;
                                 if (frames == nullptr || frames->empty())
                                 {
                                     // No frames means another attempt after 900 ms. Values 0 to 7
                                     // schedule one, so there are at most nine attempts, after
                                     // which the range stays as it was.
                                     if (retry < 8)
                                         juce::Timer::callAfterDelay (900, [safe, retry] {
                                             // Checked again because the panel can close during
                                             // the delay.
                                             if (safe != nullptr)
                                                 safe->startFileAnalysis (retry + 1);
                                         });
                                     return;
                                 }
                                 const auto range = voiceRangeFromFrames (*frames);
                                 if (! range.has_value())
                                     return;
                                 // The tracker and the host's profile copy get the same two
                                 // values, so both have to be updated together.
                                 auto& tracker = safe->host.getVoiceTracker();
                                 tracker.pitchRangeLow.store (range->first);
                                 tracker.pitchRangeHigh.store (range->second);
                                 safe->host.setProfileRange (range->first, range->second);
                                 safe->host.showHeaderTip ("Range set from file",
                                                           voiceNoteName (static_cast<int> (range->first)) + " to "
                                                               + voiceNoteName (static_cast<int> (range->second))
                                                               + ", with margin. The RANGE knobs on TUNE adjust it.");
                             });
}

// Estimates a singer's range from the sorted pitches of the clear frames, cutting a small share at
// both ends so stray detections don't stretch it. Returns nothing when there is too little to
// judge.
std::optional<std::pair<float, float>> voiceRangeFromFrames (const std::vector<PitchTracker::Frame>& frames)
{
    std::vector<float> pitches;
    for (const auto& f : frames)
        if (f.clarity > 0.6f && f.pitch > 24.0f && f.pitch < 108.0f)
            pitches.push_back (f.pitch);
    const auto count = pitches.size();
    // Counts only frames that passed the clarity and pitch limits, so a long file with little
    // clear singing is refused too.
    if (count < 30)
        return std::nullopt;
    std::sort (pitches.begin(), pitches.end());
    // With 30 pitches the indices are 1 (from 1.2) and 28 (from 28.8), which leaves out the lowest
    // and the highest one.
    float low = pitches[static_cast<size_t> (static_cast<double> (count) * 0.04)];
    float high = pitches[std::min (static_cast<size_t> (static_cast<double> (count) * 0.96), count - 1)];
    // Three semitones of margin on each side: 48 to 67 becomes 45 to 70. The result can therefore
    // reach slightly beyond the limits applied to the frames.
    low -= 3.0f;
    high += 3.0f;
    if (high - low < 5.0f)
        return std::nullopt;
    return std::pair { low, high };
}

} // namespace tq
