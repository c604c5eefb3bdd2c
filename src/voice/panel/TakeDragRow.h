#pragma once

// The one-line strip that stands for the last recorded voice take as a file: its name, a small
// peak overview and a down arrow. Dragging the row drops a copy of the WAV into another program
// or a folder; a double-click opens the file's folder. A timer notices a new take file and
// rereads the overview. Message thread only.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

class ScanLayerList;

// True when the path is absolute and names an existing file that is not a folder.
bool existsAsTakeFile (const juce::String& path);

// The file path of the list's active layer (no existence check); empty when no layer has the
// active id.
juce::String selectedScanLayerPath (const ScanLayerList& layers);

class TakeDragRow : public juce::Component, private juce::Timer
{
public:
    static constexpr int kPeakColumns = 90;
    static constexpr int kPeakSamples = 256;

    TakeDragRow();
    ~TakeDragRow() override;

    // The file the row stands for: the last take when it exists as a file, else the scan-layer
    // fallback (unchecked), else empty.
    juce::String getTakeFile() const;

    // Where the row gets its file from (either may be left empty): the full path of the last
    // recorded take, and the source file of the roll's selected scan layer.
    std::function<juce::String()> getLastTakePath;
    std::function<juce::String()> getScanLayerPath;

    // Starts an external drag of the files (the receiver may move them only with canMove); by
    // default the framework's drag of files out of the program.
    std::function<void (const juce::StringArray& files, bool canMove)> dragFilesOut;
    // Shows the file in the file manager; by default opens its folder.
    std::function<void (const juce::File& file)> revealFile;

    // The cursor over the row: the dragging hand while there is a file to drag.
    static juce::MouseCursor::StandardCursorType cursorFor (bool hasFile)
    {
        return hasFile ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor;
    }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    // Every 500 ms: rereads the overview when the take file changed.
    void timerCallback() override;

    juce::String peakFile;
    std::vector<float> peaks;  // kPeakColumns linear peaks of peakFile, or none

private:
    void readPeaks (const juce::File& file);

    juce::AudioFormatManager formats;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TakeDragRow)
};

} // namespace tq
