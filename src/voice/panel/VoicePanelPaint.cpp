// The voice panel's drawing: paint order, source strip, cards, splitters, captions, the OUT
// page's capture boxes, the bus status line and the separator lines.

#include "voice/panel/VoiceSettingsComponent.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "voice/capture/InputRecorder.h"
#include "voice/engine/VoiceTracker.h"
#include "voice/panel/VoicePanelText.h"

namespace tq
{
namespace
{

using R = juce::Rectangle<int>;

// Layout areas with a zero or negative side count as absent. The paint methods test this before
// drawing, so an area the layout left empty is skipped without its own visibility flag.
bool hasSize (R r) { return r.getWidth() > 0 && r.getHeight() > 0; }

juce::Colour accentColour() { return getTheme().getAccentColour(); }

// Takes opacity as a fraction and turns it into an 8-bit alpha: 0.45 becomes 114.75 and rounds to
// 115. The clamp comes before the cast, so a fraction outside 0..1 saturates instead of wrapping
// round.
juce::Colour withAlpha (juce::Colour c, float a)
{
    return c.withAlpha (static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (a * 255.0f))));
}

// Draws equal choices in one frame and highlights the selected one. A selected index outside the
// labels highlights none of them, and an empty label list leaves just the frame.
void drawSegmentedSwitch (juce::Graphics& g, R area, const juce::StringArray& labels, int selected, juce::Colour accent)
{
    drawPanelFrame (g, area.toFloat(), false, false);
    const int n = labels.size();
    for (int i = 0; i < n; ++i)
    {
        const auto seg = segmentArea (area, i, n);
        if (i == selected)
        {
            // The highlight sits 1.5 px inside the segment on each side, hence the 3 px taken off
            // both dimensions. The floor at zero keeps a very narrow segment from giving a
            // negative size.
            const juce::Rectangle<float> f (seg.getX() + 1.5f, seg.getY() + 1.5f, juce::jmax (0.0f, seg.getWidth() - 3.0f),
                                            juce::jmax (0.0f, seg.getHeight() - 3.0f));
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x42)));
            g.fillRoundedRectangle (f, 2.0f);
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xb2)));
            g.drawRoundedRectangle (f, 2.0f, 1.0f);
        }
        // The divider belongs to the left edge of each segment after the first, so n segments get
        // n - 1 dividers. It stops 2 px short at top and bottom, which needs a height above 4.
        if (i > 0 && seg.getHeight() > 4)
        {
            g.setColour (panelBorderColour());
            g.fillRect (seg.getX(), seg.getY() + 2, 1, seg.getHeight() - 4);
        }
        g.setFont (makeSairaSemiBoldFont (8.5f));
        g.setColour (i == selected ? lightTextColour() : dimTextColour());
        g.drawText (labels[i], seg, juce::Justification::centred, true);
    }
}

} // namespace

// Later calls draw over earlier ones, so the order here is the stacking order: the cards and page
// frame come first, the tab contents over them and the separator lines last. Moving a call changes
// what covers what.
void VoiceSettingsComponent::paint (juce::Graphics& g)
{
    const auto& L = layoutState;
    paintSourceStrip (g);
    paintCards (g);
    if (hasSize (L.tabPageArea))
        drawPanelFrame (g, L.tabPageArea.toFloat(), true, false, withAlpha (accentColour(), 0.45f));
    for (const auto& item : L.iconCaptionItems)
        if (hasSize (item.area))
            drawCentredCaption (g, item.area.toFloat(), item.text, 1.0f);
    if (currentTab == tabOut)
        paintOutputBoxes (g);
    for (const auto& item : L.captionItems)
        if (hasSize (item.area))
            drawSmallCaption (g, item.area.withHeight (sc (13.0f)).toFloat(), item.text, 1.0f);
    // The track tab shows the same input scope that the audio card can show, here in its own
    // larger field.
    if (currentTab == tabTrack && hasSize (L.scopeArea))
    {
        drawDarkField (g, L.scopeArea.toFloat(), juce::Colour());
        const auto inner = L.scopeArea.reduced (2);
        // The saved state ends with this block, so the clip to the scope's inside does not reach
        // the status line and the other parts painted after it.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (inner);
        paintInputScope (g, inner.toFloat());
    }
    paintStatusLine (g);
    paintSplitterGrips (g, false);
    paintInputMeter (g);
    paintTabLabels (g);
    // Read once so that the holds and the card below agree within one paint, even if calibration
    // ends between them. The file strip is painted between the two, which puts the card on top of
    // it.
    const bool calibrating = isCalibrationRunning();
    if (calibrating)
        paintCalibrationHolds (g);
    if (host.getInputRecorder().isSourceFile())
        paintFileStrip (g);
    if (calibrating)
        paintCalibrationCard (g);
    if (currentTab == tabTune)
        paintTuneTab (g);
    if (currentTab == tabRoutes)
        paintRouteRows (g);
    // The triggers page is drawn through a hook, which is tested first because calling an empty
    // function object would throw.
    if (currentTab == tabTrig && pageHooks.paintTriggersTab)
        pageHooks.paintTriggersTab (g);
    paintSeparators (g);
}

