// The Computer Keyboard panel: note names, held keys lit only while Keyboard MIDI is on, the
// switch, the octave buttons and their limits, the saved layout and the header drag.

#include "tools/dialogs/DialogTestSupport.h"

#include "app/AppSettings.h"
#include "ui/ComputerKeyLayouts.h"
#include "tools/dialogs/KeyboardMidiDialog.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Drives a 380 by 420 panel with synthetic mouse events and checks the callbacks it fires, the
// pixels it paints and the setting it stores. PanelRig owns the switch, the octave and the held
// keys and hands the panel pointers to them, so a test changes a field, repaints and looks at the
// new image. The callbacks only record what was asked for and never write back to those fields. A
// test that needs the next state must therefore set it itself.
struct PanelRig
{
    PanelRig()
    {
        panel.setSize (380, 420);
        panel.bind (&on, &octave, &held);
        panel.onEnabledChanged = [this] (bool v) { toggles.push_back (v); };
        panel.onOctaveChanged = [this] (int v) { octaves.push_back (v); };
        panel.onClosed = [this] { ++closes; };
        image = paintToImage (panel);
    }
    void repaint() { image = paintToImage (panel); }
    void press (juce::Point<float> at)
    {
        panel.mouseDown (mouseAt (panel, at, kLeft));
        panel.mouseUp (mouseAt (panel, at, juce::ModifierKeys()));
        repaint();
    }
    // A pixel of a key cell's fill, clear of its texts.
    juce::Colour cellFill (int row, int column) const
    {
        // Ten columns share what is left of 380 after two margins of 12 and nine gaps of 3: 329 /
        // 10 = 32.9 pixels each.
        const float keyWidth = (380.0f - 24.0f - 27.0f) / 10.0f;
        const float tops[] = { 94.0f, 129.0f, 202.0f, 237.0f };
        const float heights[] = { 32.0f, 42.0f, 32.0f, 42.0f };
        const float x = 12.0f + static_cast<float> (column) * (keyWidth + 3.0f);
        // Cell (3, 0) is read at x = 12 + 3 = 15 and y = 237 + 42 - 5 = 274, near its lower left
        // corner.
        return image.getPixelAt (static_cast<int> (x + 3.0f), static_cast<int> (tops[row] + heights[row] - 5.0f));
    }

    // Declared before the panel, so the scale is in force when the panel is built and until it is
    // gone. The pixel positions in cellFill hold at this scale only.
    ScopedUiScale scale { 100 };
    // The bound fields also stand before the panel, which keeps the pointers given to bind valid
    // for its whole life.
    bool on = false;
    int octave = 3;
    std::map<int, int> held;
    KeyboardMidiDialog panel;
    std::vector<bool> toggles;
    std::vector<int> octaves;
    int closes = 0;
    juce::Image image;
};

TEST (KeyboardMidiDialog, MidiNoteNames)
{
    // The octave number is the note divided by 12, counted from 0: 60 / 12 gives C5, and 127 = 10
    // * 12 + 7 gives G10. A note past 127 has no name.
    EXPECT_EQ (getMidiNoteName (60), "C5");
    EXPECT_EQ (getMidiNoteName (0), "C0");
    EXPECT_EQ (getMidiNoteName (61), "C#5");
    EXPECT_EQ (getMidiNoteName (127), "G10");
    EXPECT_EQ (getMidiNoteName (128), "");
}

TEST (KeyboardMidiDialog, HeldKeysLightOnlyWhileKeyboardMidiIsOn)
{
    // The settings object is shared by the whole process, so the layout is fixed before the panel
    // is built; cell (3, 0) is Z in layout 0.
    AppSettings::getInstance().keyboardLayout = 0;
    PanelRig rig;
    const auto idle = rig.cellFill (3, 0);  // Z
    rig.held['Z'] = 36;
    rig.repaint();
    EXPECT_EQ (rig.cellFill (3, 0), idle) << "off: nothing lit";
    rig.on = true;
    rig.repaint();
    const auto lit = rig.cellFill (3, 0);
    EXPECT_NE (lit, idle);
    EXPECT_EQ (rig.cellFill (3, 1), idle) << "X is not held";
    rig.held.clear();
    rig.repaint();
    EXPECT_EQ (rig.cellFill (3, 0), idle);
    EXPECT_EQ (rig.cellFill (0, 0), rig.cellFill (0, 3)) << "the empty cells of the black row";
}

