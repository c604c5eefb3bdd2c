// The Playback Settings modal: the start bar and loop count fields and the audition switch.
// APPLY stores both values in the roll and at once in the processor's copies, so playback and
// a save from the open editor use them.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/UiStyle.h"
#include "pianoroll/modals/kit/RollModalKit.h"
#include "pianoroll/modals/settings/RollSettingsText.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "model/xml/XmlValues.h"

#include <algorithm>

namespace tq
{

namespace
{
// Runs the modal from opening to closing. Opening builds two text fields and fills them from the
// roll; each paint places them, shrinking the whole panel if the roll is too low, and leaves the
// control rectangles in roll pixels for the press handler. What is typed stays in the fields until
// the modal closes with apply, which parses it before the fields are destroyed. The audition
// switch works apart from that: it changes its setting at once, and CANCEL does not turn it back.
constexpr int kPlaybackOwner = 1;

// Takes the field out of the roll before destroying it and leaves the pointer null, by which
// `openPlaybackSettings` knows to build a new one. A null field is left alone.
void dropField (PianoRollEditor& roll, std::unique_ptr<juce::TextEditor>& field)
{
    if (field != nullptr)
        roll.removeChildComponent (field.get());
    field.reset();
}
} // namespace

// Zero and below give a fixed symbol in place of a number; whole counts lose their decimals,
// others keep two: 3.0 gives "3", 2.5 gives "2.50".
juce::String formatLoopCount (double count)
{
    if (count <= 0.0)
        return juce::String::fromUTF8 ("\xe2\x88\x9e");
    if (count == std::floor (count))
        return juce::String (static_cast<juce::int64> (count));
    return juce::String (count, 2);
}

// Fields are built only where missing, but their text is set each time, so a call while the modal
// is open replaces what was typed with the roll's values.
void PianoRollEditor::openPlaybackSettings()
{
    auto& m = settingsModals.playback;
    playbackSettingsOpen = true;
    tuningModalOwner = kPlaybackOwner;
    for (auto* slot : { &m.barField, &m.loopField })
        if (*slot == nullptr)
        {
            *slot = makeSettingsNumberField (slot == &m.barField ? "bar" : "loop", 10);
            (*slot)->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFF334155));
            addAndMakeVisible (**slot);
        }
    // `false` keeps the field from sending a change message for text set here. A bar of 1.5 shows
    // as "1.50".
    m.barField->setText (juce::String (loopStartBar, 2), false);
    m.loopField->setText (formatLoopCount (loopCount), false);
    repaint();
}

// Without `apply` the typed text is dropped. Either way both fields are destroyed, so their text
// has to be read before `dropField`.
void PianoRollEditor::closePlaybackSettings (bool apply)
{
    auto& m = settingsModals.playback;
    if (apply && m.barField != nullptr && m.loopField != nullptr)
    {
        const double start = xmlvalues::parseDouble (m.barField->getText(), xmlvalues::NonFinite::kept);
        // A bar below 1 is refused and the former one stays: "0.5" changes nothing, "1.25" is
        // stored.
        if (start >= 1.0)
            loopStartBar = start;
        const auto loopText = m.loopField->getText().trim();
        const double loop = xmlvalues::parseDouble (loopText, xmlvalues::NonFinite::kept);
        // Unlike the start bar, a low count replaces the old one: empty text or "0.5" stores 0,
        // which `formatLoopCount` shows as its symbol; "2.5" is kept as it is.
        loopCount = loopText.isEmpty() || loop < 1.0 ? 0.0 : loop;
        // Copied from the roll's members rather than the text, so after a refused start bar the
        // processor gets the one still in force.
        if (processor != nullptr)
        {
            processor->block.loopStartBar.store (loopStartBar);
            processor->block.loopCount.store (loopCount);
        }
    }
    playbackSettingsOpen = false;
    dropField (*this, m.barField);
    dropField (*this, m.loopField);
    repaint();
}

