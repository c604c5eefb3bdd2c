// The "Scan Audio" set-up modal: its paint, presses, section drags, double-click and hover,
// and the scan panel's inline BPM field.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/ExactBlend.h"
#include "app/ExactShape.h"
#include "app/ExactText.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/RollUtilities.h"
#include "pianoroll/scan/RollScanWidgets.h"
#include "processor/recording/ScanLayers.h"
#include "processor/scan/SpectralAnalyzer.h"
#include "model/xml/XmlValues.h"

namespace tq
{

namespace
{

using R = juce::Rectangle<float>;

constexpr const char* kDetailLabels[6] = { "512", "1K", "2K", "4K", "8K", "BLND" };
constexpr const char* kDetailHints[6] = { "Voice, whistle, leads - sharpest motion", "Balanced - most melodic sources",
                                          "Finer pitch, slower - sustained parts", "Bass and drones",
                                          "Deep bass - very time-smeared", "Full mixes - softens moving pitch" };

// Turns a stored detail code into its segment's index, which also picks the label and hint. The
// code table and the two arrays above must therefore keep the same order. An unknown code lights
// the first segment.
int detailPosition (int code)
{
    for (int i = 0; i < 6; ++i)
        if (kScanModalDetailCodes[static_cast<size_t> (i)] == code)
            return i;
    return 0;
}

// Guards the drawing and pressing of the section strip: it needs peaks to show and a positive
// duration, since positions are divided by it.
bool overviewReady (const RollScanWaveform& w) { return ! w.peaks.empty() && w.durationSeconds > 0.0; }

// Joined segments with rounded outer corners; the selected one lit.
void drawSegments (juce::Graphics& g, const std::vector<R>& rects, const std::vector<juce::String>& labels, int selected,
                   float s, juce::Colour accent, const juce::Font& font)
{
    for (size_t i = 0; i < rects.size(); ++i)
    {
        // The first segment rounds its left corners and the last its right ones, so a row of one
        // is rounded all round. A selected index outside the row lights nothing.
        const bool first = i == 0, last = i + 1 == rects.size(), on = static_cast<int> (i) == selected;
        juce::Path path;
        const auto& r = rects[i];
        path.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 6.0f * s, 6.0f * s, first, last, first, last);
        g.setColour (on ? accent.withAlpha (0.18f) : juce::Colour (0x10ffffff));
        exactFillPath (g, path, exactRoundedInterior (r, 6.0f * s));
        g.setColour (on ? accent.withAlpha (0.85f) : juce::Colour (0x24ffffff));
        exactStrokeShape (g, path, juce::PathStrokeType (1.0f));
        g.setFont (font);
        g.setColour (on ? juce::Colours::white : juce::Colour (0xff8fa0b5));
        tq::exactDrawText (g, labels[i], r, juce::Justification::centred, false);
    }
}

} // namespace

// The paint asks this for the row count and so for the modal's height; without the switch its hit
// area stays empty and can't be pressed.
bool PianoRollEditor::scanModalHasTempoSwitch() const { return ! isPluginBuild(); }

