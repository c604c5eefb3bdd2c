// The metronome popup: stepper clamps and Shift steps, mode clicks, the volume from x and
// drags, the double-click, its texts and that each change is reported once.

#include "HeaderTestSupport.h"

#include "app/AppSettings.h"
#include "editor/header/MetronomePopup.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The parameter is the interface scale in percent, and each TEST_P below runs once per scale. The
// popup's callbacks append to three vectors, so a test can check the values as well as how often
// and in which order they were reported.
class MetronomePopupTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        saved = AppSettings::getInstance().uiScale;
        // Set before the popup is built, so that it is laid out at this scale.
        AppSettings::getInstance().uiScale = GetParam();
        // Volume 1.0, mode 0, and a MIDI click on channel 16, note 69; the channel comes first in
        // MidiClick.
        popup = std::make_unique<MetronomeVolumePopup> (1.0f, 0, MetronomeVolumePopup::MidiClick { 16, 69 });
        popup->onVolumeChange = [this] (float v) { volumes.push_back (v); };
        popup->onModeChange = [this] (int m) { modes.push_back (m); };
        popup->onMidiClickChange = [this] (const MetronomeVolumePopup::MidiClick& c) { clicks.push_back (c); };
    }
    void TearDown() override { AppSettings::getInstance().uiScale = saved; }

    // Scale as a factor, 200 giving 2.0, for sizes and points written in unscaled units.
    float s() const { return static_cast<float> (GetParam()) / 100.0f; }
    // Sends just the press, in the popup's own coordinates; no release follows.
    void press (juce::Point<float> p, juce::ModifierKeys mods = test::kLeft) { popup->mouseDown (test::mouseAt (*popup, p, mods)); }

    int saved = 100;
    std::unique_ptr<MetronomeVolumePopup> popup;
    std::vector<float> volumes;
    std::vector<int> modes;
    std::vector<MetronomeVolumePopup::MidiClick> clicks;
};

TEST_P (MetronomePopupTest, SizeFollowsTheScale)
{
    EXPECT_EQ (popup->getWidth(), static_cast<int> (214 * s()));
    EXPECT_EQ (popup->getHeight(), static_cast<int> (148 * s()));
    EXPECT_EQ (MetronomeVolumePopup (3.0f, 0, {}).volume, 2.0f) << "the volume is clamped";
}

// Notes stay within 0 to 120 and channels within 1 to 16. Shift moves a note by 12 and a channel
// by 4, and the sum is clamped: 115 + 12 = 127 becomes 120, and 3 - 4 = -1 becomes 1.
TEST_P (MetronomePopupTest, StepperClampsAndShiftSteps)
{
    struct Case
    {
        const char* name;
        int which;  // 0 note, 1 channel
        int start;
        bool plus, shift;
        int expected;
    };
    const Case cases[] = {
        { "channel 16 +", 1, 16, true, false, 16 },  { "note 0 -", 0, 0, false, false, 0 },
        { "channel 3 shift -", 1, 3, false, true, 1 }, { "note 115 shift +", 0, 115, true, true, 120 },
        { "channel 14 shift +", 1, 14, true, true, 16 }, { "note 60 shift -", 0, 60, false, true, 48 },
        { "channel 5 -", 1, 5, false, false, 4 },
    };
    for (const auto& c : cases)
    {
        // The start value is written straight into the popup and reports nothing, so after this
        // clear the single entry comes from the press.
        clicks.clear();
        (c.which == 0 ? popup->midiClick.note : popup->midiClick.channel) = c.start;
        const auto& stepper = c.which == 0 ? popup->hitAreas.note : popup->hitAreas.channel;
        press ((c.plus ? stepper.plus : stepper.minus).getCentre(), c.shift ? test::kShiftLeft : test::kLeft);
        // An ASSERT, because the next line reads clicks[0], which must exist.
        ASSERT_EQ (clicks.size(), 1u) << c.name << ": reported even when unchanged";
        EXPECT_EQ (c.which == 0 ? clicks[0].note : clicks[0].channel, c.expected) << c.name;
        EXPECT_TRUE (volumes.empty() && modes.empty()) << c.name;
    }
}

TEST_P (MetronomePopupTest, ModeClicks)
{
    const auto& buttons = popup->hitAreas.modeButtons;
    press (buttons[0].getCentre());
    // The popup starts in mode 0, so pressing that button changes nothing and is not reported,
    // unlike a stepper at its limit.
    EXPECT_TRUE (modes.empty()) << "the current mode";
    press (buttons[2].getCentre());
    press (buttons[1].getCentre());
    EXPECT_EQ (modes, (std::vector<int> { 2, 1 }));
    EXPECT_EQ (popup->mode, 1);
    EXPECT_TRUE (volumes.empty());
}

