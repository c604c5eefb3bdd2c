// The sampler panel: painting of the header, the SAMPLE row and the two cards, and the
// pointer, wheel, key and file-drop handling. The waveform view is in SamplerWaveformView.cpp.

#include "instruments/panels/BuiltInSamplerPanel.h"
#include "instruments/panels/BuiltInSynthPanel.h"
#include "instruments/panels/PanelDisplay.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/TextWrap.h"
#include "ui/WindowMenuOptions.h"

namespace tq
{

namespace
{
// Takes the typeface as a factory function, so a call names face and size together and the result
// still passes through makeScaledPanelFont.
juce::Font font(juce::Font (*factory)(float), float size) { return makeScaledPanelFont(factory(size)); }
bool isLight() { return getTheme().getBackgroundColour().getBrightness() > 0.5f; }
}  // namespace

BuiltInSamplerPanel::BuiltInSamplerPanel()
{
    setWantsKeyboardFocus(true);
    // Menus open through this replaceable function, which both menu openers test before calling.
    // The id of the chosen item comes back later through done.
    menuLauncher = [this](juce::PopupMenu menu, juce::Rectangle<int> area, std::function<void(int)> done) {
        showWindowMenu(menu, juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(area),
                       std::move(done));
    };
}

BuiltInSamplerPanel::~BuiltInSamplerPanel() { stopTimer(); }

// Null means no engine: paint then stops after the background and the input handlers leave the
// engine alone.
void BuiltInSamplerPanel::setProcessor(BuiltInSampler* engine)
{
    sampler = engine;
    repaint();
}

juce::String BuiltInSamplerPanel::noteName(int note) { return panelNoteName(note); }

juce::String BuiltInSamplerPanel::formatSeconds(double t)
{
    // Zeros are trimmed before the point, so 0.005 goes from "5.000000" to "5." to "5ms". The
    // point stops the first trim, so 0.1 keeps its zeros as "100ms" and 0 still reads "0ms". From
    // one second up the form is "1.50s".
    if (t < 1.0)
        return juce::String(t * 1000.0, 6, false).trimCharactersAtEnd("0").trimCharactersAtEnd(".") + "ms";
    return juce::String(t, 2) + "s";
}

// The dark rounded box of a pill or the root note, with its small label.
static void drawValueBox(juce::Graphics& g, juce::Rectangle<float> box, const juce::String& label,
                         juce::Rectangle<float> labelArea, bool ellipsis)
{
    g.setColour(juce::Colour(0xff0a0f1a));
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(juce::Colour(0xff2c3750));
    g.drawRoundedRectangle(box, 6.0f, 1.0f);
    g.setColour(juce::Colour(0xff8496ad));
    g.setFont(font(makeSairaSemiBoldFont, 8.5f));
    g.drawText(label, labelArea, juce::Justification::centred, ellipsis);
}

// Draws the box two units inside the given area, but records the whole area for hit testing, so a
// click just outside the visible edge still counts. The widths and heights are held at zero or
// more for very small pills.
void BuiltInSamplerPanel::drawPill(juce::Graphics& g, float x, float y, float w, float h, const juce::String& label,
                                   const juce::String& value, juce::Colour colour, int id)
{
    drawValueBox(g, { x + 2, y + 2, std::max(w - 4, 0.0f), std::max(h - 4, 0.0f) }, label,
                 { x + 4, y + 6, std::max(w - 8, 0.0f), 12 }, true);
    g.setColour(colour);
    g.setFont(font(makeJuraSemiBoldFont, 12.5f));
    g.drawText(value, juce::Rectangle<float>(x + 4, y + 18, std::max(w - 8, 0.0f), std::max(h - 22, 0.0f)),
               juce::Justification::centred, true);
    pills.push_back({ x, y, w, h, label, value, colour.getARGB(), id });
}

// The dial's centre lies 22 units below top, and it lights up when the pointer is within 22 units
// of that centre.
void BuiltInSamplerPanel::drawKnob(juce::Graphics& g, float cx, float top, const juce::String& label,
                                   const juce::String& value, float norm, juce::Colour colour, int id)
{
    const float cy = top + 22;
    drawCompactKnob(g, cx, cy, label, value, norm, colour, hover.getDistanceFrom({ cx, cy }) < 22.0f,
                    { int(cx - 32), int(cy + 22), 64, 13 }, juce::Colour(0xff8496ad));
    // The hit area also covers the text under the dial: ATK, with cx 135.5 and top 404, takes x
    // 109.5 to 161.5 and y 404 to 468. Knobs in a row must stand at least 52 units apart or their
    // areas overlap.
    knobHits.push_back({ cx - 26, top, 52, 64, id });
}

void BuiltInSamplerPanel::paint(juce::Graphics& g)
{
    // Done ahead of the early returns below, so a marker left from an earlier paint cannot be
    // grabbed once the waveform is no longer drawn. mouseDown skips empty boxes.
    for (auto& b : markerBoxes)
        b = {};
    if (getWidth() < 100)
        return;
    // The background is filled in component pixels before the transform is added, so it also
    // covers the margins that the 960 by 600 design leaves free.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff0c1120), 0, 0, juce::Colour(0xff090d18), 0,
                                           float(getHeight()), false));
    g.fillAll();
    // Everything drawn from here on uses 960 by 600 design units. The mouse handlers convert with
    // toDesign before they compare against the rectangles stored during painting.
    view.fit(getWidth(), getHeight(), 960.0f, 600.0f);
    g.addTransform(view.transform());
    if (sampler == nullptr)
        return;
    // Both lists are rebuilt by the drawPill and drawKnob calls below, so hit testing follows the
    // last paint. A control that was not drawn cannot be clicked or turned.
    pills.clear();
    knobHits.clear();
    const auto accent = getTheme().getAccentColour();
    const bool light = isLight();
    // Can be null, so the code below falls back to root note 60 and loop mode 0.
    const auto* record = sampler->getCurrent();

    loadRect = { 12, 9, 55, 24 };
    g.setColour(accent.withAlpha(juce::uint8(0x33)));
    g.fillRoundedRectangle(loadRect, 4.0f);
    g.setColour(accent.withAlpha(juce::uint8(0x99)));
    g.drawRoundedRectangle(loadRect, 4.0f, 1.0f);
    g.setColour(accent);
    g.setFont(font(makeJuraSemiBoldFont, 10.0f));
    g.drawText("LOAD", loadRect, juce::Justification::centred, true);

    g.setFont(font(makeJuraMediumFont, 12.0f));
    if (sampler->isSampleLoaded())
    {
        g.setColour(juce::Colour(light ? 0xff111111 : 0xfff1f5f9));
        g.drawText(sampler->getSampleName(), juce::Rectangle<float>(83, 5, 551, 32), juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour(juce::Colour(light ? 0xff555555 : 0xffb0bec5));
        g.drawText("No sample loaded", juce::Rectangle<float>(83, 5, 551, 32), juce::Justification::centredLeft, true);
    }
    // The 1 is this panel's own tab. The call gets tabRects as well, which mouseDown tests for
    // clicks on the strip.
    drawTabStrip(g, 644, 9, 1, font(makeSairaSemiBoldFont, 11.0f), tabRects);
    settingsRect = { 922, 10, 22, 22 };
    drawPanelSettingsButton(g, settingsRect, settingsRect.contains(hover));

    waveArea = { 10, 44, 940, 100 };
    g.setColour(juce::Colour(0xff0a0f1a));
    g.fillRoundedRectangle(waveArea, 6.0f);
    // While a file hovers, only the header and the drop target are painted. The return leaves the
    // rows and cards below undrawn and their hit lists empty until the next paint.
    if (fileDragHover)
    {
        g.setColour(accent.withAlpha(juce::uint8(0x26)));
        g.fillRoundedRectangle(waveArea, 6.0f);
        g.setColour(accent);
        g.drawRoundedRectangle(waveArea, 6.0f, 2.0f);
        g.setFont(font(makeJuraSemiBoldFont, 14.0f));
        g.drawText("Drop sample here", waveArea, juce::Justification::centred, false);
        return;
    }
    g.setColour(juce::Colour(0xff27324a));
    g.drawRoundedRectangle(waveArea, 6.0f, 1.0f);
    // A record alone is not enough: drawing needs at least one frame and a left channel, otherwise
    // the prompt is shown.
    if (record != nullptr && record->frameCount >= 1 && record->left != nullptr)
        drawWaveform(g, 10, 44, 940, 100, *record);
    else
    {
        g.setColour(getTheme().getSecondaryTextColour());
        g.setFont(font(makeJuraMediumFont, 13.0f));
        g.drawText("Drag & drop a sample here, or click LOAD", waveArea, juce::Justification::centred, false);
    }
    // The error and the hint share one row. The error is tested first, because an older sample may
    // still be loaded after a failed load and the hint would hide the message.
    if (loadError.isNotEmpty())
    {
        g.setColour(juce::Colour(0xfff59e0b));
        // A long file name gives way in its middle, so that the reason after it is read whole.
        const auto rowFont = font(makeSairaSemiBoldFont, 8.0f);
        g.setFont(rowFont);
        shownLoadError = fitNameInLine("Could not load ", loadErrorName, ": " + loadErrorReason, rowFont, 940.0f);
        g.drawText(shownLoadError, juce::Rectangle<float>(10, 145, 940, 10), juce::Justification::centred, true);
    }
    else if (sampler->isSampleLoaded())
    {
        g.setColour(juce::Colour(0xff5b6c84));
        g.setFont(font(makeSairaSemiBoldFont, 8.0f));
        g.drawText("Hold Shift to snap to zero crossing  |  Scroll to zoom", juce::Rectangle<float>(10, 145, 940, 10),
                   juce::Justification::centred, true);
    }

    // SAMPLE row.
    g.setColour(juce::Colour(0xff22c55e));
    g.fillRoundedRectangle(10, 158, 3, 10, 1.5f);
    const auto headFont = font(makeSairaSemiBoldFont, 10.5f);
    g.setColour(juce::Colour(0xffa8b8ce));
    g.setFont(headFont);
    g.drawText("SAMPLE", juce::Rectangle<float>(20, 156, 120, 14), juce::Justification::centredLeft, false);
    g.setColour(juce::Colour(0x14ffffff));
    // The title starts at x 20, so starting the rule at 26 plus the title's width leaves a gap of
    // 6 units whatever the font measures.
    g.drawLine(26 + headFont.getStringWidthFloat("SAMPLE"), 163, 950, 163, 1.0f);

    rootBox = { 281, 174, 68, 40 };
    drawValueBox(g, rootBox, "ROOT", { 281, 176, 68, 12 }, false);
    g.setColour(juce::Colour(0xff22c55e));
    g.setFont(font(makeJuraSemiBoldFont, 14.0f));
    g.drawText(noteName(record != nullptr ? record->rootNote : 60), juce::Rectangle<float>(281, 188, 68, 26),
               juce::Justification::centred, false);
    juce::Path tri;
    tri.addTriangle(336, 198, 342, 198, 339, 202);
    g.setColour(juce::Colour(light ? 0xff777777 : 0xff8896a4));
    g.fillPath(tri);

    // The pill shows an empty value for a mode other than 0, 1 or 2.
    const int loopMode = record != nullptr ? record->loopMode : 0;
    drawPill(g, 351, 172, 72, 44, "LOOP", loopMode == 0 ? "1-Shot" : loopMode == 1 ? "Loop" : loopMode == 2 ? "Ping-Pong" : "",
             juce::Colour(0xff22c55e), 2);
    const juce::Colour green(0xff22c55e);
    // The knob positions map the ranges that adjustControl clamps to onto 0 to 1, so the two must
    // change together. Octave 0 gives (0 + 3) / 6 = 0.5, and a level of 0 dB gives 60 / 72, about
    // 0.83.
    drawKnob(g, 454, 172, "OCT", signedNumberText(sampler->getOctave()), (sampler->getOctave() + 3) / 6.0f, green, 3);
    drawKnob(g, 516, 172, "SEMI", signedNumberText(sampler->getSemitone()), (sampler->getSemitone() + 24) / 48.0f, green, 4);
    drawKnob(g, 578, 172, "LEVEL", juce::String(sampler->getLevel(), 1) + "dB", (sampler->getLevel() + 60.0f) / 72.0f,
             green, 5);
    drawPill(g, 609, 172, 72, 44, "INTERP", sampler->getInterpolation() != 0 ? "Hermite" : "Linear",
             juce::Colour(0xfff59e0b), 6);

    // ENVELOPE card.
    drawPanelCard(g, "ENVELOPE", 10, 234, 467, 360, juce::Colour(0xfffbbf24));
    g.setColour(juce::Colour(0xff0a0f1a));
    g.fillRoundedRectangle(99.525f, 260, 287.95f, 126, 6.0f);
    g.setColour(juce::Colour(0xff27324a));
    g.drawRoundedRectangle(100.025f, 260.5f, 286.95f, 125, 6.0f, 1.0f);
    {
        const double S = sampler->getSustain();
        const auto w = envelopeSegmentWidths(sampler->getAttack(), sampler->getHold(), sampler->getDecay(),
                                             sampler->getRelease(), 281.95f);
        // Sustain sets the height above the baseline at y 383: 0 lies on it and 0.5 gives 383 - 58
        // = 325. The x points below add up the segment widths, so each corner starts where the
        // previous segment ended.
        const float x0 = 102.525f, sy = 383.0f - float(S) * 116.0f;
        const float xs[] = { x0, x0 + w.attack, x0 + w.attack + w.hold, x0 + w.attack + w.hold + w.decay,
                             x0 + w.attack + w.hold + w.decay + w.sustain,
                             x0 + w.attack + w.hold + w.decay + w.sustain + w.release };
        const float ys[] = { 383, 265, 265, sy, sy, 383 };
        juce::Path line;
        line.startNewSubPath(xs[0], ys[0]);
        for (int i = 1; i < 6; ++i)
            line.lineTo(xs[i], ys[i]);
        // Copied before it is closed, so the stroke follows the envelope alone and the baseline
        // edge belongs only to the fill.
        auto fill = line;
        fill.lineTo(x0, 383);
        fill.closeSubPath();
        g.setColour(juce::Colour(0xfff59e0b).withAlpha(0.1f));
        g.fillPath(fill);
        g.setColour(juce::Colour(0xfffbbf24).withAlpha(0.8f));
        g.strokePath(line, juce::PathStrokeType(1.8f));
        g.setColour(juce::Colour(0xff475569));
        g.setFont(font(makeJuraMediumFont, 7.0f));
        const float widths[] = { w.attack, w.hold, w.decay, w.sustain, w.release };
        const char* letters[] = { "A", "H", "D", "S", "R" };
        // The hold letter is left out when its segment is 2 units wide or less, where it would run
        // into its neighbours.
        for (int i = 0; i < 5; ++i)
            if (i != 1 || w.hold > 2)
                g.drawText(letters[i], juce::Rectangle<int>(i == 0 ? 102 : int(xs[i]), 384, int(widths[i]), 10),
                           juce::Justification::centred, false);
    }
    const juce::Colour blue(0xff38bdf8);
    // Times are scaled by the upper limits in adjustControl, 5 s for attack and hold and 10 s for
    // decay and release. A decay of 0.5 s therefore sits at 0.05 of the travel.
    drawKnob(g, 135.5f, 404, "ATK", formatSeconds(sampler->getAttack()), float(sampler->getAttack() / 5), blue, 10);
    drawKnob(g, 189.5f, 404, "HOLD", formatSeconds(sampler->getHold()), float(sampler->getHold() / 5), blue, 11);
    drawKnob(g, 243.5f, 404, "DEC", formatSeconds(sampler->getDecay()), float(sampler->getDecay() / 10), blue, 12);
    drawKnob(g, 297.5f, 404, "SUS", juce::String(int(sampler->getSustain() * 100)) + "%", float(sampler->getSustain()),
             blue, 13);
    drawKnob(g, 351.5f, 404, "REL", formatSeconds(sampler->getRelease()), float(sampler->getRelease() / 10), blue, 14);

    // FILTER card.
    drawPanelCard(g, "FILTER", 483, 234, 467, 360, blue);
    const bool on = sampler->getFilterOn();
    // Placed from the measured title width, so the box, its tick and its hit area move together if
    // the font changes.
    const float P = 515 + font(makeSairaSemiBoldFont, 11.5f).getStringWidthFloat("FILTER");
    g.setColour(juce::Colour(on ? 0xff22c55e : 0xff2d3a4f));
    g.fillRoundedRectangle(P, 239.5f, 13, 13, 2.5f);
    g.setColour(juce::Colour(0xff475569));
    g.drawRoundedRectangle(P, 239.5f, 13, 13, 2.5f, 1.0f);
    if (on)
    {
        juce::Path tick;
        tick.startNewSubPath(P + 2.5f, 246);
        tick.lineTo(P + 5.2f, 249.5f);
        tick.lineTo(P + 10.5f, 242);
        g.setColour(juce::Colours::white);
        g.strokePath(tick, juce::PathStrokeType(1.5f));
    }
    // Reaches 4 units past the 13 unit box on each side, which gives 21 by 21 and makes the small
    // box easier to hit.
    filterBox = { P - 4, 235.5f, 21, 21 };
    g.setColour(juce::Colour(0xff0a0f1a));
    g.fillRoundedRectangle(572.525f, 260, 287.95f, 126, 6.0f);
    g.setColour(juce::Colour(0xff27324a));
    g.drawRoundedRectangle(573.025f, 260.5f, 286.95f, 125, 6.0f, 1.0f);
    {
        const juce::Colour violet(0xffa78bfa);
        juce::Path curve;
        // One point per unit of width, spaced logarithmically from 20 Hz over three decades: i = 0
        // is 20 Hz and i = 141 is about 633 Hz.
        for (int i = 0; i <= 280; ++i)
        {
            const double f = 20.0 * std::pow(1000.0, i / 281.95);
            const double m = filterResponseDb(sampler->getFilterType(), sampler->getFilterCutoff(),
                                              sampler->getFilterResonance(), f, 48000.0);
            // The floor of 0.001 keeps the logarithm finite, and the clamp keeps the curve inside
            // its box. 0 dB lands on the centre line at y 323, -24 dB at 377 and +18 dB at 282.5.
            const double db = std::clamp(20.0 * std::log10(std::max(std::pow(10.0, m / 20.0), 0.001)), -24.0, 18.0);
            const float x = 575.525f + float(i), y = 323.0f - float(db / 24.0 * 54.0);
            i == 0 ? curve.startNewSubPath(x, y) : curve.lineTo(x, y);
        }
        auto fill = curve;
        fill.lineTo(857.475f, 383);
        fill.lineTo(575.525f, 383);
        fill.closeSubPath();
        // The curve stays visible while the filter is off, only fainter, so its settings can still
        // be read.
        g.setColour(violet.withAlpha(on ? 0.1f : 0.04f));
        g.fillPath(fill);
        g.setColour(violet.withAlpha(on ? 0.7f : 0.25f));
        g.strokePath(curve, juce::PathStrokeType(1.5f));
        g.setColour(juce::Colour(0x15ffffff));
        g.drawLine(575.525f, 323, 857.475f, 323, 1.0f);
        g.setColour(violet.withAlpha(0.3f));
        // The inverse of the frequency sweep above, so the line meets the curve at the cutoff:
        // 2000 Hz is two thirds of the way, at x 763. It needs a cutoff above zero, which the
        // lower limit of 20 in adjustControl keeps for knob changes.
        const float cx = float(int(575.525 + 281.95 * std::log(sampler->getFilterCutoff() / 20.0) / std::log(1000.0)));
        g.drawLine(cx, 263, cx, 383, 1.0f);
        drawPill(g, 652.5f, 398, 60, 40, "POWER", on ? "ON" : "OFF", on ? violet : getTheme().getFaintTextColour(), 20);
        drawPill(g, 720.5f, 398, 60, 40, "TYPE", filterTypeName(sampler->getFilterType()), violet, 21);
        const double hz = sampler->getFilterCutoff();
        // The knob position is logarithmic like the graph, so 2000 Hz reads "2.0k" and sits at two
        // thirds of the travel, although it is a tenth of the top frequency.
        drawKnob(g, 716.5f, 452, "CUTOFF", hz >= 1000.0 ? juce::String(hz / 1000.0, 1) + "k" : juce::String(int(hz)) + "Hz",
                 float(std::log2(hz / 20.0) / std::log2(1000.0)), violet, 22);
        drawKnob(g, 656.5f, 452, "RESO", juce::String(int(sampler->getFilterResonance() * 100)) + "%",
                 float(sampler->getFilterResonance()), violet, 23);
        drawKnob(g, 776.5f, 452, "MIX", juce::String(int(sampler->getFilterMix() * 100)) + "%",
                 float(sampler->getFilterMix()), violet, 24);
    }
}