// Lays out and paints the modal, storing each control's rectangle in scanModalHits on the way.
// Presses, drags and the cursor read those rectangles instead of computing the layout again, so a
// control moved here moves for the mouse as well.
void PianoRollEditor::drawScanConfirmModal (juce::Graphics& g)
{
    auto& hits = scanModalHits;
    // Cleared before the early return, so a closed modal leaves no rectangles behind to be hit.
    hits = {};
    if (! scanConfirmOpen)
        return;
    const float s = uiScale();
    const auto accent = getTheme().getAccentColour();
    const auto bright = ScanWidgetPainter::brightened (accent, 0.2f);
    const auto& w = scanWaveform;
    const auto& entry = inlineEntry;

    const bool tempoRow = scanModalHasTempoSwitch();
    // n counts the 44-unit rows below the Section row. With the tempo switch it is 5 and the modal
    // is 338 + 220 = 558 units high; without it, 514. The card's 82 + 44n follows the same count,
    // so a new row must be added to n.
    const int n = tempoRow ? 5 : 4;
    const float W = 720.0f * s, H = (338.0f + 44.0f * n) * s;
    const R modal (std::round ((getWidth() - W) * 0.5f), std::round ((getHeight() - H) * 0.5f), W, H);
    hits.modal = modal;
    const float mx = modal.getX(), my = modal.getY();
    // Takes unscaled units measured from the modal's corner and returns scaled editor coordinates.
    const auto at = [&] (float x, float y, float ww, float hh) { return R (mx + x * s, my + y * s, ww * s, hh * s); };

    // The card rides on the panel's pass: what is drawn before its outline below leaves its
    // pixels alone (the panel's outline runs along the modal's edge, the texts end above it).
    const auto card = at (30, 118, 720 - 60, 82.0f + 44.0f * n);
    exactFillDimAndVerticalGradientRoundedRect (
        g, juce::Colour (0xb8000208), juce::ColourGradient (juce::Colour (0xf20e1220), mx, my, juce::Colour (0xf2060a12), mx, modal.getBottom(), false), modal,
        10.0f * s, { card, 8.0f * s, juce::Colour (0x2e000000) });
    g.setColour (juce::Colour (0xff39465e));
    exactDrawRoundedRectangle (g, modal.reduced (0.5f), 10.0f * s, 1.0f);

    g.setFont (makeSairaSemiBoldFont (20.0f));
    g.setColour (juce::Colours::white);
    tq::exactDrawText (g, "Scan Audio", at (30, 24, 720 - 60, 26), juce::Justification::centredLeft, false);
    g.setFont (makeJuraSemiBoldFont (14.0f));
    g.setColour (bright);
    tq::exactDrawText (g, juce::File (entry.pendingScanFile).getFileName(), at (30, 58, 720 - 60, 20), juce::Justification::centredLeft, true);
    g.setFont (makeJuraMediumFont (13.0f));
    g.setColour (juce::Colour (0xffa9b6c8));
    tq::exactDrawText (g, "Maps the file's frequencies onto the roll as a spectrogram. Long files take a moment.",
                at (30, 86, 720 - 60, 18), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0x14ffffff));
    exactDrawRoundedRectangle (g, card, 8.0f * s, 1.0f);

    const float right = 720.0f - 46.0f;
    float rowY = 128.0f;
    // rowLabel reads rowY by reference, so each row has to draw its label before rowY moves on.
    // Without a hint the label sits lower, in the middle of the row.
    const auto rowLabel = [&] (const juce::String& label, const juce::String& hint)
    {
        g.setFont (makeSairaSemiBoldFont (13.5f));
        g.setColour (juce::Colour (0xffcfd9e6));
        tq::exactDrawText (g, label, at (46, hint.isEmpty() ? rowY + 10 : rowY + 3, 260, 20), juce::Justification::centredLeft, false);
        if (hint.isNotEmpty())
        {
            g.setFont (makeJuraMediumFont (10.5f));
            g.setColour (juce::Colour (0xff6b7c94));
            tq::exactDrawText (g, hint, at (46, rowY + 22, 270, 14), juce::Justification::centredLeft, true);
        }
    };

    // Section
    const bool ready = overviewReady (w);
    rowLabel ("Section", ready ? "Drag an end, or the middle. Double-click resets."
                               : (w.readFailed ? "Couldn't read this file - Scan will still try" : "Reading the file..."));
    const auto box = at (326, rowY + 4, right - 326, 46);
    // The strip's rectangle is stored even while the file is still being read; the press handler
    // checks for itself whether the overview is ready.
    hits.waveform = box;
    exactFillRoundedRectangle (g, box, 7.0f * s, juce::Colour (0xff0a0f1a));
    g.setColour (juce::Colour (0xff3d4a60));
    exactDrawRoundedRectangle (g, box.reduced (0.5f), 7.0f * s, 1.0f);
    if (ready)
    {
        // Maps seconds to x across the strip: 2.5 s of a 10 s file falls a quarter of the way
        // along. The division is valid because this branch requires a positive duration.
        const auto xOf = [&] (double t) { return box.getX() + static_cast<float> (t / w.durationSeconds) * box.getWidth(); };
        const float xs = xOf (w.sectionStart), xe = xOf (w.sectionEnd);
        g.setColour (accent.withAlpha (0.1f));
        g.fillRect (R (xs, box.getY() + 1.0f, std::max (1.0f, xe - xs), box.getHeight() - 2.0f));
        const float mid = box.getCentreY();
        const float barW = std::max (box.getWidth() / RollScanWaveform::columns, 1.0f);
        const auto lit = accent.withAlpha (0.85f);
        for (int i = 0; i < static_cast<int> (w.peaks.size()); ++i)
        {
            const float x = box.getX() + i * box.getWidth() / RollScanWaveform::columns;
            // A bar's half-height is at most 19 units, four short of the strip's half of 23. A
            // peak of 0.5 reaches 9.5, and silence still shows as a line two pixels thick.
            const float half = std::max (juce::jlimit (0.0f, 1.0f, w.peaks[static_cast<size_t> (i)]) * (23.0f - 4.0f) * s, 1.0f);
            const float centre = x + barW * 0.5f;
            // A bar is lit by its centre, so one that straddles a section end takes a single
            // colour.
            g.setColour (centre >= xs && centre <= xe ? lit : juce::Colour (0x30ffffff));
            g.fillRect (R (x, mid - half, barW, 2.0f * half));
        }
        for (const float hx : { xs, xe })
        {
            // The handle is drawn 3 units to each side of the end, while the press and the cursor
            // accept 9, which makes it easier to grab than it looks.
            const R handle (hx - 3.0f * s, box.getY(), 6.0f * s, box.getHeight());
            g.setColour (bright);
            exactFillRoundedShape (g, handle, 3.0f * s);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            for (const float dy : { -5.0f, 0.0f, 5.0f })
                exactFillEllipse (g, R (2.0f * s, 2.0f * s).withCentre ({ hx, mid + dy * s }));
        }
        g.setFont (makeJuraSemiBoldFont (10.5f));
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        tq::exactDrawText (g, formatScanTime (w.sectionStart) + " - " + formatScanTime (w.sectionEnd) + "   ("
                        + juce::String (w.sectionEnd - w.sectionStart, 1) + " s of " + juce::String (w.durationSeconds, 1) + " s)",
                    R (box.getX() + 8.0f * s, box.getY() + 2.0f * s, box.getWidth() - 16.0f * s, 14.0f * s),
                    juce::Justification::centredRight, false);
    }
    else
    {
        g.setFont (makeJuraMediumFont (11.0f));
        g.setColour (juce::Colour (0xff5f7089));
        tq::exactDrawText (g, "waveform", box, juce::Justification::centred, false);
    }
    rowY += 62.0f;

    // Audio BPM
    rowLabel ("Audio BPM", "Empty = project tempo. Set it if the audio has its own.");
    const auto bpmBox = at (right - 124, rowY + 4, 124, 34);
    hits.bpmBox = bpmBox;
    exactFillRoundedRectangle (g, bpmBox, 7.0f * s, juce::Colour (0xff0a0f1a));
    const bool focused = scanTempoEditor != nullptr && (scanTempoEditor->hasKeyboardFocus (true));
    g.setColour (focused ? accent : juce::Colour (0xff3d4a60));
    exactDrawRoundedRectangle (g, bpmBox.reduced (0.5f), 7.0f * s, focused ? 1.4f : 1.0f);
    if (scanTempoEditor != nullptr)
    {
        // The text field is a child component, so the paint has to keep it inside its drawn box
        // whenever the modal moves or the scale changes. The comparison skips the call when
        // nothing has moved.
        const auto fieldBounds = bpmBox.reduced (6.0f * s, 4.0f * s).toNearestInt();
        if (scanTempoEditor->getBounds() != fieldBounds)
            scanTempoEditor->setBounds (fieldBounds);
    }
    rowY += 44.0f;

    // Channel
    rowLabel ("Channel", "A part living in one side scans cleaner alone.");
    std::vector<R> channelRects;
    // Three segments of 76 units fill the 228 left of the right margin. Their order is the meaning
    // of scanChannel: 0 mono, 1 left, 2 right.
    for (int i = 0; i < 3; ++i)
        channelRects.push_back (at (right - 228 + 76.0f * i, rowY + 6, 76, 30));
    drawSegments (g, channelRects, { "Mono", "Left", "Right" }, entry.scanChannel, s, accent, makeSairaSemiBoldFont (12.5f));
    std::copy (channelRects.begin(), channelRects.end(), hits.channels.begin());
    rowY += 44.0f;

    // Detail
    const int position = detailPosition (entry.scanDetail);
    rowLabel ("Detail (FFT)", kDetailHints[position]);
    std::vector<R> detailRects;
    std::vector<juce::String> detailLabels;
    for (int i = 0; i < 6; ++i)
    {
        // Six segments of 54 units make up the 324, and a press uses the segment's index to look
        // up the detail code.
        detailRects.push_back (at (right - 324 + 54.0f * i, rowY + 6, 54, 30));
        detailLabels.push_back (kDetailLabels[i]);
    }
    drawSegments (g, detailRects, detailLabels, position, s, accent, makeSairaSemiBoldFont (11.5f));
    std::copy (detailRects.begin(), detailRects.end(), hits.details.begin());
    rowY += 44.0f;

    // Add as
    rowLabel ("Add as", "Keep both for A/B, or replace the selected layer.");
    // The same condition is tested when the button is pressed and again when the layer is added,
    // as the active layer can go away in between.
    const bool canReplace = scanLayers != nullptr && scanLayers->findLayer (scanLayers->activeLayerId) != nullptr;
    const auto addButton = [&] (R r, const juce::String& label, bool enabled, bool selected)
    {
        // A choice that is selected but unavailable is drawn unlit. If the entry asks to replace
        // while no layer is active, neither button is lit and the scan is added as a new layer.
        const bool lit = enabled && selected;
        exactFillRoundedRectangle (g, r, 6.0f * s,
                                   lit ? accent.withAlpha (static_cast<juce::uint8> (0x2e))
                                       : juce::Colour (enabled ? 0x10ffffff : 0x08000000));
        g.setColour (lit ? accent.withAlpha (static_cast<juce::uint8> (0xd9))
                         : juce::Colour (enabled ? 0x24ffffff : 0x10ffffff));
        exactDrawRoundedRectangle (g, r, 6.0f * s, 1.0f);
        g.setFont (makeSairaSemiBoldFont (11.5f));
        g.setColour (lit ? juce::Colours::white : juce::Colour (enabled ? 0xff8fa0b5 : 0xff46556b));
        tq::exactDrawText (g, label, r, juce::Justification::centred, false);
    };
    hits.newLayer = at (right - 232, rowY + 6, 116, 30);
    hits.replaceActive = at (right - 116, rowY + 6, 116, 30);
    addButton (hits.newLayer, "New layer", true, entry.scanAddAsNewLayer);
    addButton (hits.replaceActive, "Replace active", canReplace, ! entry.scanAddAsNewLayer);
    rowY += 44.0f;

    // Match project tempo (standalone)
    if (tempoRow)
    {
        rowLabel ("Match project tempo", "Sets Tonquill's transport to this BPM.");
        const auto track = at (right - 38, rowY + 11, 38, 19);
        const bool on = entry.scanMatchProjectTempo;
        g.setColour (on ? accent.withAlpha (static_cast<juce::uint8> (0xd9)) : juce::Colour (0x26ffffff));
        exactFillRoundedShape (g, track, 9.5f * s);
        const float d = 15.0f * s;
        g.setColour (on ? juce::Colours::white : juce::Colour (0xff8b99ad));
        exactFillEllipse (g, R (on ? track.getRight() - 2.0f * s - d : track.getX() + 2.0f * s, track.getCentreY() - d * 0.5f, d, d));
        // The area that takes the press reaches 8 units beyond the drawn switch on each side.
        hits.tempoSwitch = track.expanded (8.0f * s);
    }

    // H is already scaled and `at` scales again, so H / s brings it back to units first. With five
    // rows the buttons start at 558 - 22 - 36 = 500; Cancel spans 472 to 568 and Scan begins at
    // 580, 12 units further on.
    hits.cancel = at (720 - 30 - 110 - 12 - 96, H / s - 22 - 36, 96, 36);
    exactFillRoundedRectangle (g, hits.cancel, 7.0f * s, juce::Colour (0x14ffffff));
    g.setColour (juce::Colour (0x2effffff));
    exactDrawRoundedRectangle (g, hits.cancel, 7.0f * s, 1.0f);
    g.setFont (makeSairaSemiBoldFont (13.5f));
    g.setColour (juce::Colour (0xffb8c4d6));
    tq::exactDrawText (g, "Cancel", hits.cancel, juce::Justification::centred, false);

    hits.scan = at (720 - 30 - 110, H / s - 22 - 36, 110, 36);
    g.setGradientFill (juce::ColourGradient (ScanWidgetPainter::scaled (accent, 0.952f), hits.scan.getX(), hits.scan.getY(),
                                             ScanWidgetPainter::scaled (accent, 0.714f), hits.scan.getX(),
                                             hits.scan.getBottom(), false));
    juce::Path scanShape;
    scanShape.addRoundedRectangle (hits.scan, 7.0f * s);
    exactFillPath (g, scanShape, exactRoundedInterior (hits.scan, 7.0f * s));
    g.setColour (ScanWidgetPainter::scaled (accent, 0.645f));
    exactDrawRoundedRectangle (g, hits.scan, 7.0f * s, 1.0f);
    g.setColour (readableOn (ScanWidgetPainter::scaled (accent, 0.952f), ScanWidgetPainter::scaled (accent, 0.714f), juce::Colours::white));
    tq::exactDrawText (g, "Scan", hits.scan, juce::Justification::centred, false);

    // what the hover reads
    auto& r = hover.regions;
    // The hover gets the strip while the overview is ready, and an empty rectangle otherwise.
    r.scanRangeStrip = ready ? box : R();
    // These copies have to be refreshed with each paint, because the cursor handler tests them
    // instead of scanModalHits. An absent tempo switch is an empty rectangle, which contains no
    // point.
    r.scanConfirmButtons = { hits.scan, hits.cancel, hits.tempoSwitch, hits.newLayer, hits.replaceActive };
    for (const auto& c : hits.channels)
        r.scanConfirmButtons.push_back (c);
    for (const auto& d : hits.details)
        r.scanConfirmButtons.push_back (d);
}

