// The live Simplify Pitch preview on a real roll, against the reducer called directly: every
// option, the selection and the notes' points reach it, many notes give the same result as one
// by one, and a change that leaves the options as they were computes nothing.

#include "pianoroll/core/RollFixture.h"

#include "pianoroll/tools/PitchPointSimplify.h"
#include "pianoroll/tools/SimplifyPitchPanel.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace tq::test
{
namespace
{

// A wavy curve of 24 points with handles, different for every k.
PitchPointList wavy (int k)
{
    PitchPointList points;
    for (int i = 0; i < 24; ++i)
    {
        PitchPoint p;
        // Dividing by 23 puts the first of the 24 points at exactly 0 and the last at exactly 1.
        p.t = i / 23.0;
        // A slow wave shifted by k, a small fast ripple and a jump of 0.5 after the middle, so
        // that there is both detail to drop and shape to keep.
        p.p = 1.2 * std::sin (i * 0.6 + k) + 0.15 * std::sin (i * 2.1) + (i > 12 ? 0.5 : 0.0);
        // The first point has no incoming handle and the last no outgoing one, since there is no
        // curve on that side.
        p.hix = i > 0 ? -0.01 : 0.0;
        p.hox = i < 23 ? 0.01 : 0.0;
        points.push_back (p);
    }
    return points;
}

// Compares with == and no tolerance, because the preview should hold the very numbers the reducer
// gives. The size check leaves only this helper when it fails, which keeps the loop inside both
// lists.
void expectSamePoints (const PitchPointList& a, const PitchPointList& b)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE (a[i].t == b[i].t && a[i].p == b[i].p && a[i].hix == b[i].hix && a[i].hiy == b[i].hiy
                     && a[i].hox == b[i].hox && a[i].hoy == b[i].hoy && a[i].broken == b[i].broken)
            << "point " << i;
}

// The same comparison as a plain answer, for tests that expect a difference, though it leaves out
// the broken flag. Lists of different length count as different.
bool samePoints (const PitchPointList& a, const PitchPointList& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const PitchPoint& p, const PitchPoint& q)
    {
        return p.t == q.t && p.p == q.p && p.hix == q.hix && p.hiy == q.hiy && p.hox == q.hox && p.hoy == q.hoy;
    });
}

// Both maps must hold the same ids, since at() throws for a missing one.
bool anyDiffers (const std::map<int, PitchPointList>& a, const std::map<int, PitchPointList>& b)
{
    for (const auto& [id, points] : a)
        if (! samePoints (points, b.at (id)))
            return true;
    return false;
}

class RollPitchSimplifyTest : public RollTest
{
protected:
    void TearDown() override
    {
        // Lets calls still waiting in the message queue run while the roll exists, before the base
        // class takes it down.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        RollTest::TearDown();
    }

    // Notes 0..count-1, one wavy curve each, every one selected.
    std::vector<int> addWavyNotes (int count)
    {
        std::vector<int> ids;
        for (int k = 0; k < count; ++k)
            ids.push_back (add (curve (50 + k % 20, 0.5 * k, 2.0, wavy (k))));
        roll->selectedNoteIds = { ids.begin(), ids.end() };
        return ids;
    }

    // Gives null when no Simplify dialog was opened, so callers check the result before using it.
    SimplifyPitchPanel* open()
    {
        roll->simplifySelection();
        return dynamic_cast<SimplifyPitchPanel*> (roll->simplify.pitchDialog.get());
    }

    // What the sequence holds for each note against the reducer on the note with these points.
    void expectPreviewOf (const std::map<int, PitchPointList>& from, const PitchSimplifyOptions& options)
    {
        for (const auto& [id, points] : from)
        {
            SCOPED_TRACE ("note " + std::to_string (id));
            // Works on a copy of the note and puts the given points back into it, because the note
            // in the sequence already holds the preview. Reducing that again would compare against
            // a reduction of a reduction.
            auto note = *seq.findNote (id);
            note.PP = points;
            expectSamePoints (seq.findNote (id)->PP, simplifyPitchPoints (note, options));
        }
    }