// ---- Input ----

void BuiltInSamplerPanel::mouseMove(const juce::MouseEvent& e)
{
    // Kept in design units because paint compares it with knob centres and the settings button.
    // The repaint is what makes the highlight follow the pointer.
    hover = toDesign(e.position);
    repaint();
}

void BuiltInSamplerPanel::mouseDown(const juce::MouseEvent& e)
{
    // JUCE expects a component to be showing when it takes the focus. The focus is what lets
    // keyPressed receive keys after a click.
    if (isShowing())
        grabKeyboardFocus();
    const auto p = toDesign(e.position);
    if (loadRect.contains(p))
    {
        if (sampler == nullptr)
            return;
        // Held in a member because the dialog runs asynchronously and the chooser must outlive
        // this call.
        chooser = std::make_unique<tq::ScaledFileChooser>("Load Sample", juce::File(), "*.wav;*.aif;*.aiff;*.flac;*.ogg;*.mp3",
                                                      true);
        // The panel may be deleted while the dialog is open; the pointer then turns null and
        // handleChosenFile stops.
        juce::Component::SafePointer<BuiltInSamplerPanel> self(this);
        chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [self](const juce::FileChooser& fc) { handleChosenFile(self, fc.getResult()); });
        return;
    }
    // Tested before the check for an engine, so the user can switch to another instrument even
    // when this panel has none.
    if (tabRects[0].contains(p) || tabRects[2].contains(p))
    {
        if (onSelectInstrument)
            onSelectInstrument(tabRects[0].contains(p) ? 0 : 2);
        return;
    }
    // A click on this panel's own tab ends here, and so does any click without an engine, so the
    // code below can use sampler freely.
    if (tabRects[1].contains(p) || sampler == nullptr)
        return;
    if (settingsRect.contains(p))
    {
        openSettingsMenu();
        return;
    }
    if (rootBox.contains(p))
    {
        openRootMenu();
        return;
    }
    if (filterBox.contains(p))
    {
        sampler->setFilterOn(! sampler->getFilterOn());
        repaint();
        return;
    }
    // The crossfade handle sits inside the loop end's box, so it is tested first.
    for (int i : { 4, 0, 1, 2, 3 })
        if (! markerBoxes[i].isEmpty() && markerBoxes[i].contains(p))
        {
            // Stored as index plus one because 0 means that no marker is held; the crossfade
            // handle at index 4 becomes 5.
            markerDrag = i + 1;
            return;
        }
    if (waveArea.contains(p))
    {
        // Reached only when no marker was hit, so a marker wins over scrolling the waveform it
        // lies on.
        scrollDrag = true;
        scrollStartX = p.x;
        scrollViewStart = viewStart;
        return;
    }
    for (const auto& k : knobHits)
        if (juce::Rectangle<float>(k.x, k.y, k.w, k.h).contains(p))
        {
            activeControl = k.id;
            // Drags are measured from here and not from the knob's centre, so pressing a knob does
            // not make its value jump.
            lastDragY = p.y;
            return;
        }
    for (const auto& pill : pills)
        if (juce::Rectangle<float>(pill.x, pill.y, pill.w, pill.h).contains(p))
        {
            const auto* r = sampler->getCurrent();
            switch (pill.id)
            {
                case 2:
                {
                    const int mode = r != nullptr ? r->loopMode : 0;
                    // Steps through 0, 1, 2 and back to 0. Without a record the mode counts as 0,
                    // so 1 is requested.
                    sampler->setLoopMode(mode == 0 ? 1 : mode == 1 ? 2 : 0);
                    break;
                }
                case 6: sampler->setInterpolation(sampler->getInterpolation() == 0 ? 1 : 0); break;
                case 20: sampler->setFilterOn(! sampler->getFilterOn()); break;
                // The ten types wrap round, so a click on type 9 goes back to 0.
                case 21: sampler->setFilterType((sampler->getFilterType() + 1) % 10); break;
                default: break;
            }
            repaint();
            // The click has already changed the value. A following drag does nothing, since
            // adjustControl has no case for the ids of the pills.
            activeControl = pill.id;
            lastDragY = p.y;
            return;
        }
}