// Handles a press while the modal is open and returns true for every one of them, so nothing
// beneath it reacts. It works on the rectangles of the last paint, and a press that changes a
// choice just updates the entry and repaints.
bool PianoRollEditor::pressScanConfirmModal (const RollPointer& p)
{
    if (! scanConfirmOpen)
        return false;
    const auto& hits = scanModalHits;
    auto& entry = inlineEntry;
    auto& w = scanWaveform;
    const auto pt = p.position;
    const auto done = [this] { repaint(); return true; };

    if (! hits.tempoSwitch.isEmpty() && hits.tempoSwitch.contains (pt))
    {
        entry.scanMatchProjectTempo = ! entry.scanMatchProjectTempo;
        return done();
    }
    for (int i = 0; i < 3; ++i)
        if (hits.channels[static_cast<size_t> (i)].contains (pt))
        {
            entry.scanChannel = i;
            return done();
        }
    for (int i = 0; i < 6; ++i)
        if (hits.details[static_cast<size_t> (i)].contains (pt))
        {
            entry.scanDetail = kScanModalDetailCodes[static_cast<size_t> (i)];
            return done();
        }
    if (hits.newLayer.contains (pt))
    {
        entry.scanAddAsNewLayer = true;
        return done();
    }
    if (hits.replaceActive.contains (pt))
    {
        // With no active layer the press is swallowed and the choice stays as it was.
        if (scanLayers != nullptr && scanLayers->findLayer (scanLayers->activeLayerId) != nullptr)
            entry.scanAddAsNewLayer = false;
        return done();
    }
    if (hits.waveform.contains (pt))
    {
        if (overviewReady (w))
        {
            const auto& box = hits.waveform;
            const double d = w.durationSeconds;
            const float g = 9.0f * uiScale();
            // The shortest section allowed is 0.1 s, or the whole file when that is shorter.
            const double m = std::min (0.1, d);
            const float xs = box.getX() + static_cast<float> (w.sectionStart / d) * box.getWidth();
            const float xe = box.getX() + static_cast<float> (w.sectionEnd / d) * box.getWidth();
            // sectionDrag tells dragScanConfirmModal what moves: 1 the start, 2 the end, 3 the
            // whole section, 0 nothing. The ends are tested before the middle, so a narrow section
            // can still be resized; where both ends are in reach, the start wins.
            if (std::abs (pt.x - xs) <= g)
                w.sectionDrag = 1;
            else if (std::abs (pt.x - xe) <= g)
                w.sectionDrag = 2;
            else if (pt.x > xs && pt.x < xe)
            {
                w.sectionDrag = 3;
                // Stored in pixels from the section's left edge, so the drag can keep the grabbed
                // spot under the pointer.
                w.grabOffset = pt.x - xs;
            }
            else
            {
                // A press outside the section brings the nearer end to the pointer and goes on
                // dragging it. With a section of 4 to 6 s in a 10 s file, a press at 1 s moves the
                // start to 1, and one at 9 s moves the end to 9.
                const double t = juce::jlimit (0.0, d, (pt.x - box.getX()) / std::max (1.0f, box.getWidth()) * d);
                if (std::abs (pt.x - xs) < std::abs (pt.x - xe))
                {
                    // The limits keep the section at least m long and inside the file, as the drag
                    // does.
                    w.sectionStart = std::max (0.0, std::min (t, w.sectionEnd - m));
                    w.sectionDrag = 1;
                }
                else
                {
                    w.sectionEnd = std::min (d, std::max (t, w.sectionStart + m));
                    w.sectionDrag = 2;
                }
            }
        }
        return done();
    }
    if (hits.scan.contains (pt))
    {
        addSectionAsScanLayer (true);
        return done();
    }
    // A press outside the modal counts as Cancel, which closes it and adds no layer.
    if (hits.cancel.contains (pt) || ! hits.modal.contains (pt))
    {
        addSectionAsScanLayer (false);
        return done();
    }
    // A press on an empty part of the card still counts as handled.
    return done();
}

