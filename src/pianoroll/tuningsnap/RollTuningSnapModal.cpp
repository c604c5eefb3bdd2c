// The Tuning Snap modal: drawn over the roll, its hit rectangles stored for the press, hover
// and wheel handlers of the next events.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/ExactText.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"

#include <algorithm>

namespace tq
{
namespace
{

// Eight entries, matching the division by 8 that sizes the chips in the modal; the ninth chip
// there is CUSTOM.
constexpr int kDivisionChips[] = { 12, 17, 19, 22, 24, 31, 41, 53 };

// Both endings bring their own leading space: with " note holds" and " notes hold", 1 gives "1
// note holds" and 3 gives "3 notes hold".
juce::String notesWord (int n, const char* one, const char* many) { return juce::String (n) + (n == 1 ? one : many); }

void fittedText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                 juce::Rectangle<float> r, int lines)
{
    g.setColour (colour);
    g.setFont (font);
    tq::exactDrawFittedText (g, text, r.toNearestInt(), juce::Justification::centredLeft, lines, 1.0f);
}

// The notice of the notes left on an older tuning; empty when there is none to show.
juce::String oldTuningNotice (int n, bool mts, bool blocked, bool snapOn, bool edo)
{
    // The order of the cases matters. A blocked grid is asked first, since RETUNE is of no use
    // there even when following a master; snap on or off then decides between RETUNE and RESET.
    // One note with snap on reads "1 note is tuned to an earlier setting - RETUNE brings it in
    // line (undoable)".
    if (n <= 0)
        return {};
    const juce::String are = n == 1 ? " note is" : " notes are";
    const juce::String them = n == 1 ? "it" : "them";
    if (blocked)
        return juce::String (n) + are + " still tuned; this grid can't RETUNE - RESET returns " + them
             + " to the grid (undoable)" + (mts ? "." : "");
    if (mts)
        return "The MTS-ESP master changed; " + notesWord (n, " note holds", " notes hold")
             + " its earlier tuning. RETUNE applies the current one (undoable).";
    if (snapOn)
        return juce::String (n) + are + " tuned to an earlier setting - RETUNE brings " + them + " in line (undoable)";
    return juce::String (n) + are + " still tuned while snap is off - RESET returns " + them
         + (edo ? " to the grid (undoable)" : " to 12-TET (undoable)");
}

} // namespace

