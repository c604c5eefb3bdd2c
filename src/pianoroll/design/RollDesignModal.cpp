// The Design modal's frame (placement, header, tabs, scrolling body, UI scale footer) and its
// THEMES tab: skin cards, the saved-themes row, the fifteen custom colours and their editor.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/PanelGradient.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollColours.h"
#include "pianoroll/design/RollDesignRows.h"
#include "pianoroll/design/ThemeLibrary.h"
#include "pianoroll/modals/kit/RollModalKit.h"

#include <cmath>

namespace tq
{

using namespace designLook;

namespace
{

// Shared by getDesignModalBounds and drawDesignModal, so the height reserved for the tabs matches
// the height drawn. The font can push it above the 22 unit minimum.
float tabBarHeight (float s) { return std::max (makeSairaSemiBoldFont (10.5f).getHeight() + 8.0f * s, 22.0f * s); }

// These skins get no card unless one of them is the current skin, as the test in
// drawDesignThemesTab shows.
bool hiddenSkin (const juce::String& name) { return name == "Ember" || name == "Slate" || name == "Neon"; }

// Paints a miniature roll in the skin's own colours, with the skin's name in the space left under
// the preview. With a 60 unit card the preview takes 44 and the name gets 16.
void drawCard (juce::Graphics& g, const Skin& skin, juce::Rectangle<float> card, bool current, float s)
{
    const auto preview = card.withHeight (44.0f * s);
    const juce::Colour accent (skin.accent);
    // The glow reaches 3 pixels past the preview and is painted first, so the preview covers its
    // middle and leaves a halo.
    if (current)
    {
        g.setColour (accent.withAlpha (0.25f));
        g.fillRoundedRectangle (preview.expanded (3.0f), 7.0f * s);
    }
    g.setColour (juce::Colour (skin.background));
    g.fillRoundedRectangle (preview, 5.0f * s);
    {
        // The clip makes the square-cornered lines and the accent strip follow the rounded
        // preview. It ends with this block, so the outline and the name below are drawn unclipped.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (preview, 5.0f * s);
        g.reduceClipRegion (clip);
        g.setColour (juce::Colour (skin.grid));
        g.fillRect (preview.getX(), preview.getY() + preview.getHeight() * 0.33f, preview.getWidth(), 1.0f);
        g.fillRect (preview.getX(), preview.getY() + preview.getHeight() * 0.66f, preview.getWidth(), 1.0f);
        const juce::Colour note (skin.note);
        g.setColour (note);
        g.fillRoundedRectangle (preview.getX() + preview.getWidth() * 0.12f, preview.getY() + preview.getHeight() * 0.18f,
                                preview.getWidth() * 0.42f, 6.0f * s, 2.0f * s);
        g.setColour (note.withAlpha (0.6f));
        g.fillRoundedRectangle (preview.getX() + preview.getWidth() * 0.44f, preview.getY() + preview.getHeight() * 0.5f,
                                preview.getWidth() * 0.4f, 6.0f * s, 2.0f * s);
        g.setColour (accent);
        g.fillRect (preview.withTop (preview.getBottom() - 3.0f * s));
    }
    if (current)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (preview.reduced (1.0f), 5.0f * s, 2.0f);
    }
    else
    {
        g.setColour (juce::Colour (0x30ffffff));
        g.drawRoundedRectangle (preview.reduced (0.4f), 5.0f * s, 0.8f);
    }
    g.setColour (current ? juce::Colours::white : juce::Colour (mutedText));
    g.setFont (makeJuraMediumFont (9.0f));
    g.drawText (skin.name, card.withTop (preview.getBottom()), juce::Justification::centred, true);
}

// A slanted stem from the lower left, topped by a round bulb filling the upper right quarter. The
// inset is taken from the box's width on all four sides, so the icon scales with its button.
void drawEyedropperIcon (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto r = box.reduced (box.getWidth() * 0.26f);
    juce::Path p;
    p.startNewSubPath (r.getX(), r.getBottom());
    p.lineTo (r.getX() + r.getWidth() * 0.62f, r.getY() + r.getHeight() * 0.38f);
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse (r.getX() + r.getWidth() * 0.5f, r.getY(), r.getWidth() * 0.5f, r.getHeight() * 0.5f);
}

} // namespace