// Moves the part of the section that the press chose. `pass` leaves the drag to others when the
// modal is closed or nothing was grabbed; `stop` is returned when there is no duration or strip to
// measure against; `done` follows a change.
RollDragResult PianoRollEditor::dragScanConfirmModal (const RollPointer& p)
{
    auto& w = scanWaveform;
    const auto& box = scanModalHits.waveform;
    if (! scanConfirmOpen || w.sectionDrag == 0)
        return RollDragResult::pass;
    const double d = w.durationSeconds;
    if (! (d > 0.0) || box.isEmpty())
        return RollDragResult::stop;
    const double m = std::min (0.1, d);
    const double t = juce::jlimit (0.0, d, (p.position.x - box.getX()) / box.getWidth() * d);
    // The other end stays put and the moving one stops m short of it. The inner max and min keep
    // each range's lower limit from passing its upper one, which jlimit requires.
    if (w.sectionDrag == 1)
        w.sectionStart = juce::jlimit (0.0, std::max (0.0, w.sectionEnd - m), t);
    else if (w.sectionDrag == 2)
        w.sectionEnd = juce::jlimit (std::min (d, w.sectionStart + m), d, t);
    else
    {
        // The length is taken before the start moves and put back afterwards, so the section
        // slides without being resized. A section of 2 to 5 s in a 10 s file can start no later
        // than 7, where its end meets the file's.
        const double length = w.sectionEnd - w.sectionStart;
        w.sectionStart = juce::jlimit (0.0, std::max (0.0, d - length),
                                       (p.position.x - w.grabOffset - box.getX()) / box.getWidth() * d);
        w.sectionEnd = w.sectionStart + length;
    }
    return RollDragResult::done;
}

