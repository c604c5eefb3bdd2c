// The mixer panel's gestures, menus, hover, wheel reorder, meter and size, driven by synthetic
// events at UI scales 1 and 1.5.

#include "FxMixerTestSupport.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "editor/fx/FxPluginLoader.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace tq;
using test::MixerPanelFixture;

// Drives a mixer panel with synthetic mouse and wheel events and hand-made ticks, then checks what
// reached the effect chain, the panel's state and its callbacks. The fixture supplies the panel,
// its processor, the meter peaks and a clock that moves only when a test advances it, so time
// limits can be hit to the millisecond. Events are aimed at rectangles from the panel's layout,
// and distances are multiplied by the UI scale where the gesture is scaled. Gains are stored
// linear and compared in decibels. Most tests run at both scales; the strip test at the end uses
// scale 1 alone.
float decibelsOf (float gain) { return 20.0f * std::log10 (gain); }

// GoogleTest sets the parameter before it constructs the fixture object, so the member initialiser
// may call GetParam(). Each test gets its own panel, chain and clock, and nothing carries over
// from one test to the next.
class FxMixerPanelTest : public ::testing::TestWithParam<float>
{
protected:
    MixerPanelFixture f { GetParam() };
    float s() const { return f.scale(); }
};

INSTANTIATE_TEST_SUITE_P (Scales, FxMixerPanelTest, ::testing::Values (1.0f, 1.5f));

TEST_P (FxMixerPanelTest, HeightFollowsTheLoadedSlots)
{
    // The expected row count is the highest loaded slot plus two, at least 1 and at most 4: the
    // rows up to the last effect, and one empty row to add to. Slots { 0, 2 } give 4 rows, because
    // the gap at slot 1 still takes a row.
    struct Case { std::vector<int> loaded; int rows; };
    const Case cases[] = { { {}, 1 }, { { 0 }, 2 }, { { 1 }, 3 }, { { 0, 2 }, 4 }, { { 3 }, 4 }, { { 0, 1, 2, 3 }, 4 } };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            f.chain().clearSlot (i);
        for (int slot : c.loaded)
            f.load (slot, "Fx");
        // A wrong size first, so that the tick has to work out the right one. Without this, a case
        // with the same row count as the one before it would pass on the old size.
        f.panel->setSize (10, 10);
        f.panel->tick();
        EXPECT_EQ (f.panel->visibleEffectRows(), c.rows);
        // The cast truncates, which matters at scale 1.5: one row is (44 + 277) * 1.5 = 481.5, so
        // the panel is 481 px high.
        EXPECT_EQ (f.panel->getHeight(), static_cast<int> ((44.0f * static_cast<float> (c.rows) + 277.0f) * s()));
        EXPECT_EQ (f.panel->getWidth(), static_cast<int> (330.0f * s()));
        EXPECT_EQ (f.layout().shownRows, c.rows);
    }
}

// Gain drags on the instrument knob (vertical) and the master slider (horizontal), from 0 dB,
// by a distance in unscaled pixels.
struct GainDragCase
{
    const char* what;
    bool master;
    float distance;  // up for the knob, right for the slider
    bool shift;
    float expectedDb;
};

// The parameter is a pair of UI scale and table row, and Combine() below runs each row at both
// scales.
class FxMixerGainDragTest : public ::testing::TestWithParam<std::tuple<float, GainDragCase>>
{
protected:
    MixerPanelFixture f { std::get<0> (GetParam()) };
};