void BuiltInSamplerPanel::mouseDrag(const juce::MouseEvent& e)
{
    if (sampler == nullptr)
        return;
    const auto p = toDesign(e.position);
    // One gesture at a time: scrolling comes first, then a held knob, and a marker moves only when
    // markerDrag is set and the waveform has an area.
    if (scrollDrag && ! waveArea.isEmpty())
        scroll(p.x);
    else if (markerDrag == 0 || waveArea.isEmpty())
    {
        if (activeControl >= 0)
        {
            // Positive when the pointer moves up. Below 2 units lastDragY stays put, so slow
            // movement adds up until it counts. After that it moves by the part adjustControl
            // used, and the remainder waits for the next event.
            const float d = lastDragY - p.y;
            if (std::abs(d) >= 2.0f)
                lastDragY -= adjustControl(activeControl, d);
        }
    }
    else
        dragMarker(p.x, e.mods.isShiftDown());
}

void BuiltInSamplerPanel::mouseUp(const juce::MouseEvent&)
{
    // The idle value is -1, and mouseDrag treats ids from 0 up as a held control.
    activeControl = -1;
    markerDrag = 0;
    scrollDrag = false;
}

void BuiltInSamplerPanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (sampler == nullptr)
        return;
    const auto p = toDesign(e.position);
    if (waveArea.contains(p))
    {
        zoom(p.x, wheel.deltaY);
        return;
    }
    for (const auto& k : knobHits)
        if (juce::Rectangle<float>(k.x, k.y, k.w, k.h).contains(p))
        {
            // The wheel is turned into drag distance, so a delta of 0.25 acts like 10 units and
            // moves LEVEL by 1.5 dB. The returned amount is not used, so nothing carries over
            // between wheel events.
            adjustControl(k.id, wheel.deltaY * 40.0f);
            return;
        }
    for (const auto& pill : pills)
        if (juce::Rectangle<float>(pill.x, pill.y, pill.w, pill.h).contains(p))
        {
            adjustControl(pill.id, wheel.deltaY * 40.0f);
            return;
        }
}