// On the strip, a double-click selects the whole file again. Anywhere else it changes nothing but
// is still reported as handled while the modal is open.
bool PianoRollEditor::doubleClickScanConfirmModal (juce::Point<float> at)
{
    if (! scanConfirmOpen)
        return false;
    auto& w = scanWaveform;
    const auto& box = scanModalHits.waveform;
    if (box.getWidth() > 0.0f && box.getHeight() > 0.0f && box.contains (at) && w.durationSeconds > 0.0)
    {
        w.sectionStart = 0.0;
        w.sectionEnd = w.durationSeconds;
        // The presses of the double-click may have begun a drag; clearing it keeps a small
        // movement afterwards from shifting the section just reset.
        w.sectionDrag = 0;
        repaint();
    }
    return true;
}

juce::MouseCursor::StandardCursorType PianoRollEditor::scanConfirmModalCursor (juce::Point<float> at) const
{
    using C = juce::MouseCursor;
    const auto& w = scanWaveform;
    const auto& hits = scanModalHits;
    if (hits.waveform.contains (at) && w.durationSeconds > 0.0)
    {
        // The reach and the order of the tests match pressScanConfirmModal, so the cursor shows
        // what a press would grab: an end, the middle, or a jump of the nearer end. Change the two
        // together.
        const float g = 9.0f * uiScale();
        const auto& box = hits.waveform;
        const float xs = box.getX() + static_cast<float> (w.sectionStart / w.durationSeconds) * box.getWidth();
        const float xe = box.getX() + static_cast<float> (w.sectionEnd / w.durationSeconds) * box.getWidth();
        if (std::abs (at.x - xs) <= g || std::abs (at.x - xe) <= g)
            return C::LeftRightResizeCursor;
        if (at.x > xs && at.x < xe)
            return C::DraggingHandCursor;
        return C::PointingHandCursor;
    }
    // The strip has returned by now if it had a duration; what is left are the buttons and
    // segments gathered by the last paint.
    for (const auto& r : hover.regions.scanConfirmButtons)
        if (r.contains (at))
            return C::PointingHandCursor;
    return C::NormalCursor;
}