void VoiceSettingsComponent::paintSourceStrip (juce::Graphics& g)
{
    const auto& L = layoutState;
    // The switch area stands for the whole strip: when it has no size, the MONITOR and RECORD
    // toggles are not drawn either, whatever their own areas hold.
    if (! hasSize (L.sourceSwitchArea))
        return;
    const auto accent = accentColour();
    drawSegmentedSwitch (g, L.sourceSwitchArea, { "MIC", "FILE" }, host.getInputRecorder().isSourceFile() ? 1 : 0, accent);

    const auto& state = host.getVoicePanelState();
    // Draws one toggle with a lamp and a label. The colour tints the frame, fill and lamp when on;
    // when off the lamp falls back to the muted border colour.
    const auto toggle = [&g, this] (R area, bool on, juce::Colour colour, const juce::String& text) {
        if (! hasSize (area))
            return;
        drawPanelFrame (g, area.toFloat(), on, false, colour);
        if (on)
        {
            g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x2e)));
            g.fillRoundedRectangle (area.reduced (1).toFloat(), 2.0f);
        }
        g.setColour (on ? colour : mutedBorderColour());
        // The lamp is 8 px wide, so taking off 4 centres it sc (13) from the left edge and on the
        // middle of the height. The label starts at sc (20), clear of it.
        g.fillEllipse (static_cast<float> (area.getX() + sc (13.0f) - 4), area.getY() + area.getHeight() / 2.0f - 4.0f, 8.0f, 8.0f);
        g.setFont (makeSairaSemiBoldFont (8.5f));
        g.setColour (on ? lightTextColour() : dimTextColour());
        g.drawText (text, area.withTrimmedLeft (juce::jmin (area.getWidth(), sc (20.0f))), juce::Justification::centredLeft, true);
    };
    toggle (L.monitorToggleArea, state.monitorOn, accent, "MONITOR");
    toggle (L.recordToggleArea, state.recordOn, juce::Colour (0xffef4444), "RECORD");
}

// Frames the whole card and not just its title bar, so a card's view has to be drawn after this
// call or the frame would cover it. The lamp shows whether the card belongs to the current tab.
void VoiceSettingsComponent::drawCardHeader (juce::Graphics& g, R area, const juce::String& title,
                                             const juce::String& valueText, bool selected, bool valueLit)
{
    drawPanelFrame (g, area.toFloat(), false, false);
    const int hb = juce::jmax (0, sc (17.0f));
    const int x = area.getX(), y = area.getY(), w = area.getWidth();
    // The gradient fills the bar inside the frame's 1 px border. With 2 px or less in either
    // direction there is no inside left to fill.
    if (w > 2 && hb > 2)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff16161e), static_cast<float> (y),
                                                           juce::Colour (0xff101018), static_cast<float> (y + hb)));
        g.fillRect (x + 1, y + 1, w - 2, hb - 2);
    }
    g.setColour (panelBorderColour());
    g.fillRect (x + 1, y + hb, juce::jmax (0, w - 2), 1);

    const auto accent = accentColour();
    const float d = static_cast<float> (sc (5.0f));
    const float dx = static_cast<float> (x + sc (6.0f));
    const float cy = y + hb / 2.0f;
    // A faint halo reaching 2 px past the lamp on each side goes down first, so the solid lamp
    // lands on top of it.
    if (selected)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x40)));
        g.fillEllipse (dx - 2.0f, cy - d / 2.0f - 2.0f, d + 4.0f, d + 4.0f);
    }
    g.setColour (selected ? accent : juce::Colour (0xff2a2a36));
    g.fillEllipse (dx, cy - d / 2.0f, d, d);

    const int textX = x + sc (6.0f) + sc (11.0f);
    // Room for text is the width less both side margins and the lamp's slot. If sc left sizes
    // unchanged, a 100 px card would give 100 - 12 - 11 = 77.
    int room = juce::jmax (0, w - 2 * sc (6.0f) - sc (11.0f));
    const auto font = makeSairaSemiBoldFont (9.0f);
    g.setFont (font);
    const auto upper = title.toUpperCase();
    // The title takes its measured width plus a little slack, but no more than the room, and the
    // value gets the rest. With room 77 and a 40 px title, the title takes 44, 33 remain, and a
    // gap of 4 leaves 29 for the value.
    const int titleW = juce::jmin (room, static_cast<int> (std::ceil (font.getStringWidthFloat (upper))) + sc (4.0f));
    g.setColour (softTextColour());
    g.drawText (upper, textX, y, titleW, hb, juce::Justification::centredLeft, true);
    room -= titleW;
    if (valueText.isNotEmpty())
    {
        const int gap = juce::jmin (room, sc (4.0f));
        g.setColour (valueLit ? accent : dimTextColour());
        g.drawText (valueText, textX + titleW + gap, y, juce::jmax (0, room - gap), hb, juce::Justification::centredLeft, true);
    }
}

