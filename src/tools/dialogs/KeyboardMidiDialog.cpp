/*
 * Paints a floating panel that shows the computer keyboard as note keys, and turns clicks on it
 * into settings or callbacks. The on/off flag, octave and held keys belong to the opener and are
 * read through the pointers given to bind; the panel asks for changes through callbacks and does
 * not write them itself. The keyboard layout is the exception: it lives in AppSettings and is
 * saved from here. paint also records the clickable areas that mouseDown tests, so clicks follow
 * the last painted picture.
 */
#include "tools/dialogs/KeyboardMidiDialog.h"
#include "model/NoteSpelling.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "ui/ComputerKeyLayouts.h"

#include <algorithm>

namespace tq
{

// Notes outside 0..127 give an empty name, so a key that runs past the top is drawn blank:
// semitone 32 at octave 8 would be 32 + 96 = 128.
juce::String getMidiNoteName (int note)
{
    if (note < 0 || note > 127)
        return {};
    return sharpNoteName (note);
}

namespace
{
// Clamped because the value picks a table entry and comes from stored settings, which may hold any
// number.
int currentLayout() { return std::clamp (AppSettings::getInstance().keyboardLayout, 0, 2); }

// The order is the stored layout number, which the row headings in paint also test: 1 is AZERTY
// and 2 is QWERTZ.
const char* const kLayoutNames[3] = { "QWERTY", "AZERTY", "QWERTZ" };
} // namespace

// Keeps the addresses, not copies, so the three objects must outlive their use here. Later changes
// to them show at the next paint, which the opener has to trigger. The click handling and the key
// drawing accept null pointers.
void KeyboardMidiDialog::bind (const bool* enabled, const int* octave, const std::map<int, int>* heldNotes)
{
    enabledFlag = enabled;
    octaveValue = octave;
    heldKeys = heldNotes;
    repaint();
}

void KeyboardMidiDialog::paint (juce::Graphics& g)
{
    const float s = getUiScaleFactor();
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    // Turns design units into pixels. Widths taken from W are divided by s before they go in,
    // since U multiplies by s again.
    const auto U = [s] (float x, float y, float w, float h) { return juce::Rectangle<float> (x * s, y * s, w * s, h * s); };
    const auto accent = getTheme().getAccentColour();
    const int layout = currentLayout();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xf20e1220u), 0.0f, juce::Colour (0xf2060a12u), H));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    g.setColour (juce::Colour (0xff2a2a3eu));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 6.0f, 1.2f);
    g.setColour (juce::Colour (0x12ffffffu));
    g.fillRect (juce::Rectangle<float> (6.0f, 0.0f, std::max (0.0f, W - 12.0f), 1.0f));

    g.setColour (juce::Colour (0x28ffffffu));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (W / 2.0f - 10.0f * s + 8.0f * s * i, 6.0f * s + 5.0f * s * j, 2.5f * s, 2.5f * s);

    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (16.0f));
    g.drawText ("Computer Keyboard", U (12, 18, 200, 22), juce::Justification::centredLeft, true);

    const juce::Point<float> closeCentre (W - 22.0f * s, 28.0f * s);
    // The click area is 20 units square, wider than the 8 unit cross drawn inside it.
    closeCross = juce::Rectangle<float> (20.0f * s, 20.0f * s).withCentre (closeCentre);
    g.setColour (juce::Colour (0xff94a3b8u));
    const float d = 4.0f * s;
    g.drawLine (closeCentre.x - d, closeCentre.y - d, closeCentre.x + d, closeCentre.y + d, 1.5f);
    g.drawLine (closeCentre.x - d, closeCentre.y + d, closeCentre.x + d, closeCentre.y - d, 1.5f);

    const auto tabFont = makeSairaSemiBoldFont (10.0f);
    // Starts at 8 units for the two 4 unit gaps between three tabs. The widths are measured first
    // so that the row can be centred, and with the semibold font for all tabs, so switching
    // layouts doesn't shift them.
    float widths[3], total = 8.0f * s;
    for (int i = 0; i < 3; ++i)
        total += (widths[i] = tabFont.getStringWidthFloat (kLayoutNames[i]) + 18.0f * s);
    float x = W / 2.0f - total / 2.0f;
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> tab (x, 46.0f * s, widths[i], 22.0f * s);
        layoutTabs[static_cast<size_t> (i)] = tab;
        x += widths[i] + 4.0f * s;
        const bool active = i == layout;
        g.setColour (active ? accent.withAlpha (0.22f) : juce::Colour (0xff0f0f14u));
        g.fillRoundedRectangle (tab, 4.0f);
        g.setColour (active ? accent : juce::Colour (0xff252530u));
        g.drawRoundedRectangle (tab, 4.0f, active ? 1.2f : 0.6f);
        g.setColour (active ? accent.brighter (0.3f) : juce::Colour (0xff94a3b8u));
        g.setFont (active ? tabFont : makeSairaRegularFont (10.0f));
        g.drawText (kLayoutNames[i], tab, juce::Justification::centred, false);
    }

    const auto heading = [&] (const char* text, float y)
    {
        // The cast picks the 0..255 form of withAlpha; 178 is about 70 percent. The float form
        // would take a fraction from 0 to 1.
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (178)));
        g.setFont (makeSairaSemiBoldFont (9.5f));
        g.drawText (text, U (12, y, W / s - 24, 14), juce::Justification::centredLeft, true);
    };
    const auto divider = [&] (float y, juce::uint8 alpha)
    {
        g.setColour (accent.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (12.0f * s, y * s, W - 24.0f * s, 1.0f));
    };
    heading (layout == 1 ? "UPPER  (1-0 / A-P)" : "UPPER  (1-0 / Q-P)", 78);
    // Row 0 ends at 94 + 32 = 126 and row 1 starts at 129, which leaves the same 3 unit gap as
    // between neighbouring keys. The lower pair repeats this with 202 + 32 = 234 and 237.
    drawKeyRow (g, 0, 94.0f * s, 32.0f * s);
    drawKeyRow (g, 1, 129.0f * s, 42.0f * s);
    divider (179, 38);
    divider (181, 20);
    heading (layout == 1 ? "LOWER  (S-M / W-!)" : layout == 2 ? "LOWER  (S-; / Y-/)" : "LOWER  (S-; / Z-/)", 186);
    drawKeyRow (g, 2, 202.0f * s, 32.0f * s);
    drawKeyRow (g, 3, 237.0f * s, 42.0f * s);
    divider (286, 31);

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (230)));
    g.setFont (makeSairaRegularFont (13.0f));
    g.drawText ("Octave: C" + juce::String (getOctave()), U (12, 293, 100, 24), juce::Justification::centredLeft, false);
    octaveDown = U (112, 293, 34, 24);
    octaveUp = U (152, 293, 34, 24);
    // The minus is the character U+2212, built from its code so that the source stays plain ASCII.
    for (const auto& [r, sign] : { std::pair { octaveDown, juce::String::charToString (0x2212) }, std::pair { octaveUp, juce::String ("+") } })
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1e2235u), r.getY(), juce::Colour (0xff141828u), r.getBottom()));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (juce::Colour (0xff3a3a5au));
        g.drawRoundedRectangle (r, 5.0f, 0.7f);
        g.setColour (juce::Colours::white);
        g.setFont (makeSairaSemiBoldFont (14.0f));
        g.drawText (sign, r, juce::Justification::centred, false);
    }
    g.setColour (juce::Colour (0xff64748bu));
    g.setFont (makeSairaRegularFont (10.5f));
    g.drawText ("( " + juce::String::charToString (0x2212) + " / = keys )", U (196, 293, 120, 24), juce::Justification::centredLeft, false);

    midiBar = U (12, 331, W / s - 24, 32);
    const bool on = isMidiOn();
    g.setGradientFill (on ? juce::ColourGradient::vertical (accent.withAlpha (0.2f), midiBar.getY(), accent.withAlpha (0.08f), midiBar.getBottom())
                          : juce::ColourGradient::vertical (juce::Colour (0xff1a1a28u), midiBar.getY(), juce::Colour (0xff12121eu),
                                                            midiBar.getBottom()));
    g.fillRoundedRectangle (midiBar, 6.0f);
    g.setColour (on ? accent.withAlpha (0.7f) : juce::Colour (0xff3a3a50u));
    g.drawRoundedRectangle (midiBar, 6.0f, on ? 1.2f : 0.7f);
    g.setColour (on ? accent.brighter (0.2f) : juce::Colour (0xff7a7a9au));
    g.setFont (makeSairaSemiBoldFont (13.0f));
    g.drawText (on ? "Keyboard MIDI: ON" : "Keyboard MIDI: OFF", midiBar, juce::Justification::centred, false);
}

