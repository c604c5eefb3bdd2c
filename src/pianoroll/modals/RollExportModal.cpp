// The export modal: drawn over the whole roll in its design units (RollExportZoom.h), its MIDI
// tab recording the rectangles (in roll pixels) that the press, drag and hover handlers test.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollExportSynthLink.h"
#include "pianoroll/modals/RollExportTexts.h"
#include "pianoroll/modals/RollExportZoom.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/OwnerShownPanel.h"
#include "ui/RollColours.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <utility>

namespace tq
{
namespace
{

// In roll pixels from the press point; a move of exactly 5 is still a click.
constexpr float kDragThreshold = 5.0f;

// The position is the format number that the setting stores and resolveExportMidiFormat returns,
// so these names, the descriptions below and the format rows must keep one order.
const char* const kFormatNames[] = { "Notes only", "Note steps", "Bend lane", "MPE", "Multi-channel" };
const char* const kFormatDescriptions[] = {
    "The note rows, no bends. Notation, sharing.",
    "Bends as runs of semitone notes on ch1. FL piano roll, any synth.",
    "Notes on ch1 + one pitch wheel. Non-MPE synths with a bend range.",
    "Per-note bends, expression on ch2-16. Ableton, Bitwig, Cubase, Reaper.",
    "Notes rotate over a channel range. Hardware, FL's per-channel import.",
};
// The smallest print: the Saira size 11 px high at 100 %.
constexpr float kSmallPrint = 9.7f;
// The position is the stored exportMidiRange; 3 is the song, which exportRequestOf in the drag-out
// code tests by number. The hints below run in parallel and say why a range cannot be chosen.
const char* const kRangeNames[] = { "All", "Loop", "Selection", "Song" };
const char* const kRangeHints[] = { "", "Set a loop first (drag on the ruler)", "Select some notes first",
                                    "Song needs the Playlist driving playback" };
// Same order as the arrays in checkValue and flipCheck; moving one entry alone would make a box
// show or flip another option.
const char* const kCheckLabels[] = { "Include Pressure (aftertouch)", "Include Slide (CC74)", "Include Pan (CC10)",
                                     "One track per channel (FL, Logic and Reaper split these)" };
const char* const kTabNames[] = { "MIDI", "Audio", "Sketch" };

// Shared drawing helpers. Only font sizes go through scale; rectangles, radii and line widths are
// used as given, in the coordinates of the current transform.
struct Painter
{
    juce::Graphics& g;
    float scale;

    void text (const juce::String& t, juce::Colour c, float size, bool bold, juce::Rectangle<float> r,
               juce::Justification j = juce::Justification::centredLeft) const
    {
        g.setColour (c);
        g.setFont (bold ? makeSairaBoldFont (size * scale) : makeSairaRegularFont (size * scale));
        g.drawText (t, r, j, true);
    }