// The flag picks one kind of splitter per call: true draws the two grips between the cards, false
// the one between the rows. They are separate because paintCards needs its grips under the cards,
// while paint draws the row grip later.
void VoiceSettingsComponent::paintSplitterGrips (juce::Graphics& g, bool cardSplitters)
{
    const auto& L = layoutState;
    const auto accent = accentColour();
    for (int i = 0; i < (cardSplitters ? 2 : 0); ++i)
    {
        const auto r = L.cardSplitterAreas[static_cast<size_t> (i)];
        if (! hasSize (r))
            continue;
        // A dragged splitter stays lit even when the pointer has left it, because either state is
        // enough.
        const bool active = display.hoveredCardSplitter == i || display.draggedCardSplitter == i;
        g.setColour (active ? mutedBorderColour() : juce::Colour (0xff1c1c26));
        g.fillRect (juce::Rectangle<float> (r.getX() + r.getWidth() / 2.0f - 0.5f, static_cast<float> (r.getY() + sc (4.0f)), 1.0f,
                                            static_cast<float> (r.getHeight() - sc (8.0f))));
        g.setColour (active ? accent : dimTextColour());
        // Three 3 px squares at offsets -6, 0 and 6 form the grip, stacked along the vertical
        // line.
        for (int k = -1; k <= 1; ++k)
            g.fillRect (juce::Rectangle<float> (std::floor (r.getX() + r.getWidth() / 2.0f) - 1.5f,
                                                std::floor (r.getY() + r.getHeight() / 2.0f) - 1.5f + 6.0f * k, 3.0f, 3.0f));
    }
    const auto r = L.rowSplitterArea;
    if (cardSplitters || ! hasSize (r))
        return;
    const bool active = display.rowSplitterHovered || display.rowSplitterDragged;
    g.setColour (active ? mutedBorderColour() : juce::Colour (0xff1c1c26));
    g.fillRect (juce::Rectangle<float> (static_cast<float> (r.getX()), r.getY() + r.getHeight() / 2.0f - 0.5f,
                                        static_cast<float> (r.getWidth()), 1.0f));
    g.setColour (active ? accent : dimTextColour());
    for (int k = -1; k <= 1; ++k)
        g.fillRect (juce::Rectangle<float> (std::floor (r.getX() + r.getWidth() / 2.0f) - 1.5f + 6.0f * k,
                                            std::floor (r.getY() + r.getHeight() / 2.0f) - 1.5f, 3.0f, 3.0f));
}

void VoiceSettingsComponent::paintCards (juce::Graphics& g)
{
    const auto& L = layoutState;
    // The audio card's area decides for the whole row: without it neither the grips nor the other
    // two cards are painted.
    if (! hasSize (L.audioCardArea))
        return;
    paintSplitterGrips (g, true);

    auto& recorder = host.getInputRecorder();
    // A take being recorded counts as attached even if capturing is off. The flag goes to
    // audioLevelText together with the last level, and the text "--" leaves the header value
    // unlit.
    const bool attached = recorder.isCapturing() || recorder.isTakeRecording();
    const auto level = audioLevelText (recorder.getLastRms(), attached);
    drawCardHeader (g, L.audioCardArea, "Audio", level, currentTab == tabInput, level != "--");
    if (hasSize (L.audioViewArea))
    {
        drawDarkField (g, L.audioViewArea.toFloat(), juce::Colour());
        const auto inner = L.audioViewArea.reduced (2);
        if (hasSize (inner))
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (inner);
            if (display.showSpectrum)
                paintSpectrum (g, inner.toFloat());
            else
            {
                // paintSpectrum records where it drew in spectrumArea. Emptying it here keeps that
                // rectangle from outliving the spectrum once the scope has taken its place.
                spectrumArea = {};
                paintInputScope (g, inner.toFloat());
            }
        }
    }
    paintLevelBar (g);

    drawCardHeader (g, L.vowelCardArea, "Vowel", {}, currentTab == tabRoutes, false);

    auto& tracker = host.getVoiceTracker();
    // The header gets both the output and the target pitch. The card is marked as selected on the
    // tune tab and on the OUT tab, since both deal with the pitch shown here.
    const auto pitch = pitchHeaderText (tracker.outputPitchOut.load(), tracker.targetPitchOut.load());
    drawCardHeader (g, L.pitchCardArea, "Pitch", pitch, currentTab == tabTune || currentTab == tabOut, pitch != "--");
    if (hasSize (L.pitchViewArea))
    {
        drawDarkField (g, L.pitchViewArea.toFloat(), juce::Colour());
        // The lane variant spans 14 semitones without note labels and blanks unvoiced stretches.
        // It moves cardLaneCentre by reference, so the scroll position carries over from one paint
        // to the next.
        if (display.showPitchDial)
            paintPitchDial (g, L.pitchViewArea.reduced (2).toFloat());
        else
            paintPitchLane (g, L.pitchViewArea.reduced (1).toFloat(), 14.0f, cardLaneCentre, false, display.tuneActive, true);
    }
}