// Opens a text field over the scan panel's BPM value for the active analyser. It needs the
// rectangle from the panel's paint, so nothing opens while the value is not drawn.
void PianoRollEditor::openScanBpmEditor()
{
    auto* analyzer = getActiveSpectralAnalyzer();
    const auto box = scanPanelState.hits.bpm;
    if (analyzer == nullptr || ! (box.getWidth() > 0.0f && box.getHeight() > 0.0f))
        return;
    auto& panel = scanPanelState;
    if (panel.bpmField != nullptr)
    {
        std::unique_ptr<juce::Component> old (panel.bpmField.release());
        old->setVisible (false);
        removeAndDeleteChildLater (*this, old);
    }
    panel.bpmField = std::make_unique<juce::TextEditor> ("scanLayerBpm");
    auto& field = *panel.bpmField;
    const auto accent = getTheme().getAccentColour();
    field.setFont (makeJuraSemiBoldFont (11.0f));
    field.setJustification (juce::Justification::centred);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0a0f1a));
    field.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    field.setColour (juce::TextEditor::outlineColourId, accent.withAlpha (static_cast<juce::uint8> (0xcc)));
    field.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    // Six characters of digits and points are enough for "120.55" and leave no way to type a minus
    // sign.
    field.setInputRestrictions (6, "0123456789.");
    field.setSelectAllWhenFocused (true);
    field.setReturnKeyStartsNewLine (false);
    // The field keeps Return and Escape to itself, so they don't also reach the roll's own key
    // handling.
    field.setEscapeAndReturnKeysConsumed (true);
    // An empty field stands for audio that follows the project tempo. The false sets the text
    // without sending a change message.
    field.setText (analyzer->audioBpm > 0.0 ? juce::String (analyzer->audioBpm, 1) : juce::String(), false);
    // Return and a click elsewhere both keep the typed value; Escape closes the field without
    // applying it.
    field.onReturnKey = [this] { commitScanBpmField (true); };
    field.onFocusLost = [this] { commitScanBpmField (true); };
    field.onEscapeKey = [this] { commitScanBpmField (false); };
    addAndMakeVisible (field);
    field.setBounds (box.expanded (6.0f, 3.0f).toNearestInt());
    // JUCE gives keyboard focus to a component that is on screen, so the field is added, placed
    // and checked for showing first.
    if (field.isShowing())
        field.grabKeyboardFocus();
}

