// The preview bend toward the Tuning Snap tuning, the deferred closes of the join dialog and
// the scopes, the export modal's bounds and the gesture pointer record.

#include "pianoroll/core/RollFixture.h"
#include "pianoroll/core/RollProcessorFixture.h"

#include "files/NoteFixtures.h"
#include "pianoroll/core/RollPointer.h"
#include "tuning/Tuning.h"

#include <cmath>

namespace tq::test
{
namespace
{

class RollTuningBendTest : public RollTest
{
protected:
    // The roll's preview bend with Tuning Snap on and this tuning in force (48 semitones of
    // bend range: 8192 / 48 units per semitone without a processor).
    void useTuning (const Tuning& t, int divisions)
    {
        roll->tuneSnapOn = true;
        roll->tuningView.tuning = t;
        roll->tuningView.valid = true;
        roll->edoDivisions = divisions;
        roll->tuneSnapHz = 440.0;
        roll->tuneRootSrc = 0;
    }
    static int bendOf (double semitones)
    {
        return juce::jlimit (0, 16383, static_cast<int> (std::lround (8192.0 / 48.0 * semitones)) + 8192);
    }
};

TEST_F (RollTuningBendTest, OffOrWithoutATuningNothingBends)
{
    int refreshes = 0;
    roll->tuningSnap.refresh = [&] { ++refreshes; };
    roll->tuneSnapOn = false;
    EXPECT_EQ (roll->tuningPitchBendFor (60), 8192);
    EXPECT_EQ (refreshes, 0);
    roll->tuneSnapOn = true;
    EXPECT_EQ (roll->tuningPitchBendFor (61), 8192);
    EXPECT_EQ (refreshes, 1) << "an invalid tuning is refreshed once per call";

    // A refresh that fills the tuning makes it count at once.
    roll->tuningSnap.refresh = [this] {
        roll->tuningView.tuning = Tuning::fromDegreeCents ("t", "", { 0, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100 }, {});
        roll->tuningView.tuning.rootDependent = false;
        roll->tuningView.valid = true;
    };
    EXPECT_EQ (roll->tuningPitchBendFor (61), bendOf (0.5));
}

TEST_F (RollTuningBendTest, TwelveToneTuningsWithOffsets)
{
    auto plain = Tuning::equalDivision (12);
    plain.rootDependent = false;
    useTuning (plain, 12);
    for (const int note : { 0, 59, 60, 61, 127 })
        EXPECT_EQ (roll->tuningPitchBendFor (note), 8192) << note;

    // Degree 4 (E) 14 cents flat, degree 7 (G) 2 cents sharp, relative to a fixed C.
    std::vector<double> cents { 0, 100, 200, 300, 386, 500, 600, 702, 800, 900, 1000, 1100 };
    auto just = Tuning::fromDegreeCents ("just", "", cents, {});
    just.rootDependent = false;
    useTuning (just, 12);
    struct Case { int note; double semitones; };
    for (const auto c : { Case { 64, -0.14 }, Case { 67, 0.02 }, Case { 76, -0.14 }, Case { 62, 0.0 } })
        EXPECT_EQ (roll->tuningPitchBendFor (c.note), bendOf (c.semitones)) << c.note;

    // Root-relative, the root taken from the scale key: E above a key of E is the root itself.
    just.rootDependent = true;
    useTuning (just, 12);
    roll->tuneRootSrc = 1;
    roll->scaleRoot = 4;
    EXPECT_EQ (roll->tuningPitchBendFor (64), bendOf (0.0));
    EXPECT_EQ (roll->tuningPitchBendFor (68), bendOf (-0.14)) << "a major third above E";
}

TEST_F (RollTuningBendTest, EdoGridBendsToTheDegreeAndRefusesAMismatch)
{
    useTuning (Tuning::equalDivision (19), 19);
    // Each 19-EDO step of the grid lies on a degree of a 19-EDO tuning: no bend beyond the
    // rounding of the note to its step.
    const double step = 12.0 / 19.0;
    for (const int note : { 60, 61, 65, 72 })
    {
        const long long f = std::llround ((note - 60) / step);
        EXPECT_EQ (roll->tuningPitchBendFor (note), bendOf (60.0 + step * static_cast<double> (f) - note)) << note;
    }
    useTuning (Tuning::equalDivision (17), 19);
    EXPECT_EQ (roll->tuningPitchBendFor (65), 8192);
}

TEST_F (RollTuningBendTest, BendsAreClampedToTheFourteenBitRange)
{
    // A keyboard map shifting the whole tuning by 60 semitones, past the 24 of half the range.
    for (const auto& [shiftCents, expected] : { std::pair { 6000.0, 16383 }, std::pair { -6000.0, 0 } })
    {
        auto edo = Tuning::equalDivision (24);
        edo.kbmMiddleNote = 60;
        edo.kbmShiftCents = shiftCents;
        useTuning (edo, 24);
        EXPECT_EQ (roll->tuningPitchBendFor (60), expected) << shiftCents;
    }
}

// ---- deferred closes and the export modal -----------------------------------------------------

class FakeScope : public RollScopeWindow
{
public:
    explicit FakeScope (std::vector<juce::String>& l) : log (l) {}
    ~FakeScope() override { log.push_back ("deleted"); }
    void setScopeActive (bool on) override { log.push_back (on ? "active" : "inactive"); }
    void stopScope() override { log.push_back ("stopped"); }
    std::vector<juce::String>& log;
};

void runPostedCalls() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

TEST_F (RollProcessorTest, ClosingTheLastScopeEndsCapture)
{
    bind();
    processor->block.meters.captureEnabled.store (true);
    std::vector<juce::String> logA, logB;
    for (auto* log : { &logA, &logB })
    {
        roll->scopeWindows.push_back (std::make_unique<FakeScope> (*log));
        roll->addAndMakeVisible (*roll->scopeWindows.back());
    }
    const int children = roll->getNumChildComponents();
    auto* a = roll->scopeWindows[0].get();
    auto* b = roll->scopeWindows[1].get();

    roll->postCloseScopeWindow (a);
    EXPECT_EQ (roll->scopeWindows.size(), 2u) << "closed on a later turn";
    runPostedCalls();
    EXPECT_EQ (logA, (std::vector<juce::String> { "inactive", "stopped", "deleted" }));
    EXPECT_EQ (roll->scopeWindows.size(), 1u);
    EXPECT_EQ (roll->getNumChildComponents(), children - 1);
    EXPECT_TRUE (processor->block.meters.captureEnabled.load());

    roll->postCloseScopeWindow (a);  // gone already: only repaints
    runPostedCalls();
    EXPECT_EQ (roll->scopeWindows.size(), 1u);
    EXPECT_TRUE (processor->block.meters.captureEnabled.load());

    roll->postCloseScopeWindow (b);
    runPostedCalls();
    EXPECT_TRUE (roll->scopeWindows.empty());
    EXPECT_EQ (roll->getNumChildComponents(), children - 2);
    EXPECT_FALSE (processor->block.meters.captureEnabled.load());
}

TEST_F (RollTest, ClosesPostedAfterTheRollIsGoneDoNothing)
{
    const int children = roll->getNumChildComponents();
    roll->joinSettingsDialog = std::make_unique<juce::Component>();
    roll->addAndMakeVisible (*roll->joinSettingsDialog);
    roll->postCloseJoinSettingsDialog();
    runPostedCalls();
    EXPECT_EQ (roll->joinSettingsDialog, nullptr);
    EXPECT_EQ (roll->getNumChildComponents(), children);

    roll->joinSettingsDialog = std::make_unique<juce::Component>();
    roll->postCloseJoinSettingsDialog();
    roll->postCloseScopeWindow (nullptr);
    roll.reset();
    runPostedCalls();  // must not touch the deleted roll (the sanitizer would report it)
    SUCCEED();
}

TEST_F (RollTest, ExportModalBounds)
{
    roll->setSize (1000, 800);
    const std::pair<int, juce::Rectangle<int>> cases[] = {
        // One box for every tab: a tab switch leaves the tab row where it was.
        { 0, { 240, 120, 520, 560 } }, { 1, { 240, 120, 520, 560 } }, { 2, { 240, 120, 520, 560 } },
    };
    for (const auto& [tab, bounds] : cases)
    {
        roll->exportModalTab = tab;
        EXPECT_EQ (roll->getExportModalBounds(), bounds) << tab;
    }
    roll->setSize (999, 799);
    roll->exportModalTab = 0;
    EXPECT_EQ (roll->getExportModalBounds(), juce::Rectangle<int> (239, 119, 520, 560));
}

// ---- the pointer record -----------------------------------------------------------------------

TEST_F (RollTest, PointerRecordCarriesThePressAndTheLargestDistance)
{
    SteppedRollClock clock;
    clock.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::Point<float> at, juce::Point<float> down) {
        return juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 roll.get(), roll.get(), juce::Time(), down, juce::Time(), 1, false);
    };
    const juce::Point<float> down (100.0f, 100.0f);
    const auto press = RollPointer::pressed (event (down, down), clock);
    EXPECT_EQ (press.position, down);
    EXPECT_TRUE (press.globalModifiers.isShiftDown());
    EXPECT_TRUE (press.isClick());

    clock.advance (120.0);
    const auto far = RollPointer::following (event ({ 105.0f, 100.0f }, down), clock, press);
    const auto back = RollPointer::following (event ({ 101.0f, 100.0f }, down), clock, far);
    EXPECT_EQ (back.pressPosition, down);
    EXPECT_EQ (back.roundedDistance, 1);
    EXPECT_FLOAT_EQ (back.largestDistance, 5.0f);
    EXPECT_FALSE (back.isClick()) << "once 4 px away, never a click again";
    EXPECT_TRUE (back.movedBeyond (5.0f));
    EXPECT_FALSE (back.movedBeyond (8.0f));
    EXPECT_DOUBLE_EQ (back.heldMs(), 120.0);

    const auto near = RollPointer::following (event ({ 103.4f, 100.0f }, down), clock, press);
    EXPECT_TRUE (near.isClick());
    const auto rounded = RollPointer::following (event ({ 103.6f, 100.0f }, down), clock, press);
    EXPECT_FALSE (rounded.isClick()) << "3.6 rounds to 4";
}

} // namespace
} // namespace tq::test