    std::map<int, PitchPointList> pointsOf (const std::vector<int>& ids)
    {
        std::map<int, PitchPointList> out;
        for (const int id : ids)
            out[id] = seq.findNote (id)->PP;
        return out;
    }
};

// Many notes: their reductions are shared among threads.
class RollPitchSimplifyConcurrencyTest : public RollPitchSimplifyTest
{
};

TEST_F (RollPitchSimplifyConcurrencyTest, EveryOptionReachesThePreviewOfManyNotes)
{
    const auto ids = addWavyNotes (40);
    const auto original = pointsOf (ids);
    auto* panel = open();
    ASSERT_NE (panel, nullptr);
    // Opening the panel already writes a preview, before any option is touched.
    expectPreviewOf (original, panel->options);

    struct Case
    {
        const char* name;
        std::function<void (PitchSimplifyOptions&)> change;
    };
    // The options are not reset between cases, so each change adds to those before it: the pitch
    // step case runs with strength 0.1 and no curve fit.
    const Case cases[] = {
        { "strength", [] (PitchSimplifyOptions& o) { o.strength = 0.85; } },
        { "strength, low", [] (PitchSimplifyOptions& o) { o.strength = 0.1; } },
        { "no curve fit", [] (PitchSimplifyOptions& o) { o.curveFit = false; } },
        { "pitch step", [] (PitchSimplifyOptions& o) { o.pitchStep = 0.5; } },
        { "levels only", [] (PitchSimplifyOptions& o) { o.levelsOnly = true; } },
        { "time snap", [] (PitchSimplifyOptions& o) { o.grid = 0.5; o.reach = 0.2; } },
        { "geometric", [] (PitchSimplifyOptions& o) { o.mode = 1; } },
    };
    auto previous = pointsOf (ids);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.change (panel->options);
        // Writing the options directly does not tell the roll, so the panel's callback is called
        // by hand.
        panel->onOptionsChanged();
        expectPreviewOf (original, panel->options);
        // The comparison with the reducer would also pass if an option had no effect at all. This
        // check against the previous case rules that out.
        EXPECT_TRUE (anyDiffers (pointsOf (ids), previous)) << "the option changed nothing";
        previous = pointsOf (ids);
    }
    // Cancel has to bring back the points from before the panel opened, not those of the previous
    // preview.
    panel->onCancel();
    for (const int id : ids)
        expectSamePoints (seq.findNote (id)->PP, original.at (id));
}

TEST_F (RollPitchSimplifyTest, TheSameOptionsAgainComputeNothingUntilTheSequenceChanges)
{
    const auto ids = addWavyNotes (12);
    const auto original = pointsOf (ids);
    auto* panel = open();
    ASSERT_NE (panel, nullptr);
    // The sequence's revision serves as a counter of writes: if it stays the same, no preview was
    // written.
    const auto revision = seq.getRevision();
    // Arrow left at strength 0 leaves the strength where it is.
    panel->options.strength = 0.0;
    panel->onOptionsChanged();
    const auto atZero = seq.getRevision();
    EXPECT_NE (atZero, revision);
    // The strength is already at its lower end, so the key leads to the same options and must not
    // cause a write.
    panel->keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (panel->options.strength, 0.0);
    EXPECT_EQ (seq.getRevision(), atZero) << "the same preview was written again";

    // Written behind the panel's back: the next change, even to the same options, writes again.
    seq.setNotePitchPoints (ids[0], { PitchPoint { 0.0, 3.0 }, PitchPoint { 1.0, 3.0 } });
    // The options are unchanged, but the sequence is not, so skipping here would leave the foreign
    // points in note 0. The preview is again made from the points the panel opened with.
    panel->onOptionsChanged();
    expectPreviewOf (original, panel->options);
    panel->onCancel();
}