    void box (juce::Rectangle<float> r, float radius, juce::Colour fill, juce::Colour outline, float width = 1.0f) const
    {
        g.setColour (fill);
        g.fillRoundedRectangle (r, radius);
        g.setColour (outline);
        g.drawRoundedRectangle (r, radius, width);
    }
};

bool checkValue (int i)
{
    const auto& s = AppSettings::getInstance();
    const bool values[] = { s.exportIncludePressure, s.exportIncludeSlide, s.exportIncludePan, s.exportOneTrackPerChannel };
    return values[juce::jlimit (0, 3, i)];
}

void flipCheck (int i)
{
    auto& s = AppSettings::getInstance();
    // Pointers to members let one line flip any of the four options, and let the change go through
    // set instead of a direct write to the field.
    bool AppSettings::*const members[] = { &AppSettings::exportIncludePressure, &AppSettings::exportIncludeSlide,
                                           &AppSettings::exportIncludePan, &AppSettings::exportOneTrackPerChannel };
    const auto member = members[juce::jlimit (0, 3, i)];
    s.set (member, ! (s.*member));
}

} // namespace

juce::String exportRangeName (int range)
{
    // Out-of-range values are clamped rather than refused: -1 reads as "All" and 7 as "Song".
    return kRangeNames[juce::jlimit (0, 3, range)];
}

juce::String exportFormatDescription (int format)
{
    return kFormatDescriptions[juce::jlimit (0, 4, format)];
}

juce::String exportMultiChannelNote (int low, int high)
{
    return "Notes on Auto rotate over channels " + juce::String (low) + "-" + juce::String (high)
           + " (the Multi-channel range); pinned notes keep theirs.";
}

int PianoRollEditor::selectedExportRange() const
{
    // The stored choice is not rewritten when it is unavailable. With Loop stored and no loop set
    // this gives All, and Loop comes back by itself once a loop exists.
    const int stored = AppSettings::getInstance().exportMidiRange;
    return stored >= 0 && stored <= 3 && isExportRangeAvailable (stored) ? stored : kExportAll;
}

bool PianoRollEditor::canExportAudio() const
{
    // An unset hook counts as no audio, which disables the button and shows the synth warning.
    return exportModal.canRenderAudio && exportModal.canRenderAudio();
}

void PianoRollEditor::drawExportModal (juce::Graphics& g)
{
    auto& m = exportModal;
    // Emptied on every paint, so controls that this paint does not draw, such as the bend buttons
    // for "Notes only" or all of them on the other tabs, keep an empty rectangle and cannot be
    // hit.
    m.controls.fill ({});
    const auto& theme = getTheme();
    g.fillAll (juce::Colour (0xBB0A0A14));
    // Drawn in design units at their 100 % size; the zoom grows the whole box with the scale.
    const float z = exportModalZoom (*this);
    const auto b = exportModalDesignBounds (*this);
    const float shown = exportModalShownHeight (*this);
    {
        // The zoom lasts for this block only; the rectangles converted after it are computed, not
        // drawn, and need no transform.
        const juce::Graphics::ScopedSaveState zoomed (g);
        g.addTransform (juce::AffineTransform::scale (z));
        const Painter p { g, 1.0f / uiScale() };
        p.box (b.withHeight (shown), 8.0f, theme.getShadedBackground(), theme.getRaisedBackground(), 1.5f);
        // Each band of the box in its place: the header, the rows scrolled between, the buttons.
        const auto l = exportModalLayout (*this);
        // With room for the whole box one pass is enough. Otherwise the full contents are drawn
        // once for each visible band, each pass clipped to its band, so the header and buttons
        // stay put while the rows move between them.
        if (shown >= l.height)
            drawExportModalContents (g);
        else
            for (const float y : { 0.0f, ExportModalLayout::kHeaderHeight, l.height - ExportModalLayout::kFooterHeight })
            {
                // The y passed in only picks the band: 0 lies in the header, the header's height
                // is the first point of the rows, and the last value is the first point of the
                // footer.
                const auto band = exportModalBandOf (*this, y);
                if (band.bottom <= band.top)
                    continue;
                const juce::Graphics::ScopedSaveState clipped (g);
                // The clip is set before the shift, so it stays at the band's place in the box
                // while the contents move beneath it.
                g.reduceClipRegion (juce::Rectangle<float> (b.getX(), b.getY() + band.top, b.getWidth(), band.bottom - band.top)
                                        .toNearestInt());
                g.addTransform (juce::AffineTransform::translation (0.0f, -band.lift));
                drawExportModalContents (g);
            }
        if (const float most = exportModalMaxScroll (*this); most > 0.0f)
        {
            // Where the rows are scrolled to, along the box's right edge.
            const float top = b.getY() + ExportModalLayout::kHeaderHeight + 4.0f;
            const float track = shown - ExportModalLayout::kHeaderHeight - ExportModalLayout::kFooterHeight - 8.0f;
            // The thumb's share of the track is the visible part of the whole: a track of 200 with
            // 100 left to scroll gives 200 * 200 / 300, about 133. It is never shorter than 24, so
            // it stays visible in long contents.
            const float thumb = std::max (24.0f, track * track / (track + most));
            g.setColour (theme.getSecondaryTextColour().withAlpha (0.18f));
            g.fillRoundedRectangle ({ b.getRight() - 8.0f, top, 4.0f, track }, 2.0f);
            g.setColour (theme.getAccentColour().withAlpha (0.8f));
            // The thumb travels over what it leaves free of the track: at scroll 0 it sits at the
            // top, at the greatest scroll its lower end meets the track's end.
            g.fillRoundedRectangle ({ b.getRight() - 8.0f, top + (track - thumb) * exportModalScroll (*this) / most, 4.0f, thumb }, 2.0f);
        }
    }
    // Kept in roll pixels, where the handlers' points are, and only where they are shown.
    for (auto& r : m.controls)
        r = exportModalShownArea (*this, r);
}

// Draws the box as if nothing were scrolled and may run several times in one paint, so it must not
// change state beyond the control rectangles, which come out the same each time. They are recorded
// in design units; drawExportModal converts them afterwards.
void PianoRollEditor::drawExportModalContents (juce::Graphics& g)
{
    auto& m = exportModal;
    const auto& theme = getTheme();
    const bool light = theme.isLightSkin();
    const auto accent = theme.getAccentColour();
    const auto panel = theme.getPanelColour();
    const auto shade = getPanelShade (theme);
    const auto secondary = theme.getSecondaryTextColour();
    const auto textColour = theme.getTextColour();
    const Painter p { g, 1.0f / uiScale() };
    const auto b = exportModalDesignBounds (*this);
    const auto l = exportModalLayout (*this);
    // The layout's rectangles are relative to the box's corner; this moves them to where the box
    // lies.
    const auto at = [&b] (juce::Rectangle<float> r) { return r + b.getPosition(); };
    {
        juce::Path header;
        header.addRoundedRectangle (b.getX(), b.getY(), b.getWidth(), 36.0f, 8.0f, 8.0f, true, true, false, false);
        g.setColour (theme.getCurrentSkin().getHeaderOrCustom());
        g.fillPath (header);
        g.setColour (shade);
        g.fillRect (juce::Rectangle<float> (b.getX(), b.getY() + 36.0f, b.getWidth(), 1.0f));
    }
    p.text ("Export", textColour, 14.0f, true, { b.getX() + 16.0f, b.getY(), l.width - 50.0f, 36.0f });
    p.text (juce::String::fromUTF8 ("\xc3\x97"), secondary, 14.0f, true, at (l.closeGlyph), juce::Justification::centred);

    for (int i = 0; i < 3; ++i)
    {
        // The press handler takes the tabs from the same function, so what is drawn and what is
        // hit stay together.
        const auto r = at (ExportModalLayout::tab (i));
        const bool active = i == exportModalTab;
        if (active)
            p.box (r, 4.0f, accent.withAlpha (0.25f), accent, 1.2f);
        else
            p.box (r, 4.0f, panel, shade);
        const auto colour = active ? (light ? juce::Colour (17, 17, 17) : juce::Colour (241, 245, 249))
                                   : (light ? juce::Colour (85, 85, 85) : juce::Colour (176, 190, 197));
        p.text (kTabNames[i], colour, 11.0f, true, r, juce::Justification::centred);
    }

    const float x0 = b.getX() + l.x0;
    // The running top edge of the next item; each part below adds its own height, so a changed
    // step moves everything after it.
    float y = b.getY() + 84.0f;
    const auto cancel = at (l.cancel), main = at (l.main);
    // A disabled main button is only drawn dimmer. The press handler asks canExportAudio again
    // before it acts, so the look alone blocks nothing.
    auto drawButtons = [&] (const juce::String& label, bool enabled) {
        p.box (cancel, 5.0f, panel, shade);
        p.text ("Cancel", secondary, 11.0f, true, cancel, juce::Justification::centred);
        if (enabled)
        {
            p.box (main, 5.0f, accent.withAlpha (0.85f), accent);
            p.text (label, juce::Colours::white, 11.0f, true, main, juce::Justification::centred);
        }
        else
        {
            p.box (main, 5.0f, panel, shade);
            p.text (label, secondary.withMultipliedAlpha (0.4f), 11.0f, true, main, juce::Justification::centred);
        }
    };

    // This tab and the sketch tab return early and record no controls; their buttons are hit
    // through the layout in exportModalPress.
    if (exportModalTab == kExportTabAudio)
    {
        p.text ("Audio Export", textColour, 11.0f, true, { x0, y, 200.0f, 18.0f });
        y += 28.0f;
        p.text ("Renders your full chain - synth, effects and master level.", secondary, 12.0f, false, { x0 + 8.0f, y, 350.0f, 18.0f });
        y += 28.0f;
        const bool canRender = canExportAudio();
        if (! canRender)
        {
            const juce::Colour amber (0xFFF59E0B);
            // The place and size of this box are repeated in exportSynthLinkArea, which makes it
            // clickable; change both together.
            p.box ({ x0, y, 480.0f, 44.0f }, 6.0f, amber.withAlpha (0.2f), amber);
            const auto line = juce::String::fromUTF8 ("\xe2\x9a\xa0") + "  Load a synth to enable audio export";
            p.text (line, amber, 11.0f, true, { x0 + 12.0f, y, 456.0f, 44.0f });
            // Underlined as a link: a click opens the Synth page.
            const auto font = makeSairaBoldFont (11.0f * p.scale);
            g.setColour (amber.withAlpha (0.7f));
            // The box is 44 high, so y + 22 is the text's middle, and half a font height below it
            // is the underline. The width stops at 456, where the text itself is cut off.
            g.fillRect (juce::Rectangle<float> (x0 + 12.0f, y + 22.0f + font.getHeight() / 2.0f,
                                                std::min (456.0f, font.getStringWidthFloat (line)), 1.0f));
            y += 52.0f;
        }
        p.text ("Format, bit depth and sample rate are chosen after Export Audio.", secondary, 10.0f, false,
                { x0 + 8.0f, y + 8.0f, 472.0f, 16.0f });
        drawButtons ("Export Audio...", canRender);
        return;
    }
    if (exportModalTab == kExportTabSketch)
    {
        p.text ("Sketch Export", textColour, 11.0f, true, { x0, y, 200.0f, 18.0f });
        y += 28.0f;
        p.text ("Save as .tq (native Tonquill format)", secondary, 12.0f, false, { x0 + 8.0f, y, 400.0f, 18.0f });
        y += 24.0f;
        p.text ("Preserves all notes, pitch curves, expression data,", secondary, 10.5f, false, { x0 + 8.0f, y, 400.0f, 14.0f });
        p.text ("colors, gradients, chop settings, and CC automation.", secondary, 10.5f, false, { x0 + 8.0f, y + 16.0f, 400.0f, 14.0f });
        drawButtons ("Save Sketch...", true);
        return;
    }

    // MIDI tab
    const int mode = resolveExportMidiFormat();
    p.text ("Format", secondary, 11.0f, true, { x0, y, 200.0f, 18.0f });
    y += 22.0f;
    for (int i = 0; i < 5; ++i, y += 24.0f)
    {
        // The whole row is the target, description included, not just the circle. The selected row
        // is the resolved format, so an automatic choice shows up as selected too.
        m.controls[static_cast<size_t> (kExportFormatRow0 + i)] = { x0, y, l.columnWidth, 24.0f };
        const bool selected = i == mode;
        g.setColour (selected ? accent : shade);
        g.drawEllipse ({ x0 + 6.0f, y + 6.0f, 12.0f, 12.0f }, 1.2f);
        if (selected)
        {
            g.setColour (accent);
            g.fillEllipse ({ x0 + 9.0f, y + 9.0f, 6.0f, 6.0f });
        }
        p.text (kFormatNames[i], textColour, 11.5f, true, { x0 + 26.0f, y, 100.0f, 24.0f });
        p.text (exportFormatDescription (i), juce::Colours::grey, kSmallPrint, false, { x0 + 128.0f, y, l.descriptionWidth, 24.0f });
    }
    // The options' column: under the formats, or beside them with the range label in its row.
    const float xr = b.getX() + l.x1, wr = l.columnWidth;
    if (l.twoColumns)
    {
        // Back up to the first row's height, since the options stand beside the formats. In one
        // column they follow instead: 84 + 22 + 5 * 24 + 8 puts the label at 234 and the chips at
        // 254.
        y = b.getY() + 84.0f;
        p.text ("Range", secondary, 11.0f, true, { xr, y, 50.0f, 22.0f });
    }
    else
    {
        y += 8.0f;
        p.text ("Range", secondary, 11.0f, true, { xr, y, 200.0f, 18.0f });
        y += 20.0f;
    }
    // The range in effect, not the stored one, so the lit chip is the one an export would use.
    const int range = selectedExportRange();
    for (int i = 0; i < 4; ++i)
    {
        // Chips are 4 apart in both layouts: steps of 62 for a width of 58, or 96 for 92. The last
        // one ends 296 from the column's left in two columns, and 386 in one.
        const auto r = l.twoColumns ? juce::Rectangle<float> (xr + 52.0f + static_cast<float> (i) * 62.0f, y, 58.0f, 22.0f)
                                    : juce::Rectangle<float> (xr + 6.0f + static_cast<float> (i) * 96.0f, y, 92.0f, 22.0f);
        // Recorded for unavailable ranges as well, so that a press on a dimmed chip can show its
        // hint.
        m.controls[static_cast<size_t> (kExportRangeChip0 + i)] = r;
        if (i == range)
            p.box (r, 4.0f, accent.withAlpha (0.25f), accent);
        else
            p.box (r, 4.0f, panel, shade);
        const auto colour = isExportRangeAvailable (i) ? textColour : textColour.withMultipliedAlpha (0.45f);
        p.text (exportRangeName (i), colour, 10.5f, true, r, juce::Justification::centred);
    }
    y += l.twoColumns ? 28.0f : 32.0f;

    if (mode >= 2)
    {
        // (the two-column box packs the row: label, value, minus, plus and note)
        const float valueX = l.twoColumns ? 104.0f : 150.0f, noteX = l.twoColumns ? 204.0f : 254.0f;
        // Bend lane, MPE and multi-channel write pitch bends, so the bend range appears from
        // format 2 up; below that its two buttons stay without a target.
        g.setColour (shade.withMultipliedAlpha (0.4f));
        g.fillRect (juce::Rectangle<float> (xr, y, wr, 1.0f));
        y += l.twoColumns ? 6.0f : 8.0f;
        p.text ("Pitch bend range", textColour, 11.0f, true, { xr + 6.0f, y, valueX - 10.0f, 18.0f });
        p.text (juce::String (AppSettings::getInstance().exportBendRange) + " st", textColour, 11.0f, true,
                { xr + valueX, y, 48.0f, 18.0f }, juce::Justification::centred);
        // The value takes 48 from valueX, the minus starts at 52 and ends at 72, and the plus
        // starts at 75, so no two of them overlap.
        const juce::Rectangle<float> minus (xr + valueX + 52.0f, y, 20.0f, 18.0f), plus (xr + valueX + 75.0f, y, 20.0f, 18.0f);
        m.controls[kExportBendMinus] = minus;
        m.controls[kExportBendPlus] = plus;
        p.box (minus, 3.0f, panel, shade);
        p.box (plus, 3.0f, panel, shade);
        p.text (juce::String::fromUTF8 ("\xe2\x88\x92"), textColour, 12.0f, true, minus, juce::Justification::centred);
        p.text ("+", textColour, 12.0f, true, plus, juce::Justification::centred);
        p.text ("written as RPN 0 so the DAW decodes the bends", secondary, kSmallPrint, false,
                { xr + noteX, y, l.twoColumns ? wr - noteX : 220.0f, 18.0f });
        y += 24.0f;
    }
    if (mode >= 3)
    {
        for (int i = 0; i < 4; ++i, y += 20.0f)
        {
            // Rows are 20 apart but the target is 16 high, so a press in the gap between two
            // options flips neither.
            m.controls[static_cast<size_t> (kExportCheckPressure + i)] = { xr + 6.0f, y, 234.0f, 16.0f };
            const juce::Rectangle<float> tick (xr + 6.0f, y + 1.0f, 14.0f, 14.0f);
            if (checkValue (i))
            {
                p.box (tick, 2.0f, accent.withAlpha (0.3f), accent);
                juce::Path mark;
                mark.startNewSubPath (xr + 9.0f, y + 8.0f);
                mark.lineTo (xr + 12.0f, y + 11.0f);
                mark.lineTo (xr + 17.0f, y + 4.5f);
                g.setColour (accent);
                g.strokePath (mark, juce::PathStrokeType (1.6f));
            }
            else
                p.box (tick, 2.0f, panel, shade);
            // (to the panel's inner edge: the longest label needs more than its row at 125 %)
            p.text (kCheckLabels[i], textColour, 11.0f, false, { xr + 26.0f, y, wr - 26.0f, 16.0f });
        }
    }
    if (mode == 4 && processor != nullptr)
        p.text (exportMultiChannelNote (processor->multiChLo.load(), processor->multiChHi.load()), secondary, kSmallPrint, false,
                { xr + 6.0f, y, wr - 12.0f, 16.0f });

    const auto drag = at (l.drag);
    // Recorded for the press, which arms a drag, and for exportModalMove, which lights the area up
    // through dragHover.
    m.controls[kExportDragArea] = drag;
    if (m.dragHover)
        p.box (drag, 6.0f, accent.withAlpha (0.15f), accent);
    else
        p.box (drag, 6.0f, panel, shade);
    p.text (juce::String::fromUTF8 ("\xe2\x99\xab") + "   Drag to your DAW", m.dragHover ? accent : secondary, 13.0f, true, drag,
            juce::Justification::centred);
    // Needed on this tab because its presses are tested against the recorded rectangles, Cancel
    // and Export included.
    m.controls[kExportCancel] = cancel;
    m.controls[kExportToFile] = main;
    drawButtons ("Export to File...", true);
}

void PianoRollEditor::openExportModal (int tab)
{
    // A negative tab reopens the modal on the tab used last.
    if (tab >= 0)
        exportModalTab = tab;
    // Only a fresh opening goes back to the top; a call while the modal is open changes the tab
    // and keeps the scroll position.
    if (! exportModalOpen)
        exportModal.scroll = 0.0f;
    // (a panel whose owner shows it aside from the roll's modals itself, as the mixer, is left to it)
    if (! exportModalOpen)
        for (auto* child : getChildren())
            if (child->isVisible() && ! isShownByItsOwner (*child))
            {
                // Only panels visible at this moment are remembered, so closing does not bring up
                // one that was hidden before. A second call while open skips the loop and leaves
                // the list as it is.
                exportModal.hiddenPanels.emplace_back (child);
                child->setVisible (false);
            }
    exportModalOpen = true;
    repaint();
}

void PianoRollEditor::closeExportModal()
{
    exportModalOpen = false;
    exportModal.dragHover = false;
    // The list is emptied before any panel is shown, so a second close finds nothing to restore. A
    // panel that was deleted meanwhile, or moved to another parent, is left alone.
    for (auto& panel : std::exchange (exportModal.hiddenPanels, {}))
        if (panel != nullptr && panel->getParentComponent() == this)
            panel->setVisible (true);
    repaint();
}

// Takes the point in roll pixels and returns true for every press, so nothing beneath the modal
// gets one. Tabs, the close glyph and the buttons of two tabs are tested in design units; the MIDI
// tab's controls are tested in roll pixels.
bool PianoRollEditor::exportModalPress (juce::Point<float> point)
{
    auto& m = exportModal;
    // Each press starts with no drag armed, even if the release of the last one was never
    // delivered.
    m.pressInDragArea = false;
    m.dragStarted = false;
    m.pressPoint = point;
    const auto b = exportModalDesignBounds (*this);
    const auto l = exportModalLayout (*this);
    const auto at = exportModalDesignPoint (*this, point);  // in the design units of b
    auto close = [this] { closeExportModal(); };

    // A press outside the box closes the modal and is used up by that.
    if (! getExportModalBounds().toFloat().contains (point))
        close();
    else if ((l.closeGlyph + b.getPosition()).contains (at))
        close();
    else
    {
        bool handled = false;
        for (int i = 0; i < 3 && ! handled; ++i)
            if ((ExportModalLayout::tab (i) + b.getPosition()).contains (at))
            {
                exportModalTab = i;
                handled = true;
            }
        const auto cancel = l.cancel + b.getPosition(), main = l.main + b.getPosition();
        // A press that has just chosen the MIDI tab is already handled and goes no further, so it
        // cannot also hit a control of that tab.
        if (! handled && exportModalTab == kExportTabMidi)
            exportModalMidiPress (point);
        else if (! handled && cancel.contains (at))
            close();
        else if (! handled && main.contains (at))
        {
            if (exportModalTab == kExportTabSketch)
            {
                // Closed before the hook runs, so the hidden panels are back and the modal is gone
                // when the hook takes over.
                close();
                if (onSaveSketchAs)
                    onSaveSketchAs();
            }
            else if (canExportAudio())
            {
                // Reached only when audio can be rendered; otherwise a press on the dimmed button
                // leaves the modal open.
                close();
                if (onExportAudio)
                    onExportAudio();
            }
        }
    }
    repaint();
    return true;
}

void PianoRollEditor::exportModalMidiPress (juce::Point<float> point)
{
    auto& m = exportModal;
    auto& prefs = AppSettings::getInstance();
    int hit = -1;
    // Tests the rectangles of the last paint, in index order, and the first one that holds the
    // point wins. Controls not drawn then are empty and passed over.
    for (int i = 0; i < kExportControlCount && hit < 0; ++i)
        if (! m.controls[static_cast<size_t> (i)].isEmpty() && m.controls[static_cast<size_t> (i)].contains (point))
            hit = i;
    if (hit < 0)
        return;

    // The chain of comparisons relies on the order of the control indices: format rows, range
    // chips, bend buttons, check boxes, drag area. A new control in between needs its own branch
    // before the range that would swallow it.
    if (hit < kExportRangeChip0)
    {
        // The row index is stored as the format, which ends the automatic choice:
        // resolveExportMidiFormat returns it from now on.
        prefs.set (&AppSettings::exportMidiFormat, hit);
    }
    else if (hit < kExportBendMinus)
    {
        const int range = hit - kExportRangeChip0;
        // An unavailable range is not stored; the press only explains what is missing.
        if (isExportRangeAvailable (range))
        {
            prefs.set (&AppSettings::exportMidiRange, range);
        }
        else
            showHint (kRangeHints[range], 2500);
    }
    else if (hit == kExportBendMinus || hit == kExportBendPlus)
    {
        prefs.set (&AppSettings::exportBendRange, prefs.exportBendRange + (hit == kExportBendPlus ? 1 : -1));
    }
    else if (hit < kExportDragArea)
        flipCheck (hit - kExportCheckPressure);
    else if (hit == kExportDragArea)
        m.pressInDragArea = true;
    else if (hit == kExportCancel)
        closeExportModal();
    else if (hit == kExportToFile)
    {
        // The modal closes first, as on the other tabs. The format depends on settings and
        // processor, not on the modal, so resolving it afterwards gives the same result.
        closeExportModal();
        if (onExportMidi)
            onExportMidi (resolveExportMidiFormat());
    }
}

void PianoRollEditor::exportModalDrag (juce::Point<float> point)
{
    auto& m = exportModal;
    if (! exportModalOpen || exportModalTab != kExportTabMidi || ! m.pressInDragArea || m.dragStarted
        || point.getDistanceFrom (m.pressPoint) <= kDragThreshold)
        return;
    // Set before the file is made, so further moves of the same press do not try again, even when
    // no file came of it.
    m.dragStarted = true;
    // The file is made once the pointer has passed the threshold, so a plain click on the area
    // writes nothing.
    const juce::File file (exportDragFile());
    if (! file.existsAsFile())
        return;
    // A set hook takes the place of the system drag. In the call below, false tells the target
    // that it may copy the file but not move it.
    if (m.startExternalDrag)
        m.startExternalDrag (file);
    else
        juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this);
}