TEST_P (FxMixerGainDragTest, SetsTheGainByDistanceAndClamps)
{
    const auto& c = std::get<1> (GetParam());
    const float s = f.scale();
    const auto from = c.master ? f.layout().masterSlider.getCentre() : f.layout().instrumentKnob.getCentre();
    // Up is negative y, so the knob's distance is subtracted. Multiplying by the scale makes the
    // same table row expect the same decibels at 1 and 1.5.
    const auto to = c.master ? from.translated (c.distance * s, 0.0f) : from.translated (0.0f, -c.distance * s);
    // The same modifiers go to the press and the drag, so Shift is held for the whole gesture and
    // no change of speed happens halfway.
    const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (c.shift ? juce::ModifierKeys::shiftModifier : 0));
    f.press (from, mods);
    f.drag (to, mods);
    f.release (to);
    const float gain = c.master ? f.chain().masterGain.load() : f.chain().generatorGain.load();
    // The expected values follow from a rate per unscaled pixel: 0.25 dB for the knob and 0.12 dB
    // for the master, or 0.06 and 0.03 with Shift. Knob down 40 gives -10 dB, and master right 100
    // would give +12 and stops at +6. The rows count from 0 dB, so they depend on the gains
    // starting at 1.
    EXPECT_NEAR (decibelsOf (gain), c.expectedDb, 1e-3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P (
    Table, FxMixerGainDragTest,
    ::testing::Combine (::testing::Values (1.0f, 1.5f),
                        ::testing::Values (GainDragCase { "knob up 100 clamps at +6", false, 100.0f, false, 6.0f },
                                           GainDragCase { "knob down 40", false, -40.0f, false, -10.0f },
                                           GainDragCase { "knob fine up 100", false, 100.0f, true, 6.0f },
                                           GainDragCase { "knob fine down 50", false, -50.0f, true, -3.0f },
                                           GainDragCase { "knob down 400 clamps at -24", false, -400.0f, false, -24.0f },
                                           GainDragCase { "master right 25", true, 25.0f, false, 3.0f },
                                           GainDragCase { "master left 100", true, -100.0f, false, -12.0f },
                                           GainDragCase { "master fine left 100", true, -100.0f, true, -3.0f },
                                           GainDragCase { "master right 100 clamps at +6", true, 100.0f, false, 6.0f })));

TEST_P (FxMixerPanelTest, MixDragFollowsTheMouseAndShowsOnlyForLoadedSlots)
{
    f.load (0, "Echo");
    f.chain().slots[0].mix = 0.5f;
    const auto knob = f.layout().mixKnobs[0].getCentre();
    f.press (knob);
    EXPECT_EQ (f.panel->getState().drag, MixerDrag::mix);
    // The full mix range takes 130 unscaled pixels, so 32.5 up adds 0.25 to the 0.5 it started
    // from.
    f.drag (knob.translated (0.0f, -32.5f * s()));
    EXPECT_NEAR (f.chain().slots[0].mix.load(), 0.75f, 1e-5f);
    // Not scaled, as it only has to overshoot: even at 1.5 it is about 333 unscaled pixels, far
    // more than the 130 that cover the range. The result is compared with exactly 0 because it is
    // clamped.
    f.drag (knob.translated (0.0f, 500.0f));
    EXPECT_EQ (f.chain().slots[0].mix.load(), 0.0f);
    f.release (knob);
    EXPECT_EQ (f.panel->getState().drag, MixerDrag::idle);

    // the empty row below has no knob: a press there asks for the picker
    int picked = -1;
    f.panel->onAddEffect = [&] (int slot) { picked = slot; };
    // The layout has a knob rectangle for the empty row too, so the panel must look at whether the
    // slot is loaded, not only at what lies under the mouse.
    f.press (f.layout().mixKnobs[1].getCentre());
    EXPECT_EQ (picked, 1);
    EXPECT_EQ (f.panel->getState().drag, MixerDrag::idle);
}

TEST_P (FxMixerPanelTest, GainBarSetsTheGainFromX)
{
    f.load (0, "Echo");
    const auto bar = f.layout().gainBars[0];
    const float inner = bar.getWidth() - 2.0f;
    struct Case { float x; float db; };
    // The gain is -24 + 30 * t dB, where t is the position along the inner width, so t = 0.8 gives
    // 0 dB. The right edge lies 1 px past the inner width and the last case 3 px before it; both
    // are clamped to the ends of the range.
    const Case cases[] = { { bar.getX() + 1.0f, -24.0f },
                           { bar.getX() + 1.0f + 0.8f * inner, 0.0f },
                           { bar.getRight(), 6.0f },
                           { bar.getX() - 2.0f, -24.0f } };  // grown by 3 only above and below: x left of the bar is clamped when dragged
    f.press ({ cases[0].x, bar.getCentreY() });
    EXPECT_NEAR (decibelsOf (f.chain().slots[0].gain.load()), cases[0].db, 1e-3f);
    for (const auto& c : cases)
    {
        // The y is 20 px off the bar's centre: once the press has taken hold of the bar, only x
        // counts.
        f.drag ({ c.x, bar.getCentreY() + 20.0f });
        EXPECT_NEAR (decibelsOf (f.chain().slots[0].gain.load()), c.db, 1e-3f) << c.x;
    }
    // Released at the origin, far from the bar. The last case left the slot at -24 dB, so the
    // press that follows can only read 1.0 if it really hits the bar.
    f.release ({});
    // a press 2 px above the bar still hits it
    f.press ({ bar.getX() + 1.0f + 0.8f * inner, bar.getY() - 2.0f });
    EXPECT_NEAR (f.chain().slots[0].gain.load(), 1.0f, 1e-4f);
}

TEST_P (FxMixerPanelTest, DoubleClickResetsTheControlUnderIt)
{
    f.load (1, "Echo");
    auto& chain = f.chain();
    // Four different values, none of them the default 1.0, so a double click that resets the wrong
    // control shows up.
    chain.masterGain = 0.5f;
    chain.generatorGain = 0.25f;
    chain.slots[1].mix = 0.1f;
    chain.slots[1].gain = 3.0f;
    const auto& l = f.layout();

    // Neither the title bar nor the meter has a value to reset, so both gains must come through
    // unchanged.
    f.doubleClick (l.titleBar.getCentre());
    f.doubleClick (l.meter.getCentre());
    EXPECT_EQ (chain.masterGain.load(), 0.5f);
    EXPECT_EQ (chain.generatorGain.load(), 0.25f);

    f.doubleClick (l.masterSlider.getCentre());
    // Just outside the corner of the knob, and below just under the gain bar: the area that reacts
    // is larger than the drawn control by at least 2 unscaled pixels on these sides.
    f.doubleClick (l.instrumentKnob.getBottomRight().translated (2.0f * s(), 2.0f * s()));
    f.doubleClick (l.mixKnobs[1].getCentre());
    f.doubleClick ({ l.gainBars[1].getCentreX(), l.gainBars[1].getBottom() + 2.0f * s() });
    EXPECT_EQ (chain.masterGain.load(), 1.0f);
    EXPECT_EQ (chain.generatorGain.load(), 1.0f);
    EXPECT_EQ (chain.slots[1].mix.load(), 1.0f);
    EXPECT_EQ (chain.slots[1].gain.load(), 1.0f);
}

TEST_P (FxMixerPanelTest, RowPressesBypassRemoveAndOpen)
{
    f.load (0, "Echo");
    int opened = -1;
    f.panel->onOpenEffectEditor = [&] (int slot) { opened = slot; };
    const auto row = f.layout().rows[0];

    // the lamp column toggles bypass
    f.press ({ row.getX() + 6.0f * s(), row.getCentreY() });
    // The release lands elsewhere, and the bypass still counts because it is switched by the
    // press. The name, in contrast, opens its editor on release.
    f.release ({});
    EXPECT_TRUE (f.chain().slots[0].bypass.load());
    EXPECT_EQ (opened, -1);

    // a click on the name opens the editor; one on the grip does not
    f.press ({ row.getX() + 40.0f * s(), row.getCentreY() });
    f.release ({ row.getX() + 40.0f * s(), row.getCentreY() });
    EXPECT_EQ (opened, 0);
    opened = -1;
    // The grip sits just left of the mix knob. It belongs to dragging, so a press and release
    // without movement must not count as a click on the name.
    const auto grip = juce::Point<float> (f.layout().mixKnobs[0].getX() - 16.0f * s(), row.getCentreY());
    f.press (grip);
    f.release (grip);
    EXPECT_EQ (opened, -1);

    // remove frees the plug-in; its editors are closed by the chain's release callback first
    std::vector<int> released;
    // The callback runs while the instance still exists, which lets its owner close the editor
    // before the plug-in is destroyed. It is installed after the load, so released holds nothing
    // but the removal.
    f.chain().onSlotWillChange = [&] (int slot)
    {
        EXPECT_NE (f.chain().slots[static_cast<size_t> (slot)].instance, nullptr) << "told before the release";
        released.push_back (slot);
    };
    f.press (f.layout().removes[0].getCentre());
    EXPECT_EQ (f.chain().slots[0].instance, nullptr);
    EXPECT_EQ (released, std::vector<int> { 0 });
}

TEST_P (FxMixerPanelTest, ReorderByDragSwapsWithLoadedRowsOnlyAndEditorsFollow)
{
    f.load (0, "A");
    f.load (1, "B");
    int opened = -1;
    f.panel->onOpenEffectEditor = [&] (int slot) { opened = slot; };
    // Storing the name at the moment of the call shows the order: reading "B" for slot 0 means
    // that the chain had already exchanged the two, so a listener can look up the new places.
    std::vector<std::pair<int, juce::String>> swapped;  // the pair, and slot a's name when told
    f.panel->onSlotsSwapped = [&] (int a, int b)
    {
        EXPECT_EQ (std::abs (a - b), 1);
        swapped.emplace_back (a, f.nameOf (a));
    };
    // A copy of the rectangles, so the drag targets stay the same while the slots change places.
    const auto rows = f.layout().rows;
    const auto start = juce::Point<float> (rows[0].getX() + 40.0f * s(), rows[0].getCentreY());

    f.press (start);
    f.drag (start.translated (0.0f, 5.0f * s()));  // within the row: nothing yet
    EXPECT_EQ (f.nameOf (0), "A");
    f.drag ({ start.x, rows[1].getCentreY() });
    EXPECT_EQ (f.nameOf (0), "B");
    EXPECT_EQ (f.nameOf (1), "A");
    // told once, after the chain exchanged the plug-ins
    EXPECT_EQ (swapped, (std::vector<std::pair<int, juce::String>> { { 0, "B" } }));
    // The drag follows the plug-in, not the row it was pressed on: A is now in slot 1, and further
    // movement carries on from there.
    EXPECT_EQ (f.panel->getState().draggedSlot, 1);
    // onto the empty row: nothing
    f.drag ({ start.x, rows[2].getCentreY() });
    EXPECT_EQ (f.nameOf (1), "A");
    EXPECT_EQ (f.nameOf (2), "");
    EXPECT_EQ (swapped.size(), 1u) << "no swap with an empty row";
    f.release ({ start.x, rows[2].getCentreY() });
    EXPECT_EQ (opened, -1);  // the move dropped the pending open
}

TEST_P (FxMixerPanelTest, WheelMovesTheSlotOnceTheNotchesAddUpWithin600Ms)
{
    f.load (0, "A");
    f.load (1, "B");
    f.load (2, "C");
    const auto overC = f.layout().rows[2].getCentre();

    // Half a notch moves nothing; it is kept, and the second half 300 ms later completes the 1.0
    // that moves C up one slot. Positive is up.
    f.wheel (overC, 0.5f);
    EXPECT_EQ (f.nameOf (2), "C");
    f.clock.advance (300);
    f.wheel (overC, 0.5f);
    EXPECT_EQ (f.nameOf (1), "C");
    // the next notch continues with the moved slot, though the mouse is still over row 2
    f.clock.advance (600);
    f.wheel (overC, 1.0f);
    EXPECT_EQ (f.nameOf (0), "C");
    EXPECT_EQ (f.panel->getState().hover.row, 0);
    // after a pause the row under the mouse is the target again: C, A, B becomes C, B, A
    f.clock.advance (601);
    f.wheel (f.layout().rows[1].getCentre(), -1.0f);
    EXPECT_EQ (f.nameOf (1), "B");
    EXPECT_EQ (f.nameOf (2), "A");
}

TEST_P (FxMixerPanelTest, WheelIsIgnoredDuringADragAndOverEmptyRows)
{
    f.load (0, "A");
    f.load (1, "B");
    // With slots 0 and 1 loaded, row 2 is the empty one that is still shown. A full notch upwards
    // there would swap with B if empty rows were not ruled out.
    f.wheel (f.layout().rows[2].getCentre(), 1.0f);
    EXPECT_EQ (f.nameOf (1), "B");
    // The press is not released, so the master drag is still active when the wheel turns over a
    // loaded row.
    f.press (f.layout().masterSlider.getCentre());
    f.wheel (f.layout().rows[1].getCentre(), 1.0f);
    EXPECT_EQ (f.nameOf (1), "B");
}

TEST_P (FxMixerPanelTest, SlotMenuEnablesMovesByNeighbours)
{
    // A move is enabled only if the slot directly next to it is loaded. With { 0, 2, 3 }, slot 2
    // cannot move up although slot 0 is in use, because slot 1 is empty.
    struct Case { std::vector<int> loaded; int slot; bool up, down; };
    const Case cases[] = { { { 0, 1 }, 0, false, true }, { { 0, 1 }, 1, true, false }, { { 0, 2, 3 }, 2, false, true },
                           { { 0, 1, 2 }, 1, true, true }, { { 3 }, 3, false, false } };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            f.chain().clearSlot (i);
        for (int slot : c.loaded)
            f.load (slot, "Fx");
        const auto items = test::describeMenu (f.panel->buildSlotMenu (c.slot));
        // The numbers are the result ids that the next test answers with, so renumbering an item
        // here means changing the answers there.
        const juce::StringArray expected { "Open Editor =1", "Bypass =2", "-", juce::String ("Move Up") + (c.up ? "" : " (off)") + " =5",
                                           juce::String ("Move Down") + (c.down ? "" : " (off)") + " =6", "Replace... =7", "-",
                                           "Remove =8" };
        EXPECT_EQ (items, expected) << c.slot;
    }
    // Relies on the last case of the table having left slot 3 loaded.
    f.chain().slots[3].bypass = true;
    EXPECT_EQ (test::describeMenu (f.panel->buildSlotMenu (3))[1], "Enable =2");
}

