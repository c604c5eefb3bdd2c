/*
 * Shows and edits the state of a voice send: bus, on/off switch, trim, level meter and a status
 * line. The constructor fills the controls from the processor, and their callbacks write the
 * user's changes back to it. A timer then polls the processor and its bus, reloads the controls
 * when the state serial has moved, chooses the status text and repaints. Painting reads the
 * current peak itself, so the meter moves only as fast as the timer ticks.
 */
#include "audiosend/VoiceSendEditor.h"

#include "app/Theme.h"
#include "app/UiStyle.h"
#include "app/XErrorShield.h"
#include "audiosend/VoiceSendProcessor.h"
#include "platform/VoiceBus.h"

#include <cmath>

namespace tq
{
namespace
{

// The Audio Send never changes the skin: its accent is the first built-in skin's.
juce::Colour accentColour()
{
    const auto& skins = getTheme().skins;
    // Calling front() on an empty vector is undefined, hence the fixed colour when there are no
    // skins.
    return skins.empty() ? juce::Colour (0xFF22C534) : juce::Colour (skins.front().accent);
}

const juce::Colour dimText { 0xFF555568 };
const juce::Colour lightText { 0xFFCBD5E1 };
const juce::Colour red { 0xFFEF4444 };

} // namespace

// ---- look ---------------------------------------------------------------------------------

void FxLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    drawPanelFrame (g, button.getLocalBounds().toFloat(), on, highlighted || down, accentColour());
    if (on)
    {
        // The cast selects the 0 to 255 overload of withAlpha, as a plain int would be ambiguous
        // with the float one; 0x29 is 41 of 255, about 16 per cent. The tint goes over the frame,
        // one pixel in from the edge.
        g.setColour (accentColour().withAlpha (static_cast<juce::uint8> (0x29)));
        g.fillRoundedRectangle (juce::Rectangle<float> (1.0f, 1.0f, static_cast<float> (button.getWidth()) - 2.0f,
                                                        static_cast<float> (button.getHeight()) - 2.0f), 2.0f);
    }
}

void FxLnF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (makeJuraSemiBoldFont (9.5f));
    g.setColour (button.getToggleState() ? lightText : dimText);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void FxLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Passing true counts the pointer over child components as well; the box's text is a child
    // label that would otherwise hide the hover.
    drawPanelFrame (g, juce::Rectangle<float> (0.0f, 0.0f, static_cast<float> (width), static_cast<float> (height)),
                    false, box.isMouseOver (true));

    const float w = static_cast<float> (width), mid = static_cast<float> (height) / 2.0f;
    juce::Path chevron;
    // The arrow is placed from the right edge: in a box of 104 x 24 it runs from x 88.5 to 95.5
    // with its tip at 92, 14.
    chevron.startNewSubPath (w - 15.5f, mid - 1.5f);
    chevron.lineTo (w - 12.0f, mid + 2.0f);
    chevron.lineTo (w - 8.5f, mid - 1.5f);
    g.setColour (juce::Colour (0xFFA0AEC0));
    g.strokePath (chevron, juce::PathStrokeType (1.3f));
}

// ---- editor -------------------------------------------------------------------------------

VoiceSendEditor::VoiceSendEditor (VoiceSendProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (&owner)
{
    shieldFrameworkXConnection();  // a host may destroy its window, and ours in it, first
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF0F0F14));
    look.setColour (juce::PopupMenu::textColourId, lightText);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, accentColour().withAlpha (static_cast<juce::uint8> (0x40)));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    look.setColour (juce::ComboBox::textColourId, lightText);

    setLookAndFeel (&look);

    // Item ids are the bus index plus one, because a combo box uses id 0 for no selection: bus 0
    // is "Bus A" with id 1.
    for (int i = 0; i < 8; ++i)
        busChooser.addItem ("Bus " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)), i + 1);
    busChooser.setSelectedId (processor->getBusIndex() + 1, juce::dontSendNotification);
    busChooser.onChange = [this] {
        // Id 0 means nothing is selected and would turn into bus -1.
        if (busChooser.getSelectedId() > 0)
            processor->setBus (busChooser.getSelectedId() - 1);
    };

    sendSwitch.setButtonText ("SENDING");
    sendSwitch.setClickingTogglesState (true);
    sendSwitch.setToggleState (processor->isSendEnabled(), juce::dontSendNotification);
    sendSwitch.onClick = [this] { processor->setSendEnabled (sendSwitch.getToggleState()); };

    // The range has to come before the value, since a slider clamps a new value to the range it
    // has at that moment.
    trimKnob.setRange (VoiceSendProcessor::minGainDb, VoiceSendProcessor::maxGainDb, 0.5);
    trimKnob.setValue (processor->getGainDb(), juce::dontSendNotification);
    trimKnob.setTextValueSuffix (" dB");
    trimKnob.resetValue = 0.0;
    trimKnob.hasResetValue = true;
    trimKnob.setTooltip ("Trim on the SENT copy only - your track is untouched.\nRaise it if the receiving Tonquill reads too quiet.");
    trimKnob.onValueChange = [this] { processor->setGainDb (static_cast<float> (trimKnob.getValue())); };

    addAndMakeVisible (busChooser);
    addAndMakeVisible (sendSwitch);
    addAndMakeVisible (trimKnob);

    // The controls were just filled from this state, so the first tick need not load them again.
    seenStateSerial = processor->getStateSerial();
    // Setting the size calls resized(), so it comes after the children and their contents are in
    // place.
    setSize (320, 200);
    // The timer's 50 ms is also the unit in which timerCallback() measures how long a reader has
    // been silent.
    startTimer (50);
}