// Applies d units of upward movement to one control and returns how much of it was used, which
// mouseDrag needs to keep the rest of a stepped drag.
float BuiltInSamplerPanel::adjustControl(int id, float d)
{
    if (sampler == nullptr)
        return d;
    auto& s = *sampler;
    float used = d;
    switch (id)
    {
        case 3:
        {
            // Stepped: only the movement that made whole steps is used, the rest carries over.
            const int steps = int(d * 0.125f);
            // An octave takes 8 units: d = 20 gives int(2.5) = 2 steps, uses 16 and leaves 4.
            // Movement past the limit still counts as used, so turning back takes effect without
            // first undoing the overshoot.
            used = float(steps) / 0.125f;
            s.setOctave(std::clamp(s.getOctave() + steps, -3, 3));
            break;
        }
        case 4:
        {
            // A semitone takes 4 units, so d = 10 gives 2 steps and leaves 2. The cast rounds
            // toward zero, so both directions behave alike.
            const int steps = int(d * 0.25f);
            used = float(steps) / 0.25f;
            s.setSemitone(std::clamp(s.getSemitone() + steps, -24, 24));
            break;
        }
        // From here on the controls are continuous and use all of d. At 0.15 dB per unit, a drag
        // of 20 units changes the level by 3 dB.
        case 5: s.setLevel(std::clamp(s.getLevel() + d * 0.15f, -60.0f, 12.0f)); break;
        case 10: s.setAttack(std::clamp(s.getAttack() + d * 0.002, 0.0, 5.0)); break;
        case 11: s.setHold(std::clamp(s.getHold() + d * 0.002, 0.0, 5.0)); break;
        // Decay and release stop at 0.001 s and never reach zero, unlike attack and hold.
        case 12: s.setDecay(std::clamp(s.getDecay() + d * 0.005, 0.001, 10.0)); break;
        case 13: s.setSustain(std::clamp(s.getSustain() + d * 0.005, 0.0, 1.0)); break;
        case 14: s.setRelease(std::clamp(s.getRelease() + d * 0.005, 0.001, 10.0)); break;
        // Scaled rather than added, so a drag feels alike at low and high frequencies: 20 units up
        // take 1000 Hz to 1100 Hz and 100 Hz to 110 Hz.
        case 22: s.setFilterCutoff(std::clamp(s.getFilterCutoff() * (1.0 + d * 0.005), 20.0, 20000.0)); break;
        case 23: s.setFilterResonance(std::clamp(s.getFilterResonance() + d * 0.005, 0.0, 1.0)); break;
        case 24: s.setFilterMix(std::clamp(s.getFilterMix() + d * 0.005, 0.0, 1.0)); break;
        // Pills and unknown ids take up the whole movement without a change or a repaint.
        default: return d;
    }
    repaint();
    return used;
}

