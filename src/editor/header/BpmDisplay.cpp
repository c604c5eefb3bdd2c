/*
 * Shows the tempo and lets the user change it by stepping, wheel, typing or tapping. The free
 * functions at the top do the arithmetic (text forms, click zones, tap averaging, dot layout)
 * without touching the component, which adds state, drawing and callbacks. A change made here is
 * stored in tempo, ends the display of a followed tempo and is reported through onTempoChanged.
 * paint also produces state: it records the number's bounds and font size, which beginTextEntry
 * uses to lay the text editor over the painted number.
 */
#include "editor/header/BpmDisplay.h"
#include "ui/WindowMenuOptions.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "model/xml/XmlValues.h"

#include <cmath>

namespace tq
{
namespace
{

const juce::Colour kAmber (0xFFF59E0B);
const juce::Colour kNumberColour (0xFFD0D8E0);

bool isWholeWithin (double v, double tolerance)
{
    return std::abs (v - std::round (v)) <= tolerance;
}

double clampTempo (double bpm)
{
    return juce::jlimit (kMinTempo, kMaxTempo, bpm);
}

} // namespace

juce::String formatTempoNumber (double tempo)
{
    // Anything that close to a whole number drops its decimals: 120.0004 shows as "120".
    if (isWholeWithin (tempo, 0.0005))
        return juce::String (static_cast<juce::int64> (std::round (tempo)));
    // Four decimals, then trailing zeros go: 119.95 becomes "119.9500" and then "119.95". The
    // decimal point stops the loop from eating zeros of the whole part.
    auto text = juce::String (tempo, 4);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    if (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}

juce::String tempoEntryText (double tempo)
{
    // A tighter tolerance than the display's, so typing starts from the finer value: 120.0004
    // shows as "120" but opens as "120.0004". Zeros are kept, so 120.5 opens as "120.5000", which
    // just fills the editor's 8 characters.
    if (isWholeWithin (tempo, 0.0001))
        return juce::String (static_cast<juce::int64> (std::round (tempo)));
    return juce::String (tempo, 4);
}

std::optional<double> parseTypedTempo (const juce::String& text)
{
    const double x = xmlvalues::parseDouble (text, xmlvalues::NonFinite::kept);
    // Out-of-range input is refused, not clamped as stepping does. A NaN fails both comparisons
    // and is refused as well.
    if (x >= kMinTempo && x <= kMaxTempo)
        return x;
    return std::nullopt;
}

int tempoZoneAt (float x, float width, float scale)
{
    // Returns -1 for the left zone, 1 for the right and 0 for the number. At width 120 and scale 1
    // the left zone ends at 22.5 and the right one starts beyond 97.5. The left test comes first,
    // so it wins where the zones overlap in a very narrow display.
    const float z = 22.0f * scale;
    if (x < z + 0.5f)
        return -1;
    if (x > juce::jmax (width - 1.0f, 0.0f) + 0.5f - z)
        return 1;
    return 0;
}

std::optional<double> registerTap (std::vector<double>& tapTimesMs, double nowMs)
{
    // A pause of more than two seconds starts a new series, so the slowest beat that can be tapped
    // is 30 BPM.
    if (! tapTimesMs.empty() && nowMs - tapTimesMs.back() > 2000.0)
        tapTimesMs.clear();
    tapTimesMs.push_back (nowMs);
    // Nine taps give eight intervals; dropping the oldest lets the average follow a changing
    // rhythm.
    if (tapTimesMs.size() > 9)
        tapTimesMs.erase (tapTimesMs.begin());
    if (tapTimesMs.size() < 2)
        return std::nullopt;
    // The intervals add up to last minus first, so their mean needs only the two ends.
    const double meanInterval = (tapTimesMs.back() - tapTimesMs.front()) / static_cast<double> (tapTimesMs.size() - 1);
    // Taps with the same time stamp would divide by zero below; they count as the fastest tempo.
    if (meanInterval <= 0.0)
        return kMaxTempo;
    // Rounds to a tenth: a mean of 500 ms gives 1200 / 10 = 120.0, and 470 ms gives 1276.6,
    // rounded to 1277, so 127.7.
    return clampTempo (std::round (600000.0 / meanInterval) / 10.0);
}

std::optional<BeatDotRow> layoutBeatDots (float w, float h, float s, int currentBeat, int beatsPerBar)
{
    if (currentBeat < 0 || beatsPerBar < 1)
        return std::nullopt;
    const float z = 22.0f * s;
    BeatDotRow row;
    // At most 16 dots are drawn, however long the bar is.
    row.count = juce::jmin (beatsPerBar, 16);
    row.gap = (row.count <= 8 ? 2.0f : 1.0f) * s;
    row.x0 = z + 0.5f + 4.0f * s;
    const float x1 = (w - 0.5f - z) - 4.0f * s;
    // The space left after the gaps is shared equally. For w = 120, s = 1 and 4 beats, x0 is 26.5
    // and x1 is 93.5, so each dot is (67 - 3 * 2) / 4 = 15.25 wide.
    row.width = ((x1 - row.x0) - static_cast<float> (row.count - 1) * row.gap) / static_cast<float> (row.count);
    row.height = juce::jmax (2.0f * s, 1.5f);
    row.top = (h - 0.5f) - 3.5f * s;
    // Too little room makes the width tiny or even negative; then the whole row is left out.
    if (row.width <= 0.5f)
        return std::nullopt;
    return row;
}

std::vector<TempoMenuItem> tempoMenuItems (bool lockedToHost)
{
    // The ids are what handleMenuResult switches on, so both must change together. Stretching
    // stays enabled under host lock because it does not set the tempo here.
    return { { 1, "Type BPM...", ! lockedToHost }, { 2, "Tap Tempo...", ! lockedToHost }, { 3, "Stretch MIDI to BPM...", true } };
}

// ---- display ---------------------------------------------------------------------------------

BpmDisplay::BpmDisplay()
{
    setTooltip ("Tempo - click the number to type one");
}

BpmDisplay::~BpmDisplay()
{
    stopTimer();
    // Destroying a focused editor can report a focus loss, which would run endTextEntry on a
    // display that is already being torn down.
    if (tempoEditor != nullptr)
        tempoEditor->onFocusLost = nullptr;
}

juce::TextEditor& BpmDisplay::makeTempoEditor()
{
    if (tempoEditor != nullptr)
        return *tempoEditor;
    tempoEditor = std::make_unique<juce::TextEditor>();
    auto& ed = *tempoEditor;
    ed.setMultiLine (false);
    ed.setJustification (juce::Justification::centred);
    // No minus sign or letters can be typed, but a text such as "1.2.3" still can, so the result
    // has to go through parseTypedTempo.
    ed.setInputRestrictions (8, "0123456789.");
    ed.setReturnKeyStartsNewLine (false);
    ed.setSelectAllWhenFocused (true);
    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0D1117));
    ed.setColour (juce::TextEditor::textColourId, kAmber);
    ed.setColour (juce::TextEditor::outlineColourId, kAmber);
    ed.setColour (juce::TextEditor::focusedOutlineColourId, kAmber);
    ed.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x66F59E0B));
    ed.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    // Return and a click elsewhere both commit; only Escape discards.
    ed.onReturnKey = [this] { endTextEntry (true); };
    ed.onFocusLost = [this] { endTextEntry (true); };
    ed.onEscapeKey = [this] { endTextEntry (false); };
    addChildComponent (ed);
    return ed;
}

