// The User Preferences modal's frame: panel, title, close button, the five tabs, the scrolling
// page area with its scrollbar, and the routing of presses, drags and releases.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ExactText.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"

namespace tq
{

namespace
{
const char* const kTabNames[] = { "GENERAL", "INPUT", "EDITING", "DISPLAY", "FILES" };

// Builds a tab outline with rounded top corners and square feet. It is left open at the bottom:
// filling closes it implicitly, while stroking draws no line there, so the tab can join the page
// below. The inset lowers only the top edge. Callers pass 0.75s, which keeps the widest stroke
// (1.4s, so 0.7s outside the path) within the tab's top.
juce::Path tabPath (juce::Rectangle<float> r, float radius, float inset)
{
    juce::Path p;
    const float top = r.getY() + inset;
    p.startNewSubPath (r.getX(), r.getBottom());
    p.lineTo (r.getX(), top + radius);
    p.quadraticTo (r.getX(), top, r.getX() + radius, top);
    p.lineTo (r.getRight() - radius, top);
    p.quadraticTo (r.getRight(), top, r.getRight(), top + radius);
    p.lineTo (r.getRight(), r.getBottom());
    return p;
}
} // namespace

void PianoRollEditor::drawPreferencesModal (juce::Graphics& g)
{
    // The layout is rebuilt at every paint, so no rectangle of a previous page or size survives.
    // Only the thumb grab and the dragging flag are carried over, because a scrollbar drag goes on
    // across repaints.
    auto& L = settingsModals.prefs;
    auto& scroll = hover.scrolls.preferencesScroll;
    {
        const float grab = L.grab;
        const bool dragging = L.dragging;
        L = {};
        L.grab = grab;
        L.dragging = dragging;
    }
    const float s = uiScale();
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    const auto titleFont = makeJuraSemiBoldFont (21.0f), tabFont = makeSairaSemiBoldFont (14.5f);
    const float T = std::max (4.0f * s + titleFont.getHeight(), 24.0f * s);
    const float tabH = std::max (8.0f * s + makeJuraSemiBoldFont (14.0f).getHeight(), 22.0f * s);
    // The panel leaves 16s on either side and is at most 580s wide, but never below 240 pixels. At
    // s = 1 a 1000 pixel roll gives w = 580 and x = 210.
    const float w = std::min (std::max (W - 32.0f * s, 240.0f), 580.0f * s);
    const float x = std::floor ((W - w) / 2.0f);
    const float cw = std::max (w - 52.0f * s, 40.0f), left = x + 26.0f * s;
    // Height above the page: an 18s margin, the title, 8s, the tabs, 8s. The tab row's ty below
    // adds up the same parts, so change both together.
    const float hh = T + 18.0f * s + 8.0f * s + tabH + 8.0f * s;
    L.panel = { x, 0.0f, w, 0.0f };

    // Measure the pages, then place the panel: its height is the tallest page's, so the tab row
    // stays where it is while the pages change.
    const auto measure = [this, &g] (int page)
    {
        juce::Graphics::ScopedSaveState state (g);
        // An empty clip keeps the measuring pass from painting anything.
        g.reduceClipRegion (juce::Rectangle<int>());
        // Swaps the page setting in memory for the duration of one measurement and restores it on
        // leaving the scope, without going through set().
        const juce::ScopedValueSetter<int> shown (AppSettings::getInstance().prefsTab2, page);
        return drawPreferencePage (g, true, 0.0f);
    };
    const int selected = juce::jlimit (0, 4, AppSettings::getInstance().prefsTab2);
    float tallest = 0.0f;
    for (int page = 0; page < 5; ++page)
        tallest = std::max (tallest, measure (page));
    // The tallest page decides the panel's height, but the selected page's own height c decides
    // how far it scrolls. With 400 visible, a page of 300 does not scroll, while one of 700
    // scrolls by 300.
    const float c = measure (selected);
    const float h = std::min (std::max (H - 32.0f * s, 160.0f * s), hh + tallest + 16.0f * s);
    const float y = std::floor ((H - h) / 2.0f);
    L.panel = { x, y, w, h };
    const float v = std::max (0.0f, h - hh - 16.0f * s);
    const float contentTop = y + hh;
    L.content = { x, contentTop, w, v };
    L.maxScroll = std::max (0.0f, c - v);
    hover.scrolls.preferencesMaxScroll = L.maxScroll;
    // Limited again at each paint, since a smaller page or a larger window can leave the old
    // offset beyond the new end.
    scroll = juce::jlimit (0.0f, L.maxScroll, scroll);

    const auto accent = getTheme().getAccentColour();
    const auto mouse = settingsModals.mouse;
    const RollModalKit k { g, s, mouse, accent };
    drawModalBackdropAndPanel (g, getLocalBounds().toFloat(), L.panel, s, 5.0f * s, ModalFrame::scaled);

    // title and close
    L.close = drawModalCloseGlyph (k, x + w - 26.0f * s, y + 18.0f * s, T);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    tq::exactDrawText (g, "User Preferences",
                juce::Rectangle<float> (left, y + 18.0f * s, std::max (cw - L.close.getWidth() - 8.0f * s, 20.0f), T).toNearestInt(),
                juce::Justification::centredLeft, true);

    // tabs
    const int tab = juce::jlimit (0, 4, AppSettings::getInstance().prefsTab2);
    const float ty = y + 18.0f * s + T + 8.0f * s;
    // Five tabs share the width with four gaps of 3s. At s = 1 and cw = 528 each is 103.2 wide,
    // and the last one ends at 4 * 106.2 + 103.2 = 528.
    const float tw = (cw - 12.0f * s) / 5.0f;
    g.setColour (juce::Colour (0xFF2A3446));
    // The rule straddles the bottom edge of the tabs across the whole panel. It goes first so that
    // the selected tab can cover its part of it.
    g.fillRect (x, ty + tabH - s / 2.0f, w, s);
    const float radius = std::min ((tabH - 0.75f * s) / 2.0f, 5.0f * s);
    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<float> r (left + static_cast<float> (i) * (tw + 3.0f * s), ty, tw, tabH);
        L.tabs[static_cast<size_t> (i)] = r;
        const bool selected = i == tab, hovered = ! selected && r.contains (mouse);
        const auto path = tabPath (r, radius, 0.75f * s);
        if (selected)
        {
            g.setColour (juce::Colour (0xFF0D1120));
            g.fillPath (path);
            // The cast selects the byte overload of withAlpha: 0x8C is 140 of 255, about 0.55.
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x8C)));
            g.strokePath (path, juce::PathStrokeType (1.4f * s));
            g.setColour (juce::Colour (0xFF0D1120));
            // Covers the rule beneath the selected tab so that the tab opens into the page. It
            // stays s short of both sides to spare the outline there.
            g.fillRect (r.getX() + s, r.getBottom() - 2.0f * s, tw - 2.0f * s, 3.0f * s);
        }
        else
        {
            g.setColour (juce::Colour (hovered ? 0xFF141A2Au : 0xFF0A0D16u));
            g.fillPath (path);
            g.setColour (juce::Colour (hovered ? 0xFF3B4A63u : 0xFF222B3Cu));
            g.strokePath (path, juce::PathStrokeType (0.8f * s));
        }
        g.setFont (tabFont);
        g.setColour (selected ? juce::Colours::white : juce::Colour (hovered ? 0xFFC7D2E2u : 0xFF7F8EA6u));
        tq::exactDrawText (g, kTabNames[i], r.toNearestInt(), juce::Justification::centred, true);
    }

    // the page, clipped to the content area
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (L.content.toNearestInt());
        // Scrolling moves the page's top above the content area by the offset, and the clip cuts
        // off whatever leaves it.
        drawPreferencePage (g, false, contentTop - scroll);
    }

    // scrollbar and edge fades
    if (L.maxScroll > 0.0f && v > 0.0f)
    {
        const float t = std::max (3.0f * s, 3.0f);
        const float sx = x + w - 13.0f * s - t / 2.0f;
        g.setColour (juce::Colour (0x15FFFFFF));
        g.fillRoundedRectangle (sx, contentTop, t, v, t / 2.0f);
        // The thumb takes the visible share of the track, with a minimum of 20s so it can still be
        // grabbed. With v = 300 and c = 600 it is 150 high, and at scroll 150 of 300 it sits 75
        // below the track's top. c cannot be zero here, because a positive maxScroll means c > v.
        const float th = std::max (v * v / c, 20.0f * s);
        L.thumb = { sx, contentTop + scroll / L.maxScroll * (v - th), t, th };
        g.setColour (accent.withAlpha (L.dragging ? 0.85f : 0.55f));
        g.fillRoundedRectangle (L.thumb, t / 2.0f);
        // The hit area reaches 5s beyond the thin bar on both sides.
        L.track = { sx - 5.0f * s, contentTop, 10.0f * s + t, v };
    }
    else
    {
        // With nothing to scroll, a drag in progress ends; track and thumb stay empty from the
        // reset above.
        L.dragging = false;
    }
    const float fade = std::min (v / 4.0f, 14.0f * s);
    const float o = std::max (s, 1.0f);
    // The half pixel of tolerance keeps rounding from showing a fade at the very end of the page.
    if (scroll < L.maxScroll - 0.5f)
    {
        // Both stops share one RGB value and differ only in alpha, so the fade changes opacity
        // without shifting in tint.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x00060A12), 0.0f, contentTop + v - fade, juce::Colour (0xE0060A12),
                                                 0.0f, contentTop + v, false));
        g.fillRect (x + o, contentTop + v - fade, w - 2.0f * o, fade);
    }
    if (scroll > 0.5f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xE00E1220), 0.0f, contentTop, juce::Colour (0x000E1220), 0.0f,
                                                 contentTop + fade, false));
        g.fillRect (x + o, contentTop, w - 2.0f * o, fade);
    }

    // what the hover reads
    auto& regions = hover.regions;
    regions.preferencesControls.clear();
    regions.preferencesControls.push_back (L.close);
    regions.preferencesControls.push_back (L.track);
    for (const auto& r : L.tabs)
        regions.preferencesControls.push_back (r);
    // Speed sliders are left out because they go into their own list below. The other rows are cut
    // to the content area, so a part scrolled out of view does not count as hovered.
    for (const auto& row : L.rows)
        if (row.control != PrefControl::speedSlider)
            regions.preferencesControls.push_back (row.rect.getIntersection (L.content));
    regions.preferencesSliders.assign (L.speedTracks.begin(), L.speedTracks.end());
}