TEST_P (FxMixerPanelTest, SlotMenuResultsActOnTheSlotWhileItIsLoaded)
{
    f.load (0, "A");
    f.load (1, "B");
    int replaced = -1;
    f.panel->onAddEffect = [&] (int slot) { replaced = slot; };
    const auto rowB = f.layout().rows[1].getCentre();

    // A right press builds the menu and leaves its result handler in answerMenu, so the test can
    // choose an item by id without showing a menu.
    f.press (rowB, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (f.answerMenu != nullptr);
    f.answerMenu (5);  // Move Up
    EXPECT_EQ (f.nameOf (0), "B");

    f.press (f.layout().rows[0].getCentre(), juce::ModifierKeys::rightButtonModifier);
    // The same handler is answered several times here. It has to look at the slot each time, since
    // the remove leaves it pointing at an empty one.
    f.answerMenu (2);
    EXPECT_TRUE (f.chain().slots[0].bypass.load());
    f.answerMenu (7);
    EXPECT_EQ (replaced, 0);
    f.answerMenu (8);
    EXPECT_EQ (f.chain().slots[0].instance, nullptr);
    // the slot is gone now: later answers do nothing
    replaced = -1;
    f.answerMenu (7);
    EXPECT_EQ (replaced, -1);

    // an answer after the panel is gone does nothing
    f.press (f.layout().rows[1].getCentre(), juce::ModifierKeys::rightButtonModifier);
    // After the move up, slot 1 holds A. The handler is copied and called once the panel is
    // destroyed, so it must notice that the panel is gone; A still being loaded shows that the
    // remove had no effect.
    auto late = f.answerMenu;
    f.panel.reset();
    late (8);
    EXPECT_NE (f.chain().slots[1].instance, nullptr);
}

TEST_P (FxMixerPanelTest, AutomateMixReusesItsParameterAndNeverTakesOneOver)
{
    f.load (0, "Echo");
    // Loaded without a name, so that its lane has to fall back to a default name built from the
    // slot number.
    f.load (1, "");
    std::vector<std::pair<int, juce::String>> automated;
    f.panel->onAutomateParameter = [&] (int parameter, const juce::String& lane) { automated.emplace_back (parameter, lane); };
    auto& p = *f.processor;

    f.press (f.layout().mixKnobs[0].getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (test::describeMenu (f.lastMenu), juce::StringArray { "Automate Mix in Expression Lane =1" });
    f.answerMenu (1);
    // The second answer must find the parameter already mapped to this mix and report it again,
    // and not use up another one.
    f.answerMenu (1);
    ASSERT_EQ (automated.size(), 2u);
    EXPECT_EQ (automated[0], std::make_pair (0, juce::String ("Echo Mix")));
    EXPECT_EQ (automated[1], automated[0]);

    // every other parameter in use: slot 1 may not take slot 0's
    for (int i = 1; i < kNumMappableParameters; ++i)
        p.getMappableParameter (i)->setMapping (5, "Cutoff", -1);
    // Parameter 0 belongs to slot 0's mix and the rest are now mapped, so the request has to fail:
    // no callback, the old mapping untouched, and a status text for the user.
    f.panel->automateMix (1);
    EXPECT_EQ (automated.size(), 2u);
    EXPECT_EQ (p.getMappableParameter (0)->getTargetSlot(), 0);
    EXPECT_EQ (f.panel->getState().statusText, "No free host parameter - unmap one first");

    // with one free, slot 1 gets it under its default lane name
    p.getMappableParameter (7)->clearMapping();
    f.panel->automateMix (1);
    ASSERT_EQ (automated.size(), 3u);
    EXPECT_EQ (automated[2], std::make_pair (7, juce::String ("FX 2 Mix")));
    EXPECT_EQ (p.getMappableParameter (7)->getTargetIndex(), MappableParameter::kMixTarget);
}

TEST_P (FxMixerPanelTest, HoverCodesAndCursor)
{
    f.load (0, "A");
    const auto& l = f.layout();
    struct Case { juce::Point<float> at; int code, row; };
    // Code 0 stands for nothing to click, 1 for the title bar, 2 for the close button, 3 for an
    // effect row, 4 for the master slider and 5 for the generator row or the instrument name. The
    // row is -1 except over an effect row, and the empty row 1 counts as well since it can be
    // clicked.
    const Case cases[] = { { l.closeButton.getCentre(), 2, -1 },         { l.titleBar.getCentre(), 1, -1 },
                           { l.generatorRow.getCentre(), 5, -1 },         { l.instrumentName.getCentre(), 5, -1 },
                           { l.instrumentKnob.getCentre(), 0, -1 },       { l.masterSlider.getCentre(), 4, -1 },
                           { l.rows[0].getCentre(), 3, 0 },               { l.rows[1].getCentre(), 3, 1 },
                           { l.meter.getCentre(), 0, -1 } };
    for (const auto& c : cases)
    {
        f.panel->mouseMove (test::mouseAt (*f.panel, c.at));
        EXPECT_EQ (f.panel->getState().hover.code, c.code) << c.at.toString();
        EXPECT_EQ (f.panel->getState().hover.row, c.row) << c.at.toString();
        const bool hand = f.panel->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor);
        // The hand cursor starts at code 2, so the title bar keeps the normal cursor although it
        // has a hover code.
        EXPECT_EQ (hand, c.code >= 2) << c.at.toString();
    }
    f.panel->mouseMove (test::mouseAt (*f.panel, l.rows[0].getCentre()));
    f.panel->mouseExit (test::mouseAt (*f.panel, { -5.0f, -5.0f }));
    EXPECT_EQ (f.panel->getState().hover.code, 0);
}

TEST_P (FxMixerPanelTest, MeterBallisticsAndClipLatch)
{
    f.peaks = { 0.5f, 0.25f };
    f.panel->tick();
    // A reference into the panel's state, so the checks below see the values after each later tick
    // and press.
    const auto& m = f.panel->getState().meter;
    EXPECT_FLOAT_EQ (m.level[0], 0.5f);
    EXPECT_FLOAT_EQ (m.hold[1], 0.25f);
    f.peaks = { 0.0f, 0.1f };
    f.panel->tick();
    // A rising level is taken over at once, a falling one is smoothed: 0.14 * 0 + 0.86 * 0.5 =
    // 0.43. The hold mark falls much more slowly, by 0.5% a tick, from 0.5 to 0.4975.
    EXPECT_FLOAT_EQ (m.level[0], 0.43f);
    EXPECT_FLOAT_EQ (m.level[1], 0.14f * 0.1f + 0.86f * 0.25f);
    EXPECT_FLOAT_EQ (m.hold[0], 0.4975f);
    EXPECT_FALSE (m.clip);

    // One tick at 0.999 on either channel is enough to latch. The silent tick after it shows that
    // clip does not depend on the current peak.
    f.peaks = { 0.2f, 0.999f };
    f.panel->tick();
    f.peaks = { 0.0f, 0.0f };
    f.panel->tick();
    EXPECT_TRUE (m.clip);
    // Pressing the meter clears the latch and both hold marks together.
    f.press (f.layout().meter.getCentre());
    EXPECT_FALSE (m.clip);
    EXPECT_EQ (m.hold[0], 0.0f);
    EXPECT_EQ (m.hold[1], 0.0f);
}

TEST_P (FxMixerPanelTest, TheMeterRepaintsOnlyWhileItsLookChanges)
{
    const auto& state = f.panel->getState();
    // Counts how many meter repaints a number of ticks causes, so each check stands by itself
    // whatever the total was before.
    const auto repaintsOver = [&] (int ticks)
    {
        const int before = state.meterRepaints;
        for (int i = 0; i < ticks; ++i)
            f.panel->tick();
        return state.meterRepaints - before;
    };
    f.peaks = { 0.0f, 0.0f };
    EXPECT_EQ (repaintsOver (30), 0) << "silence from the start: nothing to redraw";

    f.peaks = { 0.5f, 0.0f };
    EXPECT_EQ (repaintsOver (1), 1) << "a level appears";
    f.peaks = { 0.0f, 0.0f };
    EXPECT_EQ (repaintsOver (5), 5) << "the bar falls";
    // The bar reaches the floor in under 2 s, the hold mark fades under 0.001 in under 50 s.
    repaintsOver (1500);
    EXPECT_EQ (repaintsOver (30), 0) << "back to rest";
    EXPECT_LT (state.meter.hold[0], 0.001f);

    f.peaks = { 1.0f, 0.0f };
    repaintsOver (1);
    f.peaks = { 0.0f, 0.0f };
    repaintsOver (1500);
    EXPECT_TRUE (state.meter.clip);
    EXPECT_EQ (repaintsOver (30), 0) << "a latched clip is drawn once";
    f.press (f.layout().meter.getCentre());
    EXPECT_EQ (repaintsOver (1), 1) << "clearing the latch shows";

    f.peaks = { 0.5f, 0.5f };
    // While hidden, the ticks must not count the new level as drawn; otherwise the tick after
    // showing would see no difference and leave the old picture.
    f.clock.showing = false;
    EXPECT_EQ (repaintsOver (3), 0) << "hidden";
    f.clock.showing = true;
    EXPECT_EQ (repaintsOver (1), 1) << "shown again with a new level";
}

// On a window, a silent meter drawn silent stops the panel's timer; each input the panel draws
// from starts it again through the wake a running timer calls, and nothing else does.
TEST_P (FxMixerPanelTest, TheTimerRestsWithASilentMeterAndWakesForEachInput)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    test::ForgivingXErrors forgiving;
    f.clock.showing = true;
    float glow = -1.0f;
    f.panel->glowLevel = [&] { return glow; };
    f.parent.addToDesktop (0);
    f.parent.setVisible (true);
    // Takes the window off the desktop on every way out, including a failed ASSERT, which returns
    // from the test at once.
    const juce::ScopeGuard offTheDesktop { [&] { f.parent.removeFromDesktop(); } };
    auto& panel = *f.panel;
    const auto& state = panel.getState();
    ASSERT_TRUE (panel.isShowing());

    // Ticks as the timer would make them, until it stops.
    const auto tickToRest = [&]
    {
        for (int i = 0; i < 3000 && panel.isTicking(); ++i)
            panel.tick();
        return ! panel.isTicking();
    };
    EXPECT_TRUE (tickToRest()) << "a silent meter from the start";

    // Each change, what the tick it wakes does, and whether the timer keeps running after it.
    struct Case
    {
        const char* what;
        std::function<void()> change, undo;
        std::function<bool()> done;
        bool keepsRunning;
    };
    // Declared ahead of the table because the lambdas capture it by reference; the loop sets it
    // anew before each change, so they compare with the count just before it.
    int repaints = 0;
    // The right level of 0.0005 is about -66 dB, so that row checks the level itself and not a
    // repaint. The order matters for the latch: it is set before the loop and must last until the
    // row that clears it. The loaded effect has no undo and stays for the rows after it.
    const Case cases[] = {
        { "a level on the left", [&] { f.peaks = { 0.3f, 0.0f }; }, [&] { f.peaks = {}; },
          [&] { return state.meterRepaints == repaints + 1; }, true },
        { "a level on the right under -60 dB", [&] { f.peaks = { 0.0f, 0.0005f }; }, [&] { f.peaks = {}; },
          [&] { return state.meter.level[1] > 0.0f; }, true },
        { "the learn glow", [&] { glow = 0.5f; }, [&] { glow = -1.0f; }, [] { return true; }, true },
        { "an effect loaded", [&] { f.load (2, "Fx"); }, [] {},
          [&] { return state.lastPaintedRevision == f.chain().revision.load(); }, false },
        { "a clip latch cleared by a press", [&] { f.press (f.layout().meter.getCentre()); }, [] {},
          [&] { return state.meterRepaints == repaints + 1 && ! state.shownMeter.clip; }, false },
        { "the panel resized", [&] { panel.setSize (40, 40); }, [] {},
          [&] { return panel.getWidth() == scaledMixerWidth (s()); }, false },
    };
    // Latches the clip first, so the press has something to clear.
    f.peaks = { 1.0f, 0.0f };
    panel.wakeIfChanged();
    EXPECT_TRUE (panel.isTicking());
    f.peaks = {};
    ASSERT_TRUE (tickToRest());
    ASSERT_TRUE (state.meter.clip);

    for (const auto& c : cases)
    {
        repaints = state.meterRepaints;
        // Several wakes without a change come first, to prove that a wake alone neither starts the
        // timer nor repaints.
        for (int i = 0; i < 5; ++i)
            panel.wakeIfChanged();
        EXPECT_FALSE (panel.isTicking()) << c.what << ": nothing changed yet";
        EXPECT_EQ (state.meterRepaints, repaints) << c.what;

        c.change();
        // The result is checked straight after this call, so the wake has to do a tick itself and
        // not wait for the timer's first one. The timer then goes on only if something is still
        // moving, such as a falling level.
        panel.wakeIfChanged();
        EXPECT_TRUE (c.done()) << c.what;
        EXPECT_EQ (panel.isTicking(), c.keepsRunning) << c.what;
        // The input goes back to rest before the next case, or its "nothing changed yet" check
        // would find the timer running.
        c.undo();
        EXPECT_TRUE (tickToRest()) << c.what << ": rests again";
    }
    EXPECT_FALSE (state.meter.clip);

    // Hidden, a level wakes nothing; shown again, the timer starts with a tick, and rests at once
    // when there is nothing to draw.
    f.parent.setVisible (false);
    f.peaks = { 0.5f, 0.5f };
    panel.wakeIfChanged();
    EXPECT_FALSE (panel.isTicking()) << "hidden";
    // There is no wakeIfChanged() here: becoming visible must start the timer by itself, because
    // the level arrived while the panel was hidden.
    f.parent.setVisible (true);
    EXPECT_TRUE (panel.isTicking()) << "shown with a level";
    f.peaks = {};
    ASSERT_TRUE (tickToRest());
    f.parent.setVisible (false);
    f.parent.setVisible (true);
    EXPECT_FALSE (panel.isTicking()) << "shown in silence";
}

