// The clean-up of one recorded note curve: the loose and strict vibrato detectors, the
// recording settings that switch passes off, the polish's pitch step per grid, and a note
// that is gone.

#include "pianoroll/core/RollFixture.h"

#include <cmath>

namespace tq
{
namespace
{

// Drives roll->polishNoteCurve on synthetic notes and checks both the number it returns and the
// note left in the sequence. The behaviour depends on the arguments of the call and on the global
// AppSettings, so the fixture saves four recording settings, sets a baseline and puts them back
// afterwards. One set of cases feeds a dense vibrato curve and looks at the captured LFO regions.
// The other feeds a glide to a plateau and looks at the level where the curve ends. A case has to
// change the settings before it calls the polish.
class PolishNoteCurveTest : public test::RollTest
{
protected:
    void SetUp() override
    {
        RollTest::SetUp();
        const auto& s = AppSettings::getInstance();
        // The values are saved before setSettings overwrites them. They fill the struct by
        // position, so their order has to match its fields: mode, strength, strengthExpr,
        // captureLfos.
        saved = { s.recordSimplifyMode, s.recordSimplifyStrength, s.recordSimplifyStrengthExpr, s.recordCaptureLFOs };
        setSettings (0, 1.0f, true);
    }

    void TearDown() override
    {
        // AppSettings is one shared instance, so a value left changed here would leak into later
        // tests of the same process.
        auto& s = AppSettings::getInstance();
        s.recordSimplifyMode = saved.mode;
        s.recordSimplifyStrength = saved.strength;
        s.recordSimplifyStrengthExpr = saved.strengthExpr;
        s.recordCaptureLFOs = saved.captureLfos;
        RollTest::TearDown();
    }

    static void setSettings (int mode, float strength, bool captureLfos)
    {
        auto& s = AppSettings::getInstance();
        s.recordSimplifyMode = mode;
        s.recordSimplifyStrength = strength;
        // The expression strength is the same for all callers, so cases differ only in the three
        // arguments.
        s.recordSimplifyStrengthExpr = 0.75f;
        s.recordCaptureLFOs = captureLfos;
    }

    // A four-beat note whose curve holds, then swings +-depth at ten cycles per note, then holds.
    int addVibratoNote (double depth)
    {
        NoteData n;
        n.nn = 64;
        n.start = 0.0;
        n.len = 4.0;
        // 401 points lie 0.0025 of the note apart. The ten cycles fill the middle 0.6 of the note,
        // so each cycle spans 0.06, or 24 points.
        for (int i = 0; i <= 400; ++i)
        {
            PitchPoint p;
            p.t = i / 400.0;
            // The sine is at zero at both 0.2 and 0.8, so the swing joins the flat parts without a
            // jump.
            p.p = (p.t > 0.2 && p.t < 0.8) ? depth * std::sin (2.0 * juce::MathConstants<double>::pi * 10.0 * (p.t - 0.2) / 0.6) : 0.0;
            n.PP.push_back (p);
        }
        return seq.addNoteCopy (n);
    }

    // A note that glides to a plateau a little below half a semitone and stays there.
    int addPlateauNote()
    {
        NoteData n;
        n.nn = 60;
        n.len = 2.0;
        for (int i = 0; i <= 100; ++i)
        {
            PitchPoint p;
            p.t = i / 100.0;
            // The ramp reaches 0.45 exactly at t = 0.2, so the curve has no step. The level is
            // nearer to 0.5 than to 0, so a half-semitone grid and a whole-semitone grid would
            // pull it in opposite directions.
            p.p = p.t < 0.2 ? 0.45 * p.t / 0.2 : 0.45;
            n.PP.push_back (p);
        }
        return seq.addNoteCopy (n);
    }

    // Returns a copy, which later edits of the sequence do not change. The id must belong to an
    // existing note, because the result of findNote is dereferenced.
    NoteData stored (int id) { return *seq.findNote (id); }