bool BuiltInSamplerPanel::keyPressed(const juce::KeyPress& key) { return BuiltInSynthPanel::handleSpaceKey(*this, key); }

void BuiltInSamplerPanel::timerCallback()
{
    // Paint reads its values from the engine afresh, so a plain repaint is enough to show changes
    // made outside the panel. Nothing is drawn for a hidden panel.
    if (sampler != nullptr && isVisible())
        repaint();
}

// ---- Menus and files ----

void BuiltInSamplerPanel::openSettingsMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Initialize sampler  (keeps the sample)");
    // The menu opens at the pointer, given as a 1 by 1 area in screen coordinates.
    const auto at = juce::Desktop::getMousePosition();
    juce::Component::SafePointer<BuiltInSamplerPanel> self(this);
    if (menuLauncher)
        menuLauncher(std::move(menu), { at.x, at.y, 1, 1 }, [self](int r) { handleSettingsMenuResult(self, r); });
}

// Uses sampler without a test, so the caller must have checked it, as mouseDown does.
void BuiltInSamplerPanel::openRootMenu()
{
    const auto* r = sampler->getCurrent();
    const int root = r != nullptr ? r->rootNote : 60;
    juce::PopupMenu menu;
    for (int o = 0; o <= 10; ++o)
    {
        juce::PopupMenu sub;
        // Ids are the note plus one because JUCE returns 0 for a dismissed menu, so note 0 has id
        // 1. The limit of 127 leaves the last octave with 8 notes, 120 to 127. The current root is
        // ticked.
        for (int n = 12 * o; n < 12 * o + 12 && n <= 127; ++n)
            sub.addItem(n + 1, noteName(n), true, n == root);
        menu.addSubMenu("Octave " + juce::String(o), sub);
    }
    const auto screen = getScreenPosition();
    // Converts the lower edge of the root box from design units to the screen, so the menu hangs
    // under it at any panel size. At scale 1.5 the bottom edge 214 lies 321 pixels below the
    // view's offset, and the strip is 102 wide.
    const juce::Rectangle<int> area(int(screen.x + view.offsetX + rootBox.getX() * view.scale),
                                    int(screen.y + view.offsetY + rootBox.getBottom() * view.scale),
                                    int(rootBox.getWidth() * view.scale), 1);
    juce::Component::SafePointer<BuiltInSamplerPanel> self(this);
    if (menuLauncher)
        menuLauncher(std::move(menu), area, [self](int result) { handleRootMenuResult(self, result); });
}