float BpmDisplay::zoneWidth() const
{
    return 22.0f * getUiScaleFactor();
}

void BpmDisplay::stepTempo (double delta)
{
    // Steps start from the number on screen: with 120 stored and 98 followed, a click on plus asks
    // for 99, not 121.
    if (showingFollowedTempo)
    {
        tempo = followedTempo;
        showingFollowedTempo = false;
    }
    tempo = clampTempo (tempo + delta);
    callIfSet (onTempoChanged, tempo);
}

void BpmDisplay::beginTextEntry()
{
    const double v = getEffectiveTempo();
    auto bounds = numberBounds.expanded (16, 1).getIntersection (getLocalBounds());
    // Before the first paint numberBounds has no text width, and 16 pixels added on each side give
    // at most 32, below the limit of 34. The editor then takes the middle of the display instead.
    if (bounds.isEmpty() || bounds.getWidth() < 34)
        bounds = { 20, 2, juce::jmax (getWidth() - 40, 0), juce::jmax (getHeight() - 4, 0) };
    auto& ed = makeTempoEditor();
    ed.setBounds (bounds);
    ed.setFont (makeJuraSemiBoldFont (numberFontSize));
    // Passing false sets the text without a change notification.
    ed.setText (tempoEntryText (v), false);
    ed.setVisible (true);
    ed.toFront (false);
    // A component that is not on screen cannot take keyboard focus, and JUCE asserts if asked to.
    if (ed.isShowing())
        ed.grabKeyboardFocus();
    ed.selectAll();
}