TEST_P (FxMixerPanelTest, TitleBarMovesThePanelInsideItsParentAndCloseCloses)
{
    juce::Point<int> dragged, ended;
    int closed = 0;
    f.panel->onDragged = [&] (juce::Point<int> p) { dragged = p; };
    f.panel->onDragEnded = [&] (juce::Point<int> p) { ended = p; };
    f.panel->onClose = [&] { ++closed; };

    const auto grab = juce::Point<float> (60.0f, 10.0f);
    f.press (grab);
    // The expected place is the starting position (500, 100) moved by (-40, 30). This drag is not
    // scaled, so the numbers are the same at both scales.
    f.drag (grab.translated (-40.0f, 30.0f));
    EXPECT_EQ (f.panel->getPosition(), juce::Point<int> (460, 130));
    EXPECT_EQ (dragged, juce::Point<int> (460, 130));
    f.drag (grab.translated (5000.0f, 5000.0f));
    // The parent is 1400 by 900, and the far drag stops where the panel's right and bottom edges
    // meet the parent's.
    EXPECT_EQ (f.panel->getPosition(), juce::Point<int> (1400 - f.panel->getWidth(), 900 - f.panel->getHeight()));
    // The release point is back at the grab position, yet the panel stays where the last drag put
    // it, and that position is what onDragEnded reports.
    f.release (grab);
    EXPECT_EQ (ended, f.panel->getPosition());

    f.press (f.layout().closeButton.getCentre());
    EXPECT_EQ (closed, 1);
}

