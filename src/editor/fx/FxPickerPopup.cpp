/*
 * Shows a filterable list of plug-ins and reports the chosen file, or a wish to browse, through
 * callbacks. Typing rebuilds `filtered`, whose values are indices into `entries`; painting and hit
 * testing both walk it by row position, so the two kinds of index must not be mixed. Row geometry
 * derives from the UI scale, `scroll` and `listTop`, which resized() sets. A click or Return ends
 * in pick(), which closes the box before it calls out.
 */
#include "editor/fx/FxPickerPopup.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"

namespace tq
{

FxPickerPopup::FxPickerPopup (std::vector<Entry> list, bool fullScan)
    : entries (std::move (list)), fullScanDone (fullScan)
{
    search.setMultiLine (false);
    search.setTextToShowWhenEmpty ("Search effects...", juce::Colour (0xff64748bu));
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff060a12u));
    search.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0u));
    search.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff334155u));
    search.setColour (juce::TextEditor::focusedOutlineColourId, getTheme().getAccentColour().withAlpha (static_cast<juce::uint8> (0xb2)));
    search.setFont (makeSairaRegularFont (13.0f));
    search.addListener (this);
    addAndMakeVisible (search);
    rebuildFilter();
    const float s = scale();
    // Comes last because a size change runs resized(), which places the search field and sets
    // listTop.
    setSize (juce::roundToInt (272.0f * s), juce::roundToInt (348.0f * s));
}

FxPickerPopup::~FxPickerPopup() { search.removeListener (this); }

float FxPickerPopup::scale() const { return AppSettings::getInstance().getUiScale(); }

// Two passes put categorised matches first while each group keeps its order in `entries`:
// categorised, uncategorised, categorised gives 0, 2, 1. Matching is a case-insensitive substring
// test on the trimmed text, and a blank query matches every entry.
void FxPickerPopup::rebuildFilter()
{
    const auto query = search.getText().trim().toLowerCase();
    filtered.clear();
    for (const bool categorisedPass : { true, false })
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].categorised == categorisedPass
                && (query.isEmpty() || entries[i].name.toLowerCase().contains (query)))
                filtered.push_back (static_cast<int> (i));
    // hoveredRow is a position in `filtered`, so it is dropped once the list has become too short
    // for it.
    if (hoveredRow >= static_cast<int> (filtered.size()))
        hoveredRow = -1;
}

void FxPickerPopup::dismiss()
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void FxPickerPopup::pick (int entryIndex)
{
    // The path is copied out before the box is asked to close. An index outside `entries` gives an
    // empty path, and the callback still runs with it.
    const auto file = entryIndex >= 0 && entryIndex < static_cast<int> (entries.size())
                          ? entries[static_cast<size_t> (entryIndex)].file
                          : juce::String();
    auto callback = onPick;  // the box deletes this popup later, not now; keep the call safe anyway
    dismiss();
    if (callback)
        callback (file);
}

// Cut to whole pixels so that painting, hit areas and maxScroll() all add up the same integer row
// height; a scale of 1.1 gives 26, not 26.4.
int FxPickerPopup::rowHeight() const { return static_cast<int> (24.0f * scale()); }

float FxPickerPopup::listHeight() const
{
    const float s = scale();
    // Leaves out the search area above, the 40-unit footer and a 6-unit gap. At scale 1 the
    // 348-pixel popup keeps 348 - 40 - 6 - 40 = 262 pixels for rows.
    return std::max (0.0f, static_cast<float> (getHeight()) - 40.0f * s - 6.0f * s - listTop);
}

int FxPickerPopup::maxScroll() const
{
    // At scale 1, 20 rows take 480 pixels and can scroll by 218; 10 rows take 240, fit in 262 and
    // give 0. The result is never negative, so it can serve as the upper limit of a clamp from 0.
    return std::max (0, rowHeight() * static_cast<int> (filtered.size()) - static_cast<int> (listHeight()));
}