void BpmDisplay::endTextEntry (bool commit)
{
    if (! isTextEntryOpen())
        return;
    // Read before hiding: hiding can take the focus and call endTextEntry (true) from inside this
    // call. The check at the top is there to end that nested call, which after Escape would
    // otherwise commit the text.
    const auto text = tempoEditor->getText();
    tempoEditor->setVisible (false);
    // Let go of the editor once its own callback (Return, Escape, focus loss) has returned.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BpmDisplay> (this)]
                                     {
                                         if (auto* display = safe.getComponent(); display != nullptr && ! display->isTextEntryOpen())
                                             display->tempoEditor.reset();
                                     });
    // Text that does not parse to a tempo in range leaves the old tempo and sends no callback.
    if (commit)
        if (const auto typed = parseTypedTempo (text))
        {
            tempo = *typed;
            showingFollowedTempo = false;
            callIfSet (onTempoChanged, tempo);
        }
    requestRepaint();
}

void BpmDisplay::mouseDown (const juce::MouseEvent& e)
{
    // Tested before the host lock, so the menu and its stretch item can still be reached while
    // locked.
    if (e.mods.isPopupMenu())
    {
        showMenu();
        return;
    }
    if (lockedToHost)
    {
        callIfSet (onLockedClick);
        return;
    }
    const int zone = tempoZoneAt (e.position.x, static_cast<float> (getWidth()), getUiScaleFactor());
    if (zone == 0)
    {
        beginTextEntry();
        return;
    }
    const double step = e.mods.isShiftDown() ? 0.1 : 1.0;
    // The zone doubles as the sign: the left zone with Shift gives -1 * 0.1.
    stepTempo (zone * step);
    pressedZone = zone;
    // The pressed zone stays lit for 120 ms; another click within that time restarts the timer.
    startTimer (120);
    requestRepaint();
}

void BpmDisplay::timerCallback()
{
    pressedZone = 0;
    // JUCE timers repeat, so it has to be stopped here to fire once per click.
    stopTimer();
    requestRepaint();
}

void BpmDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    const float z = zoneWidth(), x = e.position.x;
    if (x >= z + 0.5f && x <= juce::jmax (static_cast<float> (getWidth()) - 1.0f, 0.0f) + 0.5f - z)
        beginTextEntry();
}

void BpmDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (lockedToHost)
    {
        callIfSet (onLockedClick);
        return;
    }
    // A deltaY of 0.2 moves the tempo by 1 BPM, or by 0.1 with Shift.
    stepTempo (static_cast<double> (wheel.deltaY) * (e.mods.isShiftDown() ? 0.5 : 5.0));
    requestRepaint();
}

void BpmDisplay::mouseMove (const juce::MouseEvent&)
{
    repaint();  // the hovered zone's tint and the number's underline follow the pointer
}

void BpmDisplay::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void BpmDisplay::showMenu()
{
    juce::PopupMenu menu;
    for (const auto& item : tempoMenuItems (lockedToHost))
    {
        if (item.id == 3)
            menu.addSeparator();
        // The stretch is offered only once the owner wired it.
        menu.addItem (item.id, item.text, item.enabled && (item.id != 3 || onStretchMidiToBpm != nullptr));
    }
    // The menu answers later, when the display may already be gone, hence the safe pointer.
    showWindowMenu (menu, windowMenuOptions (*this),
                    [safe = juce::Component::SafePointer<BpmDisplay> (this)] (int result)
                    {
                        if (auto* display = safe.getComponent())
                            display->handleMenuResult (result);
                    });
}

