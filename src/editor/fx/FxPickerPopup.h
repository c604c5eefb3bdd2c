#pragma once

// The searchable plug-in list the mixer opens in a call-out box for an effect slot or the MIDI
// generator: categorised entries first, then uncategorised ones (marked "?"), narrowed by the
// search text; a footer asks for a file chooser instead. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tq
{

class FxPickerPopup : public juce::Component, private juce::TextEditor::Listener
{
public:
    struct Entry
    {
        juce::String name;
        juce::String file;
        bool categorised = true;
    };

    FxPickerPopup (std::vector<Entry> entries, bool fullScanDone);
    ~FxPickerPopup() override;

    // Rebuilds `filtered` from the search text: categorised matches, then the others.
    void rebuildFilter();
    // Dismisses the popup, then hands the entry's file (empty outside the entries) to onPick.
    void pick (int entryIndex);
    // Asks the enclosing call-out box, if any, to close.
    void dismiss();

    // The lines shown when no row matches (empty when rows show).
    juce::StringArray emptyMessageLines() const;
    // The list area's height, the row height and the largest scroll for the current rows.
    float listHeight() const;
    int rowHeight() const;
    int maxScroll() const;
    juce::Rectangle<float> browseBand() const;

    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    juce::String noun { "effects" };
    std::vector<Entry> entries;
    bool fullScanDone = false;
    std::vector<int> filtered;
    std::vector<juce::Rectangle<float>> rowAreas;  // rebuilt by paint, clipped to the list
    juce::TextEditor search;
    float listTop = 40.0f;
    int scroll = 0;
    int hoveredRow = -1;
    bool browseHovered = false;
    std::function<void (const juce::String&)> onPick;
    std::function<void()> onBrowse;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void layoutRows();
    float scale() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPickerPopup)
};

} // namespace tq