// Works in three stages: it measures everything to find the list height, the panel size and the
// shrink factor, then paints downwards along the cursor top while storing the control rectangles,
// and last turns those into the roll's pixels. pressTuningSnapModal() tests against them, so a
// press refers to the picture last painted. The steps of top are also summed up in the height F; a
// row added or resized needs both places changed.
void PianoRollEditor::drawTuningSnapModal (juce::Graphics& g)
{
    auto& c = tuningSnapControl();
    auto& L = tuningSnapUi.layout;
    auto& scroll = hover.scrolls;
    // The preset rows and division chips are filled by appending, so they must start empty, or
    // entries of the last paint would stay and shift the indices.
    L = {};
    const float s = uiScale();
    const float Wr = static_cast<float> (getWidth()), Hr = static_cast<float> (getHeight());
    // Below the tool row, 10 px clear of it and of the roll's foot.
    const float top0 = static_cast<float> (std::max (0, toolbarH)) + 10.0f;
    const auto accent = getTheme().getAccentColour();
    const auto play = getTheme().getPlayColour();
    const auto& all = c.tuningList();
    // Presets come first in the list, and whatever follows numPresets is drawn under Custom. A
    // list shorter than that gives U = 0.
    const int B = std::min (static_cast<int> (all.size()), TuningLibrary::numPresets);
    const int U = static_cast<int> (all.size()) - B;

    // ---- conditions and sizes ----
    const bool mtsMode = tuneSnapOn && tuneSnapIdx == kFollowMtsEsp;
    const bool edo = isEdoGridActive();
    // An index outside the list leaves this null, which counts as a mismatch on an EDO grid. A
    // mismatch alone shows the band under the snap row; with snap on as well it blocks RETUNE.
    const Tuning* selected = tuneSnapIdx >= 0 && tuneSnapIdx < static_cast<int> (all.size()) ? &all[static_cast<size_t> (tuneSnapIdx)] : nullptr;
    const bool mismatch = edo && (selected == nullptr || ! selected->matchesDivisions (edoDivisions));
    const bool blocked = tuneSnapOn && mismatch;
    // A provisional width at full scale, used to decide whether the notice wraps. The final W is
    // computed after the shrink factor and is never smaller, so a notice that fits on one line
    // here still does then.
    const float W0 = std::min (Wr - 40.0f, 380.0f * s);
    const float CW0 = W0 - 36.0f * s;

    // Counts rows and headers the way the drawing loop below lays them out: one of each for
    // MTS-ESP, a header at each change of category, and nothing for the EDO presets. Ten other
    // presets in three categories and two custom tunings make 13 rows and 5 headers, so content is
    // 110 + 338 + 8 = 456 at scale 1.
    int rows = 1 + U, headers = 1 + (U > 0 ? 1 : 0);
    juce::String lastCategory;
    for (int i = 0; i < B; ++i)
    {
        const auto& t = all[static_cast<size_t> (i)];
        if (t.category == "EDO")
            continue;
        ++rows;
        if (t.category != lastCategory)
            ++headers;
        lastCategory = t.category;
    }
    const float content = headers * 22.0f * s + rows * 26.0f * s + 8.0f * s;
    // The notice takes a second line when one does not hold it whole.
    const int n = oldTuningNoteCount;
    const auto notice = oldTuningNotice (n, mtsMode, blocked, tuneSnapOn, edo);
    const auto noticeFont = makeJuraMediumFont (11.0f);
    const bool noticeWraps = ! mtsMode && notice.isNotEmpty() && noticeFont.getStringWidthFloat (notice) > CW0;
    const float noticeBlock = mtsMode ? 54.0f * s : (noticeWraps ? 32.0f * s : 18.0f * s);
    // The height of all but the list. At scale 1 the 278 is 18 above the title, 32 for the title,
    // 44 snap row, 34 ROOT, 10 after the list, 60 division, 34 reference, 28 buttons and 18 below
    // them.
    const float F = 278.0f * s + (mismatch ? 22.0f * s : 0.0f) + noticeBlock;
    const float room = Hr - top0 - 10.0f;
    // At scale 1, with a 600 px roll and top0 at 50, room is 540. F is 296 with a one-line notice,
    // so of 456, 330 and 244 the last wins and the panel fills the room exactly. The floor of 60
    // keeps part of the list in view but may push H past the room, which the factor below then
    // takes up.
    const float V = std::max (std::min ({ content, 0.55f * Hr, room - F }), 60.0f * s);
    const float H = V + F;
    // A roll too low for the panel at the scale shows it whole at the smaller one it holds.
    const float fit = std::clamp (room / H, 0.25f, 1.0f);
    // A room of 300 against a panel of 356 gives a factor of about 0.84. Drawing goes on in
    // full-size units under this transform, so the roll's size is divided by the factor: Wc times
    // fit is Wr again.
    const auto toRoll = juce::AffineTransform::scale (fit);
    const float Wc = Wr / fit, Hc = Hr / fit;
    const float W = std::min (Wc - 40.0f, 380.0f * s), x = (Wc - W) / 2.0f;
    const float Lx = x + 18.0f * s, CW = W - 36.0f * s, R = Lx + CW;

    if (tuningModalOwner != RollTuningSnapUi::modalOwner)
        tuningModalOwner = RollTuningSnapUi::modalOwner;
    scroll.modalScroll = 0.0f;
    hover.regions.tuningListShown = false;
    // Centred in the roll but never higher than top0, which is divided by fit because y is in the
    // units before scaling.
    const float y = std::max ((Hc - H) / 2.0f, top0 / fit);
    L.panel = { x, y, W, H };
    const juce::Graphics::ScopedSaveState fitted (g);
    g.addTransform (toRoll);
    // Hover tests compare the mouse with rectangles in drawing units, so it gets the same
    // division.
    const auto mouse = settingsModals.mouse / fit;
    RollModalKit k { g, s, mouse, accent };
    // The dim and the panel in one pass; the drop shadow is then drawn only where the panel
    // does not cover it, as if it lay beneath.
    drawModalBackdropAndPanel (g, { Wc, Hc }, L.panel, s, 5.0f * s, ModalFrame::hairline);
    {
        juce::Path ring;
        ring.addRoundedRectangle (L.panel.expanded (1.5f).translated (0.0f, 3.0f * s), 6.0f * s);
        ring.addRoundedRectangle (L.panel, 5.0f * s);
        // Even-odd filling leaves out what both shapes cover, which makes the panel a hole in the
        // shadow.
        ring.setUsingNonZeroWinding (false);
        g.setColour (juce::Colours::black.withAlpha (89.0f / 255.0f));
        g.fillPath (ring);
    }

    // ---- title and snap row ----
    float top = y + 18.0f * s;
    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (13.0f));
    tq::exactDrawText (g, "TUNING SNAP", juce::Rectangle<float> (Lx, top, CW, 22.0f * s).toNearestInt(), juce::Justification::centredLeft, true);
    {
        const auto pillFont = makeSairaSemiBoldFont (10.0f);
        const juce::String text = tuneSnapOn ? "ON" : "OFF";
        const float pw = pillFont.getStringWidthFloat (text) + 16.0f * s;
        const juce::Rectangle<float> pill (R - pw, top + 3.0f * s, pw, 16.0f * s);
        g.setColour (tuneSnapOn ? play.withAlpha (0.18f) : juce::Colour (0xFF0D1320));
        g.fillRoundedRectangle (pill, 3.0f * s);
        g.setColour (tuneSnapOn ? play.withAlpha (0.8f) : juce::Colour (0xFF2A3444));
        g.drawRoundedRectangle (pill, 3.0f * s, 1.0f);
        g.setColour (tuneSnapOn ? play : juce::Colour (0xFF64748B));
        g.setFont (pillFont);
        tq::exactDrawText (g, text, pill.toNearestInt(), juce::Justification::centred, false);
    }
    top += 22.0f * s + 10.0f * s;
    L.snapRow = { Lx, top, CW, 34.0f * s };
    {
        const bool hov = k.hovered (L.snapRow);
        g.setColour (juce::Colour (hov ? 0xFF0C111Bu : 0xFF080C14u));
        g.fillRoundedRectangle (L.snapRow, 4.0f * s);
        g.setColour (tuneSnapOn ? play.withAlpha (0.55f) : juce::Colour (hov ? 0xFF334155u : 0xFF1F2937u));
        g.drawRoundedRectangle (L.snapRow.reduced (0.5f), 4.0f * s, 1.0f);
        const juce::Rectangle<float> sw (R - 10.0f * s - 30.0f * s, L.snapRow.getCentreY() - 7.5f * s, 30.0f * s, 15.0f * s);
        if (tuneSnapOn)
            g.setGradientFill (juce::ColourGradient (modalDarkened (play, 0.1f), 0.0f, sw.getY(), modalDarkened (play, 0.45f), 0.0f,
                                                     sw.getBottom(), false));
        else
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0A0E18), 0.0f, sw.getY(), juce::Colour (0xFF05080E), 0.0f,
                                                     sw.getBottom(), false));
        g.fillRoundedRectangle (sw, 7.5f * s);
        g.setColour (tuneSnapOn ? modalDarkened (play, 0.55f) : juce::Colour (0xFF334155));
        g.drawRoundedRectangle (sw, 7.5f * s, 1.0f);
        // The knob is 11 wide and keeps 2 from the end of the switch: its left edge is 13 short of
        // the right end when on and 2 in from the left when off.
        const float kx = tuneSnapOn ? sw.getRight() - 2.0f * s - 11.0f * s : sw.getX() + 2.0f * s;
        g.setColour (tuneSnapOn ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.fillEllipse (kx, sw.getCentreY() - 5.5f * s, 11.0f * s, 11.0f * s);
        const float tw = sw.getX() - 10.0f * s - (Lx + 10.0f * s);
        g.setColour (juce::Colours::white);
        g.setFont (makeJuraSemiBoldFont (12.0f));
        tq::exactDrawText (g, "Snap notes to this tuning", juce::Rectangle<float> (Lx + 10.0f * s, top + 3.0f * s, tw, 17.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xFF94A3B8));
        g.setFont (makeJuraMediumFont (11.0f));
        tq::exactDrawText (g, "Drawn and moved notes land on the preset's pitches",
                    juce::Rectangle<float> (Lx + 10.0f * s, top + 16.0f * s, tw, 15.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
    }
    top += 34.0f * s + 10.0f * s;
    if (mismatch)
    {
        const juce::Rectangle<float> band (Lx, top, CW, 18.0f * s);
        g.setColour (juce::Colour (0xFFF59E0B).withAlpha (0.1f));
        g.fillRoundedRectangle (band, 3.0f * s);
        fittedText (g, edoGridHint (edoDivisions), makeJuraMediumFont (11.0f), juce::Colour (0xFFF59E0B).withAlpha (0.95f),
                    band.reduced (6.0f * s, 0.0f), 1);
        top += 18.0f * s + 4.0f * s;
    }

    // ---- ROOT ----
    drawModalCaption (k, { Lx, top, 60.0f * s, 24.0f * s }, "ROOT");
    L.scaleKey = { R - 96.0f * s, top, 96.0f * s, 24.0f * s };
    L.bassAuto = L.scaleKey.translated (-96.0f * s, 0.0f);
    drawModalSegment (k, L.bassAuto, tuneRootSrc == 0, true, false, "BASS (AUTO)");
    drawModalSegment (k, L.scaleKey, tuneRootSrc == 1, false, true, "SCALE KEY");
    top += 24.0f * s + 10.0f * s;

    // ---- the tuning list ----
    L.listViewport = { Lx, top, CW, V };
    g.setColour (juce::Colour (0xFF080C14));
    g.fillRoundedRectangle (L.listViewport, 4.0f * s);
    g.setColour (juce::Colour (0xFF1F2937));
    g.drawRoundedRectangle (L.listViewport, 4.0f * s, 1.0f);
    const juce::Rectangle<float> clip (Lx + 1.0f, top + 2.0f * s, CW - 2.0f, V - 4.0f * s);
    const float maxScroll = std::max (0.0f, content - V);
    // The offset is limited here, where the content height is known, so one left over from a
    // longer list or a lower panel is drawn back into range.
    scroll.tuningListScroll = juce::jlimit (0.0f, maxScroll, scroll.tuningListScroll);
    const bool scrolls = maxScroll > 0.5f;
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (clip.toNearestInt());
        RollModalKit list { g, s, mouse, accent };
        list.x = Lx + 4.0f * s;
        list.w = CW - 8.0f * s - (scrolls ? 6.0f * s : 0.0f);
        list.y = top + 4.0f * s - scroll.tuningListScroll;
        // On an EDO grid a tuning can serve only when it matches the division; off such a grid
        // every tuning can.
        const auto usable = [this] (const Tuning& t) { return ! isEdoGridActive() || t.matchesDivisions (edoDivisions); };
        const auto row = [&] (int index, const juce::String& name, bool canServe)
        {
            // The chosen tuning is marked in two ways, by one flag with snap on and by another
            // with snap off, so the list still shows which one is selected while snap is off.
            ModalListRow r { name, tuneSnapOn && index == tuneSnapIdx, ! tuneSnapOn && index == tuneSnapIdx, canServe };
            return modalListRow (list, r, clip);
        };
        modalListGroupHeader (list, "MTS-ESP", clip.getY(), clip.getHeight());
        const bool master = c.mtsMasterRuns();
        const auto name = c.mtsScaleName();
        const auto mtsRect = row (kFollowMtsEsp,
                                  master ? "Follow the master: " + (name.isEmpty() ? juce::String ("(unnamed)") : name)
                                         : juce::String ("No MTS-ESP master running"),
                                  ! isEdoGridActive());
        // With no master the stored rectangle is empty, so the row is drawn but cannot be pressed.
        L.mtsRow = master ? mtsRect : juce::Rectangle<float>();
        lastCategory = {};
        for (int i = 0; i < B + U; ++i)
        {
            const auto& t = all[static_cast<size_t> (i)];
            if (i < B && t.category == "EDO")
            {
                // A hidden preset still gets an empty rectangle: the press handler takes the
                // position in presetRows as the index of the tuning, and leaving the entry out
                // would make each later row choose the wrong one.
                L.presetRows.emplace_back();
                continue;
            }
            const juce::String category = i < B ? t.category : juce::String ("Custom");
            // Presets get a header where the category changes; custom tunings share one, in front
            // of the first.
            if (i < B ? category != lastCategory : i == B)
                modalListGroupHeader (list, category, clip.getY(), clip.getHeight());
            lastCategory = category;
            L.presetRows.push_back (row (i, t.name, usable (t)));
        }
    }
    if (scrolls)
    {
        // Each fade shows only on a side with more to scroll to: none at the top at offset 0, none
        // at the bottom at the end of the list.
        if (scroll.tuningListScroll > 0.5f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF080C14), 0.0f, clip.getY(), juce::Colour (0x00080C14), 0.0f,
                                                     clip.getY() + 16.0f * s, false));
            g.fillRect (clip.withHeight (16.0f * s));
        }
        if (scroll.tuningListScroll < maxScroll - 1.0f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x00080C14), 0.0f, clip.getBottom() - 16.0f * s,
                                                     juce::Colour (0xFF080C14), 0.0f, clip.getBottom(), false));
            g.fillRect (clip.withTrimmedTop (clip.getHeight() - 16.0f * s));
        }
        const float track = clip.getHeight() - 6.0f * s;
        // With V at 244, content at 456 and a clip 240 high, the track is 234 and the thumb about
        // 125. The minimum of 18 keeps it visible in a long list. The division by maxScroll below
        // cannot meet zero, as scrolls needs more than 0.5.
        const float thumb = std::max (V / content * track, 18.0f * s);
        const float ty = clip.getY() + 3.0f * s + (track - thumb) * scroll.tuningListScroll / maxScroll;
        g.setColour (juce::Colour (0xFF334155));
        g.fillRoundedRectangle ({ R - 2.0f * s - 3.0f * s, ty, 3.0f * s, thumb }, 1.5f * s);
    }
    top += V + 10.0f * s;

    // ---- pitch division ----
    drawModalCaption (k, { Lx, top, 160.0f * s, 16.0f * s }, "PITCH DIVISION  (EDO)");
    g.setColour (juce::Colour (0xFF94A3B8));
    g.setFont (makeJuraMediumFont (11.0f));
    tq::exactDrawText (g, "steps per octave - changes the grid",
                juce::Rectangle<float> (Lx + 150.0f * s, top, CW - 150.0f * s, 16.0f * s).toNearestInt(),
                juce::Justification::centredRight, true);
    {
        // At scale 1 and a content width of 344 the eight chips are 33.75 wide each, which leaves
        // 74 for CUSTOM.
        const float chipW = (CW - 74.0f * s) / 8.0f, cy = top + 20.0f * s;
        bool preset = false;
        for (size_t i = 0; i < std::size (kDivisionChips); ++i)
        {
            const int d = kDivisionChips[i];
            // Stays false when no chip has the current division; CUSTOM is then lit and shows the
            // number, so 15 gives "15 EDO".
            preset = preset || d == edoDivisions;
            const juce::Rectangle<float> r (Lx + chipW * static_cast<float> (i), cy, chipW, 28.0f * s);
            drawModalSegment (k, r, d == edoDivisions, i == 0, false, d == 12 ? juce::String ("12 TET") : juce::String (d));
            L.edoChips.emplace_back (r, d);
        }
        const juce::Rectangle<float> custom (Lx + chipW * 8.0f, cy, CW - chipW * 8.0f, 28.0f * s);
        drawModalSegment (k, custom, ! preset, false, true, preset ? juce::String ("CUSTOM") : juce::String (edoDivisions) + " EDO");
        // The -1 marks the chip that opens the number dialog instead of setting a division.
        L.edoChips.emplace_back (custom, -1);
    }
    top += 50.0f * s + 10.0f * s;

    // ---- reference ----
    drawModalCaption (k, { Lx, top, 90.0f * s, 22.0f * s }, "REFERENCE");
    {
        const auto font = makeJuraSemiBoldFont (11.0f);
        const juce::String text = "A = " + juce::String (tuneSnapHz, 1) + " Hz";
        // The width follows the text, so the box grows leftwards from R; 14 of the 32 extra units
        // are kept clear of text for the triangle.
        const float bw = font.getStringWidthFloat (text) + 32.0f * s;
        L.referenceBox = { R - bw, top, bw, 22.0f * s };
        g.setColour (juce::Colour (0xFF8A99AD));
        g.setFont (makeJuraMediumFont (11.0f));
        tq::exactDrawText (g, "tuned notes follow this A",
                    juce::Rectangle<float> (Lx + 76.0f * s, top, CW - 76.0f * s - bw - 8.0f * s, 22.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xFF080C14));
        g.fillRoundedRectangle (L.referenceBox, 3.0f * s);
        g.setColour (k.hovered (L.referenceBox) ? accent.withAlpha (0.8f) : juce::Colour (0xFF1F2937));
        g.drawRoundedRectangle (L.referenceBox, 3.0f * s, 1.0f);
        g.setColour (juce::Colour (0xFFE2E8F0));
        g.setFont (font);
        tq::exactDrawText (g, text, L.referenceBox.withTrimmedRight (14.0f * s).toNearestInt(), juce::Justification::centred, false);
        const float px = L.referenceBox.getRight() - 10.0f * s, my = L.referenceBox.getCentreY();
        juce::Path tri;
        tri.addTriangle (px - 3.5f * s, my - 2.0f * s, px + 3.5f * s, my - 2.0f * s, px, my + 2.5f * s);
        g.setColour (juce::Colour (0xFF94A3B8));
        g.fillPath (tri);
    }

    // ---- notice ----
    top += 34.0f * s;
    // This mode takes a fixed 54 whether or not there is a notice, so the hint on adaptive tunings
    // stays in place when the notice appears or goes.
    if (mtsMode)
    {
        if (notice.isNotEmpty())
            fittedText (g, notice, noticeFont, juce::Colour (0xFFFBBF24), { Lx, top - 4.0f * s, CW, 28.0f * s }, 2);
        fittedText (g, "Adaptive tunings: turn Tuning Snap off and let your synth follow MTS-ESP directly.",
                    makeJuraMediumFont (11.0f), juce::Colour (0xFF8A99AD), { Lx, top + 26.0f * s, CW, 24.0f * s }, 2);
        top += 54.0f * s;
    }
    else
    {
        if (noticeWraps)
            fittedText (g, notice, noticeFont, juce::Colour (0xFFFBBF24), { Lx, top - 4.0f * s, CW, 30.0f * s }, 2);
        else if (notice.isNotEmpty())
        {
            g.setColour (juce::Colour (0xFFFBBF24));
            g.setFont (noticeFont);
            tq::exactDrawText (g, notice, juce::Rectangle<float> (Lx, top - 4.0f * s, CW, 16.0f * s).toNearestInt(),
                        juce::Justification::centredLeft, true);
        }
        top += noticeBlock;
    }

    // ---- buttons ----
    L.importButton = { Lx, top, 128.0f * s, 28.0f * s };
    L.closeButton = { R - 84.0f * s, top, 84.0f * s, 28.0f * s };
    // Takes what lies between its neighbours: 116 of a content width of 344 at scale 1.
    L.retuneButton = { Lx + 136.0f * s, top, L.closeButton.getX() - 8.0f * s - (Lx + 136.0f * s), 28.0f * s };
    drawModalActionButton (k, L.importButton, "IMPORT .SCL/.KBM");
    drawModalActionButton (k, L.closeButton, "CLOSE");
    juce::String label;
    bool disabled = false;
    // RESET is offered when notes are left over and snap is off or the grid does not match. With 3
    // notes, snap off and a 19-step grid the label is "RESET 3 TO 19-EDO". With snap on and no
    // mismatch, one note gives "RETUNE 1 NOTE" and none gives "RETUNE NOTES".
    if (n >= 1 && (! tuneSnapOn || blocked))
        label = "RESET " + juce::String (n) + " " + (edo ? "TO " + juce::String (edoDivisions) + "-EDO" : juce::String ("TO 12-TET"));
    else if (blocked)
    {
        label = "RETUNE NOTES";
        disabled = true;
    }
    else
        label = "RETUNE " + (n > 0 ? juce::String (n) + " " : juce::String()) + (n == 1 ? "NOTE" : "NOTES");
    drawModalActionButton (k, L.retuneButton, label);
    if (disabled)
    {
        g.setColour (juce::Colour (0x040810).withAlpha (0.6f));
        g.fillPath (makeChamferedPanelPath (L.retuneButton.reduced (0.5f), 4.0f, 6.0f));
    }
    else if (n > 0)
    {
        g.setColour (juce::Colour (0xFFFBBF24).withAlpha (0.9f));
        g.drawRoundedRectangle (L.retuneButton.reduced (1.0f), 3.0f * s, 1.2f);
    }

    // The press, hover and wheel handlers take them in the roll's pixels.
    for (auto* rect : { &L.panel, &L.snapRow, &L.bassAuto, &L.scaleKey, &L.mtsRow, &L.referenceBox, &L.listViewport, &L.importButton,
                        &L.retuneButton, &L.closeButton })
        *rect = rect->transformedBy (toRoll);
    // Scaling keeps an empty rectangle empty, so hidden presets still cannot be pressed.
    for (auto& row : L.presetRows)
        row = row.transformedBy (toRoll);
    for (auto& chip : L.edoChips)
        chip.first = chip.first.transformedBy (toRoll);
    auto& r = hover.regions;
    r.tuningList = L.listViewport;
    r.tuningSnapBox = L.panel;
    r.tuningSnapControls = { L.snapRow, L.bassAuto, L.scaleKey, L.importButton, L.closeButton };
    for (const auto& row : L.presetRows)
        if (! row.isEmpty())
            r.tuningSnapControls.push_back (row);
}