// Clears whatever a drag left behind along with the open flag: the next opening starts at the top,
// and a held slider of -1 makes dragPreferences pass.
void PianoRollEditor::closePreferences()
{
    preferencesOpen = false;
    hover.scrolls.preferencesScroll = 0.0f;
    hover.regions.heldPreferencesSlider = -1;
    settingsModals.prefs.dragging = false;
    repaint();
}

// Works on the rectangles stored by the last paint, testing close button, scrollbar, tabs and rows
// in that order. While the modal is open every press is claimed, even one that hits nothing.
bool PianoRollEditor::pressPreferencesModal (const RollPointer& p)
{
    if (! preferencesOpen)
        return false;
    auto& L = settingsModals.prefs;
    auto& scroll = hover.scrolls.preferencesScroll;
    const auto at = p.position;
    if (L.close.contains (at))
    {
        closePreferences();
        return true;
    }
    if (L.maxScroll > 0.0f && L.track.contains (at))
    {
        const float th = L.thumb.getHeight();
        // A press on the track beside the thumb first centres the thumb on the pointer, as far as
        // the ends allow. With a track of 300, a thumb of 150 and maxScroll 300, pressing at 200
        // scrolls to (200 - 75) / 150 * 300 = 250.
        if (at.y < L.thumb.getY() || at.y > L.thumb.getBottom())
            scroll = juce::jlimit (0.0f, L.maxScroll,
                                   (at.y - L.track.getY() - th / 2.0f) / std::max (1.0f, L.track.getHeight() - th) * L.maxScroll);
        // The thumb's top is recomputed because the stored thumb still shows the offset from
        // before the jump. In the example it is 125, so the grab is 75 and the first drag step
        // does not make the page leap.
        const float thumbTop = L.track.getY() + scroll / L.maxScroll * (L.track.getHeight() - th);
        L.grab = juce::jlimit (0.0f, th, at.y - thumbTop);
        L.dragging = true;
        repaint();
        return true;
    }
    for (int i = 0; i < 5; ++i)
        if (L.tabs[static_cast<size_t> (i)].contains (at))
        {
            AppSettings::getInstance().set (&AppSettings::prefsTab2, i);
            scroll = 0.0f;
            repaint();
            return true;
        }
    // Rows keep their full rectangles even when scrolled away, so the content area is tested
    // first. The hit is copied, which keeps it valid for the handler even if the row list is
    // rebuilt.
    if (L.content.contains (at))
        for (const auto hit : L.rows)
            if (hit.rect.contains (at))
            {
                pressPreferenceRow (hit, p);
                return true;
            }
    if (! L.panel.contains (at))
        closePreferences();
    return true;
}