juce::Rectangle<float> FxPickerPopup::browseBand() const
{
    const float s = scale();
    return { 0.0f, static_cast<float> (getHeight()) - 40.0f * s, static_cast<float> (getWidth()), 22.0f * s };
}

juce::StringArray FxPickerPopup::emptyMessageLines() const
{
    if (! filtered.empty())
        return {};
    // With a blank query and no entries at all, the message names the missing kind of plug-in; in
    // the other empty cases the search text is taken as the cause.
    if (search.getText().trim().isNotEmpty() || ! entries.empty())
        return { "No matches" };
    juce::StringArray lines { "No " + noun + " found" };
    if (! fullScanDone)
        lines.add ("Run Deep Scan in the Synth tab");
    return lines;
}

void FxPickerPopup::resized()
{
    const float s = scale();
    search.setBounds (juce::roundToInt (8.0f * s), juce::roundToInt (8.0f * s), getWidth() - juce::roundToInt (16.0f * s),
                      juce::roundToInt (26.0f * s));
    listTop = 40.0f * s;
}

void FxPickerPopup::visibilityChanged()
{
    if (isVisible())
        search.grabKeyboardFocus();
}

void FxPickerPopup::parentHierarchyChanged()
{
    // Being visible is not the same as being on screen: isShowing() also needs visible parents and
    // a window. This second attempt covers the popup being attached to its box after it was made
    // visible.
    if (isShowing())
        search.grabKeyboardFocus();
}

// Keeps rowAreas parallel to `filtered`, with one rectangle even for rows scrolled out of view.
// Those become empty and contain no point, so hidden rows cannot be hit. At scale 1 with a scroll
// of 30, row 0 spans 10 to 34 and vanishes, while row 1 spans 34 to 58 and is cut to 40 to 58.
void FxPickerPopup::layoutRows()
{
    const float s = scale();
    const int r = rowHeight();
    const juce::Rectangle<float> list (0.0f, listTop, static_cast<float> (getWidth()), listHeight());
    rowAreas.clear();
    for (size_t i = 0; i < filtered.size(); ++i)
    {
        const float y = listTop - static_cast<float> (scroll) + static_cast<float> (i) * static_cast<float> (r);
        const juce::Rectangle<float> band (6.0f * s, y, static_cast<float> (getWidth()) - 12.0f * s, static_cast<float> (r));
        rowAreas.push_back (band.getIntersection (list));
    }
}

void FxPickerPopup::paint (juce::Graphics& g)
{
    const float s = scale();
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const int r = rowHeight();
    const float listH = listHeight();
    const auto accent = getTheme().getAccentColour();
    layoutRows();

    g.fillAll (juce::Colour (0xff0d1220u));

    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (juce::Rectangle<float> (0.0f, listTop, w, listH).toNearestInt());
        for (size_t i = 0; i < filtered.size(); ++i)
        {
            const float top = listTop - static_cast<float> (scroll) + static_cast<float> (i) * static_cast<float> (r);
            // Only saves drawing work; the clip region above is what keeps partly visible rows
            // inside the list.
            if (top + static_cast<float> (r) <= listTop - 2.0f || top >= h)
                continue;
            const auto& entry = entries[static_cast<size_t> (filtered[i])];
            const bool hovered = static_cast<int> (i) == hoveredRow;
            const juce::Rectangle<float> band (6.0f * s, top, w - 12.0f * s, static_cast<float> (r));
            // The first row is tinted even without hover because it is the one Return picks.
            if (hovered || i == 0)
            {
                g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (0x2e)) : juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x10)));
                g.fillRoundedRectangle (band, 4.0f * s);
            }
            g.setFont (makeSairaRegularFont (12.0f));
            g.setColour (hovered ? juce::Colours::white : juce::Colour (entry.categorised ? 0xffe2e8f0u : 0xff8a97a8u));
            g.drawText (entry.name, juce::Rectangle<float> (14.0f * s, top, w - 52.0f * s, static_cast<float> (r)),
                        juce::Justification::centredLeft, true);
            g.setFont (makeSairaRegularFont (8.5f));
            g.setColour (juce::Colour (0xff64748bu));
            if (! entry.categorised)
                g.drawText ("?", juce::Rectangle<float> (w - 24.0f * s, top, 12.0f * s, static_cast<float> (r)),
                            juce::Justification::centred, false);
            if (i == 0)
                g.drawText ("Enter", juce::Rectangle<float> (w - 52.0f * s, top, 38.0f * s, static_cast<float> (r)),
                            juce::Justification::centredRight, false);
        }
    }

    const auto empty = emptyMessageLines();
    g.setFont (makeSairaRegularFont (11.0f));
    g.setColour (juce::Colour (0xff64748bu));
    for (int i = 0; i < empty.size(); ++i)
        g.drawText (empty[i], juce::Rectangle<float> (0.0f, listTop + (i == 0 ? 8.0f : 26.0f) * s, w, 20.0f * s),
                    juce::Justification::centred, false);

    g.setColour (juce::Colour (0xff0a0e18u));
    g.fillRect (juce::Rectangle<float> (0.0f, listTop + listH, w, std::max (0.0f, h - listTop - listH)));
    const auto band = browseBand();
    g.setFont (makeSairaRegularFont (11.5f));
    g.setColour (browseHovered ? juce::Colours::white : juce::Colour (0xff94a3b8u));
    g.drawText ("Browse for effect...", band, juce::Justification::centred, false);
    g.setFont (makeSairaRegularFont (8.5f));
    g.setColour (juce::Colour (0xff4a5568u));
    g.drawText ("? = uncategorized. Deep Scan sorts effects from synths.",
                juce::Rectangle<float> (0.0f, band.getBottom() + 1.0f, w, 12.0f * s), juce::Justification::centred, false);
}