VoiceSendEditor::~VoiceSendEditor()
{
    // No tick may arrive during teardown, and the look must be detached before it is destroyed.
    stopTimer();
    setLookAndFeel (nullptr);
}

// Lays out rows from the top within a 20 pixel margin. Each size is capped by what is left (rest
// downwards, across and R sideways), so a tiny window gives empty rectangles, not negative ones.
// At 320 x 200 the chooser lands at 20, 50 and the switch at 132, 50, while the knob takes 52 x 50
// at 20, 86.
void VoiceSendEditor::resized()
{
    const int W = juce::jmax (0, getWidth() - 40);
    const int H = juce::jmax (0, getHeight() - 40);
    int y = 20;
    int rest = H;

    const int title = juce::jmin (30, rest);
    y += title;
    rest -= title;

    const int rowHeight = juce::jmin (24, rest);
    const int chooserWidth = juce::jmin (104, W);
    int across = W - chooserWidth;
    const int gap = juce::jmin (8, across);
    across -= gap;
    const int switchWidth = juce::jmin (84, across);
    busChooser.setBounds (20, y, chooserWidth, rowHeight);
    sendSwitch.setBounds (20 + chooserWidth + gap, y, switchWidth, rowHeight);
    y += rowHeight;
    rest -= rowHeight;

    const int rowGap = juce::jmin (12, rest);
    y += rowGap;
    rest -= rowGap;

    const int knobWidth = juce::jmin (52, W);
    const int kh = juce::jmin (50, rest);
    trimKnob.setBounds (20, y, knobWidth, kh);

    const int knobGap = juce::jmin (12, W - knobWidth);
    const int R = W - knobWidth - knobGap;
    const int readoutWidth = juce::jmin (52, R);
    readoutBounds = { 20 + W - readoutWidth, y, readoutWidth, kh };
    // The meter gets what the knob and readout leave: at a width of 320, R is 216, so it is 216 -
    // 52 - 6 = 158 wide from x 84, ending 6 pixels before the readout at 248. It is centred on the
    // knob's height.
    const int meterWidth = R - readoutWidth - juce::jmin (6, R - readoutWidth);
    meterBounds = { static_cast<float> (20 + knobWidth + knobGap), static_cast<float> (y + (kh - 12) / 2),
                    static_cast<float> (meterWidth), 12.0f };
}