void PianoRollEditor::exportModalRelease()
{
    exportModal.dragStarted = false;
    exportModal.pressInDragArea = false;
}

void PianoRollEditor::exportModalMove (juce::Point<float> point)
{
    auto& m = exportModal;
    // On the audio tab only the cursor depends on the pointer; the check below then returns, as
    // the drag area belongs to the MIDI tab.
    if (exportModalOpen && exportModalTab == kExportTabAudio && isShowing())
        setMouseCursor (exportModalCursorAt (point) == kExportCursorPointing ? juce::MouseCursor::PointingHandCursor
                                                                             : juce::MouseCursor::NormalCursor);
    if (! exportModalOpen || exportModalTab != kExportTabMidi)
        return;
    const bool hover = m.controls[kExportDragArea].contains (point);
    if (hover != m.dragHover)
    {
        // Repainted only when the pointer enters or leaves the area, not on every move.
        m.dragHover = hover;
        repaint();
    }
    if (! isShowing())  // cursors are made for the display only
        return;
    // The roll's own hand image: the framework's dragging-hand cursor decodes a GIF with an
    // out-of-bounds read on Linux.
    switch (exportModalCursorAt (point))
    {
        case kExportCursorDrag: setMouseCursor (toolArt.handCursor.get()); break;
        case kExportCursorPointing: setMouseCursor (juce::MouseCursor::PointingHandCursor); break;
        default: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

int PianoRollEditor::exportModalCursorAt (juce::Point<float> point) const
{
    const auto& m = exportModal;
    if (exportModalOpen && exportModalTab == kExportTabAudio)
        return exportSynthLinkArea (*this).contains (point) ? kExportCursorPointing : kExportCursorNormal;
    if (! exportModalOpen || exportModalTab != kExportTabMidi)
        return kExportCursorNormal;
    // Tested before the loop, which would also find the drag area among the controls and give it
    // the pointing hand.
    if (m.controls[kExportDragArea].contains (point))
        return kExportCursorDrag;
    for (const auto& r : m.controls)
        if (! r.isEmpty() && r.contains (point))
            return kExportCursorPointing;
    return kExportCursorNormal;
}

juce::Rectangle<float> exportSynthLinkArea (const PianoRollEditor& roll)
{
    // Empty unless the synth warning is on screen; an empty rectangle contains no point, so
    // callers need no further check.
    if (! roll.exportModalOpen || roll.exportModalTab != kExportTabAudio || roll.canExportAudio())
        return {};
    // As drawExportModal places it: under the heading and the description.
    const auto b = exportModalDesignBounds (roll);
    // The height 140 is the audio tab's 84 for the first row plus 28 each for the heading and the
    // description. The result is in roll pixels, cut to what is shown, like the recorded controls.
    return exportModalShownArea (roll, juce::Rectangle<float> (b.getX() + 20.0f, b.getY() + 140.0f, 480.0f, 44.0f));
}

} // namespace tq