TEST_P (MetronomePopupTest, VolumeFromXAndDrags)
{
    const auto bar = popup->hitAreas.volumeBar;
    struct Case
    {
        float x;
        float volume;
    };
    // The bar maps linearly from 0 at its left edge to 2 at its right, with 1 in the middle. The
    // points at x = 0 and 5 pixels past the end lie outside it and are clamped.
    const Case cases[] = { { 0.0f, 0.0f }, { bar.getX(), 0.0f }, { bar.getCentreX(), 1.0f }, { bar.getRight(), 2.0f },
                           { bar.getRight() + 5.0f, 2.0f } };
    for (const auto& c : cases)
    {
        volumes.clear();
        press ({ c.x, bar.getCentreY() });
        ASSERT_EQ (volumes.size(), 1u) << c.x;
        EXPECT_NEAR (volumes[0], c.volume, 1.0e-5f) << c.x;
    }

    // A drag that began on a mode button also sets the volume; one from the MIDI section never.
    volumes.clear();
    // What a drag does depends on where the press began, passed as the last argument of mouseAt,
    // and not on where the pointer is now.
    const auto onMode = popup->hitAreas.modeButtons[1].getCentre();
    press (onMode);
    popup->mouseDrag (test::mouseAt (*popup, { bar.getCentreX(), 130.0f * s() }, test::kLeft, 1, onMode));
    EXPECT_EQ (volumes, (std::vector<float> { 1.0f }));
    const juce::Point<float> inMidi (popup->hitAreas.noteLabel.getCentreX(), popup->hitAreas.noteLabel.getCentreY());
    press (inMidi);
    // The pointer is on the volume bar here, yet the count stays at the one entry from the drag
    // before.
    popup->mouseDrag (test::mouseAt (*popup, { bar.getX(), bar.getY() }, test::kLeft, 1, inMidi));
    EXPECT_EQ (volumes.size(), 1u);
    EXPECT_TRUE (clicks.empty()) << "a press in the MIDI section off the steppers does nothing";
}

TEST_P (MetronomePopupTest, DoubleClickAndWheel)
{
    popup->volume = 0.3f;
    // Even over the note's plus button a double-click resets the volume to 1.0 and reports it
    // once.
    popup->mouseDoubleClick (test::mouseAt (*popup, popup->hitAreas.note.plus.getCentre(), test::kLeft, 2));
    EXPECT_EQ (volumes, (std::vector<float> { 1.0f }));

    struct Case
    {
        juce::Rectangle<float> where;
        float deltaY;
        bool shift;
        int note, channel;
        bool reported;
    };
    const auto& a = popup->hitAreas;
    // The direction of the wheel counts, not its size: 0.5 and -1.0 both move by one step, and
    // -0.1 with Shift moves the note by a full 12, from 69 to 57. A zero delta, or a pointer over
    // the title row, reports nothing.
    const Case cases[] = {
        { a.note.value, 0.5f, false, 70, 16, true },  { a.note.value, -0.1f, true, 57, 16, true },
        { a.channel.value, -1.0f, false, 69, 15, true }, { a.channel.value, -1.0f, true, 69, 12, true },
        { a.note.value, 0.0f, false, 69, 16, false },   { a.titleRow, 1.0f, false, 69, 16, false },
    };
    for (const auto& c : cases)
    {
        clicks.clear();
        // Every case starts from channel 16, note 69, so the expected values do not build on each
        // other.
        popup->midiClick = { 16, 69 };
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        popup->mouseWheelMove (test::mouseAt (*popup, c.where.getCentre(), c.shift ? test::kShiftLeft : test::kLeft), wheel);
        EXPECT_EQ (clicks.size(), c.reported ? 1u : 0u);
        EXPECT_EQ (popup->midiClick.note, c.note);
        EXPECT_EQ (popup->midiClick.channel, c.channel);
    }
}

TEST_P (MetronomePopupTest, GlassBorderFollowsTheScale)
{
    GlassCallOutLookAndFeel glass;
    juce::Component parent, content;
    parent.setSize (400, 400);
    content.setSize (10, 10);
    // Given a parent, the call-out box becomes its child and needs no desktop window. Declared
    // last, it is destroyed before the content and parent it refers to.
    juce::CallOutBox box (content, { 100, 100, 10, 10 }, &parent);
    // 9 pixels at 100 % and 18 at 200 %.
    EXPECT_EQ (glass.getCallOutBoxBorderSize (box), static_cast<int> (9 * s()));
}

INSTANTIATE_TEST_SUITE_P (Scales, MetronomePopupTest, ::testing::Values (100, 200));

// These texts do not depend on the scale, so the test stands outside the parameterised suite.
TEST (MetronomePopupText, VolumeAndNoteTexts)
{
    struct Case
    {
        float volume;
        int mode;
        const char* text;
        juce::uint32 colour;
    };
    // The percentage is rounded before the mute check: 0.006 becomes 1%, while 0.004 rounds to 0
    // and reads MUTED. Mode 2 comes before both, so a volume of 0 still reads "no audio" there.
    const Case cases[] = { { 1.0f, 0, "100%", 0xFFCBD5E1 }, { 1.234f, 1, "123%", 0xFFCBD5E1 }, { 0.006f, 0, "1%", 0xFFCBD5E1 },
                           { 0.004f, 0, "MUTED", 0xFFF87171 }, { 1.5f, 2, "no audio", 0xFFA0AEC0 }, { 0.0f, 2, "no audio", 0xFFA0AEC0 } };
    for (const auto& c : cases)
    {
        const auto t = metronomeVolumeText (c.volume, c.mode);
        EXPECT_EQ (t.text, c.text);
        EXPECT_EQ (t.colour, juce::Colour (c.colour)) << c.text;
    }
    // The octave is the note number divided by 12 with no offset: 60 / 12 = 5 gives C5, and 69 = 5
    // x 12 + 9 gives A5. The ends 0 and 120 are the limits of the note stepper.
    const std::pair<int, const char*> notes[] = { { 60, "C5" }, { 69, "A5" }, { 61, "C#5" }, { 0, "C0" }, { 120, "C10" }, { 71, "B5" } };
    for (const auto& [note, name] : notes)
        EXPECT_EQ (midiClickNoteName (note), name);
}

} // namespace
} // namespace tq