TEST_P (FxMixerPanelTest, StatusLineShowsFor12Seconds)
{
    f.panel->setStatus (missingEffectNotice (0, {}));
    EXPECT_EQ (f.panel->getState().statusText, "Slot 1: effect not found - kept, will re-save");
    // The notice is shown while less than 12000 ms have passed: still there at 11999, gone at
    // exactly 12000. The slot index 0 is written as "Slot 1" for the user.
    f.clock.advance (11999);
    EXPECT_TRUE (mixerStatusShown (f.panel->getState(), f.clock.millisecondCounter()));
    f.clock.advance (1);
    EXPECT_FALSE (mixerStatusShown (f.panel->getState(), f.clock.millisecondCounter()));
}

// The chain's callbacks belong to the editors of every open editor window: a panel going away
// (another window's, say) must leave them alone.
TEST_P (FxMixerPanelTest, ThePanelNeverTakesOrClearsTheChainCallbacks)
{
    int released = 0, missing = 0, generatorReleased = 0;
    auto& chain = f.chain();
    chain.onSlotWillChange = [&] (int) { ++released; };
    chain.onSlotMissing = [&] (int, const juce::String&) { ++missing; };
    f.processor->midiGenerator.onWillChange = [&] { ++generatorReleased; };

    // A second panel on the same processor stands for another editor window. Both panels are
    // destroyed, and the callbacks must survive each of them.
    auto second = std::make_unique<FxMixerPanel> (*f.processor);
    second.reset();
    f.panel.reset();
    // These are ASSERTs because the callbacks are called right after. Counts of exactly 1 also
    // show that destroying the panels did not call them.
    ASSERT_TRUE (chain.onSlotWillChange);
    ASSERT_TRUE (chain.onSlotMissing);
    ASSERT_TRUE (f.processor->midiGenerator.onWillChange);
    chain.onSlotWillChange (1);
    chain.onSlotMissing (1, "Echo");
    f.processor->midiGenerator.onWillChange();
    EXPECT_EQ (released, 1) << "still the installed callbacks";
    EXPECT_EQ (missing, 1);
    EXPECT_EQ (generatorReleased, 1);
}