void VoiceSettingsComponent::paintOutputBoxes (juce::Graphics& g)
{
    const auto& state = host.getVoicePanelState();
    const auto accent = accentColour();
    static const char* const titles[3] = { "Notes", "Expression", "Trigger hits" };
    // The index ties a title to its box area, its monitor choice and its record choice, so the
    // four arrays must keep the same order.
    for (size_t i = 0; i < 3; ++i)
    {
        const auto box = layoutState.outputBoxAreas[i];
        if (! hasSize (box))
            continue;
        const bool monitor = state.monitorChoices[i], record = state.recordChoices[i];
        // Either choice lights the box; captureStateText then tells monitoring, recording and both
        // apart in words.
        const bool active = monitor || record;
        g.setColour (active ? withAlpha (accent, 0.16f) : juce::Colour (0x10ffffff));
        g.fillRoundedRectangle (box.toFloat(), 4.0f);
        g.setColour (active ? withAlpha (accent, 0.55f) : juce::Colour (0xff2a3240));
        g.drawRoundedRectangle (box.toFloat().reduced (0.5f), 4.0f, 1.0f);

        auto inner = box.reduced (sc (6.0f), sc (2.0f));
        // The title line takes up to sc (10) off the top and the state text is centred in what
        // remains, so in a low box the state text is what loses space.
        const auto titleLine = inner.removeFromTop (juce::jmin (inner.getHeight(), sc (10.0f)));
        g.setFont (makeSairaRegularFont (9.0f));
        g.setColour (withAlpha (juce::Colours::white, 0.45f));
        g.drawText (titles[i], titleLine, juce::Justification::centredLeft, true);
        g.setFont (makeSairaSemiBoldFont (10.0f));
        g.setColour (active ? juce::Colours::white : withAlpha (juce::Colours::white, 0.4f));
        g.drawText (captureStateText (monitor, record), inner, juce::Justification::centredLeft, true);
    }
}

void VoiceSettingsComponent::paintStatusLine (juce::Graphics& g)
{
    const auto r = layoutState.busRowRest;
    if (! hasSize (r))
        return;
    const int bus = host.getVoiceBusIndex();
    // One call settles the message and both colours, so the dot and the text come from the same
    // reading of the feed, notice and bus.
    const auto line = voiceStatusLine (display.feed, host.getVoiceTracker().feedbackNotice.load(), bus,
                                       host.getHostSampleRate(), host.getBusRoutingHint (bus));
    g.setColour (line.dot);
    // A 5 px dot centred 4 px from the left edge; the message starts sc (12) in, or at the right
    // edge if the row is narrower than that.
    g.fillEllipse (r.getX() + 4.0f - 2.5f, r.getY() + r.getHeight() / 2.0f - 2.5f, 5.0f, 5.0f);
    g.setColour (line.text);
    g.setFont (makeSairaSemiBoldFont (9.0f));
    g.drawText (line.message, r.withTrimmedLeft (juce::jmin (r.getWidth(), sc (12.0f))), juce::Justification::centredLeft, true);
}

// Places each line from the live bounds of the control below it, so the lines follow the layout
// without areas of their own. Those bounds are relative to the control's parent, so they fit only
// while the controls share this panel's coordinates.
void VoiceSettingsComponent::paintSeparators (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x14ffffff));
    // The line lies 3 px above its control and has the same width. A control without size is
    // passed over, which drops its line too.
    for (const auto* c : std::initializer_list<const juce::Component*> { &frame.panelPresetBox, &frame.latencyTestButton,
                                                                         &frame.inputDeviceButton })
        if (c->getWidth() > 0 && c->getHeight() > 0)
            g.fillRect (c->getX(), c->getY() - 3, c->getWidth(), 1);
}

} // namespace tq