// Static and given a SafePointer, because the answer can come after the panel is gone or its
// engine has been taken away. Both are tested before anything is loaded.
void BuiltInSamplerPanel::handleChosenFile(juce::Component::SafePointer<BuiltInSamplerPanel> panel, const juce::File& file)
{
    if (panel == nullptr || panel->sampler == nullptr || ! isLoadablePath(file))
        return;
    panel->loadSampleFile(file.getFullPathName());
}

// Needs a sampler; handleChosenFile and filesDropped both check for one before they call.
void BuiltInSamplerPanel::loadSampleFile(const juce::String& path)
{
    // A refused file leaves the loaded sample playing and says why under the waveform until
    // the next load.
    juce::String error;
    if (sampler->loadSample(path, error))
        loadError.clear();
    else
    {
        // The name and the reason are also kept apart because paint shortens the name alone. A
        // path without a slash is kept whole as the name.
        loadErrorName = path.fromLastOccurrenceOf("/", false, false);
        loadErrorReason = error;
        loadError = "Could not load " + loadErrorName + ": " + error;
    }
    repaint();
}

void BuiltInSamplerPanel::handleRootMenuResult(juce::Component::SafePointer<BuiltInSamplerPanel> panel, int result)
{
    if (panel == nullptr || panel->sampler == nullptr || result < 1)
        return;
    // Undoes the offset of the menu ids: result 61 sets note 60. A dismissed menu gives 0 and has
    // already returned above.
    panel->sampler->setRootNote(result - 1);
    panel->repaint();
}