std::unique_ptr<BpmDisplay::TapTempoComp> BpmDisplay::makeTapTempoComp()
{
    auto pad = std::make_unique<TapTempoComp>();
    // The call-out box owns the pad and can outlive the display. The tapped value is stored as it
    // comes because registerTap has already limited it.
    pad->onTempoTapped = [safe = juce::Component::SafePointer<BpmDisplay> (this)] (double bpm)
    {
        if (auto* display = safe.getComponent())
        {
            display->tempo = bpm;
            display->showingFollowedTempo = false;
            callIfSet (display->onTempoChanged, bpm);
            display->requestRepaint();
        }
    };
    return pad;
}

void BpmDisplay::handleMenuResult (int result)
{
    switch (result)
    {
        case 1: beginTextEntry(); break;
        case 2: juce::CallOutBox::launchAsynchronously (makeTapTempoComp(), getScreenBounds(), nullptr); break;
        case 3: callIfSet (onStretchMidiToBpm); break;
        // A menu dismissed without a choice reports 0 and ends here.
        default: break;
    }
}

void BpmDisplay::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const float s = getUiScaleFactor();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const float z = 22.0f * s;
    const bool hovered = isHovered();
    const bool amber = highlightSetTempo && ! showingFollowedTempo;

    const auto outline = fillHeaderPanel (g, w, h, hovered);
    if (amber)
    {
        g.setColour (juce::Colour (0x99F59E0B));
        g.strokePath (outline, juce::PathStrokeType (1.5f));
    }
    else
    {
        g.setColour (headerMutedColour());
        g.strokePath (outline, juce::PathStrokeType (0.8f));
    }

    const int leftDivider = static_cast<int> (z + 0.5f), rightDivider = static_cast<int> (w - 0.5f - z);
    if (h - 3.5f > 3.5f)
    {
        g.setColour (headerMutedColour());
        g.fillRect (juce::Rectangle<float> (static_cast<float> (leftDivider), 3.5f, 1.0f, h - 7.0f));
        g.fillRect (juce::Rectangle<float> (static_cast<float> (rightDivider), 3.5f, 1.0f, h - 7.0f));
    }

    // 2 matches no zone, so without the pointer over the display neither the tint nor the
    // underline is drawn.
    const int hoverZone = hovered ? tempoZoneAt (clock->pointerPosition (*this).x, w, s) : 2;
    const auto play = theme.getPlayColour(), accent = theme.getAccentColour();
    const auto zoneArea = [&] (int zone)
    {
        return zone < 0 ? juce::Rectangle<float> (0.0f, 0.0f, z + 0.5f, h) : juce::Rectangle<float> (w - 0.5f - z, 0.0f, z + 0.5f, h);
    };
    for (int zone : { -1, 1 })
    {
        const bool flashing = pressedZone == zone;
        if (flashing || hoverZone == zone)
        {
            // The clip keeps the tint inside the panel's outline; it is restored at the end of the
            // block, before the sign is drawn.
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (outline);
            g.setColour (flashing ? play.withAlpha (static_cast<juce::uint8> (0x59)) : accent.withAlpha (static_cast<juce::uint8> (0x29)));
            g.fillRect (zoneArea (zone));
        }
        g.setFont (makeJuraMediumFont (13.0f));
        g.setColour (flashing ? play : kNumberColour);
        g.drawText (zone < 0 ? juce::String::charToString (0x2212) : juce::String ("+"), zoneArea (zone), juce::Justification::centred, false);
    }

    const auto text = formatTempoNumber (getEffectiveTempo());
    const bool whole = isWholeWithin (getEffectiveTempo(), 0.0005);
    // Longer text gets a smaller font: "120" uses 14, "120.5" uses 13 and "120.25", with six
    // characters, uses 12. The size is kept in a member for the text editor.
    numberFontSize = text.length() > 5 ? 12.0f : (whole ? 14.0f : 13.0f);
    const auto font = makeJuraSemiBoldFont (numberFontSize);
    const float textWidth = font.getStringWidthFloat (text);
    const float left = z + 1.5f, right = w - 1.5f - z;
    const int x = static_cast<int> (left + (right - left - textWidth) / 2.0f);
    numberBounds = { x, 0, static_cast<int> (textWidth) + 1, juce::jmax (0, getHeight() - 1) };
    g.setFont (font);
    g.setColour (amber ? kAmber : kNumberColour);
    g.drawText (text, numberBounds, juce::Justification::centred, false);

    if (const auto row = layoutBeatDots (w, h, s, currentBeat, beatsPerBar))
        for (int i = 0; i < row->count; ++i)
        {
            juce::Colour c (0xFF2A3446);
            // Beats already played are grey, the current one is bright, and the first beat of the
            // bar takes the accent colour. From beat index 16 on, all the dots drawn count as
            // played.
            if (i < currentBeat)
                c = juce::Colour (0xFF475569);
            else if (i == currentBeat)
                c = i == 0 ? accent : juce::Colour (0xFFE2E8F0);
            g.setColour (c);
            g.fillRoundedRectangle (row->x0 + static_cast<float> (i) * (row->width + row->gap), row->top, row->width, row->height,
                                    0.4f * row->height);
        }

    if (hoverZone == 0)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xD9)));
        g.fillRect (juce::Rectangle<float> (static_cast<float> (numberBounds.getX()), (h - 0.5f) - 4.0f, textWidth, 1.4f));
    }
}