// Draws one row of the current layout; top and height arrive in pixels, already scaled.
void KeyboardMidiDialog::drawKeyRow (juce::Graphics& g, int row, float top, float height)
{
    const float s = getUiScaleFactor();
    const auto accent = getTheme().getAccentColour();
    // Ten columns share what is left after two 12 unit margins and nine 3 unit gaps. A 351 pixel
    // wide panel at scale 1 gives (351 - 24 - 27) / 10 = 30 pixels a key.
    const float keyWidth = (static_cast<float> (getWidth()) - 24.0f * s - 27.0f * s) / 10.0f;
    const bool on = isMidiOn();
    const auto& cells = getComputerKeyLayout (currentLayout())[static_cast<size_t> (row)];
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto& cell = cells[i];
        // A negative semitone marks a gap. The column index still advances, so the keys after it
        // keep their places.
        if (cell.semitone < 0)
            continue;
        const juce::Rectangle<float> r (12.0f * s + static_cast<float> (i) * (keyWidth + 3.0f * s), top, keyWidth, height);
        // Going through unsigned char keeps labels above 127 from turning negative where char is
        // signed.
        const int code = static_cast<unsigned char> (cell.label);
        // The map may hold a letter under either case, so both are looked up: the label Q is code
        // 81 and its lower case 113. With MIDI off, no key lights up, whatever the map holds.
        const bool held = on && heldKeys != nullptr
                          && (heldKeys->count (code) != 0 || heldKeys->count (juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (code))) != 0);
        const auto top0 = held ? accent.withAlpha (0.6f) : juce::Colour (cell.blackRow ? 0xff1a1a2eu : 0xff2a2a48u);
        const auto bottom0 = held ? accent.withAlpha (0.35f) : juce::Colour (cell.blackRow ? 0xff141422u : 0xff1e1e36u);
        g.setGradientFill (juce::ColourGradient::vertical (top0, r.getY(), bottom0, r.getBottom()));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (held ? accent.withAlpha (0.8f) : juce::Colour (0xff3a3a5au));
        g.drawRoundedRectangle (r, 5.0f, held ? 1.5f : 0.7f);
        if (held)
        {
            g.setColour (accent.withAlpha (0.12f));
            g.fillRoundedRectangle (r.reduced (2.0f * s), 3.0f);
        }
        g.setColour (held ? juce::Colours::white : juce::Colour (0xffbbbbddu));
        g.setFont (makeSairaSemiBoldFont (cell.blackRow ? 9.5f : 12.0f));
        // The octave shifts the layout by 12 notes a step: semitone 4 at octave 5 is note 64.
        g.drawText (getMidiNoteName (cell.semitone + 12 * getOctave()), r, juce::Justification::centred, false);
        // A space as label stands for a key without a printed character; its note name is still
        // drawn.
        if (cell.label != ' ')
        {
            const auto strip = r.reduced (4.0f * s, 3.0f * s).withHeight (11.0f * s);
            g.setColour (held ? juce::Colours::white.withAlpha (0.75f) : juce::Colour (0xff555577u));
            g.setFont (makeSairaRegularFont (8.5f));
            g.drawText (juce::String::charToString (static_cast<juce::juce_wchar> (code)), strip, juce::Justification::topLeft, false);
        }
    }
}

void KeyboardMidiDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const float s = getUiScaleFactor();
    for (size_t i = 0; i < layoutTabs.size(); ++i)
        if (layoutTabs[i].contains (p))
        {
            auto& settings = AppSettings::getInstance();
            // The choice is written to the settings and saved at once, and the repaint reads it
            // back through currentLayout.
            settings.keyboardLayout = static_cast<int> (i);
            settings.saveSettings();
            repaint();
            return;
        }
    // The strip above the tabs moves the panel. The close cross lies inside it, so it must be left
    // out here or its clicks would start a drag.
    if (p.y < 46.0f * s && ! midiBar.contains (p) && ! closeCross.contains (p))
    {
        dragging = true;
        dragger.startDraggingComponent (this, e);
        return;
    }
    if (midiBar.contains (p))
    {
        // Sends the wanted state, the opposite of the current one; an unbound flag counts as off,
        // so it asks for on. The repaint comes after the callback so that it shows what the opener
        // has set.
        if (onEnabledChanged)
            onEnabledChanged (enabledFlag == nullptr || ! *enabledFlag);
        repaint();
        return;
    }
    if (closeCross.contains (p))
    {
        // Closing is left to the opener; the panel doesn't hide or delete itself.
        if (onClosed)
            onClosed();
        return;
    }
    if (octaveDown.contains (p))
    {
        // Steps down to 0 at the lowest: 1 asks for 0, and at 0 the click does nothing but
        // repaint. Without a bound octave no request goes out.
        if (onOctaveChanged && octaveValue != nullptr && *octaveValue >= 1)
            onOctaveChanged (*octaveValue - 1);
        repaint();
        return;
    }
    if (octaveUp.contains (p))
    {
        // The upper end is 8: from 7 the click asks for 8, and at 8 nothing is sent.
        if (onOctaveChanged && octaveValue != nullptr && *octaveValue < 8)
            onOctaveChanged (*octaveValue + 1);
        repaint();
    }
}

void KeyboardMidiDialog::mouseDrag (const juce::MouseEvent& e)
{
    // Only a press on the top strip sets the flag, so dragging from a key or button leaves the
    // panel in place.
    if (dragging)
        dragger.dragComponent (this, e, nullptr);
}

void KeyboardMidiDialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

} // namespace tq
