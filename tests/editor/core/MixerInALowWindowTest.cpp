// The mixer in windows lower than it, on the layout table's screens and scales: it lies over
// none of the roll's tool row (a press there is the roll's), and the wheel over it brings its
// lowest control, the master slider, into the room under the tool row, where a double click
// on it acts.

#include "editor/core/LayoutAtEveryScale.h"

#include "editor/fx/FxMixerPanel.h"
#include "pianoroll/core/PianoRollEditor.h"

namespace tq::test
{
namespace
{

TEST_P (LayoutAtEveryScale, TheMixerKeepsUnderTheToolRowInALowWindow)
{
    auto& e = open();
    auto& roll = e.roll;
    e.setMixerPanelOpen (true);
    ASSERT_NE (e.mixerPanel, nullptr);
    auto& mixer = *e.mixerPanel;
    auto& master = processor->fxChain.masterGain;
    const float s = roll.uiScale();
    for (const float high : { 0.0f, 520.0f, 400.0f })
    {
        SCOPED_TRACE (high > 0.0f ? "a window " + juce::String (high) + " px times the scale high" : juce::String ("the screen's window"));
        if (high > 0.0f)
            e.setSize (e.getWidth(), juce::roundToInt (high * s));
        settle (e);
        ASSERT_TRUE (mixer.isVisible());
        const auto bounds = roll.getLocalArea (&mixer, mixer.getLocalBounds());
        const juce::Rectangle<int> underTheToolRow (0, roll.toolbarH, roll.getWidth(), roll.getHeight() - roll.toolbarH);

        // A press on the tool row above the mixer is the roll's.
        for (int x = bounds.getX() + 2; x < bounds.getRight(); x += 8)
        {
            const juce::Point<int> at (x, roll.toolbarH / 2);
            auto* under = e.getComponentAt (e.getLocalPoint (&roll, at));
            EXPECT_FALSE (under == &mixer || mixer.isParentOf (under)) << "the mixer " << bounds.toString() << " lies over the tool row at "
                                                                     << at.toString();
        }

        // The wheel over the mixer brings the master slider into the room under the tool row; a
        // double click there sets the master gain back to 0 dB.
        const auto slider = [&] { return roll.getLocalArea (&mixer, mixer.getState().layout.masterSlider.toNearestInt()); };
        const auto reached = [&] {
            return underTheToolRow.contains (slider()) && e.getComponentAt (e.getLocalPoint (&roll, slider().getCentre())) == &mixer;
        };
        for (int turn = 0; turn < 200 && ! reached(); ++turn)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = -0.2f;
            const auto shown = roll.getLocalArea (&mixer, mixer.getLocalBounds()).getIntersection (underTheToolRow);
            mixer.mouseWheelMove (pressOn (mixer, mixer.getLocalPoint (&roll, shown.getCentre()).toFloat()), wheel);
        }
        ASSERT_TRUE (reached()) << "the master slider " << slider().toString() << " never shows under the tool row";
        const auto centre = e.getLocalPoint (&roll, slider().getCentre());
        master.store (0.5f);
        mixer.mouseDoubleClick (pressOn (mixer, mixer.getLocalPoint (&e, centre).toFloat()));
        EXPECT_FLOAT_EQ (master.load(), 1.0f) << "the double click did not reach the master slider";
    }
    e.setMixerPanelOpen (false);
}

} // namespace
} // namespace tq::test