    struct
    {
        int mode = 0;
        float strength = 1.0f, strengthExpr = 0.75f;
        bool captureLfos = true;
    } saved;
};

TEST_F (PolishNoteCurveTest, MissingNoteReturnsZeroAndChangesNothing)
{
    const int id = addVibratoNote (0.3);
    // Read after the note is added, so a difference later can only come from the polish call.
    const auto revision = seq.getRevision();
    EXPECT_EQ (roll->polishNoteCurve (id + 100, false, true), 0);
    EXPECT_EQ (seq.getRevision(), revision);
    EXPECT_EQ (stored (id).PP.size(), 401u);
}

// The depth is the sine's amplitude, half of the peak-to-trough swing. The loose and captureLfos
// fields are arguments of the polish call, while setting goes into AppSettings.
struct DetectCase
{
    const char* name;
    double depth;
    bool loose, captureLfos, setting;
    bool captures;
};

class PolishVibrato : public PolishNoteCurveTest, public ::testing::WithParamInterface<DetectCase>
{
};

TEST_P (PolishVibrato, CaptureFollowsTheDetectorSetAndBothSwitches)
{
    const auto& c = GetParam();
    setSettings (0, 1.0f, c.setting);
    const int id = addVibratoNote (c.depth);
    const int captured = roll->polishNoteCurve (id, c.loose, c.captureLfos);
    const auto note = stored (id);
    EXPECT_EQ (captured > 0, c.captures);
    EXPECT_EQ (static_cast<int> (note.LFO.size()), captured);
    EXPECT_LT (note.PP.size(), 401u) << "the curve is reduced either way";
    EXPECT_EQ (note.curvesChanged, 0);
    for (const auto& r : note.LFO)
    {
        // ai0 and ai1 index the reduced curve, not the 401 original points. The range is asserted
        // first because ai0 is used as an index next. The tolerance of 0.02 equals eight spacings
        // of the original curve.
        ASSERT_GE (r.ai0, 0);
        ASSERT_LT (r.ai1, static_cast<int> (note.PP.size()));
        EXPECT_NEAR (note.PP[static_cast<size_t> (r.ai0)].t, r.t0, 0.02) << "anchors follow the reduced points";
    }
}

// A depth of 0.08 (a swing of 0.16 semitone peak to trough) is vibrato for the strict set,
// which needs a swing of 0.12, but not for the loose one, which needs 0.2.
INSTANTIATE_TEST_SUITE_P (Cases, PolishVibrato,
                          ::testing::Values (DetectCase { "StrictWide", 0.3, false, true, true, true },
                                             DetectCase { "LooseWide", 0.3, true, true, true, true },
                                             DetectCase { "StrictNarrow", 0.08, false, true, true, true },
                                             DetectCase { "LooseNarrow", 0.08, true, true, true, false },
                                             DetectCase { "CaptureNotAllowed", 0.3, false, false, true, false },
                                             DetectCase { "SettingOff", 0.3, false, true, false, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

struct PolishCase
{
    const char* name;
    int mode;
    float strength;
    int edo;
    bool loose;
    double plateau;  // the level the held part ends at
};

class PolishPass : public PolishNoteCurveTest, public ::testing::WithParamInterface<PolishCase>
{
};

TEST_P (PolishPass, RunsOnlyInMusicalModeAtFullStrengthWithTheGridsStep)
{
    const auto& c = GetParam();
    // Capture is off in the setting and in the call below, so the expected return value is 0 even
    // where the level is snapped.
    setSettings (c.mode, c.strength, false);
    roll->edoDivisions = c.edo;
    const int id = addPlateauNote();
    EXPECT_EQ (roll->polishNoteCurve (id, c.loose, false), 0);
    const auto note = stored (id);
    ASSERT_FALSE (note.PP.empty());
    EXPECT_NEAR (note.PP.back().p, c.plateau, 0.01) << "the reducer may even the hold slightly";
}

// The quarter-tone case is the one that snaps: 24 divisions give a step of 12 / 24 = 0.5 semitone,
// and 0.45 goes to 0.5. Each of the other cases changes one field of it (grid, loose, strength or
// mode) and expects the level to stay at 0.45.
INSTANTIATE_TEST_SUITE_P (Cases, PolishPass,
                          ::testing::Values (PolishCase { "TwelveToneGridKeepsTheLevel", 0, 1.0f, 12, false, 0.45 },
                                             PolishCase { "QuarterToneGridSnapsToHalfASemitone", 0, 1.0f, 24, false, 0.5 },
                                             PolishCase { "LooseNeverSnaps", 0, 1.0f, 24, true, 0.45 },
                                             PolishCase { "BelowFullStrengthNoPolish", 0, 0.5f, 24, false, 0.45 },
                                             PolishCase { "GeometricModeNoPolish", 1, 1.0f, 24, false, 0.45 }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace tq