void PianoRollEditor::drawPlaybackSettingsModal (juce::Graphics& g)
{
    auto& m = settingsModals.playback;
    const float s = uiScale();
    // The sum of the steps below at s = 1: 56 down to the first field block, 79 for each of the
    // two blocks, 70 for the audition row and its gap, 30 for the buttons and 20 under them. A row
    // added below must be added here.
    const float v = 334.0f * s;
    // A roll too low for the panel at the scale shows it whole at the smaller one it holds.
    // (below the tool row, 10 px clear of it and of the roll's foot)
    const float top = static_cast<float> (std::max (0, toolbarH)) + 10.0f;
    // At s = 1, a roll 300 high with a tool row of 40 has top = 50, so 240 / 334 gives about 0.72.
    // The lower limit also keeps the divisions by `fit` away from zero.
    const float fit = std::clamp ((static_cast<float> (getHeight()) - top - 10.0f) / v, 0.25f, 1.0f);
    const auto toRoll = juce::AffineTransform::scale (fit);
    // The roll's size in layout units: everything down to the buttons is laid out in these and
    // shrunk by the transform, so the size is enlarged by as much beforehand.
    const float W = static_cast<float> (getWidth()) / fit, H = static_cast<float> (getHeight()) / fit;
    const float w = std::min (W - 40.0f, 400.0f * s);
    const float x = (W - w) / 2.0f;
    // The panel shrinks to fit instead of scrolling, so the offset is held at zero.
    hover.scrolls.modalScroll = 0.0f;
    // `top` is in roll pixels and the transform will scale it, hence the division; the panel is
    // centred unless that would lift it above this line.
    const float y = std::max ((H - v) / 2.0f, top / fit);
    const juce::Rectangle<float> panel (x, y, w, v);
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (toRoll);
    const auto accent = getTheme().getAccentColour();
    const auto playColour = getTheme().getPlayColour();
    // The mouse is brought into layout units too, or hover would miss the controls whenever `fit`
    // is below 1.
    RollModalKit k { g, s, settingsModals.mouse / fit, accent };

    drawModalBackdropAndPanel (g, { W, H }, panel, s, 5.0f * s, ModalFrame::hairline,
                               { 6.0f * s, 0x59 / 255.0f });

    g.setColour (juce::Colours::white);
    g.setFont (makeSairaSemiBoldFont (13.0f));
    g.drawText ("PLAYBACK SETTINGS", juce::Rectangle<float> (x + 20.0f * s, y + 20.0f * s, w - 70.0f * s, 22.0f * s).toNearestInt(),
                juce::Justification::centredLeft, true);
    m.closeRect = { x + w - 42.0f * s, y + 20.0f * s, 22.0f * s, 22.0f * s };
    drawSettingsCross (k, m.closeRect);

    float cy = y + 20.0f * s + 22.0f * s + 14.0f * s;
    // Draws one label, hint and field box and moves `cy` down by 79 s, so the calls must follow
    // the order on screen.
    const auto block = [&] (const char* label, const char* hint, juce::TextEditor* field, juce::Rectangle<float>& boxOut)
    {
        const float bx = x + 20.0f * s, bw = w - 40.0f * s;
        g.setColour (juce::Colours::white);
        g.setFont (makeJuraSemiBoldFont (12.0f));
        g.drawText (label, juce::Rectangle<float> (bx, cy, bw, 16.0f * s).toNearestInt(), juce::Justification::centredLeft, true);
        cy += 16.0f * s;
        g.setColour (juce::Colour (0xFF94A3B8));
        g.setFont (makeJuraMediumFont (10.0f));
        g.drawText (hint, juce::Rectangle<float> (bx, cy, bw, 14.0f * s).toNearestInt(), juce::Justification::centredLeft, true);
        cy += 14.0f * s + 5.0f * s;
        boxOut = { bx, cy, bw, 30.0f * s };
        g.setColour (juce::Colour (0xFF080C14));
        g.fillRoundedRectangle (boxOut, 3.0f * s);
        g.setColour (juce::Colour (0xFF1F2937));
        g.drawRoundedRectangle (boxOut.reduced (0.5f), 3.0f * s, 1.0f);
        // The field is a child component that the transform on `g` does not reach, so it gets the
        // same one itself, with its bounds in layout units. The 1 unit inset leaves the box
        // outline visible.
        if (field != nullptr)
        {
            field->setTransform (toRoll);
            field->setBounds (boxOut.reduced (1.0f).toNearestInt());
        }
        cy += 30.0f * s + 14.0f * s;
    };
    block ("Start at bar", "Fractions work: 1.25, 1.5, 1.75", m.barField.get(), m.barBox);
    block ("Loop count", "1 plays once, 2 repeats once, and so on", m.loopField.get(), m.loopBox);

    // the audition row
    const bool on = AppSettings::getInstance().auditionWhilePlaying;
    m.auditionRow = { x + 20.0f * s, cy, w - 40.0f * s, 52.0f * s };
    const auto& row = m.auditionRow;
    const bool rowHover = k.hovered (row);
    g.setColour (juce::Colour (rowHover ? 0xFF0C111Bu : 0xFF080C14u));
    g.fillRoundedRectangle (row, 4.0f * s);
    g.setColour (on ? playColour.withAlpha (static_cast<juce::uint8> (0x8C)) : juce::Colour (rowHover ? 0xFF334155u : 0xFF1F2937u));
    g.drawRoundedRectangle (row.reduced (0.5f), 4.0f * s, 1.0f);
    // The switch, 30 s by 15 s, ends 10 s from the row's right edge; the texts below are 60 s
    // narrower than the row to stay clear of it.
    const juce::Rectangle<float> sw (row.getRight() - 10.0f * s - 30.0f * s, row.getCentreY() - 7.5f * s, 30.0f * s, 15.0f * s);
    if (on)
        g.setGradientFill (juce::ColourGradient (modalScaled (playColour, 0.909f), 0.0f, sw.getY(), modalScaled (playColour, 0.690f),
                                                 0.0f, sw.getBottom(), false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0A0E18), 0.0f, sw.getY(), juce::Colour (0xFF05080E), 0.0f,
                                                 sw.getBottom(), false));
    g.fillRoundedRectangle (sw, 7.5f * s);
    g.setColour (on ? modalScaled (playColour, 0.645f) : juce::Colour (0xFF334155));
    g.drawRoundedRectangle (sw, 7.5f * s, 1.0f);
    // A knob of 11 s in a switch 15 s high leaves 2 s above and below, the same as at the end it
    // rests against.
    const float knob = 11.0f * s;
    g.setColour (on ? juce::Colours::white : juce::Colour (0xFF94A3B8));
    g.fillEllipse (on ? sw.getRight() - 2.0f * s - knob : sw.getX() + 2.0f * s, sw.getCentreY() - knob / 2.0f, knob, knob);
    g.setColour (juce::Colours::white);
    g.setFont (makeJuraSemiBoldFont (12.0f));
    g.drawText ("Audition new notes while playing",
                juce::Rectangle<float> (row.getX() + 10.0f * s, row.getY() + 5.0f * s, row.getWidth() - 60.0f * s, 16.0f * s).toNearestInt(),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xFF94A3B8));
    g.setFont (makeJuraMediumFont (10.0f));
    g.drawFittedText ("Off: notes drawn during playback stay silent until the playhead reaches them",
                      juce::Rectangle<float> (row.getX() + 10.0f * s, row.getY() + 21.0f * s, row.getWidth() - 60.0f * s, 27.0f * s)
                          .toNearestInt(),
                      juce::Justification::topLeft, 2, 1.0f);
    cy += 52.0f * s + 18.0f * s;

    // The 40 s of margins and the 10 s gap come off, and the rest is halved: 400 wide at s = 1
    // gives two buttons of 175.
    const float bw = (w - 50.0f * s) / 2.0f;
    m.cancelRect = { x + 20.0f * s, cy, bw, 30.0f * s };
    m.applyRect = { x + 20.0f * s + bw + 10.0f * s, cy, bw, 30.0f * s };
    drawModalActionButton (k, m.cancelRect, "CANCEL");
    drawModalActionButton (k, m.applyRect, "APPLY", true);

    // The mouse handlers take them in the roll's pixels.
    m.panel = panel.transformedBy (toRoll);
    // Done last, since the drawing and hover tests above need layout units. With `fit` at 0.5 a
    // box at x = 100 ends up at 50.
    for (auto* r : { &m.closeRect, &m.barBox, &m.loopBox, &m.auditionRow, &m.cancelRect, &m.applyRect })
        *r = r->transformedBy (toRoll);
    // Filled after the conversion, so the hover regions are in the same pixels as the press
    // rectangles.
    auto& regions = hover.regions;
    regions.playbackSettingsBox = m.panel;
    regions.playbackControls = { m.closeRect, m.auditionRow, m.cancelRect, m.applyRect };
}

// Takes every press while the modal is open. A press outside the panel counts as CANCEL, and one
// on the panel away from the controls does nothing.
bool PianoRollEditor::pressPlaybackSettings (const RollPointer& p)
{
    if (! playbackSettingsOpen)
        return false;
    auto& m = settingsModals.playback;
    const auto at = p.position;
    if (m.applyRect.contains (at))
        closePlaybackSettings (true);
    else if (m.closeRect.contains (at) || m.cancelRect.contains (at) || ! m.panel.contains (at))
        closePlaybackSettings (false);
    else if (m.auditionRow.contains (at))
    {
        // Leaves the modal open and the typed text untouched; the repaint shows the switch in its
        // new position.
        auto& settings = AppSettings::getInstance();
        settings.set (&AppSettings::auditionWhilePlaying, ! settings.auditionWhilePlaying);
        repaint();
    }
    return true;
}

} // namespace tq