TEST (KeyboardMidiDialog, SwitchOctaveButtonsAndClose)
{
    PanelRig rig;
    rig.press (rig.panel.midiBar.getCentre());
    ASSERT_EQ (rig.toggles.size(), 1u);
    EXPECT_TRUE (rig.toggles[0]);
    // The press only reported a request. Without this line the second press would ask for on
    // again.
    rig.on = true;
    rig.press (rig.panel.midiBar.getCentre());
    EXPECT_FALSE (rig.toggles[1]);

    rig.press (rig.panel.octaveUp.getCentre());
    rig.press (rig.panel.octaveDown.getCentre());
    // Both presses start from the bound octave 3, which the callbacks leave alone, hence 3 + 1 and
    // 3 - 1.
    EXPECT_EQ (rig.octaves, (std::vector<int> { 4, 2 }));
    rig.octave = 0;
    rig.press (rig.panel.octaveDown.getCentre());
    rig.octave = 8;
    rig.press (rig.panel.octaveUp.getCentre());
    EXPECT_EQ (rig.octaves.size(), 2u) << "octave 0 and 8 are the limits";

    rig.press (rig.panel.closeCross.getCentre());
    EXPECT_EQ (rig.closes, 1);

    KeyboardMidiDialog unbound;  // no pointers: off, octave 3, the switch asks for on
    unbound.setSize (380, 420);
    std::vector<bool> asked;
    unbound.onEnabledChanged = [&asked] (bool v) { asked.push_back (v); };
    paintToImage (unbound);
    // A mouse down with no release is enough to work the switch.
    unbound.mouseDown (mouseAt (unbound, unbound.midiBar.getCentre(), kLeft));
    EXPECT_EQ (asked, (std::vector<bool> { true }));
    EXPECT_EQ (unbound.getOctave(), 3);
}

TEST (KeyboardMidiDialog, ALayoutTabIsSavedToTheSettingsFile)
{
    auto& settings = AppSettings::getInstance();
    settings.keyboardLayout = 0;
    PanelRig rig;
    const auto azerty = rig.panel.layoutTabs[1];
    const auto beforeTab = rig.image.getPixelAt (static_cast<int> (azerty.getX() + 3.0f), static_cast<int> (azerty.getCentreY()));
    rig.press (azerty.getCentre());
    EXPECT_EQ (settings.keyboardLayout, 1);
    const auto json = juce::JSON::parse (settings.getFile());
    // Read back from the file on disk; the default of -1 makes a missing property fail the check.
    EXPECT_EQ (static_cast<int> (json.getProperty ("keyboardLayout", -1)), 1);
    EXPECT_NE (rig.image.getPixelAt (static_cast<int> (azerty.getX() + 3.0f), static_cast<int> (azerty.getCentreY())), beforeTab);
    // Also puts the shared layout back to 0 for the tests that follow.
    rig.press (rig.panel.layoutTabs[0].getCentre());
    EXPECT_EQ (settings.keyboardLayout, 0);
}

TEST (KeyboardMidiDialog, TheTopBandDragsThePanel)
{
    PanelRig rig;
    juce::Component parent;
    parent.setSize (1000, 800);
    parent.addAndMakeVisible (rig.panel);
    rig.panel.setTopLeftPosition (100, 100);
    rig.panel.mouseDown (mouseAt (rig.panel, { 150.0f, 10.0f }, kLeft));
    rig.panel.mouseUp (mouseAt (rig.panel, { 150.0f, 10.0f }, juce::ModifierKeys()));
    EXPECT_TRUE (rig.toggles.empty());
    EXPECT_EQ (rig.closes, 0);
    // A press and release at one point of the band moves nothing and reaches no control.
    EXPECT_EQ (rig.panel.getPosition(), juce::Point<int> (100, 100));
    // The parent was declared after the rig and is destroyed first, so the panel is taken out
    // while both exist.
    parent.removeChildComponent (&rig.panel);
}

} // namespace
} // namespace tq::test