TEST_P (FxMixerPanelTest, RowScreenAreaIsTheRowOnScreen)
{
    f.load (0, "A");
    f.load (1, "B");
    const auto origin = f.panel->getScreenPosition();
    // The layout is in fractional pixels at 1.5, so the area is rounded outwards to cover the
    // whole row. Index -1 means the generator row.
    EXPECT_EQ (f.panel->rowScreenArea (1), f.layout().rows[1].getSmallestIntegerContainer() + origin);
    EXPECT_EQ (f.panel->rowScreenArea (-1), f.layout().generatorRow.getSmallestIntegerContainer() + origin);
}

TEST_P (FxMixerPanelTest, GeneratorRowPresses)
{
    int pickers = 0, editors = 0;
    f.panel->onAddGenerator = [&] { ++pickers; };
    f.panel->onOpenGeneratorEditor = [&] { ++editors; };
    f.press (f.layout().generatorRow.getCentre());
    EXPECT_EQ (pickers, 1);

    auto& gen = f.processor->midiGenerator;
    // The name alone makes the row count as loaded, so the same press that asked for the picker
    // before now opens the editor. No plug-in is needed for this.
    gen.name = "Arp";
    int released = 0;
    gen.onWillChange = [&] { ++released; };
    f.press (f.layout().generatorRow.getCentre());
    EXPECT_EQ (editors, 1);
    f.press (f.layout().generatorBypass.getCentre());
    EXPECT_TRUE (gen.bypass.load());
    // Removing clears the name, which turns the row back into an empty one, and calls onWillChange
    // once.
    f.press (f.layout().generatorRemove.getCentre());
    EXPECT_TRUE (gen.name.isEmpty());
    EXPECT_EQ (released, 1) << "its window closes through the generator's release callback";
}

} // namespace

