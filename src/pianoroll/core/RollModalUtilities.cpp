// Modal and gesture tests, owned-dialog release, selection queries and small routines the
// design modal and the curve drawing share.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCanvasOwner.h"
#include "pianoroll/design/RollColourPicker.h"

#include "app/UiStyle.h"
#include "tools/library/LibraryPromptsWindow.h"
#include "tools/timing/LibraryFile.h"

namespace tq
{

// A panel counts as open only when its slot, the component it holds and that component's
// visibility all agree, so one kept alive but hidden does not count.
bool PianoRollEditor::isAnyModalOpen() const
{
    for (const auto flag : kModalOpenFlags)
        if (this->*flag)
            return true;
    for (const auto* panel : ownedPanels)
        if (panel != nullptr && *panel != nullptr && (*panel)->isVisible())
            return true;
    return false;
}

// Reads the flags alone. An owned panel that is showing makes isAnyModalOpen true but leaves this
// false.
bool isInCanvasModalOpen (const PianoRollEditor& roll)
{
    for (const auto flag : kModalOpenFlags)
        if (roll.*flag)
            return true;
    return false;
}

// Several modals can be open together, so every flag is tested in turn. The scan confirmation and
// the stretch dialog are ended through their own handlers, with false and 0, rather than by
// clearing their flags here.
void closeSketchModals (PianoRollEditor& roll)
{
    if (roll.scanConfirmOpen)
        roll.addSectionAsScanLayer (false);
    if (roll.setPitchOpen)
        roll.closeSetPitchModal();
    if (roll.stretchBpmOpen)
        roll.applyStretchBpm (0);
    if (roll.colourPickerOpen)
    {
        if (roll.colourPickerFeature != nullptr)
            roll.colourPickerFeature->closeColourPicker();
        // Cleared here too, because the flag can be set while there is no picker feature to close.
        roll.colourPickerOpen = false;
    }
    if (roll.saveStampDialogOpen)
        roll.closePatternNameEditor();
    roll.repaint();
}

namespace
{
const juce::Identifier ownerStatusBarKey ("tqOwnerStatusBar");
} // namespace

// The area is kept as text in the component's properties, so any component can carry it. An empty
// area removes the entry instead of storing an empty rectangle.
void setOwnerStatusBarArea (juce::Component& roll, juce::Rectangle<int> area)
{
    auto& properties = roll.getProperties();
    if (area.isEmpty())
        properties.remove (ownerStatusBarKey);
    else
        properties.set (ownerStatusBarKey, area.toString());
}

// A missing entry gives an empty rectangle, the same answer as after an empty area was set.
juce::Rectangle<int> getOwnerStatusBarArea (const juce::Component& roll)
{
    const auto* value = roll.getProperties().getVarPointer (ownerStatusBarKey);
    return value != nullptr ? juce::Rectangle<int>::fromString (value->toString()) : juce::Rectangle<int>();
}

// The segment drag keeps its state in timerState rather than among the gesture flags, so it is
// tested separately. The roll timer puts off its group copying while this is true.
bool PianoRollEditor::isMouseGestureActive() const
{
    for (const auto flag : kGestureFlags)
        if (this->*flag)
            return true;
    return timerState.segmentHold.dragging;
}

void PianoRollEditor::releaseOwnedDialog (std::unique_ptr<juce::Component>& dialog)
{
    removeAndDeleteChildLater (*this, dialog);
}

// A lone selected point answers false: at least two must be selected. Outside point selection mode
// the point tool must be active with no segment selected.
bool PianoRollEditor::isPointSelected (int noteId, int index) const
{
    if (selectedPoints.size() < 2 || selectedPoints.count ({ noteId, index }) == 0)
        return false;
    return pointSelectionMode || (tool == kToolPoint && selectedSegments.empty());
}

// Segment i joins points i and i + 1, so a run is stored as its first and last point. Segments 2,
// 3 and 5 give { 2, 4 } and { 5, 6 }.
std::vector<std::pair<int, int>> PianoRollEditor::getSelectedSegmentRuns (int noteId) const
{
    std::vector<std::pair<int, int>> runs;
    // The selection is ordered by note and then index, so the smallest int finds this note's first
    // segment and the loop ends at the next note.
    for (auto it = selectedSegments.lower_bound ({ noteId, std::numeric_limits<int>::min() });
         it != selectedSegments.end() && it->first == noteId; ++it)
    {
        if (! runs.empty() && runs.back().second == it->second)
            runs.back().second = it->second + 1;
        else
            runs.push_back ({ it->second, it->second + 1 });
    }
    return runs;
}

// Below 10 percent one decimal is kept, so 0.05 reads "5.0%". From there on the value is cut, not
// rounded: 0.256 reads "25%".
juce::String formatPercent (float value)
{
    if (value < 0.1f)
        return juce::String (value * 100.0f, 1) + "%";
    return juce::String (static_cast<int> (value * 100.0f)) + "%";
}

// Inverts scale = 0.02 + 1.98 * position squared: 0.02 sits at 0, 1.0 at about 0.70 and 2.0 at 1.
// The limit also keeps the root away from negative numbers.
float sliderPositionForScale (float value)
{
    return std::sqrt (juce::jlimit (0.0f, 1.0f, (value - 0.02f) / 1.98f));
}

namespace
{

// Returns the y of the row below, so rows can be stacked by feeding the result into the next one.
float drawColourRow (juce::Graphics& g, const ColourSliderRow& row, const char* letter, float value,
                     const std::function<juce::Colour (float)>& columnColour, juce::Rectangle<float>* barOut)
{
    const float s = row.scale;
    g.setColour (juce::Colour (0xFF94A3B8));
    g.setFont (makeSairaRegularFont (10.0f));
    g.drawText (letter, juce::Rectangle<float> (row.x, row.y, 14.0f * s, 14.0f * s), juce::Justification::centredLeft, false);
    // A row narrower than its letter gets a bar of width 0. The column count is then 0 too, and
    // the loop that divides by it does not run.
    const juce::Rectangle<float> bar (row.x + 16.0f * s, row.y, std::max (0.0f, row.width - 16.0f * s), row.height);
    const int columns = static_cast<int> (bar.getWidth());
    for (int i = 0; i < columns; ++i)
    {
        g.setColour (columnColour (static_cast<float> (i) / static_cast<float> (columns)));
        g.fillRect (juce::Rectangle<float> (bar.getX() + static_cast<float> (i), bar.getY(), 1.0f, bar.getHeight()));
    }
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (bar, 2.0f, 0.6f);
    g.setColour (juce::Colours::white);
    g.fillRect (juce::Rectangle<float> (bar.getX() + juce::jlimit (0.0f, 1.0f, value) * bar.getWidth(), bar.getY() - 1.0f,
                                        1.0f, bar.getHeight() + 2.0f));
    if (barOut != nullptr)
        *barOut = bar;
    return row.y + row.height + 3.0f * s;
}

} // namespace

// The current colour is ignored: hues are shown at full saturation and brightness, so they stay
// readable for a grey or dark colour.
float drawHueSliderRow (juce::Graphics& g, const ColourSliderRow& row, float value, juce::Colour, juce::Rectangle<float>* bar)
{
    return drawColourRow (g, row, "H", value, [] (float f) { return juce::Colour::fromHSV (f, 1.0f, 1.0f, 1.0f); }, bar);
}

// The bar previews what a new saturation would do to the current colour. At brightness 0 it is
// black throughout.
float drawSaturationSliderRow (juce::Graphics& g, const ColourSliderRow& row, float value, juce::Colour current,
                               juce::Rectangle<float>* bar)
{
    return drawColourRow (g, row, "S", value,
                          [current] (float f) { return juce::Colour::fromHSV (current.getHue(), f, current.getBrightness(), 1.0f); },
                          bar);
}

float drawBrightnessSliderRow (juce::Graphics& g, const ColourSliderRow& row, float value, juce::Colour current,
                               juce::Rectangle<float>* bar)
{
    return drawColourRow (g, row, "B", value,
                          [current] (float f) { return juce::Colour::fromHSV (current.getHue(), current.getSaturation(), f, 1.0f); },
                          bar);
}

// Returns the written file, or an empty File when the name is refused or the write fails. A name
// that would need changing is refused rather than saved under a different one.
juce::File writeChopPreset (const juce::File& presetFolder, const juce::String& fileName, const juce::String& text)
{
    // "." and ".." contain no illegal character and equal their own legal form, so they need tests
    // of their own.
    const bool legal = fileName.isNotEmpty() && fileName == juce::File::createLegalFileName (fileName)
                       && fileName != "." && fileName != ".." && ! fileName.containsAnyOf ("/\\");
    if (! legal)
        return {};
    const auto file = presetFolder.getChildFile (fileName);
    if (file.getParentDirectory() != presetFolder)
        return {};
    return writeLibraryText (file, text) ? file : juce::File();
}

// Result 0 ends here without calling done. After a failed write done is still called, with an
// empty File, so the callback has to test for that.
void onReplaceChopPresetResult (int result, const juce::File& presetFolder, const juce::String& fileName,
                                const juce::String& text, std::function<void (const juce::File&)> done)
{
    if (result == 0)
        return;
    const auto written = writeChopPreset (presetFolder, fileName, text);
    if (written == juce::File())
        getLibraryPromptsWindow().showWarning ("Couldn't save preset",
                                               libraryWriteFailureMessage (presetFolder.getChildFile (fileName)));
    if (done)
        done (written);
}

} // namespace tq