// Serves two kinds of drag: the scrollbar, once a press has set dragging, and otherwise the speed
// slider being held.
RollDragResult PianoRollEditor::dragPreferences (RollPanelDrag panel, const RollPointer& p)
{
    if (! preferencesOpen)
        return RollDragResult::pass;
    auto& L = settingsModals.prefs;
    if (panel == RollPanelDrag::preferencesScroll)
    {
        if (! L.dragging)
            return RollDragResult::pass;
        const float travel = std::max (1.0f, L.track.getHeight() - L.thumb.getHeight());
        // Inverts the thumb placement of the paint: the pointer less the grab is the thumb's top,
        // and its share of the travel is the share of maxScroll.
        hover.scrolls.preferencesScroll = juce::jlimit (0.0f, L.maxScroll, (p.position.y - L.grab - L.track.getY()) / travel * L.maxScroll);
        return RollDragResult::done;
    }
    const int held = hover.regions.heldPreferencesSlider;
    if (held < 0 || held > 2)
        return RollDragResult::pass;
    const auto& track = L.speedTracks[static_cast<size_t> (held)];
    // Slider tracks are emptied at each paint before the page is drawn, so an empty one has no
    // width to measure against and the drag stops.
    if (track.isEmpty())
        return RollDragResult::stop;
    // A track starting at 100 and 200 wide gives 0.25 for a pointer at 150; a pointer beyond the
    // ends gives a value outside 0..1.
    setInputSpeedFromSlider (held, (p.position.x - track.getX()) / std::max (1.0f, track.getWidth()));
    panelSliders.settingsSliderChanged = true;
    return RollDragResult::done;
}

} // namespace tq