// ---- tap pad ---------------------------------------------------------------------------------

BpmDisplay::TapTempoComp::TapTempoComp()
{
    setSize (200, 128);
}

void BpmDisplay::TapTempoComp::mouseDown (const juce::MouseEvent&)
{
    // The first tap of a series gives no tempo, so the last result stays on the pad until the
    // second tap.
    if (const auto bpm = registerTap (tapTimesMs, clock->highResolutionMs()))
    {
        lastTappedBpm = *bpm;
        callIfSet (onTempoTapped, *bpm);
    }
    repaint();
}

void BpmDisplay::TapTempoComp::mouseUp (const juce::MouseEvent&)
{
    repaint();
}

void BpmDisplay::TapTempoComp::paint (juce::Graphics& g)
{
    const auto& theme = getTheme();
    const auto& skin = theme.getCurrentSkin();
    const auto accent = theme.getAccentColour();
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    // A skin colour of 0 means the skin sets none, and the fixed dark colours are used.
    const bool hasButton = skin.button != 0;
    const auto button = hasButton ? juce::Colour (skin.button) : juce::Colour (0xFF0D1420);
    g.setColour (button);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    // At 200 x 128 the pad is 180 x 74. The 34 pixels taken off its height leave room for the
    // status text below, and jmax keeps the size from going negative.
    const juce::Rectangle<float> pad (10.0f, 10.0f, juce::jmax (w - 20.0f, 0.0f), juce::jmax (juce::jmax (h - 20.0f, 0.0f) - 34.0f, 0.0f));
    // The pressed look is read from the mouse state at paint time, which is why mouseDown and
    // mouseUp both repaint.
    const bool pressed = isMouseButtonDown (true);
    if (pressed)
    {
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x47)));
        g.fillRoundedRectangle (pad, 6.0f);
        g.setColour (accent);
        g.drawRoundedRectangle (pad, 6.0f, 1.6f);
    }
    else
    {
        juce::Colour fill (0xFF16213A);
        // The pad has to stand out from its background, so a dark button colour is lightened and a
        // light one slightly darkened.
        if (hasButton)
            fill = button.getBrightness() <= 0.5f ? towardWhite (button, 0.2f) : scaledChannels (button, 0.9259259f);
        g.setColour (fill);
        g.fillRoundedRectangle (pad, 6.0f);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (140)));
        g.drawRoundedRectangle (pad.reduced (0.5f), 6.0f, 1.0f);
    }
    g.setFont (makeJuraSemiBoldFont (17.0f));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (pressed ? 255 : 0xD9)));
    g.drawText ("TAP", pad, juce::Justification::centred, false);

    const float statusH = juce::jmin (h, 30.0f);
    g.setFont (makeJuraSemiBoldFont (14.0f));
    g.setColour (lastTappedBpm > 0.0 ? accent : juce::Colour (0xFFB4B4B4));
    g.drawText (lastTappedBpm > 0.0 ? juce::String (lastTappedBpm, 1) + " BPM" : juce::String ("tap in rhythm..."),
                juce::Rectangle<float> (0.0f, h - statusH, w, statusH), juce::Justification::centred, false);
}

} // namespace tq
