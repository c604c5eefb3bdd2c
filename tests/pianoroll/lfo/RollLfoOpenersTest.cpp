// The LFO dialog opened by the roll itself: the generator on a pitch stretch, the dialog on an
// expression curve or a controller lane, the generator's Apply, the LFO shortcut, "Edit LFO"
// of the region menus and a resize of the generator's note while it is open.

#include "pianoroll/chrome/RollQuickBar.h"
#include "pianoroll/commands/RollDialogFit.h"
#include "pianoroll/core/RollFixture.h"
#include "pianoroll/input/keys/RollKeyTestKeys.h"
#include "pianoroll/lfo/RollLfoCallbacks.h"
#include "pianoroll/lfo/RollLfoUpkeep.h"

#include "support/PointBuilders.h"
#include "support/ProcessorOfType.h"

#include <cmath>

namespace tq::test
{
namespace
{

// For a note's curves t is a fraction of the note, 0 to 1; for a controller lane it is a position
// in beats.
CCPoint at (double t, double v) { return testing::ccPoint (t, v); }
PitchPoint pitchAt (double t, double p) { return testing::pitchPoint (t, p); }

// Runs the message loop for 20 ms, so that callbacks and messages already queued are delivered
// before the caller goes on.
void drain() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

// Points evenly spread over the note, all at pitch offset `p`.
PitchPointList evenPoints (int count, double p = 0.0)
{
    // Needs a count of at least 2, since the spacing divides by count - 1. A count of 5 gives t =
    // 0, 0.25, 0.5, 0.75 and 1.
    PitchPointList out;
    for (int i = 0; i < count; ++i)
        out.push_back (pitchAt (static_cast<double> (i) / (count - 1), p));
    return out;
}

void expectSamePoints (const CCPointList& a, const CCPointList& b, const char* what = "")
{
    // The loop indexes both lists by a's size, so a length mismatch has to stop here. ASSERT
    // leaves only this helper; the calling test carries on.
    ASSERT_EQ (a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (a[i].t, b[i].t) << i;
        EXPECT_DOUBLE_EQ (a[i].v, b[i].v) << i;
    }
}

void expectSamePitch (const PitchPointList& a, const PitchPointList& b, const char* what = "")
{
    ASSERT_EQ (a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_DOUBLE_EQ (a[i].t, b[i].t) << i;
        EXPECT_DOUBLE_EQ (a[i].p, b[i].p) << i;
    }
}

} // namespace

// Adds to the key test's roll a fixed UI scale and tempo, both of which end up in the dialog's
// bounds and fields, and shorthands to reach the open dialog and to lay regions. Tests change
// notes through the sequence and read them back through the roll's cache, so a direct change needs
// a cache refresh before it is checked.
class RollLfoOpenersTest : public RollKeyTest
{
protected:
    void SetUp() override
    {
        RollKeyTest::SetUp();
        auto& s = AppSettings::getInstance();
        // The settings are one instance shared by the whole process, so the user's scale is kept
        // here and put back in TearDown.
        savedScale = s.uiScale;
        s.uiScale = 100;
        // The roll keeps the address, not the value, so the tempo is a member of the fixture and
        // not a local of SetUp.
        roll->tempoSource = &tempo;
    }

    void TearDown() override
    {
        // A test that stops on a failed ASSERT after it has destroyed the roll arrives here
        // without one. The processor is a local of the test body and is already gone by now, so
        // the roll must let go of it before the message loop runs again.
        if (roll != nullptr)
            roll->processor = nullptr;
        drain();
        AppSettings::getInstance().uiScale = savedScale;
        RollKeyTest::TearDown();
    }

    // Null when no dialog is open. The roll owns the dialog and destroys it on Cancel or Apply, so
    // tests ask again after either instead of keeping the pointer.
    LFODialog* dialog() const { return roll->editDialogs.lfoDialog.get(); }

    // A floating dialog that fits the side panel area stays inside it (the roll's rule for
    // every floating dialog), which moves the placed one left.
    juce::Rectangle<int> keptInside (juce::Rectangle<int> placed) const
    {
        const auto area = roll->getSidePanelArea();
        // Only x moves, and only when both sizes fit. In an area 800 wide, a dialog 480 wide
        // placed at 546 goes to min(546, 800 - 480) = 320.
        if (placed.getWidth() <= area.getWidth() && placed.getHeight() <= area.getHeight())
            placed.setX (std::min (placed.getX(), area.getWidth() - placed.getWidth()));
        return placed;
    }

    LfoRegionMenuContext context (LfoRegionCurve curve, int owner, int region)
    {
        // The context holds the roll through a SafePointer, which turns null if the roll is
        // deleted while a menu result is still on its way.
        return { juce::Component::SafePointer<PianoRollEditor> (roll.get()), curve, owner, region };
    }