TEST_F (RollPitchSimplifyTest, ANewPanelTakesTheSelectionAndPointsAsTheyAreNow)
{
    const auto ids = addWavyNotes (10);
    auto* panel = open();
    ASSERT_NE (panel, nullptr);
    panel->options.strength = 0.7;
    panel->onOptionsChanged();
    panel->onCancel();
    // Gives the closing of the first panel time to finish before another is opened.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Points of one note changed (same count), another note left out of the selection.
    auto changed = wavy (99);
    for (auto& p : changed)
        p.p = -p.p;
    seq.setNotePitchPoints (ids[1], changed);
    // The points went straight into the sequence, so the roll's own cache of notes has to be
    // brought up to date before the panel reads it.
    roll->refreshNoteCache();
    roll->selectedNoteIds.erase (ids[2]);
    // Taken after the edit, since the new panel must start from these points and not from those
    // the first one saw.
    const auto before = pointsOf (ids);
    panel = open();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->options.strength, 0.7);  // remembered
    auto selected = before;
    selected.erase (ids[2]);
    expectPreviewOf (selected, panel->options);
    // The note outside the selection keeps its points, even though the first panel had included
    // it.
    expectSamePoints (seq.findNote (ids[2])->PP, before.at (ids[2]));
    panel->onCancel();
}

TEST_F (RollPitchSimplifyTest, AStretchPreviewFollowsItsOptionsAndSkipsTheSameOnes)
{
    const int id = add (curve (60, 0.0, 4.0, wavy (3)));
    const auto original = seq.findNote (id)->PP;
    std::set<std::pair<int, int>> points;
    // Points 4 to 18 of 24, so the stretch leaves points of the note free on both sides.
    for (int i = 4; i <= 18; ++i)
        points.insert ({ id, i });
    roll->openPitchPointSimplify (id, points);
    auto* panel = dynamic_cast<SimplifyPitchPanel*> (roll->simplify.pitchDialog.get());
    ASSERT_NE (panel, nullptr);
    const auto first = seq.findNote (id)->PP;
    panel->options.strength = 0.9;
    panel->onOptionsChanged();
    const auto strong = seq.findNote (id)->PP;
    EXPECT_FALSE (samePoints (strong, first));
    const auto revision = seq.getRevision();
    // The second call brings the same options, so it must not write, just as with whole notes.
    panel->onOptionsChanged();
    EXPECT_EQ (seq.getRevision(), revision);
    panel->options.strength = 0.5;
    panel->onOptionsChanged();
    // Back at the opening strength of 0.5 the first preview returns exactly. That works only if
    // each preview starts from the original points, because those dropped at 0.9 could not be
    // regained from its result.
    expectSamePoints (seq.findNote (id)->PP, first);
    panel->onCancel();
    expectSamePoints (seq.findNote (id)->PP, original);
}

TEST_F (RollPitchSimplifyTest, WhileAPanelIsOpenTheReducerSamplesANoteAgainWhenItsPointsChange)
{
    addWavyNotes (3);
    auto* panel = open();
    ASSERT_NE (panel, nullptr);
    const auto& hooks = roll->simplify.hooks;
    ASSERT_TRUE (hooks.simplifyPitchPointsOfNotes);
    ASSERT_TRUE (hooks.simplifyPitchPoints);
    PitchSimplifyOptions options;
    options.strength = 0.3;
    // Going back to 5 after 6 shows that samples kept for an id are not used once the points
    // differ, even when an earlier call had the same points.
    for (const int k : { 5, 6, 5 })
    {
        SCOPED_TRACE (k);
        auto note = curve (60, 0.0, 2.0, wavy (k));
        note.id = 4242;  // one id, other points each time
        // The direct call gives the expected result without the hooks that belong to the open
        // panel.
        const auto direct = simplifyPitchPoints (note, options);
        const auto batch = hooks.simplifyPitchPointsOfNotes ({ note }, options);
        ASSERT_EQ (batch.size(), 1u);
        expectSamePoints (batch[0].points, direct);
        // Changed once more between the two hooks, so the single-note one cannot pass with what
        // the batch one sampled for this id.
        note.PP = wavy (k + 10);
        expectSamePoints (hooks.simplifyPitchPoints (note, options).points, simplifyPitchPoints (note, options));
    }
    panel->onCancel();
}

} // namespace
} // namespace tq::test