void BuiltInSamplerPanel::handleSettingsMenuResult(juce::Component::SafePointer<BuiltInSamplerPanel> panel, int result)
{
    if (panel == nullptr || panel->sampler == nullptr || result != 1)
        return;
    // Resets level, tuning, envelope, filter and interpolation. The root note and loop mode are
    // left as they are, since they are read from the sample's record. The filter drive is reset
    // too, although no knob here shows it.
    auto& s = *panel->sampler;
    s.setLevel(0.0f);
    s.setOctave(0);
    s.setSemitone(0);
    s.setAttack(0.005);
    s.setHold(0.0);
    s.setDecay(0.1);
    s.setSustain(1.0);
    s.setRelease(0.05);
    s.setFilterOn(true);
    s.setFilterType(1);
    s.setFilterCutoff(20000.0);
    s.setFilterResonance(0.0);
    s.setFilterDrive(0.0);
    s.setFilterMix(1.0);
    s.setInterpolation(1);
    panel->repaint();
}

bool BuiltInSamplerPanel::isSampleFile(const juce::String& path)
{
    // The last dot must come after the last slash, so a dotted folder does not count:
    // "/kit.wav/kick" is refused. The extensions are the same as in the LOAD dialog's filter.
    for (const char* ext : { ".wav", ".aif", ".aiff", ".flac", ".ogg", ".mp3" })
        if (hasFileExtension(path, ext) && path.lastIndexOfChar('.') > path.lastIndexOfChar('/'))
            return true;
    return false;
}

bool BuiltInSamplerPanel::isInterestedInFileDrag(const juce::StringArray& files)
{
    // One usable file is enough to accept a mixed drag; filesDropped then picks the first one that
    // fits.
    return firstFileWhere(files, isSampleFile).isNotEmpty();
}

void BuiltInSamplerPanel::fileDragEnter(const juce::StringArray&, int, int) { setDragHover(true); }

void BuiltInSamplerPanel::fileDragExit(const juce::StringArray&) { setDragHover(false); }

void BuiltInSamplerPanel::filesDropped(const juce::StringArray& files, int, int)
{
    // Cleared ahead of the engine test, so the drop prompt does not stay on whichever way this
    // method ends.
    fileDragHover = false;
    if (sampler == nullptr)
        return;
    // Further files in the same drop are ignored, since the panel loads one sample at a time.
    const auto file = firstFileWhere(files, isSampleFile);
    if (file.isNotEmpty())
        loadSampleFile(file);
    repaint();
}

}  // namespace tq