    // A pitch region on points i..j of the note with a wobble shape, rendered by the roll.
    void addRegion (int id, int i, int j, double cycles = 3.0)
    {
        NoteLfo r;
        r.cy = cycles;
        r.SP = { at (0.0, 0.5), at (0.25, 1.0), at (0.75, 0.0), at (1.0, 0.5) };
        // Reads the note from the cache, so the note must have been added and cached before. The
        // region gets its place on points i..j first, because the rendering on the next line works
        // from the placed region.
        r = lfoOnPoints (r, cached (id).PP, i, j);
        r.GP = expandLfoSegmentToPoints (r, pitchCurveBase (cached (id).PP));
        seq.setNoteLfo (id, r);
        roll->reanchorLfoSegments (id);
        // Without this, cached() would still return the note as it was before the region was
        // stored.
        roll->refreshNoteCache();
    }

    double tempo = 90.0;
    int savedScale = 100;
};

// ---- openers

TEST_F (RollLfoOpenersTest, GeneratorOpenerFillsTheDialogFromTheNoteAndTheSelection)
{
    auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
    // This gives the speed cap checked below: 48000 * 16 / 512 / 6 = 250 Hz. Cases without a
    // processor expect 0.
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    AppSettings::getInstance().pluginContext = false;

    struct Case
    {
        const char* name;
        int first, last;
        bool selectThree;  // the note among three selected
        bool region;       // a region lies on the stretch already
        bool withProcessor;
        int scalePercent;
        int noteCount;
        juce::Rectangle<int> bounds;
    };
    // The roll is 1046 x 600: x = max(10, 1046 - w - 20), y = max(30, 600 - h - 70), w and h
    // 480 x 430 times the UI scale.
    const Case cases[] = {
        { "new, alone, scale 1", 0, 2, false, false, false, 100, 1, { 546, 100, 480, 430 } },
        { "new, three selected", 1, 3, true, false, true, 100, 3, { 546, 100, 480, 430 } },
        { "existing region", 1, 3, true, true, true, 100, 1, { 546, 100, 480, 430 } },
        { "scale 2", 0, 4, false, false, true, 200, 1, { 66, 30, 960, 860 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        seq.clear();
        AppSettings::getInstance().uiScale = c.scalePercent;
        roll->processor = c.withProcessor ? processor.get() : nullptr;
        auto points = evenPoints (5);
        // Points 1 and 3 get pitches of their own, so p0 and p1 show which points the opener took:
        // the stretch 1..3 must give 2.0 and -1.0.
        points[1].p = 2.0;
        points[3].p = -1.0;
        const int id = add (curve (60, 0.0, 3.0, points));
        const int b = add (makeNote (64, 4.0, 1.0));
        const int a = add (makeNote (62, 8.0, 1.0));
        // With nothing selected the dialog still counts the note it was opened for, hence a
        // noteCount of 1 in those cases.
        roll->selectedNoteIds = c.selectThree ? std::set<int> { a, id, b } : std::set<int> {};
        NoteLfo loaded;
        if (c.region)
        {
            // Five cycles instead of the helper's default of 3, so the slider check further down
            // can tell the region's own setting from others.
            addRegion (id, c.first, c.last, 5.0);
            auto r = cached (id).LFO[0];
            // The start moves from 0.25 to 0.254, off its point but within the tolerance. The
            // opener must still recognise the region and take 0.254 as the dialog's t0.
            r.t0 += 0.004;  // within 0.005 still counts
            // The old region is removed before the shifted copy is stored, which leaves a single
            // region at index 0.
            seq.removeNoteLfo (id, 0);
            seq.setNoteLfo (id, r);
            roll->refreshNoteCache();
            loaded = r;
        }

        roll->openLfoGenerator (id, c.first, c.last);
        auto* d = dialog();
        ASSERT_NE (d, nullptr);
        EXPECT_EQ (roll->lfoGen.generator, d);
        EXPECT_EQ (d->getParentComponent(), roll.get());
        EXPECT_TRUE (d->isVisible());
        // At scale 2 the dialog is 860 high at y = 30 in a roll 600 high, so that case takes the
        // other branch.
        if (rollDialogRoom (*roll).contains (c.bounds))
        {
            EXPECT_EQ (d->getBounds(), keptInside (c.bounds));
        }
        else
        {
            // Larger than the roll: its own size, shrunk as a whole into the room below the tool row.
            EXPECT_EQ (d->getBounds().getWidth(), c.bounds.getWidth());
            EXPECT_EQ (d->getBounds().getHeight(), c.bounds.getHeight());
            // getBounds ignores a component's transform while getBoundsInParent includes it. That
            // is how the dialog can keep its 960 x 860 and still lie wholly inside the room.
            EXPECT_TRUE (rollDialogRoom (*roll).contains (d->getBoundsInParent())) << d->getBoundsInParent().toString();
        }
        // An existing region brings its own times (within 0.005 of the points').
        EXPECT_DOUBLE_EQ (d->t0, c.region ? loaded.t0 : points[static_cast<size_t> (c.first)].t);
        EXPECT_DOUBLE_EQ (d->p0, points[static_cast<size_t> (c.first)].p);
        EXPECT_DOUBLE_EQ (d->t1, points[static_cast<size_t> (c.last)].t);
        EXPECT_DOUBLE_EQ (d->p1, points[static_cast<size_t> (c.last)].p);
        EXPECT_EQ (d->noteCount, c.noteCount);
        // The length of the whole note, not of the stretch: points 0..2 cover only 1.5 of the 3
        // beats.
        EXPECT_DOUBLE_EQ (d->noteBeats, 3.0);
        EXPECT_DOUBLE_EQ (d->tempoBpm, 90.0);
        EXPECT_DOUBLE_EQ (d->engineCapHz, c.withProcessor ? 48000.0 * 16.0 / 512.0 / 6.0 : 0.0);
        EXPECT_EQ (roll->lfoGen.regionIndex, c.region ? 0 : -1);
        EXPECT_EQ (d->deleteButton.isVisible(), c.region);
        EXPECT_EQ (roll->pointMarks.lfoGenerator.noteId, id);
        EXPECT_DOUBLE_EQ (roll->lfoGen.endValue, 1.0e9);
        if (c.region)
        {
            EXPECT_DOUBLE_EQ (d->cyclesSlider.getValue(), 5.0) << "the region's settings";
            EXPECT_TRUE (cached (id).LFO[0].GP.empty()) << "the stretch shows the preview instead";
            // The rendered points taken out of the live note are held here, and Cancel restores
            // them from the dialog's opening state, as the last check of the loop confirms.
            EXPECT_EQ (roll->lfoGen.savedRendered.size(), loaded.GP.size());
        }
        if (c.selectThree && ! c.region)
        {
            // The generator's own note is left out and the others come in ascending id order.
            // Taking min and max keeps the check independent of which id was handed out first.
            EXPECT_EQ (roll->lfoGen.otherSelectedIds, (std::vector<int> { std::min (a, b), std::max (a, b) }));
        }
        // Cancel destroys the dialog, so d must not be used past this line.
        d->onCancel();
        EXPECT_EQ (dialog(), nullptr);
        if (c.region)
        {
            EXPECT_EQ (cached (id).LFO[0].GP.size(), loaded.GP.size()) << "Cancel puts the rendered points back";
        }
    }
    roll->processor = nullptr;
}

TEST_F (RollLfoOpenersTest, OpenersRefuseInvalidStretches)
{
    const int id = add (curve (60, 0.0, 2.0, evenPoints (3)));
    seq.setNotePressurePoints (id, { at (0.0, 0.2), at (0.5, 0.4), at (1.0, 0.6) });
    const int laneId = seq.addCCLane (7, "Volume");
    // The first two points are 0.005 beat apart, under the 0.01 minimum, while points 0 and 2 are
    // two beats apart and may open.
    seq.setCCLanePoints (laneId, { at (1.0, 0.1), at (1.005, 0.2), at (3.0, 0.3) });
    roll->refreshNoteCache();
    roll->refreshCCLaneCache();
    struct Case
    {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        { "negative first", [&] { roll->openLfoGenerator (id, -1, 2); } },
        { "last past the points", [&] { roll->openLfoGenerator (id, 0, 3); } },
        { "empty stretch", [&] { roll->openLfoGenerator (id, 1, 1); } },
        { "missing note", [&] { roll->openLfoGenerator (id + 100, 0, 1); } },
        { "expression last past the points", [&] { roll->openLfoDialogForExpressionSegment (id, 1, 0, 3); } },
        { "expression empty stretch", [&] { roll->openLfoDialogForExpressionSegment (id, 1, 1, 1); } },
        { "expression missing note", [&] { roll->openLfoDialogForExpressionSegment (id + 100, 1, 0, 1); } },
        { "lane stretch under 0.01 beat", [&] { roll->openLfoDialogForLaneSegment (laneId, 0, 1); } },
        { "lane reversed", [&] { roll->openLfoDialogForLaneSegment (laneId, 2, 1); } },
        { "missing lane", [&] { roll->openLfoDialogForLaneSegment (laneId + 100, 0, 2); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_EQ (roll->lfoGen.generator, nullptr);
        // Closes a dialog that opened against expectation, so that one failing case does not spill
        // over into the next.
        if (dialog() != nullptr)
            dialog()->onCancel();
    }
    // The counter-check: with this lane and these points an opener does work, so the refusals
    // above come from the stretches and ids.
    roll->openLfoDialogForLaneSegment (laneId, 0, 2);
    EXPECT_NE (dialog(), nullptr) << "the same lane over two beats opens";
}

TEST_F (RollLfoOpenersTest, OpenGeneratorBlocksStateSwitchesAndTheQuickButtonKeepsIt)
{
    const int id = add (curve (60, 0.0, 2.0, evenPoints (3)));
    roll->refreshNoteCache();
    EXPECT_TRUE (roll->getModalBlockerMessage().isEmpty());
    roll->openLfoGenerator (id, 0, 2);
    auto* opened = dialog();
    ASSERT_NE (opened, nullptr);
    EXPECT_EQ (roll->getModalBlockerMessage(), "Close the LFO Generator first");

    // The quick bar's LFO button finds the open generator: no second dialog, no apply.
    const auto before = seq.getNotes();
    roll->selectedNoteIds = { id };
    roll->quickActionPressed (kQuickLfo);
    // Compares the pointers, so a dialog closed and built anew with the same settings is not what
    // is being accepted here.
    EXPECT_EQ (dialog(), opened);
    EXPECT_EQ (seq.getNotes().size(), before.size());

    opened->onCancel();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_TRUE (roll->getModalBlockerMessage().isEmpty());
}

TEST_F (RollLfoOpenersTest, CurveOpenersGiveTheStretchOnTheSixSemitoneScale)
{
    const int id = add (makeNote (60, 2.0, 4.0));
    seq.setNotePanPoints (id, { at (0.0, 0.5), at (0.25, 0.75), at (0.75, 0.25), at (1.0, 0.5) });
    const int laneId = seq.addCCLane (1, "Mod");
    seq.setCCLanePoints (laneId, { at (0.0, 0.0), at (2.0, 1.0), at (5.0, 0.5) });
    roll->refreshNoteCache();
    roll->refreshCCLaneCache();

    // Curve 3 is pan, as the checks on PanP show, and points 1..2 are the stretch.
    roll->openLfoDialogForExpressionSegment (id, 3, 1, 2);
    ASSERT_NE (dialog(), nullptr);
    EXPECT_DOUBLE_EQ (dialog()->t0, 0.25);
    // The dialog works in semitones from -6 to +6, with a value v of the curve shown as (v - 0.5)
    // * 12: 0.75 becomes 3 and 0.25 becomes -3.
    EXPECT_DOUBLE_EQ (dialog()->p0, 3.0);
    EXPECT_DOUBLE_EQ (dialog()->t1, 0.75);
    EXPECT_DOUBLE_EQ (dialog()->p1, -3.0);
    EXPECT_DOUBLE_EQ (dialog()->noteBeats, 4.0);
    EXPECT_DOUBLE_EQ (dialog()->tempoBpm, 90.0);
    EXPECT_FALSE (dialog()->speedAnchorEnabled);
    EXPECT_EQ (dialog()->getBounds(), keptInside ({ 546, 100, 480, 430 }));
    const auto& e = roll->lfoGen.curveEdit;
    EXPECT_TRUE (e.active);
    EXPECT_FALSE (e.isLane);
    EXPECT_EQ (e.curve, 3);
    // All points of the curve except the two outside the stretch, the first and the last one.
    EXPECT_EQ (e.previewPointCount, static_cast<int> (cached (id).PanP.size()) - 2) << "the preview of the opening";
    ASSERT_TRUE (dialog()->baseCurve);
    EXPECT_NEAR (dialog()->baseCurve (0.25), 3.0, 1e-9);

    // A second opener replaces the first dialog, whose cancel puts its curve back.
    dialog()->onPreview ({ at (0.25, 6.0), at (0.5, -6.0), at (0.75, 6.0) });
    // The three preview points replace the two of the stretch between the untouched outer points:
    // 1 + 3 + 1. The 4 expected after the next opener means the original curve is back.
    EXPECT_EQ (cached (id).PanP.size(), 5u);
    roll->openLfoDialogForLaneSegment (laneId, 1, 2);
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (cached (id).PanP.size(), 4u);
    // A lane stretch is handed over as 0 to 1 of itself, unlike an expression stretch, which keeps
    // its fractions of the note.
    EXPECT_DOUBLE_EQ (dialog()->t0, 0.0);
    EXPECT_DOUBLE_EQ (dialog()->p0, 6.0);
    EXPECT_DOUBLE_EQ (dialog()->t1, 1.0);
    EXPECT_DOUBLE_EQ (dialog()->p1, 0.0);
    // The lane points lie at beats 2 and 5, so the stretch is 3 beats long.
    EXPECT_DOUBLE_EQ (dialog()->noteBeats, 3.0) << "the stretch's beats";
    EXPECT_TRUE (roll->lfoGen.curveEdit.isLane);
    // Halfway along the stretch the lane is halfway between 1.0 and 0.5, which is 0.75.
    EXPECT_NEAR (dialog()->baseCurve (0.5), unitToLfoSpace (0.75), 1e-9);
    dialog()->onCancel();
}

// ---- Apply

TEST_F (RollLfoOpenersTest, ApplyStoresTheStretchTheFurtherRunsAndTheOtherNotesInOneStep)
{
    const int id = add (curve (60, 0.0, 7.0, evenPoints (8)));
    addRegion (id, 4, 5);  // under the third run
    const int other = add (curve (64, 8.0, 2.0, evenPoints (2, 1.0)));
    const int single = add (curve (67, 12.0, 2.0, { pitchAt (0.5, 1.0) }));
    const auto before = cached (id);
    // Taken after the setup, so the difference at the end belongs to Apply alone.
    const int undo = seq.getUndoDepth();
    roll->selectedNoteIds = { id, other, single };
    // The runs have to be in place before the opener. The first is the stretch being opened, the
    // rest are the further runs that Apply also covers.
    roll->lfoGen.segmentRanges = { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 } };
    roll->openLfoGenerator (id, 0, 1);
    ASSERT_NE (dialog(), nullptr);
    // The synchronous notification makes the dialog take in the new value before the next line
    // runs.
    dialog()->cyclesSlider.setValue (4.0, juce::sendNotificationSync);
    dialog()->refreshPreview();
    EXPECT_GT (cached (id).PP.size(), before.PP.size()) << "the preview lies in the curve";

    dialog()->applyButton.onClick();
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (roll->pointMarks.lfoGenerator.noteId, -1);
    const auto n = cached (id);
    // The preview's extra points must be gone again: Apply keeps the wave in the region's GP and
    // leaves the note's own points alone.
    expectSamePitch (n.PP, before.PP);
    ASSERT_EQ (n.LFO.size(), 4u) << "the old region, the stretch and two runs; the run over the old region is skipped";
    std::vector<std::pair<int, int>> anchors;
    for (const auto& r : n.LFO)
    {
        anchors.push_back ({ r.ai0, r.ai1 });
        // The region on points 4..5 keeps the 3 cycles it was laid with, and the new ones carry
        // the 4 from the slider.
        EXPECT_DOUBLE_EQ (r.cy, r.ai0 == 4 ? 3.0 : 4.0);
        EXPECT_FALSE (r.GP.empty());
    }
    // The order in which the regions are stored is not part of the check.
    std::sort (anchors.begin(), anchors.end());
    EXPECT_EQ (anchors, (std::vector<std::pair<int, int>> { { 0, 1 }, { 2, 3 }, { 4, 5 }, { 6, 7 } }));
    ASSERT_EQ (cached (other).LFO.size(), 1u);
    EXPECT_DOUBLE_EQ (cached (other).LFO[0].cy, 4.0);
    ASSERT_EQ (cached (single).LFO.size(), 1u) << "a start point first, then the LFO";
    // A single point at 0.5 makes no stretch, so Apply puts one at 0 before it and lays the LFO
    // from 0 to 0.5.
    EXPECT_DOUBLE_EQ (cached (single).LFO[0].t0, 0.0);
    EXPECT_DOUBLE_EQ (cached (single).LFO[0].t1, 0.5);
    EXPECT_TRUE (roll->lfoGen.hasLastLfo);
    EXPECT_DOUBLE_EQ (roll->lfoGen.lastLfo.cy, 4.0);
    EXPECT_TRUE (roll->selectedNoteIds.empty());
    EXPECT_EQ (seq.getUndoDepth(), undo + 1);

    seq.undo();
    roll->refreshNoteCache();
    expectSamePitch (cached (id).PP, before.PP);
    EXPECT_EQ (cached (id).LFO.size(), 1u);
    EXPECT_TRUE (cached (other).LFO.empty());
    // The start point added for the LFO goes with the same undo step.
    EXPECT_EQ (cached (single).PP.size(), 1u);
}

TEST_F (RollLfoOpenersTest, LfoShortcutRepeatsTheLastLfoInWholeCycles)
{
    NoteLfo last;
    last.SP = { at (0.0, 0.5), at (0.5, 1.0), at (1.0, 0.5) };
    struct Case
    {
        const char* name;
        double cycles;
        PitchPointList points;
        bool regionThere;
        size_t regions;  // afterwards
        double expectedCycles, t0, t1;
    };
    const Case cases[] = {
        { "2.4 cycles", 2.4, evenPoints (3), false, 1, 2.0, 0.0, 1.0 },
        { "0.3 cycles", 0.3, evenPoints (3), false, 1, 1.0, 0.0, 1.0 },
        { "2.5 rounds away from zero", 2.5, evenPoints (3), false, 1, 3.0, 0.0, 1.0 },
        { "a single point at 0.5", 2.0, { pitchAt (0.5, 1.0) }, false, 1, 2.0, 0.0, 0.5 },
        { "a region over the stretch", 2.0, evenPoints (3), true, 1, 3.0, 0.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        seq.clear();
        // Starts each case with an empty history, so the depth of 1 expected below counts this key
        // press only.
        seq.clearHistory();
        const int id = add (curve (60, 0.0, 2.0, c.points));
        if (c.regionThere)
            addRegion (id, 0, 2);
        roll->lfoGen.lastLfo = last;
        roll->lfoGen.lastLfo.cy = c.cycles;
        roll->lfoGen.hasLastLfo = true;
        roll->selectedNoteIds = { id };
        EXPECT_TRUE (press ('l'));
        EXPECT_EQ (dialog(), nullptr) << "the shortcut opens no dialog";
        const auto n = cached (id);
        ASSERT_EQ (n.LFO.size(), c.regions);
        // Where a region already covers the stretch, its own 3 cycles stay and the remembered 2
        // are not applied.
        EXPECT_DOUBLE_EQ (n.LFO[0].cy, c.expectedCycles);
        EXPECT_DOUBLE_EQ (n.LFO[0].t0, c.t0);
        EXPECT_DOUBLE_EQ (n.LFO[0].t1, c.t1);
        EXPECT_EQ (seq.getUndoDepth(), 1);
    }

    roll->lfoGen.hasLastLfo = false;
    EXPECT_FALSE (roll->commandHooks.hasRememberedSetting (1));
    EXPECT_TRUE (press ('l'));
    EXPECT_NE (dialog(), nullptr) << "nothing remembered: the key opens the generator";
    dialog()->onCancel();
}

// ---- Edit LFO from the region menus

TEST_F (RollLfoOpenersTest, EditLfoThenCancelLeavesEachRegionAsItWasAndApplyReplacesIt)
{
    const int id = add (curve (60, 0.0, 4.0, evenPoints (4)));
    addRegion (id, 1, 2);
    seq.setNotePressurePoints (id, { at (0.0, 0.2), at (0.4, 0.6), at (0.8, 0.3), at (1.0, 0.1) });
    ExprLfo expression;
    expression.type = 0;
    expression.t0 = 0.4;
    expression.t1 = 0.8;
    // The region's times, values and anchors repeat points 1 and 2 of the pressure curve above,
    // and the lane region further down does the same with its lane points.
    expression.v0 = 0.6;
    expression.v1 = 0.3;
    expression.ai0 = 1;
    expression.ai1 = 2;
    // Written by hand, not rendered, so a Cancel that rendered the region afresh instead of
    // restoring it would show.
    expression.EAP = { at (0.5, 0.9), at (0.7, 0.1) };
    seq.setNoteExprLfo (id, expression);
    const int laneId = seq.addCCLane (7, "Volume");
    seq.setCCLanePoints (laneId, { at (0.0, 0.1), at (2.0, 0.5), at (6.0, 0.7) });
    CCLaneLfo lane;
    lane.t0 = 2.0;
    lane.t1 = 6.0;
    lane.v0 = 0.5;
    lane.v1 = 0.7;
    lane.ai0 = 1;
    lane.ai1 = 2;
    lane.CGP = { at (3.0, 0.9) };
    seq.getCCLaneForEdit (laneId)->lfos.push_back (lane);
    roll->refreshNoteCache();
    roll->refreshCCLaneCache();
    const auto note = cached (id);
    // A copy, because the lane cache is refreshed several times before the comparisons.
    const auto laneBefore = *roll->findCachedLane (laneId);

    struct Case
    {
        const char* name;
        LfoRegionCurve curve;
        int owner;
    };
    const Case cases[] = { { "pitch", LfoRegionCurve::pitch, id },
                           { "expression", LfoRegionCurve::expression, id },
                           { "lane", LfoRegionCurve::lane, laneId } };
    // Whichever dialog was opened, all three curves are compared, so an edit that strays into
    // another curve is caught as well.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        handleLfoRegionMenuResult (context (c.curve, c.owner, 0), lfoRegionEdit);
        ASSERT_NE (dialog(), nullptr);
        dialog()->refreshPreview();
        dialog()->cancelButton.onClick();
        EXPECT_EQ (dialog(), nullptr);
        // Lets whatever the click has queued run before the caches are read.
        drain();
        roll->refreshNoteCache();
        roll->refreshCCLaneCache();
        const auto after = cached (id);
        expectSamePitch (after.PP, note.PP);
        ASSERT_EQ (after.LFO.size(), 1u);
        expectSamePoints (after.LFO[0].GP, note.LFO[0].GP, "pitch GP");
        EXPECT_DOUBLE_EQ (after.LFO[0].cy, note.LFO[0].cy);
        expectSamePoints (after.PressP, note.PressP, "pressure");
        ASSERT_EQ (after.ExprLFO.size(), 1u);
        expectSamePoints (after.ExprLFO[0].EAP, note.ExprLFO[0].EAP, "EAP");
        EXPECT_DOUBLE_EQ (after.ExprLFO[0].t1, 0.8);
        const auto& l = *roll->findCachedLane (laneId);
        expectSamePoints (l.points, laneBefore.points, "lane points");
        ASSERT_EQ (l.lfos.size(), 1u);
        expectSamePoints (l.lfos[0].CGP, laneBefore.lfos[0].CGP, "CGP");
        EXPECT_EQ (seq.getUndoDepth(), 0);
    }

    // These cases build on one another in the same sequence. Each adds one undo step, which is why
    // the depth is compared with the one before the case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int undo = seq.getUndoDepth();
        handleLfoRegionMenuResult (context (c.curve, c.owner, 0), lfoRegionEdit);
        ASSERT_NE (dialog(), nullptr);
        dialog()->cyclesSlider.setValue (6.0, juce::sendNotificationSync);
        dialog()->refreshPreview();
        dialog()->applyButton.onClick();
        EXPECT_EQ (dialog(), nullptr);
        drain();
        roll->refreshNoteCache();
        roll->refreshCCLaneCache();
        const auto after = cached (id);
        const auto& l = *roll->findCachedLane (laneId);
        if (c.curve == LfoRegionCurve::pitch)
        {
            ASSERT_EQ (after.LFO.size(), 1u);
            EXPECT_DOUBLE_EQ (after.LFO[0].cy, 6.0);
            expectSamePitch (after.PP, note.PP);
        }
        else if (c.curve == LfoRegionCurve::expression)
        {
            ASSERT_EQ (after.ExprLFO.size(), 1u);
            EXPECT_DOUBLE_EQ (after.ExprLFO[0].cy, 6.0);
            EXPECT_DOUBLE_EQ (after.ExprLFO[0].t0, 0.4);
            expectSamePoints (after.PressP, note.PressP, "pressure");
        }
        else
        {
            ASSERT_EQ (l.lfos.size(), 1u);
            EXPECT_DOUBLE_EQ (l.lfos[0].cy, 6.0);
            // The region is stored in beats again, although the dialog itself works on 0 to 1 of
            // the stretch.
            EXPECT_DOUBLE_EQ (l.lfos[0].t0, 2.0);
            EXPECT_DOUBLE_EQ (l.lfos[0].t1, 6.0);
            expectSamePoints (l.points, laneBefore.points, "lane points");
        }
        EXPECT_EQ (seq.getUndoDepth(), undo + 1);
    }
}

TEST_F (RollLfoOpenersTest, BakeOnAnEditedRegionReplacesItWithPoints)
{
    const int id = add (curve (60, 0.0, 4.0, evenPoints (3)));
    addRegion (id, 0, 2);
    const auto before = cached (id);
    handleLfoRegionMenuResult (context (LfoRegionCurve::pitch, id, 0), lfoRegionEdit);
    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (dialog()->deleteButton.isVisible());
    dialog()->refreshPreview();
    dialog()->bakeButton.onClick();
    const auto n = cached (id);
    EXPECT_TRUE (n.LFO.empty()) << "the edited region is gone, baked into the points";
    // Unlike Apply, Bake writes the wave into the pitch curve itself, so the point count grows for
    // good.
    EXPECT_GT (n.PP.size(), before.PP.size());
    EXPECT_EQ (seq.getUndoDepth(), 1);
    seq.undo();
    roll->refreshNoteCache();
    expectSamePitch (cached (id).PP, before.PP);
    ASSERT_EQ (cached (id).LFO.size(), 1u);
    EXPECT_EQ (cached (id).LFO[0].GP.size(), before.LFO[0].GP.size()) << "undo returns to the region before opening";
}

TEST_F (RollLfoOpenersTest, LaneDialogPreviewsSplitAndClampAndUndoAfterApplyRestores)
{
    const int laneId = seq.addCCLane (7, "Volume");
    const CCPointList saved { at (0.0, 0.1), at (2.0, 0.4), at (4.0, 0.8), at (6.0, 0.2) };
    seq.setCCLanePoints (laneId, saved);
    roll->refreshCCLaneCache();
    roll->openLfoDialogForLaneSegment (laneId, 1, 2);
    ASSERT_NE (dialog(), nullptr);
    // Returns a copy of freshly cached points, so a list kept by the test stays valid through
    // later refreshes.
    const auto points = [&] { roll->refreshCCLaneCache(); return roll->findCachedLane (laneId)->points; };

    dialog()->onPreview ({ at (0.5, 3.0) });  // fewer than two points: the straight stretch
    expectSamePoints (points(), saved);
    EXPECT_EQ (roll->lfoGen.curveEdit.previewPointCount, 2);

    dialog()->onPreview ({ at (0.0, -9.0), at (0.5, 0.0), at (1.0, 9.0) });
    const auto live = points();
    // Three preview points between the two outer ones. A time of 0.5 lands at beat 2 + 0.5 * (4 -
    // 2) = 3.
    ASSERT_EQ (live.size(), 5u);
    EXPECT_DOUBLE_EQ (live[1].t, 2.0);
    EXPECT_DOUBLE_EQ (live[1].v, 0.0) << "below -6 stores 0";
    EXPECT_DOUBLE_EQ (live[2].t, 3.0);
    EXPECT_DOUBLE_EQ (live[2].v, 0.5);
    EXPECT_DOUBLE_EQ (live[3].v, 1.0) << "above +6 stores 1";
    EXPECT_EQ (roll->lfoGen.curveEdit.previewPointCount, 3);
    // Previews change the live lane without adding to the history; only Apply below makes a step.
    EXPECT_EQ (seq.getUndoDepth(), 0);

    dialog()->applyButton.onClick();
    roll->refreshCCLaneCache();
    expectSamePoints (points(), saved);
    ASSERT_EQ (roll->findCachedLane (laneId)->lfos.size(), 1u);
    // The rendered points must stay within the range of a lane value and within the stretch from
    // beat 2 to 4, with 1e-9 allowed for rounding in the times.
    for (const auto& g : roll->findCachedLane (laneId)->lfos[0].CGP)
    {
        EXPECT_GE (g.v, 0.0);
        EXPECT_LE (g.v, 1.0);
        EXPECT_GE (g.t, 2.0 - 1e-9);
        EXPECT_LE (g.t, 4.0 + 1e-9);
    }
    EXPECT_EQ (seq.getUndoDepth(), 1);
    seq.undo();
    roll->refreshCCLaneCache();
    EXPECT_TRUE (roll->findCachedLane (laneId)->lfos.empty());
    expectSamePoints (points(), saved);
}

// ---- the generator's note resized while it is open

TEST_F (RollLfoOpenersTest, RescaleKeepsTheStretchOnItsBeats)
{
    const int id = add (curve (60, 0.0, 2.0, { pitchAt (0.0, 0.0), pitchAt (0.25, 1.0), pitchAt (0.5, 0.0), pitchAt (1.0, 0.0) }));
    roll->openLfoGenerator (id, 1, 2);
    ASSERT_NE (dialog(), nullptr);
    // The note gets its new length first, then the generator is told about it. Going from 2 to 4
    // beats halves every fraction: 0.25 * 2 and 0.125 * 4 are both beat 0.5.
    seq.setNoteLengthById (id, 4.0);
    roll->rescaleLfoGeneratorSegment (id, 4.0);
    const auto& view = roll->pointMarks.lfoGenerator;
    ASSERT_EQ (view.points.size(), 4u);
    EXPECT_DOUBLE_EQ (view.points[1].t, 0.125) << "halved: still beat 0.5";
    EXPECT_DOUBLE_EQ (view.points[2].t, 0.25);
    // The former end point stays at beat 2, now the middle of the note.
    EXPECT_DOUBLE_EQ (view.points[3].t, 0.5) << "nothing is clamped";
    EXPECT_DOUBLE_EQ (roll->lfoGen.baseCurve[2].t, 0.25);
    EXPECT_DOUBLE_EQ (std::get<0> (roll->lfoGen.span), 0.125);
    EXPECT_DOUBLE_EQ (std::get<1> (roll->lfoGen.span), 0.25);
    EXPECT_DOUBLE_EQ (dialog()->t0, 0.125);
    EXPECT_DOUBLE_EQ (dialog()->t1, 0.25);
    EXPECT_DOUBLE_EQ (dialog()->noteBeats, 4.0);
    EXPECT_DOUBLE_EQ (roll->lfoGen.noteLength, 4.0);

    // A copy to compare with after three calls that must change nothing.
    const auto span = roll->lfoGen.span;
    roll->rescaleLfoGeneratorSegment (id + 1, 8.0);  // another note
    roll->rescaleLfoGeneratorSegment (id, 0.0);      // no length
    roll->rescaleLfoGeneratorSegment (id, 4.0);      // unchanged
    EXPECT_EQ (roll->lfoGen.span, span);
    dialog()->onCancel();
}

TEST_F (RollLfoOpenersTest, ARollClosedWithTheDialogOpenLeavesTheCurvesAsTheyWere)
{
    const int id = add (curve (60, 0.0, 2.0, evenPoints (3)));
    addRegion (id, 0, 2);
    const auto before = cached (id);
    const CCPointList pressure { at (0.0, 0.2), at (1.0, 0.6) };
    const int other = add (makeNote (64, 4.0, 2.0));
    seq.setNotePressurePoints (other, pressure);
    roll->refreshNoteCache();

    for (const bool onPitch : { true, false })
    {
        SCOPED_TRACE (onPitch ? "pitch region" : "pressure");
        if (onPitch)
            handleLfoRegionMenuResult (context (LfoRegionCurve::pitch, id, 0), lfoRegionEdit);
        else
            roll->openLfoDialogForExpressionSegment (other, 1, 0, 1);
        ASSERT_NE (dialog(), nullptr);
        // Moves the dialog away from the stored settings, so there is a pending edit when the roll
        // goes.
        dialog()->cyclesSlider.setValue (8.0, juce::sendNotificationSync);
        // Destroys the roll with its dialog still open, with neither Cancel nor Apply clicked. The
        // curves have to be restored on the way out.
        roll.reset();
        // Read straight from the sequence, since the roll and its cache no longer exist.
        const auto* n = seq.findNote (id);
        ASSERT_NE (n, nullptr);
        expectSamePitch (n->PP, before.PP);
        ASSERT_EQ (n->LFO.size(), 1u);
        expectSamePoints (n->LFO[0].GP, before.LFO[0].GP);
        expectSamePoints (seq.findNote (other)->PressP, pressure);
        EXPECT_EQ (seq.getUndoDepth(), 0);
        // The next round and TearDown need a roll again. The tempo source has to be set anew, as
        // SetUp did it only for the first roll.
        roll = std::make_unique<PianoRollEditor> (seq);
        roll->setSize (1046, 600);
        roll->tempoSource = &tempo;
        roll->refreshNoteCache();
    }
}

} // namespace tq::test
