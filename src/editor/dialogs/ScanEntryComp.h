#pragma once

// The body of the Scan Audio dialog: render the current track or load an audio file (or drop
// one), with the render range and whether the scan adds a layer or replaces the active one.
// The two choices live in the editor and outlive the dialog.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tq
{

class ScanEntryComp : public juce::Component,
                      public juce::FileDragAndDropTarget
{
public:
    // Disables what cannot be used: render without a synth, the loop without one (range 0
    // stored), replacing without layers (adding stored).
    ScanEntryComp (bool canRender, bool loopAvailable, bool hasLayers, int* rangeChoice, bool* replaceChoice);
    ~ScanEntryComp() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void updateToggleStates();
    // Whether a path names a scannable audio file by its extension (any letter case).
    static bool isScanAudioFile (const juce::String& path);

    std::function<void()> onRenderCurrentTrack;
    std::function<void()> onLoadAudioFile;
    std::function<void (const juce::File&)> onFileDropped;
    bool canRender = false;
    bool loopAvailable = false;
    bool hasLayers = false;
    bool dropHover = false;
    int* rangeChoice = nullptr;
    bool* replaceChoice = nullptr;
    juce::TextButton renderButton { "RENDER CURRENT TRACK" }, loadButton { "LOAD AUDIO FILE..." }, loopButton { "Loop" },
        wholeButton { "Whole track" }, newLayerButton { "New layer" }, replaceButton { "Replace active" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanEntryComp)
};

} // namespace tq
