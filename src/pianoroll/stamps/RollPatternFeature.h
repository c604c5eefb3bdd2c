#pragma once

// The Stamp tool's pattern stamps in the roll: the Patterns tab's browser (search field, tag
// chips, cards, Open Folder and Rescan) and its pattern menu, the chosen stamp's ghost and its
// placement, and the Save as Pattern dialog. The chosen stamp is kept by its file and looked up
// at use, so another roll's rescan or delete never makes a click place a different stamp. The
// roll owns one and installs it after the chord feature; everything runs on the message thread.

#include "pianoroll/stamps/RollPatternStamps.h"
#include "pianoroll/stamps/StampLibrary.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{

class PianoRollEditor;

// Where the browser's parts lie for a browser rectangle (x0, y0, w, h), for the drawing and the
// presses alike. Chips are measured in the face they are drawn in.
struct PatternBrowserLayout
{
    juce::Rectangle<float> header;
    std::vector<juce::Rectangle<float>> chips;  // "All", then one per tag of the index
    std::vector<juce::String> chipTags;         // "" for "All"
    float listTop = 0.0f, visibleHeight = 0.0f, contentHeight = 0.0f;
    std::vector<int> results;  // library indices
    float cardWidth = 0.0f;
    juce::Rectangle<float> openFolder, rescan;

    // The card of result number i at the given scroll.
    juce::Rectangle<float> card (int i, float scroll, float s) const;
    float maxScroll() const { return std::max (0.0f, contentHeight - visibleHeight); }
};

PatternBrowserLayout layoutPatternBrowser (juce::Rectangle<float> area, float s, const StampLibrary& library,
                                           const juce::String& searchText, const juce::String& tagFilter);

// The chips of the Save as Pattern dialog from (left + 20, top + 176): one per tag, then "+ Add"
// (plain pixels; the chip texts are measured in their faces at the UI scale).
std::vector<juce::Rectangle<float>> layoutDialogChips (const juce::StringArray& tags, const juce::StringArray& chosen,
                                                       float left, float top);

// Each of R, G and B moved towards 255: 255 - (255 - c) / 1.3; alpha kept.
juce::Colour brightenedAccent (juce::Colour c);

class RollPatternFeature : public RollPatternStamps
{
public:
    explicit RollPatternFeature (PianoRollEditor& roll);
    ~RollPatternFeature() override;
    void install();

    // ---- RollPatternStamps
    void patternsTabOpened() override;
    void patternsHidden() override;
    void paintPatternBrowser (juce::Graphics& g, juce::Rectangle<float> area) override;
    bool pressPatternBrowser (const RollPointer& p) override;
    bool placeChosenPattern (const RollPointer& p) override;

    // ---- the chosen stamp
    int selectedStampIndex() const;
    void selectStamp (int index);  // -1: none
    juce::File selectedStampFile;

    // Adds the chosen stamp's notes, earliest start at `beat`, lowest note at `noteNumber`, as
    // one undo step. False when no stamp is chosen.
    bool placeStampAt (double beat, int noteNumber);
    void drawCustomStampGhost (juce::Graphics& g);

    // ---- the browser
    juce::String patternSearchText, patternTagFilter;
    std::unique_ptr<juce::TextEditor> patternSearchEditor;  // "stampSearch"
    juce::Rectangle<float> openFolderButtonBounds, rescanButtonBounds;
    float& patternListScroll();
    // The right press on a card: its Rename / Edit Tags / Delete menu.
    bool pressPatternMenu (const RollPointer& p);
    void handleStampMenuResult (const juce::File& file, int result);
    void openStampsFolder();
    const PatternBrowserLayout& lastBrowserLayout() const { return browser; }

    // ---- the Save as Pattern dialog
    // Opens it for the selected notes; false (nothing opens) when none is selected.
    bool showPatternNameEditor();
    void drawSaveStampDialog (juce::Graphics& g);
    bool pressSaveStampDialog (const RollPointer& p);
    // False when the file could not be written (the dialog stays open with a hint).
    bool commitSaveAsPattern();
    void closePatternNameEditor();

private:
    void createSearchEditor();
    juce::Rectangle<float> dialogCard() const;

    PianoRollEditor& roll;
    PatternBrowserLayout browser;
};

} // namespace tq