void FxPickerPopup::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A positive delta moves back towards the top: 0.5 takes 45 pixels off the scroll, which stays
    // within 0 and maxScroll().
    scroll = juce::jlimit (0, maxScroll(), scroll - static_cast<int> (wheel.deltaY * 90.0f));
    repaint();
}

void FxPickerPopup::mouseMove (const juce::MouseEvent& e)
{
    // Rebuilt here as well as in paint, since the filter or scroll may have changed after the last
    // paint.
    layoutRows();
    const auto p = e.position;
    int row = -1;
    for (size_t i = 0; i < rowAreas.size(); ++i)
        if (rowAreas[i].contains (p))
            row = static_cast<int> (i);
    const bool browse = browseBand().contains (p);
    // Repaints only when the hover changes, not on every pointer move.
    if (row != hoveredRow || browse != browseHovered)
    {
        hoveredRow = row;
        browseHovered = browse;
        repaint();
    }
}

void FxPickerPopup::mouseDown (const juce::MouseEvent& e)
{
    layoutRows();
    const auto p = e.position;
    if (browseBand().contains (p))
    {
        // Copied before dismissing, as in pick(), so the call does not depend on the popup's own
        // member.
        auto callback = onBrowse;
        dismiss();
        if (callback)
            callback();
        return;
    }
    for (size_t i = 0; i < rowAreas.size(); ++i)
        if (rowAreas[i].contains (p))
        {
            // Translates the row position into an entry index, which is what pick() expects.
            pick (filtered[i]);
            return;
        }
}

bool FxPickerPopup::keyPressed (const juce::KeyPress& key)
{
    // Takes only a plain Escape; returning false lets other keys travel on to the parents. Escape
    // typed in the search field arrives through the listener method below instead.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers() == juce::ModifierKeys())
    {
        dismiss();
        return true;
    }
    return false;
}

void FxPickerPopup::textEditorTextChanged (juce::TextEditor&)
{
    rebuildFilter();
    // The old offset could lie beyond the shorter list, and the top row is the one Return will
    // pick.
    scroll = 0;
    repaint();
}

void FxPickerPopup::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // With no match, Return does nothing and the popup stays open.
    if (! filtered.empty())
        pick (filtered.front());
}

void FxPickerPopup::textEditorEscapeKeyPressed (juce::TextEditor&) { dismiss(); }

} // namespace tq