// ---- installation -------------------------------------------------------------------------------

void PianoRollEditor::installDesignModal()
{
    // Hooks the modal into the editor: painting, saving a named theme and dropping a playhead
    // image. The lambdas capture this, so they are valid just as long as the editor lives.
    ThemeLibrary::reload();
    paintSlots.fill (PaintSlot::designModal, [this] (juce::Graphics& g) { drawDesignModal (g); });
    keyCommands.hooks.saveTheme = [this] (const juce::String& name) { saveNamedTheme (name); };
    // The whole panel accepts the image, whichever tab is showing. The open flag is needed as well
    // as the rectangle, which keeps its last value when painting stops.
    fileDrop.isOverPlayheadImageArea = [this] (juce::Point<int> at)
    { return designModalOpen && design.hits.panel.contains (at.toFloat()); };
    fileDrop.onPlayheadImageDropped = [this] (const juce::File& file) { setPlayheadImage (file); };
    loadPlayheadImage();
}

// ---- placement ----------------------------------------------------------------------------------

juce::Rectangle<float> PianoRollEditor::getDesignModalBounds() const
{
    // The bounds come from the roll's size, the UI scale, the dragged offset and the content
    // heights measured by earlier paints. Content heights are stored unscaled, hence the
    // multiplication by s below.
    const float s = uiScale(), W = 480.0f * s, H = getHeightF(), rollW = static_cast<float> (getWidth());
    const float T = tabBarHeight (s);
    // Everything above the body: top margin, header, tabs and gap. It must equal the offset at
    // which drawDesignModal starts the body, 48 units plus the tabs plus 8.
    const float chrome = 4.0f * s + 44.0f * s + T + 8.0f * s;
    const auto offset = panelSliders.designPosition;

    // The top is worked out from the height of the THEMES tab whichever tab is open, so the panel
    // does not jump when the tab changes.
    const float themesHeight = std::min ({ s * design.contentHeight[0] + chrome + 8.0f * s + 44.0f * s, 0.85f * H, 580.0f * s });
    float top = std::max ((H - themesHeight) / 2.0f, 12.0f * s) + offset.y;
    // Keeps the 44 unit header inside the window, so the panel can still be reached after a drag.
    // The inner max keeps the limits in order when the window is very low.
    top = juce::jlimit (4.0f * s, std::max (4.0f * s, H - 44.0f * s), top);

    const int tab = juce::jlimit (0, 2, design.tab);
    // Content, chrome and footer together. At scale 1 with 22 unit tabs, content of 300 wants 300
    // + 78 + 52 = 430; the body then gets 304, so it fits without a scroll bar.
    const float wanted = s * design.contentHeight[static_cast<size_t> (tab)] + chrome + 8.0f * s + 44.0f * s;
    // The panel may reach down to 92.5% of the window, but keeps room for header, tabs and footer:
    // with a height of 1000 and a top of 100, the limit is 825.
    const float upper = std::max (0.925f * H - top, T + 88.0f * s);
    // The lower limit gives way to the upper one, because jlimit needs its limits in order.
    const float height = juce::jlimit (std::min (upper, 200.0f * s), upper, wanted);

    // The panel may be dragged partly off either side, with 60 units left visible. At scale 1 the
    // smallest centre is -180, which puts the right edge at -180 + 240 = 60.
    const float centre = juce::jlimit (240.0f * s - 480.0f * s + 60.0f * s, rollW - 60.0f * s + 240.0f * s,
                                       rollW / 2.0f + offset.x);
    return { centre - 240.0f * s, top, W, height };
}