// Returns false only while the modal is closed; an open one reports every press as handled, even
// one that hits no control. The first matching rectangle wins. A press on bare panel changes no
// setting, and one outside the panel closes the modal.
bool PianoRollEditor::pressTuningSnapModal (const RollPointer& p)
{
    if (! tuningSnapOpen)
        return false;
    auto& c = tuningSnapControl();
    const auto& L = tuningSnapUi.layout;
    const auto at = p.position;
    const auto chose = [this, &c] (int index)
    {
        // Both values are set before the calls, because the controller works on them through the
        // pointers it was given. Choosing a tuning thus also turns snap on.
        tuneSnapIdx = index;
        tuneSnapOn = true;
        c.refreshMtsEspStatus();
        updateKeyboardWidth();
        c.updateOldTuningNotice();
    };
    if (L.closeButton.contains (at))
        tuningSnapOpen = false;
    else if (L.bassAuto.contains (at) || L.scaleKey.contains (at))
    {
        tuneRootSrc = L.bassAuto.contains (at) ? 0 : 1;
        auto& settings = AppSettings::getInstance();
        settings.jiRootSource = tuneRootSrc;
        settings.saveSettings();
        c.updateOldTuningNotice();
    }
    else if (L.snapRow.contains (at))
    {
        tuneSnapOn = ! tuneSnapOn;
        if (tuneSnapOn)
            c.refreshMtsEspStatus();
        c.updateOldTuningNotice();
        updateKeyboardWidth();
    }
    else if (L.importButton.contains (at))
    {
        // Leaves without the repaint below; loadChosenTuningFile() repaints once the chooser has
        // come back.
        launchScalaFileChooser();
        return true;
    }
    else if (L.retuneButton.contains (at))
    {
        c.retuneSelectionToGrid();
        return true;
    }
    else if (! L.mtsRow.isEmpty() && L.mtsRow.contains (at))
        chose (kFollowMtsEsp);
    else if (L.referenceBox.contains (at))
    {
        showTuningSnapValueEditor();
        return true;
    }
    else if (const auto chip = std::find_if (L.edoChips.begin(), L.edoChips.end(), [at] (const auto& e) { return e.first.contains (at); });
             chip != L.edoChips.end())
    {
        if (chip->second < 1)
            openCustomDivisionDialog();
        else
            applyPitchDivision (chip->second);
    }
    else if (const auto row = std::find_if (L.presetRows.begin(), L.presetRows.end(),
                                            [at] (const auto& r) { return ! r.isEmpty() && r.contains (at); });
             row != L.presetRows.end())
        chose (static_cast<int> (row - L.presetRows.begin()));
    else if (! L.panel.contains (at))
        tuningSnapOpen = false;
    repaint();
    return true;
}

} // namespace tq