// Closes the field and, with commit, gives its value to the analyser that is active now. Return,
// Escape and loss of focus all end here, and one can follow another, so a call that finds no field
// does nothing.
void PianoRollEditor::commitScanBpmField (bool commit)
{
    auto& panel = scanPanelState;
    if (panel.bpmField == nullptr)
        return;
    // The member is emptied before anything else happens, so a further call made while the field
    // is closing stops at the null check above.
    std::unique_ptr<juce::Component> closing (panel.bpmField.release());
    auto* field = static_cast<juce::TextEditor*> (closing.get());
    field->onFocusLost = nullptr;
    if (auto* analyzer = getActiveSpectralAnalyzer(); commit && analyzer != nullptr)
    {
        const double value = xmlvalues::parseDouble (field->getText().trim(), xmlvalues::NonFinite::kept);
        // Zero and NaN fail the comparison and become -1, which means no tempo of its own.
        analyzer->audioBpm = value > 0.0 ? value : -1.0;
        // The new tempo takes effect through a reload of the source, and the timer is started for
        // the loading that follows.
        analyzer->reloadSource();
        startTimer (33);
    }
    // This can run inside one of the field's own callbacks, where deleting it at once would
    // destroy the object still executing. It is hidden now and handed over for later deletion.
    closing->setVisible (false);
    removeAndDeleteChildLater (*this, closing);
    repaint();
}

} // namespace tq