namespace
{

TEST (FxMixerStripTest, LentControlsShareTheStripArea)
{
    tq::test::MixerPanelFixture f { 1.0f };
    // These controls are declared after the fixture and so are destroyed before it, while the
    // panel holds pointers to them. That is why the test ends by making the panel let go.
    juce::Component help, box, clear;
    juce::TextButton learn ("Learn");
    f.panel->helpButton = &help;
    f.panel->clearButton = &clear;
    f.panel->learnButton = &learn;
    f.panel->layoutStripControls();
    EXPECT_TRUE (help.getBounds().isEmpty()) << "nothing is placed without the parameter box";

    f.panel->parameterBox = &box;
    f.panel->layoutStripControls();
    // The strip is filled from both ends: a square help button on the left, Learn on the right
    // with a width from 86 px to half the strip, and a square clear button beside it. The
    // parameter box takes what is left, with gaps of 4 px.
    const auto strip = f.layout().stripArea.toNearestInt();
    EXPECT_EQ (help.getBounds(), juce::Rectangle<int> (strip.getX(), strip.getY(), strip.getHeight(), strip.getHeight()));
    EXPECT_EQ (learn.getRight(), strip.getRight());
    EXPECT_GE (learn.getWidth(), 86);
    EXPECT_LE (learn.getWidth(), strip.getWidth() / 2);
    EXPECT_EQ (clear.getWidth(), strip.getHeight());
    EXPECT_EQ (clear.getRight(), learn.getX() - 4);
    EXPECT_EQ (box.getX(), help.getRight() + 4);
    EXPECT_EQ (box.getRight(), clear.getX() - 4);
    // The cast of learn gives the braced list a single element type; a mix of Component and
    // TextButton pointers would not compile.
    for (auto* c : { static_cast<juce::Component*> (&help), &box, &clear, static_cast<juce::Component*> (&learn) })
        EXPECT_EQ (c->getHeight(), strip.getHeight());

    f.panel->clearStripControls();
    EXPECT_EQ (f.panel->parameterBox, nullptr);
}

} // namespace