float VoiceSendEditor::levelDb (float peak)
{
    // A peak of 0.5 gives about -6 dB. The threshold equals -100 dB, which stands for silence and
    // keeps zero away from the logarithm; a NaN fails the comparison and reads as silence too.
    return peak > 0.00001f ? juce::jmax (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
}

juce::String VoiceSendEditor::readoutText (float db)
{
    // The floor of -100 falls under this limit and shows as dashes; paint() dims the text at the
    // same limit, so the two must change together.
    return db > -99.0f ? juce::String (juce::roundToInt (db)) + " dB" : juce::String ("--");
}

void VoiceSendEditor::paint (juce::Graphics& g)
{
    const auto W = static_cast<float> (juce::jmax (0, getWidth() - 40));
    const auto H = static_cast<float> (juce::jmax (0, getHeight() - 40));

    g.fillAll (juce::Colour (0xFF0A0A10));
    drawPanelFrame (g, getLocalBounds().toFloat().reduced (10.0f), false, false);

    const juce::Rectangle<float> titleArea (20.0f, 20.0f, W, juce::jmin (22.0f, H));
    g.setFont (makeJuraSemiBoldFont (13.0f));
    g.setColour (accentColour());
    g.drawText ("Tonquill Audio Send", titleArea, juce::Justification::centredLeft, true);
    g.setFont (makeJuraSemiBoldFont (9.0f));
    g.setColour (dimText);
    g.drawText ("VOICE SEND", titleArea, juce::Justification::centredRight, true);

    // The half pixel inset keeps the 0.8 wide outline within the meter's bounds.
    const juce::Rectangle<float> frame (meterBounds.getX() + 0.5f, meterBounds.getY() + 0.5f,
                                        juce::jmax (0.0f, meterBounds.getWidth() - 1.0f), juce::jmax (0.0f, meterBounds.getHeight() - 1.0f));
    if (! frame.isEmpty())
    {
        g.setColour (juce::Colour (0xFF07070C));
        g.fillRoundedRectangle (frame, 2.0f);
        g.setColour (juce::Colour (0xFF252530));
        g.drawRoundedRectangle (frame, 2.0f, 0.8f);
    }

    const float db = levelDb (processor->getPeak());
    const juce::Rectangle<float> fill (meterBounds.getX() + 2.0f, meterBounds.getY() + 2.5f,
                                       meterBounds.getWidth() - 4.0f, meterBounds.getHeight() - 5.0f);
    // Maps -60 to 0 dB linearly onto 0 to 1 and clamps the rest: -18 lands at 0.7, -6 at 0.9 and
    // -3 at 0.95.
    const auto position = [] (float v) { return juce::jlimit (0.0f, 1.0f, (v + 60.0f) / 60.0f); };
    struct Segment { float low, high; juce::uint32 colour; };
    for (const auto& s : { Segment { -60.0f, -18.0f, 0xFF334155 }, Segment { -18.0f, -6.0f, 0xFF22C55E },
                           Segment { -6.0f, -3.0f, 0xFFEAB308 }, Segment { -3.0f, 0.0f, 0xFFEF4444 } })
    {
        // A segment is lit once the level reaches its lower end, and is then drawn only up to the
        // level. At -10 dB the first is lit in full, the second from 0.7 to 0.83, and the last two
        // are drawn faint at full length.
        const bool lit = db >= s.low;
        const float left = fill.getX() + position (s.low) * fill.getWidth();
        const float right = fill.getX() + (lit ? juce::jmin (position (s.high), position (db)) : position (s.high)) * fill.getWidth();
        // Also skips the segments of a meter too narrow for its inset, where the fill's width is
        // zero or negative.
        if (left < right && fill.getHeight() > 0.0f)
        {
            g.setColour (juce::Colour (s.colour).withAlpha (lit ? 0.85f : 0.16f));
            g.fillRect (juce::Rectangle<float> (left, fill.getY(), right - left, fill.getHeight()));
        }
    }

    g.setFont (makeJuraSemiBoldFont (9.5f));
    g.setColour (db > -99.0f ? lightText : dimText);
    g.drawText (readoutText (db), readoutBounds, juce::Justification::centredRight, true);

    // The status takes the bottom 28 pixels of the content area, enough for the two lines that
    // some messages need.
    const float statusHeight = juce::jmin (28.0f, H);
    g.setFont (makeJuraSemiBoldFont (10.0f));
    g.setColour (statusColour);
    g.drawFittedText (statusText, juce::Rectangle<float> (20.0f, 20.0f + H - statusHeight, W, statusHeight).toNearestInt(),
                      juce::Justification::centredLeft, 2, 0.9f);
}

void VoiceSendEditor::refreshControlsFromProcessor()
{
    // None of the three notifies, otherwise values just read from the processor would be written
    // back to it through the callbacks.
    busChooser.setSelectedId (processor->getBusIndex() + 1, juce::dontSendNotification);
    sendSwitch.setToggleState (processor->isSendEnabled(), juce::dontSendNotification);
    trimKnob.setValue (processor->getGainDb(), juce::dontSendNotification);
}

void VoiceSendEditor::timerCallback()
{
    // A state the host loaded while the window is open shows in the controls.
    const auto serial = processor->getStateSerial();
    if (serial != seenStateSerial)
    {
        seenStateSerial = serial;
        refreshControlsFromProcessor();
    }

    auto& bus = processor->getVoiceBus();

    bool readerPresent;
    const auto readerCounter = bus.getReaderCounter();
    if (readerCounter != lastReaderCounter)
    {
        lastReaderCounter = readerCounter;
        unchangedTicks = 0;
        readerPresent = true;
    }
    else
    {
        ++unchangedTicks;
        // A reader counts as present until its counter has stood still for three ticks, about 150
        // ms; a single slow update therefore does not flip the status.
        readerPresent = unchangedTicks < 3;
    }

    const int collisions = bus.getCollisionCount();
    const bool collided = collisions != lastCollisionCount;
    // Stored on each tick whichever status is shown, so a collision counted while sending is
    // paused is not reported on resuming.
    lastCollisionCount = collisions;

    const auto letter = juce::String::charToString (voicebus::busLetter (processor->getBusIndex()));

    // The first condition that holds sets the status, so the order is the priority: version
    // mismatch, pause, collision, then whether a reader is there. checkForeign() is asked only
    // when isForeign() holds.
    if (bus.isForeign() && bus.checkForeign (VoiceBus::nowMs()))
    {
        statusText = "Reinstall Tonquill - version mismatch\n(the installer updates both plugins)";
        statusColour = red;
    }
    else if (! processor->isSendEnabled())
    {
        statusText = "Send paused";
        statusColour = dimText;
    }
    else if (collided)
    {
        statusText = "Another Tonquill Audio Send is sending on bus " + letter + " - pick different buses";
        statusColour = red;
    }
    else if (readerPresent)
    {
        // The cast makes the rate print as a whole number, such as 48000 Hz.
        statusText = "Connected  -  " + juce::String (static_cast<juce::int64> (bus.getSenderSampleRate())) + " Hz";
        statusColour = juce::Colour (0xFF22C55E);
    }
    else
    {
        statusText = "No Tonquill on bus " + letter;
        statusColour = juce::Colour (0xFFEAB308);
    }

    // Needed even when the status is unchanged, because paint() fetches the meter's level.
    repaint();
}

} // namespace tq