// ---- the frame ----------------------------------------------------------------------------------

void PianoRollEditor::drawDesignModal (juce::Graphics& g)
{
    // This return leaves the last hit rectangles in place, so code that uses them has to look at
    // designModalOpen too.
    if (! designModalOpen)
        return;
    auto& hits = design.hits;
    // Hit areas and hover controls are rebuilt in each paint. Without the reset, controls would
    // pile up and rectangles from another tab would still answer presses.
    hits = {};
    auto& controls = hover.regions.designControls;
    controls.clear();

    const float s = uiScale();
    const auto accent = getTheme().getAccentColour();
    const auto panel = getDesignModalBounds();
    const float T = tabBarHeight (s);
    hits.panel = panel;
    hits.header = panel.withHeight (44.0f * s);

    // panel
    fillVerticalGradientRoundedRect (g, panel, 4.0f, juce::Colour (panelTop), juce::Colour (panelBottom));
    g.setColour (juce::Colour (panelOutline));
    g.drawRoundedRectangle (panel.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0x12ffffff));
    g.fillRect (juce::Rectangle<float> (panel.getX() + 4.0f, panel.getY() + 1.0f, panel.getWidth() - 8.0f, 1.0f));

    // header
    const float cx = panel.getX() + 20.0f * s, cw = panel.getWidth() - 40.0f * s;
    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (20.0f));
    g.drawText ("Design", juce::Rectangle<float> (cx, panel.getY(), cw, 44.0f * s), juce::Justification::centredLeft, false);
    hits.close = { panel.getRight() - 10.0f * s - 26.0f * s, panel.getY() + 9.0f * s, 26.0f * s, 26.0f * s };
    g.setColour (juce::Colour (0x99ffffff));
    g.setFont (makeJuraSemiBoldFont (14.0f));
    g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (0x2715)), hits.close, juce::Justification::centred,
                false);
    controls.push_back (hits.close);

    // tabs
    const float tabY = panel.getY() + 48.0f * s, tabW = (cw - 6.0f * s) / 3.0f;
    const char* tabNames[] = { "THEMES", "LAYOUT", "OPTIONS" };
    const auto mouse = getMouseXYRelative().toFloat();
    g.setColour (juce::Colour (0xff2c374b));
    g.fillRect (juce::Rectangle<float> (cx, tabY + T - 1.0f, cw, 1.0f));
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> tab (cx + static_cast<float> (i) * (tabW + 3.0f * s), tabY, tabW, T);
        hits.tabs[static_cast<size_t> (i)] = tab;
        controls.push_back (tab);
        const bool active = i == design.tab;
        juce::Colour label;
        if (active)
        {
            juce::Path p;
            p.addRoundedRectangle (tab.getX(), tab.getY(), tab.getWidth(), tab.getHeight(), 5.0f * s, 5.0f * s, true, true,
                                   false, false);
            g.setColour (juce::Colour (0xff10141f));
            g.fillPath (p);
            g.setColour (juce::Colour (0xff2c374b));
            g.strokePath (p, juce::PathStrokeType (1.0f));
            g.setColour (accent);
            g.fillRect (tab.reduced (5.0f * s, 0.0f).withHeight (2.0f * s));
            label = juce::Colours::white;
        }
        else
        {
            const bool over = tab.contains (mouse);
            g.setColour (juce::Colour (over ? 0xff141a28 : 0xff0b0e17));
            g.fillRect (tab);
            g.setColour (juce::Colour (over ? 0xff3b4a63 : 0xff212a3a));
            g.drawRect (tab, 1.0f);
            label = juce::Colour (over ? 0xffc7d2e2 : 0xff7f8ea6);
        }
        g.setColour (label);
        g.setFont (makeSairaSemiBoldFont (10.5f));
        g.drawText (tabNames[i], tab, juce::Justification::centred, false);
    }

    // body
    const float footerTop = panel.getBottom() - 44.0f * s;
    // Leaves 4 units above the footer. The max keeps the height from going negative when the panel
    // is too short for any body.
    const juce::Rectangle<float> body (panel.getX(), tabY + T + 8.0f * s, panel.getWidth(),
                                       std::max (0.0f, footerTop - 4.0f * s - (tabY + T + 8.0f * s)));
    hits.body = body;
    auto& scroll = hover.scrolls.designModalScroll;
    float measured = 0.0f;
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (body.getSmallestIntegerContainer());
        // The tab gets a cursor that starts above the body's top by the scroll offset. Each tab
        // method moves rows.y down as it draws, and the clip hides what falls outside the body.
        DesignRows rows { g, s, accent, mouse, cx, cw, body.getY() - scroll };
        const float start = rows.y;
        if (design.tab == kDesignTabThemes)
            drawDesignThemesTab (rows);
        else if (design.tab == kDesignTabLayout)
            drawDesignLayoutTab (rows);
        else
            drawDesignOptionsTab (rows);
        // The distance travelled, in which the scroll offset cancels out.
        measured = rows.y - start;
    }
    // Stored without the scale, so it still holds after the UI scale changes: 600 pixels at scale
    // 2 are kept as 300.
    const float content = measured / s;
    auto& stored = design.contentHeight[static_cast<size_t> (juce::jlimit (0, 2, design.tab))];
    // This frame's panel was sized from the old height, so a real change asks for another paint.
    // The tolerance of one unit keeps rounding from causing repaints without end.
    if (std::abs (content - stored) > 1.0f)
    {
        stored = content;
        repaint();
    }
    // Clamped once the height is known, for instance to 200 for content of 500 in a body of 300.
    // Rows already drawn in this paint keep the old offset.
    scroll = juce::jlimit (0.0f, std::max (0.0f, measured - body.getHeight()), scroll);
    if (measured > body.getHeight() && body.getHeight() > 0.0f)
    {
        const juce::Rectangle<float> track (panel.getRight() - 6.0f * s - 3.0f * s, body.getY(), 3.0f * s, body.getHeight());
        g.setColour (juce::Colour (0x15ffffff));
        g.fillRect (track);
        // The thumb covers the visible share of the track, with a minimum that keeps it easy to
        // see. For a body of 300 and content of 500 it is 180 tall and travels 120, so a scroll of
        // 100 out of 200 puts it 60 down.
        const float thumb = std::max (body.getHeight() * body.getHeight() / measured, 20.0f * s);
        const float travel = std::max (0.0f, body.getHeight() - thumb);
        const float range = measured - body.getHeight();
        g.setColour (accent.withAlpha (0.5f));
        g.fillRect (track.withY (body.getY() + (range > 0.0f ? travel * scroll / range : 0.0f)).withHeight (thumb));
    }

    // footer
    g.setColour (juce::Colour (0xff2a3446));
    g.fillRect (juce::Rectangle<float> (panel.getX(), footerTop, panel.getWidth(), std::max (1.0f, s)));
    g.setColour (juce::Colour (labelText));
    g.setFont (makeJuraSemiBoldFont (11.0f));
    g.drawText ("UI Scale", juce::Rectangle<float> (cx, footerTop, cw, 44.0f * s), juce::Justification::centredLeft, false);
    // A segment lights up when its value equals the chosen percentage; a percentage that is not in
    // the list lights none.
    const int percent = AppSettings::getInstance().getChosenUiScalePercent();
    const float bw = 42.0f * s, bh = 24.0f * s, by = footerTop + (44.0f * s - bh) / 2.0f;
    // The segments are laid out from the right edge, so a longer list grows towards the "UI Scale"
    // label.
    const float bx = cx + cw - bw * static_cast<float> (kDesignUiScales.size());
    for (size_t i = 0; i < kDesignUiScales.size(); ++i)
    {
        const juce::Rectangle<float> b (bx + bw * static_cast<float> (i), by, bw, bh);
        hits.scales[i] = b;
        controls.push_back (b);
        drawDesignSegment (g, b, kDesignUiScales[i] == percent, i == 0, i + 1 == kDesignUiScales.size(),
                           juce::String (kDesignUiScales[i]) + "%", accent, makeJuraSemiBoldFont (11.0f),
                           makeJuraSemiBoldFont (11.0f));
        // The divider straddles the edge shared by two segments, so the last one has none.
        if (i + 1 < kDesignUiScales.size())
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (juce::Rectangle<float> (b.getRight() - 0.5f, b.getY() + 1.0f, 1.0f, bh - 2.0f));
        }
    }
}

