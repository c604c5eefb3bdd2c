#pragma once

// Asks what to take from a sketch file being opened: everything, only the notes or only the
// synth, with two toggles (add to the roll, keep the current look). Always dark. Answers once
// through onResult: 0 cancel, 1 everything, 2 notes only, 3 synth only, and, while the current
// sketch has changes that no file holds (`unkeptWork`: a line says so), 4 save first; the owner
// reads the toggles in its callback and removes the dialog (see DialogCommon.h).

#include "ui/DialogCommon.h"

#include <functional>

namespace tq
{

class SketchOpenDialog : public dialog::AnswerOnceOverlay
{
public:
    enum Answer
    {
        cancelled = 0,
        everything = 1,
        notesOnly = 2,
        synthOnly = 3,
        saveFirst = 4
    };

    SketchOpenDialog();
    ~SketchOpenDialog() override;

    // The file line shows the file's name without its extension, followed by ".tq".
    void setFile (const juce::File& file) { fileName = file.getFileNameWithoutExtension(); }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    juce::Rectangle<float> getCardBounds() const;
    juce::Rectangle<float> getChoiceBounds (int row) const;   // 0..2
    juce::Rectangle<float> getToggleBounds (int index) const; // 0..1
    juce::Rectangle<float> getCancelBounds() const;
    // Only while `unkeptWork`: the line that says so and the answer that saves first.
    juce::Rectangle<float> getUnkeptLineBounds() const;
    juce::Rectangle<float> getSaveFirstBounds() const;

    // The line shown over unkept work and the answer's label.
    static const char* const unkeptLineText;
    static const char* const saveFirstText;

    std::function<void (int)> onResult;
    bool addToRoll = false;
    bool keepLook = false;
    juce::String fileName;
    bool unkeptWork = false;  // set before the dialog shows
    int hoveredItem = -1;  // 0..2 rows, 3 cancel, 4..5 toggles, 6 save first

private:
    void answer (int value);
    int itemAt (juce::Point<float> p) const;
    void paintChoice (juce::Graphics& g, int row, float s, juce::Colour accent);
    void paintToggle (juce::Graphics& g, int index, float s, juce::Colour play);
    void paintSaveFirst (juce::Graphics& g, juce::Colour accent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SketchOpenDialog)
};

} // namespace tq
