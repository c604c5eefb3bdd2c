// The Patterns tab of the Stamp panel: the search field, tag chips, the two-column card list
// with its scroll, the footer buttons, their presses and the pattern menu.

#include "pianoroll/stamps/RollPatternFeature.h"
#include "pianoroll/core/RollCanvasOwner.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/commands/RollMenus.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"
#include "platform/DesktopOpen.h"

namespace tq
{

// Moves each channel towards 255 by dividing its distance from white by 1.3, and keeps the alpha.
// A value of 100 is 155 away, 155 / 1.3 is about 119.2, and 255 - 119.2 is cut to 135; 255 stays
// 255, so nothing overflows.
juce::Colour brightenedAccent (juce::Colour c)
{
    const auto lift = [] (juce::uint8 v) { return static_cast<juce::uint8> (255.0 - (255.0 - v) / 1.3); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

namespace
{

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, juce::Justification j)
{
    g.drawText (text, r.toNearestInt(), j, true);
}
} // namespace

// Places card i in two columns, with rows 128 units apart: 120 of card and 8 of gap. At s = 1,
// card 3 is in column 1 and row 1, so its top is listTop + 128 - scroll. Painting and presses
// share this, which keeps clicks on the drawn cards.
juce::Rectangle<float> PatternBrowserLayout::card (int i, float scroll, float s) const
{
    return { header.getX() + static_cast<float> (i % 2) * (cardWidth + 8.0f * s),
             listTop + static_cast<float> (i / 2) * 128.0f * s - scroll, cardWidth, 120.0f * s };
}

// Computes the browser's geometry and the matching results without drawing or changing any state.
// paintPatternBrowser stores the outcome in browser, and the press methods test against that
// stored copy, that is, against what was last painted.
PatternBrowserLayout layoutPatternBrowser (juce::Rectangle<float> area, float s, const StampLibrary& library,
                                           const juce::String& searchText, const juce::String& tagFilter)
{
    PatternBrowserLayout l;
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth(), h = area.getHeight();
    l.header = { x0, y0, w, 24.0f * s };
    l.listTop = y0 + 30.0f * s;
    const auto& tags = library.getTagIndex();
    if (! tags.isEmpty())
    {
        float x = x0, y = y0 + 30.0f * s;
        const auto place = [&] (const juce::String& text, const juce::String& tag)
        {
            const bool active = tag == tagFilter;
            // The active chip is painted in the semi-bold font, so it has to be measured in it too
            // for the text to fit.
            const auto font = active ? makeJuraSemiBoldFont (12.0f) : makeJuraMediumFont (12.0f);
            const float cw = font.getStringWidthFloat (text) + 16.0f * s;
            // The x > x0 test keeps a chip that is wider than the whole row on the line it starts.
            // Without it, such a chip would wrap from an empty line and leave a gap.
            if (x > x0 && x + cw > x0 + w)
            {
                x = x0;
                y += 27.0f * s;
            }
            l.chips.push_back ({ x, y, cw, 24.0f * s });
            l.chipTags.push_back (tag);
            x += cw + 5.0f * s;
        };
        // "All" has to come first, with an empty tag. Painting and presses know it by index 0, and
        // the empty tag makes it the active chip when no filter is set.
        place ("All", {});
        for (const auto& t : tags)
            place (t, t);
        // Starts the list below the last chip row. With y0 = 0 and s = 1, one row gives 30 + 24 +
        // 8 = 62 and two rows give 57 + 24 + 8 = 89.
        l.listTop = y + 24.0f * s + 8.0f * s;
    }
    l.results = library.findMatching (searchText, tagFilter);
    // Keeps 58 units free at the bottom for the footer. With y0 = 0, s = 1, h = 300 and listTop =
    // 62, the list gets 180; in a very low panel the clamp gives 0 instead of a negative height.
    l.visibleHeight = std::max (0.0f, y0 + h - l.listTop - 58.0f * s);
    l.cardWidth = (w - 8.0f * s) / 2.0f;
    // Rounds the number of rows up, so an odd last card still counts: 5 results make (5 + 1) / 2 =
    // 3 rows, or 384 units at s = 1.
    l.contentHeight = 128.0f * s * static_cast<float> ((l.results.size() + 1) / 2);
    // An empty library gets no footer buttons. Their rectangles stay empty, which the press code
    // tests. With w = 200 and s = 1 the pair spans 170: each button is 82 wide, the first starts
    // at 15 and the second at 103.
    if (library.size() > 0)
    {
        const float footer = y0 + h - 40.0f * s;
        const float bw = (0.85f * w - 6.0f * s) / 2.0f;
        const float bx = x0 + (w - 0.85f * w) / 2.0f;
        l.openFolder = { bx, footer + 4.0f * s, bw, 28.0f * s };
        l.rescan = l.openFolder.translated (bw + 6.0f * s, 0.0f);
    }
    return l;
}

// Hands out a reference to the value kept in the editor's hover state, so the callers here can
// assign to it directly.
float& RollPatternFeature::patternListScroll() { return roll.hover.scrolls.patternListScroll; }

// Builds the text field when the browser is first painted, and again after patternsHidden has
// removed it. The search text lives in patternSearchText, so it outlasts the component and is put
// back on creation.
void RollPatternFeature::createSearchEditor()
{
    const auto accent = getTheme().getAccentColour();
    patternSearchEditor = std::make_unique<juce::TextEditor> ("stampSearch");
    auto& e = *patternSearchEditor;
    e.setMultiLine (false);
    e.setTextToShowWhenEmpty ("Search patterns...", juce::Colour (0xff64748b));
    e.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    e.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    e.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    e.setColour (juce::TextEditor::textColourId, juce::Colour (0xffe2e8f0));
    e.setColour (juce::CaretComponent::caretColourId, accent);
    e.setFont (makeJuraMediumFont (11.0f));
    // Passing false sends no change message, so restoring the text does not run onTextChange and
    // reset the scroll.
    e.setText (patternSearchText, false);
    e.onTextChange = [this]
    {
        patternSearchText = patternSearchEditor->getText();
        // A new search gives a different result list, so the old scroll position no longer means
        // anything.
        patternListScroll() = 0.0f;
        roll.repaint();
    };
    e.onEscapeKey = [this]
    {
        // The member is cleared by hand because the silent setText below does not trigger
        // onTextChange.
        patternSearchText.clear();
        patternSearchEditor->setText ({}, false);
        patternListScroll() = 0.0f;
        roll.repaint();
    };
    roll.addAndMakeVisible (e);
}

void RollPatternFeature::patternsTabOpened()
{
    StampLibrary::getInstance().loadFolders();
    roll.repaint();
}

// Runs on every paint that does not show the browser, so it must be cheap and repeatable; the null
// checks make later calls do nothing. The search text and tag filter are kept for the next time
// the tab is shown.
void RollPatternFeature::patternsHidden()
{
    if (patternSearchEditor != nullptr)
    {
        roll.removeChildComponent (patternSearchEditor.get());
        patternSearchEditor.reset();
    }
    // The stored layout is dropped just when the tool changes. Switching to the Chords tab or
    // collapsing the panel keeps it, and pressPanel doesn't consult the browser in those states.
    if (roll.tool != kToolStamp)
    {
        openFolderButtonBounds = rescanButtonBounds = {};
        browser = {};
        auto& d = roll.bandPress.patternDialog;
        // While the save dialog is open the name editor belongs to it and must survive a change of
        // tool.
        if (! roll.saveStampDialogOpen && d.patternNameEditor != nullptr)
        {
            roll.removeChildComponent (d.patternNameEditor.get());
            d.patternNameEditor.reset();
        }
    }
}

void RollPatternFeature::paintPatternBrowser (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto& library = StampLibrary::getInstance();
    const float s = roll.uiScale();
    const auto accent = getTheme().getAccentColour();
    const float x0 = area.getX(), y0 = area.getY(), w = area.getWidth();
    // The layout is refreshed before any drawing, and this same copy serves the presses until the
    // next paint.
    browser = layoutPatternBrowser (area, s, library, patternSearchText, patternTagFilter);
    const auto& l = browser;

    // the header row with the magnifier
    g.setColour (juce::Colour (0xff0a0e15));
    g.fillRoundedRectangle (l.header, 3.0f * s);
    g.setColour (juce::Colour (0xff252530));
    g.drawRoundedRectangle (l.header, 3.0f * s, 0.5f * s);
    {
        const float G = 10.0f * s, L = x0 + 9.0f * s, T = y0 + 7.0f * s;
        const juce::Point<float> c (L + 0.44f * G, T + 0.44f * G);
        const float radius = 0.33f * G;
        juce::Path glass;
        glass.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
        // The handle starts on the lens's rim at 45 degrees, as 0.707 is about the sine and cosine
        // of that angle, so it meets the circle without crossing it.
        glass.startNewSubPath (c.x + 0.707f * radius, c.y + 0.707f * radius);
        glass.lineTo (L + G, T + G);
        g.setColour (accent.withAlpha (0.45f));
        g.strokePath (glass, juce::PathStrokeType (1.4f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    // patternsHidden destroys the field whenever the browser is not shown, so painting creates it
    // again on demand.
    if (patternSearchEditor == nullptr)
        createSearchEditor();
    const juce::Rectangle<float> field (x0 + 22.0f * s, y0, w - 26.0f * s, 24.0f * s);
    patternSearchEditor->setBounds (field.toNearestInt());
    // a child component draws over the roll's in-canvas modals, so it stands aside under one
    patternSearchEditor->setVisible (! isInCanvasModalOpen (roll));

    // tag chips
    for (size_t i = 0; i < l.chips.size(); ++i)
    {
        const auto& r = l.chips[i];
        const bool active = l.chipTags[i] == patternTagFilter;
        // The first chip's stored tag is empty, so its label has to come from its index.
        const auto text = i == 0 ? juce::String ("All") : l.chipTags[i];
        if (active)
        {
            g.setColour (accent.withAlpha (0.2f));
            g.fillRoundedRectangle (r, 3.0f * s);
            g.setColour (accent);
            g.drawRoundedRectangle (r, 3.0f * s, 1.0f * s);
            g.setColour (brightenedAccent (accent));
            g.setFont (makeJuraSemiBoldFont (12.0f));
        }
        else
        {
            g.setColour (juce::Colour (0xff0f0f14));
            g.fillRoundedRectangle (r, 3.0f * s);
            g.setColour (juce::Colour (0xff252530));
            g.drawRoundedRectangle (r, 3.0f * s, 0.5f * s);
            g.setColour (juce::Colour (0xff94a3b8));
            g.setFont (makeJuraMediumFont (12.0f));
        }
        drawText (g, text, r, juce::Justification::centred);
    }

    const float R = l.listTop, V = l.visibleHeight;
    // An empty list has two causes: a search or filter without a match, or a library with no
    // patterns. The advice on saving a pattern appears just for the second.
    if (l.results.empty())
    {
        g.setFont (makeJuraMediumFont (12.0f));
        g.setColour (juce::Colour (0xff94a3b8).withAlpha (static_cast<juce::uint8> (0x99)));
        drawText (g, library.size() > 0 ? "No matches" : "No patterns yet", { x0, R + 20.0f * s, w, 20.0f * s },
                  juce::Justification::centred);
        if (library.size() == 0)
        {
            g.setFont (makeJuraMediumFont (10.0f));
            g.setColour (juce::Colour (0xff94a3b8).withAlpha (static_cast<juce::uint8> (0x66)));
            drawText (g, "Select notes > Right Click > Save as Pattern", { x0, R + 42.0f * s, w, 16.0f * s },
                      juce::Justification::centred);
        }
    }
    else
    {
        const int selected = selectedStampIndex();
        {
            juce::Graphics::ScopedSaveState save (g);
            // Cuts partly scrolled cards at the list's edges so they don't cover the chips or the
            // footer. The inner scope lifts the clip again before the scroll handle and the footer
            // are drawn.
            g.reduceClipRegion (juce::Rectangle<float> (x0, R, w, V).getSmallestIntegerContainer());
            for (size_t i = 0; i < l.results.size(); ++i)
            {
                const auto r = l.card (static_cast<int> (i), patternListScroll(), s);
                // Skips cards wholly outside the list. This also puts off rendering their
                // thumbnails until they scroll into view.
                if (r.getBottom() < R || r.getY() > R + V)
                    continue;
                const int k = l.results[i];
                auto& stamp = library[k];
                const bool chosen = k == selected;
                g.setColour (chosen ? accent.withAlpha (0.12f) : juce::Colour (0xff0a0e15));
                g.fillRoundedRectangle (r, 3.0f * s);
                g.setColour (chosen ? accent.withAlpha (0.7f) : juce::Colour (0xff252530).withAlpha (0.4f));
                g.drawRoundedRectangle (r, 3.0f * s, chosen ? 1.5f * s : 0.5f * s);
                const juce::Rectangle<float> thumb (r.getX() + 3.0f * s, r.getY() + 2.0f * s, l.cardWidth - 6.0f * s, 68.0f * s);
                // Thumbnails are rendered on demand during painting and kept in the library's own
                // entry, which is why the entry is taken by non-const reference.
                if (stamp.thumbnailDirty)
                    stamp.renderThumbnail (juce::roundToInt (thumb.getWidth()), juce::roundToInt (thumb.getHeight()));
                if (stamp.thumbnail.isValid())
                    g.drawImage (stamp.thumbnail, thumb);
                g.setFont (makeJuraSemiBoldFont (14.0f));
                g.setColour (chosen ? juce::Colours::white : juce::Colours::white.withAlpha (0.85f));
                drawText (g, stamp.name, { r.getX() + 6.0f * s, r.getY() + 74.0f * s, l.cardWidth - 12.0f * s, 20.0f * s },
                          juce::Justification::centredLeft);
                if (! stamp.tags.isEmpty())
                {
                    g.setFont (makeJuraMediumFont (11.0f));
                    g.setColour (juce::Colour (0xff94a3b8).withAlpha (static_cast<juce::uint8> (0xb2)));
                    drawText (g, stamp.tags.joinIntoString (", "),
                              { r.getX() + 6.0f * s, r.getY() + 94.0f * s, l.cardWidth - 12.0f * s, 18.0f * s },
                              juce::Justification::centredLeft);
                }
            }
        }
        const float C = l.contentHeight;
        if (patternListScroll() > l.maxScroll())
            patternListScroll() = l.maxScroll();
        // V < C also keeps C - V above zero for the division below. With V = 180, C = 384 and s =
        // 1, the handle is 180 * 180 / 384, about 84 high; at half of the 204 scroll range it sits
        // about 48 below the list's top. Very long lists stop shrinking it at 20 units.
        if (V < C)
        {
            const float th = std::max (V * V / C, 20.0f * s);
            const float top = R + (V - th) * patternListScroll() / (C - V);
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x4c)));
            g.fillRoundedRectangle ({ x0 + w - 3.0f * s, top, 3.0f * s, th }, 1.5f * s);
        }
    }

    // the footer
    openFolderButtonBounds = l.openFolder;
    rescanButtonBounds = l.rescan;
    auto& regions = roll.hover.regions;
    regions.stampLibraryShown = true;
    regions.stampSearchField = field;
    if (library.size() > 0)
    {
        const float footer = area.getBottom() - 40.0f * s;
        g.setFont (makeJuraMediumFont (10.0f));
        g.setColour (juce::Colour (0xff94a3b8).withAlpha (static_cast<juce::uint8> (0x80)));
        drawText (g, "Right Click notes > Save as Pattern  |  Drop .tqkstamp files into folder", { x0, footer - 13.0f * s, w, 12.0f * s },
                  juce::Justification::centred);
        // Without a chord feature there is no pointer position, so a point outside the canvas
        // stands in and neither button is lit.
        const auto mouse = roll.chordFeature != nullptr ? roll.chordFeature->hoverPosition : juce::Point<float> (-1.0f, -1.0f);
        const auto button = [&] (juce::Rectangle<float> r, const juce::String& text)
        {
            const bool hovered = r.contains (mouse);
            g.setColour (hovered ? accent.withAlpha (static_cast<juce::uint8> (0x2e)) : juce::Colour (0xff1e293b));
            g.fillRoundedRectangle (r, 4.0f * s);
            g.setColour (hovered ? accent : juce::Colour (0xff475569));
            g.drawRoundedRectangle (r, 4.0f * s, 1.0f * s);
            g.setColour (hovered ? brightenedAccent (accent) : juce::Colour (0xffcbd5e1));
            g.setFont (makeJuraSemiBoldFont (11.0f));
            drawText (g, text, r, juce::Justification::centred);
            // Adds to the list that layoutPanel cleared and refilled earlier in the same paint, so
            // this painting has to follow that call.
            regions.stampControls.push_back (r);
        };
        button (l.openFolder, "Open Folder");
        button (l.rescan, "Rescan");
    }
}

// Tests the press against the layout of the last paint. It returns false for gaps between cards
// and other empty places, which lets pressPanel try its own controls.
bool RollPatternFeature::pressPatternBrowser (const RollPointer& p)
{
    const auto pos = p.position;
    const auto& l = browser;
    const float s = roll.uiScale();
    if (l.header.contains (pos))
    {
        if (patternSearchEditor != nullptr)
            patternSearchEditor->grabKeyboardFocus();
        return true;
    }
    for (size_t i = 0; i < l.chips.size(); ++i)
    {
        if (! l.chips[i].contains (pos))
            continue;
        const auto tag = l.chipTags[i];
        // Pressing the active chip again removes the filter, just as "All" does.
        patternTagFilter = (i == 0 || tag == patternTagFilter) ? juce::String() : tag;
        patternListScroll() = 0.0f;
        roll.repaint();
        return true;
    }
    // Limits hits to the visible band. Cards scrolled beyond it still have rectangles, which could
    // otherwise take presses meant for the chips or the footer.
    if (pos.y >= l.listTop && pos.y < l.listTop + l.visibleHeight)
        for (size_t i = 0; i < l.results.size(); ++i)
        {
            if (! l.card (static_cast<int> (i), patternListScroll(), s).contains (pos))
                continue;
            const int k = l.results[i];
            if (p.modifiers.isRightButtonDown())
                return pressPatternMenu (p);
            selectStamp (k);
            roll.repaint();
            return true;
        }
    if (! openFolderButtonBounds.isEmpty() && openFolderButtonBounds.contains (pos))
    {
        openStampsFolder();
        return true;
    }
    if (! rescanButtonBounds.isEmpty() && rescanButtonBounds.contains (pos))
    {
        StampLibrary::getInstance().loadFolders();
        // The selection is cleared because after a reload the same index may stand for another
        // pattern.
        selectStamp (-1);
        patternListScroll() = 0.0f;
        roll.repaint();
        return true;
    }
    return false;
}

// Returns false when the press does not belong to the open Patterns tab, and true for any right
// press on the panel there, even between cards, so that no other handler reacts to it.
bool RollPatternFeature::pressPatternMenu (const RollPointer& p)
{
    auto* chords = roll.chordFeature.get();
    if (roll.tool != kToolStamp || chords == nullptr || ! chords->patternsTabActive || ! p.modifiers.isRightButtonDown()
        || ! chords->panelOwnsPoint (p.position))
        return false;
    const auto& l = browser;
    const auto pos = p.position;
    if (pos.y < l.listTop || pos.y >= l.listTop + l.visibleHeight)
        return true;  // the panel keeps the press
    auto& library = StampLibrary::getInstance();
    for (size_t i = 0; i < l.results.size(); ++i)
    {
        // The results date from the last paint, so an index may lie past the end of a library that
        // has shrunk since then. Such a card is skipped.
        if (! l.card (static_cast<int> (i), patternListScroll(), roll.uiScale()).contains (pos) || l.results[i] >= library.size())
            continue;
        const auto& stamp = library[l.results[i]];
        // Factory patterns get the same menu, with its three entries passed as not enabled.
        const bool editable = ! stamp.isFactory;
        RollMenuItems items { { 1, "Rename...", editable }, { 2, "Edit Tags...", editable }, RollMenuItem::separator(),
                              { 3, "Delete", editable } };
        // The callback keeps a copy of the file, not the index, because the library's order may
        // change while the menu is open. handleStampMenuResult looks the index up again.
        const auto file = stamp.file;
        showRollPopupMenu (roll, items, pos,
                           [file] (PianoRollEditor& r, int result)
                           {
                               if (r.patternFeature != nullptr)
                                   r.patternFeature->handleStampMenuResult (file, result);
                           });
        return true;
    }
    return true;
}

void RollPatternFeature::handleStampMenuResult (const juce::File& file, int result)
{
    auto& library = StampLibrary::getInstance();
    // Gives a negative index if the pattern has gone since the menu opened. It is read before the
    // deletion, so a failed delete is reported just for a pattern that was still in the library.
    const int index = library.indexOfFile (file);
    if (result == 3)
    {
        if (library.deleteStamp (file))
            selectStamp (-1);
        else if (index >= 0)
            roll.showHint ("Could not delete the pattern's file", 2000);
        roll.repaint();
        return;
    }
    // A dismissed menu or an unknown result ends here, before any prompt is shown.
    if (result != 1 && result != 2)
        return;
    RollTextPrompt prompt;
    if (result == 1)
    {
        prompt.title = "Rename Pattern";
        prompt.message = "Enter a new name:";
        prompt.fieldName = "name";
        prompt.fieldLabel = "Name";
        prompt.fieldText = index >= 0 ? library[index].name : juce::String();
    }
    else
    {
        prompt.title = "Edit Tags";
        prompt.message = "Enter tags (comma-separated):";
        prompt.fieldName = "tags";
        prompt.fieldLabel = "Tags";
        prompt.fieldText = index >= 0 ? library[index].tags.joinIntoString (", ") : juce::String();
    }
    juce::Component::SafePointer<PianoRollEditor> safe (&roll);
    // The prompt answers after this method has returned, so the callback owns copies of the file
    // and the result and checks that the editor still exists.
    showRollTextPrompt (roll, prompt,
                        [safe, file, result] (int button, const juce::String& text)
                        {
                            if (safe == nullptr)
                                return;
                            auto& lib = StampLibrary::getInstance();
                            // The pattern may have been removed while the prompt was open, so it
                            // is looked up once more before the change.
                            if (button == 1 && lib.indexOfFile (file) >= 0)
                            {
                                const bool rename = result == 1;
                                // A blank name is ignored without a message. Blank tag text is
                                // passed on to setStampTags, since a pattern may have no tags.
                                if (rename && text.trim().isEmpty())
                                    return;
                                const bool ok = rename ? lib.renameStamp (file, text) : lib.setStampTags (file, text);
                                if (! ok)
                                    safe->showHint (rename ? "Could not rename the pattern's file" : "Could not save the pattern's tags", 2000);
                            }
                            safe->repaint();
                        });
}

void RollPatternFeature::openStampsFolder()
{
    const auto folder = StampLibrary::getStampsFolder();
    // A default-constructed File means there is no folder to open, so nothing is created.
    if (folder == juce::File())
        return;
    // Makes sure the folder exists before it is opened, for instance when no pattern has been
    // saved yet. An existing folder is left as it is.
    folder.createDirectory();
    platform::openFolder (folder);
}

} // namespace tq