// ---- THEMES -------------------------------------------------------------------------------------

void PianoRollEditor::drawDesignThemesTab (DesignRows& r)
{
    // Draws the tab from top to bottom and records hit areas on the way. The name entry and the
    // colour editor are drawn on demand, so the height reported through r.y changes with them.
    auto& g = r.g;
    auto& hits = design.hits;
    auto& controls = hover.regions.designControls;
    auto& theme = getTheme();
    const float s = r.s;

    drawDesignHeading (r, "THEMES");
    r.y += 18.0f * s;

    // skin cards
    const float cardW = (r.w - 4.0f * 6.0f * s) / 5.0f;
    // Counts the cards drawn, apart from the skin index, so a skipped skin leaves no hole in the
    // grid.
    int shown = 0;
    for (int i = 0; i < std::min (15, static_cast<int> (theme.skins.size())); ++i)
    {
        const auto& skin = theme.skins[static_cast<size_t> (i)];
        if (hiddenSkin (skin.name) && i != theme.current)
            continue;
        // Five cards to a row: the eighth card, with shown at 7, goes to column 2 of row 1.
        const juce::Rectangle<float> card (r.x + static_cast<float> (shown % 5) * (cardW + 6.0f * s),
                                           r.y + static_cast<float> (shown / 5) * 66.0f * s, cardW, 60.0f * s);
        drawCard (g, skin, card, i == theme.current, s);
        // The skin index is stored with the rectangle, because a card's place in this list can
        // differ from its place in theme.skins.
        hits.cards.emplace_back (i, card);
        controls.push_back (card);
        ++shown;
    }
    // Adding 4 before dividing rounds up to whole rows: 12 cards take 16 / 5 = 3 rows.
    r.y += static_cast<float> ((shown + 4) / 5) * 66.0f * s + 4.0f * s;
    drawDesignSeparators (r);
    r.y += 10.0f * s;

    // SAVED THEMES
    {
        const float rowY = r.y - 1.0f, rowH = 18.0f * s;
        const auto headingFont = makeJuraSemiBoldFont (13.0f);
        g.setColour (r.accent);
        g.setFont (headingFont);
        g.drawText ("SAVED THEMES", juce::Rectangle<float> (r.x, rowY, r.w, rowH), juce::Justification::centredLeft, false);
        const float headingW = headingFont.getStringWidthFloat ("SAVED THEMES");
        hits.saveButton = { r.x + r.w - 54.0f * s, rowY, 54.0f * s, rowH };
        const float dropX = r.x + headingW + 8.0f * s;
        // The box takes the space left between the heading and the save button, and never shrinks
        // below 40 pixels.
        hits.dropdown = { dropX, rowY, std::max (40.0f, hits.saveButton.getX() - 8.0f * s - dropX), rowH };
        const int count = getSavedThemeCount();
        const bool none = count == 0;
        g.setColour (juce::Colour (0xff141c2a));
        g.fillRoundedRectangle (hits.dropdown, 3.0f * s);
        g.setColour (juce::Colour (none ? 0xff1e293b : 0xff334155));
        g.drawRoundedRectangle (hits.dropdown.reduced (0.5f), 3.0f * s, 1.0f);
        auto inner = hits.dropdown.reduced (6.0f * s, 0.0f);
        g.setFont (makeJuraMediumFont (9.5f));
        // When the present theme matches a saved one, its colours and name fill the box; otherwise
        // the box tells how many themes are saved.
        if (const auto* used = ThemeLibrary::findThemeInUse (theme))
        {
            // Five of the theme's colour slots as a strip, with slot 3 passed over. At 8 units
            // each they take 40, which is why the name starts at 44.
            const int slots[] = { 0, 1, 2, 4, 5 };
            for (int k = 0; k < 5; ++k)
            {
                g.setColour (juce::Colour (used->colours[static_cast<size_t> (slots[k])]));
                g.fillRect (juce::Rectangle<float> (inner.getX() + static_cast<float> (k) * 8.0f * s, inner.getCentreY() - 5.0f * s,
                                                    8.0f * s, 10.0f * s));
            }
            g.setColour (juce::Colour (0xffcbd5e1));
            g.drawText (used->name, inner.withTrimmedLeft (44.0f * s).withTrimmedRight (12.0f * s),
                        juce::Justification::centredLeft, true);
        }
        else
        {
            const auto text = none ? juce::String ("No saved themes yet")
                                   : juce::String (count) + (count == 1 ? " saved theme" : " saved themes");
            g.setColour (juce::Colour (none ? 0xff475569 : 0xffcbd5e1));
            g.drawText (text, inner.withTrimmedRight (12.0f * s), juce::Justification::centredLeft, true);
        }
        juce::Path arrow;
        const float ax = inner.getRight() - 4.0f * s, ay = inner.getCentreY();
        arrow.addTriangle (ax - 4.0f * s, ay - 2.0f * s, ax + 4.0f * s, ay - 2.0f * s, ax, ay + 2.5f * s);
        g.setColour (juce::Colour (none ? 0xff475569 : 0xff94a3b8));
        g.fillPath (arrow);

        g.setColour (r.accent.withAlpha (0.2f));
        g.fillRoundedRectangle (hits.saveButton, 3.0f * s);
        g.setColour (r.accent);
        g.drawRoundedRectangle (hits.saveButton.reduced (0.5f), 3.0f * s, 1.0f);
        g.setFont (makeJuraSemiBoldFont (10.0f));
        g.drawText ("+ Save", hits.saveButton, juce::Justification::centred, false);
        controls.push_back (hits.dropdown);
        controls.push_back (hits.saveButton);
        r.y += 20.0f * s;
    }

    // the name entry
    if (keyCommands.themeName.active)
    {
        hits.nameField = { r.x, r.y, r.w, 22.0f * s };
        g.setColour (juce::Colour (0xff1e293b));
        g.fillRoundedRectangle (hits.nameField, 3.0f * s);
        g.setColour (r.accent);
        g.drawRoundedRectangle (hits.nameField.reduced (0.5f), 3.0f * s, 1.0f);
        const auto& typed = keyCommands.themeName.text;
        g.setColour (juce::Colours::white);
        g.setFont (makeJuraMediumFont (11.0f));
        // An empty entry shows "My Theme" as a placeholder, and the underscore serves as the
        // caret. The right trim keeps long names clear of the OK button.
        g.drawText ((typed.isEmpty() ? juce::String ("My Theme") : typed) + "_",
                    hits.nameField.reduced (6.0f * s, 0.0f).withTrimmedRight (42.0f * s), juce::Justification::centredLeft, true);
        hits.okButton = { hits.nameField.getRight() - 3.0f - 36.0f * s, hits.nameField.getCentreY() - 9.0f * s, 36.0f * s,
                          18.0f * s };
        g.setColour (r.accent.withAlpha (0.3f));
        g.fillRoundedRectangle (hits.okButton, 3.0f * s);
        g.setColour (r.accent);
        g.setFont (makeJuraSemiBoldFont (10.0f));
        g.drawText ("OK", hits.okButton, juce::Justification::centred, false);
        controls.push_back (hits.okButton);
        r.y += 26.0f * s;
    }

    r.y += 4.0f * s;
    drawDesignSeparators (r);
    r.y += 10.0f * s;
    drawDesignHeading (r, "CUSTOM COLORS");
    r.y += 18.0f * s;

    // swatches
    const auto& skin = theme.getCurrentSkin();
    // Any value outside the slot range means that no colour is being edited.
    const int selected = inlineEntry.pickerColourSlot;
    // Eight swatches and seven gaps fill the width: at scale 1 and 440 wide, each is 51.5.
    const float sw = (r.w - 7.0f * 4.0f * s) / 8.0f, sh = 28.0f * s;
    for (int k = 0; k < kThemeColourSlots; ++k)
    {
        const juce::Rectangle<float> box (r.x + static_cast<float> (k % 8) * (sw + 4.0f * s),
                                          r.y + static_cast<float> (k / 8) * (sh + 4.0f * s), sw, sh);
        hits.swatches[static_cast<size_t> (k)] = box;
        controls.push_back (box);
        const juce::Colour c (getEffectiveSkinColour (skin, k));
        g.setColour (c);
        g.fillRoundedRectangle (box, 3.0f * s);
        if (k == selected)
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (box.reduced (1.0f), 3.0f * s, 2.0f);
        }
        else
        {
            g.setColour (juce::Colour (0x35ffffff));
            g.drawRoundedRectangle (box.reduced (0.5f), 3.0f * s, 1.0f);
        }
        // The label turns black on bright swatches and white on dark ones, so it stays readable on
        // any colour.
        g.setColour ((c.getBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha (0.6f));
        g.setFont (makeJuraSemiBoldFont (8.0f));
        g.drawText (ThemeLibrary::slotLabel (k), box, juce::Justification::centred, true);
    }
    // Room for exactly two rows, enough for 16 swatches. More slots than that would run into
    // whatever is drawn below.
    r.y += 2.0f * sh + 4.0f * s + 6.0f * s;

    // With nothing selected the tab ends here, its measured height is smaller and the panel
    // shrinks to match.
    if (selected < 0 || selected >= kThemeColourSlots)
        return;

    // the colour editor
    const float h = inlineEntry.pickerHue, sat = inlineEntry.pickerSaturation, bri = inlineEntry.pickerBrightness;
    // The bars show the picker's own hue, saturation and brightness. Working them out from the
    // finished colour would lose the hue for greys and black.
    const float values[] = { h, sat, bri };
    const char* letters[] = { "H", "S", "B" };
    for (int bar = 0; bar < 3; ++bar)
    {
        g.setColour (juce::Colour (0xff94a3b8));
        g.setFont (makeJuraMediumFont (10.0f));
        g.drawText (letters[bar], juce::Rectangle<float> (r.x, r.y, 14.0f * s, 14.0f * s), juce::Justification::centredLeft,
                    false);
        const juce::Rectangle<float> strip (r.x + 14.0f * s, r.y, r.w - 14.0f * s, 14.0f * s);
        hits.colourBars[static_cast<size_t> (bar)] = strip;
        controls.push_back (strip);
        // One column per pixel, and at least one, so the strip is painted even when it is very
        // narrow.
        const int columns = std::max (1, static_cast<int> (strip.getWidth()));
        for (int i = 0; i < columns; ++i)
        {
            // Dividing by columns - 1 makes the last column reach exactly 1: with 426 columns it
            // is 425 / 425. The max avoids a division by zero when there is a single column.
            const float v = static_cast<float> (i) / static_cast<float> (std::max (1, columns - 1));
            // The hue bar is drawn at full strength so that it stays legible for dull colours. The
            // other two hold the current values of the remaining components, so each column shows
            // the colour it would give.
            const auto c = bar == 0 ? juce::Colour::fromHSV (v, 1.0f, 1.0f, 1.0f)
                                    : bar == 1 ? juce::Colour::fromHSV (h, v, bri, 1.0f) : juce::Colour::fromHSV (h, sat, v, 1.0f);
            g.setColour (c);
            g.fillRect (juce::Rectangle<float> (strip.getX() + static_cast<float> (i), strip.getY(), 1.0f, strip.getHeight()));
        }
        g.setColour (juce::Colour (0xff334155));
        g.drawRect (strip, 1.0f);
        g.setColour (juce::Colours::white);
        // The marker is one pixel wide and centred on the value; the clamp keeps it on the strip
        // for values out of range.
        g.fillRect (juce::Rectangle<float> (strip.getX() + strip.getWidth() * juce::jlimit (0.0f, 1.0f, values[bar]) - 0.5f,
                                            strip.getY(), 1.0f, strip.getHeight()));
        r.y += 14.0f * s + 3.0f * s;
    }

    const auto edited = juce::Colour::fromHSV (h, sat, bri, 1.0f);
    const juce::Rectangle<float> preview (r.x + 16.0f * s, r.y, 26.0f * s, 26.0f * s);
    g.setColour (edited);
    g.fillRoundedRectangle (preview, 3.0f * s);
    g.setColour (juce::Colour (0xff475569));
    g.drawRoundedRectangle (preview.reduced (0.5f), 3.0f * s, 1.0f);
    hits.eyedropper = { r.x + r.w - 24.0f * s, r.y, 24.0f * s, 26.0f * s };
    // The hex box fills the space between preview and eyedropper, with gaps of 8 and 6 units. At
    // scale 1 and 440 wide it runs from 50 to 410.
    hits.hexBox = { preview.getRight() + 8.0f * s, r.y, hits.eyedropper.getX() - 6.0f * s - preview.getRight() - 8.0f * s,
                    26.0f * s };
    controls.push_back (hits.hexBox);
    // While the inline editor exists it takes the place of this text, so the box is not painted,
    // though its hit area is still recorded. The text leaves out alpha, which gives six hex
    // digits.
    if (hexColourEditor == nullptr)
    {
        g.setColour (juce::Colour (controlFill));
        g.fillRoundedRectangle (hits.hexBox, 3.0f * s);
        g.setColour (juce::Colour (0xfff1f5f9));
        g.setFont (makeJuraSemiBoldFont (13.5f));
        g.drawText ("#" + edited.toDisplayString (false).toUpperCase(), hits.hexBox, juce::Justification::centred, false);
    }
    // The eyedropper works once its overlay is installed; until then it is drawn disabled.
    const bool usable = static_cast<bool> (keyCommands.hooks.setEyedropperActive);
    const bool on = usable && hover.regions.designEyedropperArmed;
    {
        juce::Graphics::ScopedSaveState save (g);
        if (! usable)
            g.setOpacity (0.4f);
        g.setColour (juce::Colour (on ? 0xff1e3a5f : controlFill));
        g.fillRoundedRectangle (hits.eyedropper, 3.0f * s);
        g.setColour (juce::Colour (on ? 0xff60a5fa : controlOutline));
        g.drawRoundedRectangle (hits.eyedropper.reduced (0.5f), 3.0f * s, 1.0f);
        drawEyedropperIcon (g, hits.eyedropper, juce::Colour (on ? 0xff60a5fa : 0xff94a3b8));
    }
    // The rectangle is recorded in either case, but the button joins the hover controls just when
    // it can be used.
    if (usable)
        controls.push_back (hits.eyedropper);
    // Moves past the preview row, so the measured height includes the colour editor.
    r.y += 26.0f * s + 4.0f * s;
}

} // namespace tq
