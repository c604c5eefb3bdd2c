// The shared rotary knob: its layout, the caption switching to the value under the mouse, the
// double-click reset (also while disabled) and where its value arc starts and ends.

#include "app/AppSettings.h"
#include "app/Theme.h"
#include "app/VoiceKnob.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Builds a left-button event at the component's centre with a click count of 2 and no dragging, to
// be passed straight to the handler. It asks the desktop for its mouse source, so the GUI set-up
// must be alive, and the component must outlive the event.
juce::MouseEvent doubleClickOn (juce::Component& c)
{
    const auto at = c.getLocalBounds().toFloat().getCentre();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                             &c, now, at, now, 2, false);
}

// Component tests run inside the framework's GUI set-up.
class VoiceKnobTest : public ::testing::Test
{
protected:
    // Lives as long as the fixture, so knobs made in a test body are destroyed before JUCE shuts
    // down.
    juce::ScopedJuceInitialiser_GUI gui;
};

// The dial takes 0.72 of the height, limited by the width but never under 12 pixels, and the
// caption gets what is left, never below zero. For 100 x 100 that gives 72 and 28, with a left
// edge of (100 - 72) / 2 = 14.
TEST (VoiceKnob, Layout)
{
    struct Case
    {
        int w, h;
        // Left and top go negative when the dial is larger than its space. A width of 5 gives (5 -
        // 12) / 2 = -3.5, which becomes -3, as integer division drops the fraction.
        int dial, caption, left, top;
    };
    const Case cases[] = {
        { 20, 50, 20, 30, 0, 0 },    // the width limits the dial
        { 30, 10, 12, 0, 9, -1 },    // too low: a 12-pixel dial overflowing by one pixel at each end
        { 50, 50, 36, 14, 7, 0 },
        { 100, 100, 72, 28, 14, 0 },
        { 5, 50, 12, 38, -3, 0 },    // narrower than the least dial
        { 52, 50, 36, 14, 8, 0 },    // the Audio Send's trim knob
    };
    for (const auto& c : cases)
    {
        const auto l = layoutVoiceKnob (c.w, c.h);
        EXPECT_EQ (l.dial, c.dial) << c.w << "x" << c.h;
        EXPECT_EQ (l.caption, c.caption) << c.w << "x" << c.h;
        EXPECT_EQ (l.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ (l.top, c.top) << c.w << "x" << c.h;
        // The unit is 1 at a dial of 36 pixels and scales the knob's details with it: a dial of 72
        // makes it 2.
        EXPECT_FLOAT_EQ (l.unit, static_cast<float> (c.dial) / 36.0f);
    }
}

// Angles run clockwise from the top, which is 2 pi here. The pointer stands at (1.25 + 1.5 x
// proportion) x pi, so 0.25 gives 1.625 pi and 0.75 gives 2.375 pi. A bipolar arc begins or ends
// at the top, and the smaller angle comes first on either side.
TEST (VoiceKnob, ArcEnds)
{
    const float pi = juce::MathConstants<float>::pi;
    struct Case
    {
        const char* name;
        double proportion;
        bool bipolar;
        std::optional<std::pair<float, float>> arc;
    };
    const Case cases[] = {
        { "minimum: none", 0.0, false, std::nullopt },
        { "maximum", 1.0, false, std::make_pair (1.25f * pi, 2.75f * pi) },
        { "half", 0.5, false, std::make_pair (1.25f * pi, 2.0f * pi) },
        { "bipolar middle: none", 0.5, true, std::nullopt },
        { "bipolar below: pointer up to the top", 0.25, true, std::make_pair (1.625f * pi, 2.0f * pi) },
        { "bipolar above: top to the pointer", 0.75, true, std::make_pair (2.0f * pi, 2.375f * pi) },
        { "bipolar minimum", 0.0, true, std::make_pair (1.25f * pi, 2.0f * pi) },
    };
    for (const auto& c : cases)
    {
        const auto arc = voiceKnobArc (c.proportion, c.bipolar);
        // Stops on a mismatch, so the comparison below never reads an expected arc that is absent.
        ASSERT_EQ (arc.has_value(), c.arc.has_value()) << c.name;
        if (arc)
        {
            EXPECT_NEAR (arc->first, c.arc->first, 1.0e-5f) << c.name;
            EXPECT_NEAR (arc->second, c.arc->second, 1.0e-5f) << c.name;
        }
    }
    // With equal limits the usual division would be zero by zero, so this input needs its own
    // answer.
    EXPECT_EQ (voiceKnobProportion (5.0, 3.0, 3.0), 0.0) << "an empty range sits at the start";
    // (6 + 12) / (24 + 12) = 0.5.
    EXPECT_DOUBLE_EQ (voiceKnobProportion (6.0, -12.0, 24.0), 0.5);
}

TEST_F (VoiceKnobTest, DoubleClickResetsSynchronouslyEvenWhenDisabled)
{
    struct Case
    {
        bool hasReset, enabled;
        double expected;
        int notified;
    };
    // A reset must both change the value and notify once. Without a reset value the double-click
    // leaves 7.5 alone and notifies nobody.
    const Case cases[] = { { true, true, 0.0, 1 }, { true, false, 0.0, 1 }, { false, false, 7.5, 0 } };
    for (const auto& c : cases)
    {
        VoiceKnob knob ("GAIN");
        knob.setRange (-12.0, 24.0, 0.5);
        // Set silently and before the callback is attached, so the count below holds only what the
        // double-click causes.
        knob.setValue (7.5, juce::dontSendNotification);
        knob.setBounds (0, 0, 52, 50);
        knob.hasResetValue = c.hasReset;
        knob.resetValue = 0.0;
        knob.setEnabled (c.enabled);
        int notified = 0;
        knob.onValueChange = [&notified] { ++notified; };
        // Calls the handler directly, so the disabled case tests the knob's own decision and not
        // how events are delivered.
        knob.mouseDoubleClick (doubleClickOn (knob));
        EXPECT_EQ (knob.getValue(), c.expected) << c.hasReset << c.enabled;
        EXPECT_EQ (notified, c.notified) << "told at once, without a message loop";
    }
}

TEST_F (VoiceKnobTest, SliderSetup)
{
    VoiceKnob knob ("MIX");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    // Pixels of dragging that cover the whole range.
    EXPECT_EQ (knob.getMouseDragSensitivity(), 180);
    const auto rotary = knob.getRotaryParameters();
    // These ends must agree with the angles of voiceKnobArc, or the drag range and the drawn arc
    // would drift apart.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, juce::MathConstants<float>::pi * 1.25f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, juce::MathConstants<float>::pi * 2.75f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (knob.getCaptionText(), "MIX");
}

// A knob whose pointer state the test sets.
class PointedKnob : public VoiceKnob
{
public:
    using VoiceKnob::VoiceKnob;
    bool engaged = false;

protected:
    // Replaces the real mouse query, so the caption can be tested without moving a pointer.
    bool isPointerEngaged() override { return engaged; }
};

TEST_F (VoiceKnobTest, CaptionSwitchesToTheValueUnderThePointer)
{
    PointedKnob knob ("GAIN");
    // The step of 0.5 makes the slider show one decimal, which is why the captions read "3.0".
    knob.setRange (-12.0, 24.0, 0.5);
    knob.setValue (3.0, juce::dontSendNotification);
    struct Case
    {
        bool engaged, enabled;
        const char* sliderSuffix;
        const char* suffix;
        const char* caption;
    };
    const Case cases[] = {
        { false, true, " dB", "", "GAIN" },
        { true, true, " dB", "", "3.0 dB" },
        { true, true, "", "%", "3.0%" },
        { true, false, " dB", "", "GAIN" },  // a disabled knob does not count as hovered
    };
    // One knob serves every row, so each pass sets all four inputs again and nothing carries over
    // from the row before.
    for (const auto& c : cases)
    {
        knob.engaged = c.engaged;
        knob.setEnabled (c.enabled);
        knob.setTextValueSuffix (c.sliderSuffix);
        knob.suffix = c.suffix;
        EXPECT_EQ (knob.getCaptionText(), c.caption);
    }
}

// A disabled knob keeps its face and track at full strength and dims the value arc.
TEST_F (VoiceKnobTest, PaintsTheArcInItsColourAndDimsItWhenDisabled)
{
    VoiceKnob knob ("K");
    knob.setRange (0.0, 1.0);
    // At the maximum the arc covers its full sweep and so passes the top, where the pixel is
    // sampled.
    knob.setValue (1.0, juce::dontSendNotification);
    knob.arcColour = juce::Colour (0xFFFF0000);
    knob.setBounds (0, 0, 72, 100);
    const auto l = layoutVoiceKnob (72, 100);
    // The radius of the arc's centre line. For 72 x 100 the dial is 72 and the unit 2, so it is 36
    // - 5 = 31.
    const float r = static_cast<float> (l.dial) / 2.0f - 2.5f * l.unit;
    // The arc's point straight up from the centre.
    const int px = juce::roundToInt (l.centre.x), py = juce::roundToInt (l.centre.y - r);
    // Every call paints into a new transparent image, so an earlier, brighter arc cannot show
    // through in a later sample.
    const auto paint = [&knob]
    {
        juce::Image image (juce::Image::ARGB, 72, 100, true);
        juce::Graphics g (image);
        knob.paint (g);
        return image;
    };
    const auto lit = paint().getPixelAt (px, py);
    EXPECT_GT (lit.getRed(), 200);
    EXPECT_LT (lit.getGreen(), 60);
    knob.setEnabled (false);
    const auto dimmed = paint().getPixelAt (px, py);
    // 0.38 x 255 is about 97, and the track adds a little. Full strength would be near 255, so 150
    // separates the two clearly.
    EXPECT_LT (dimmed.getRed(), 150) << "the arc at 0.38 over the dark track";
    knob.setValue (0.0, juce::dontSendNotification);
    // Enabled again, so the low red below can only mean a missing arc and not a dimmed one.
    knob.setEnabled (true);
    EXPECT_LT (paint().getPixelAt (px, py).getRed(), 60) << "at the minimum no arc is drawn";
}

} // namespace
} // namespace tq
