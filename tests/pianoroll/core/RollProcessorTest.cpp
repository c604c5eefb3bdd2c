// The roll bound to a real processor, the way the main editor window binds it: the roll edits
// the processor's main sequence and reads and writes the processor's values.

#include "RollProcessorFixture.h"
#include "processor/recording/ScanLayers.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq::test
{
namespace
{

// Test double for a layer's analyzer. It does no scanning: it reports a fixed length and counts
// calls to stop(), so the scan-layer tests can set a result length and then check how the roll
// shut the analyzer down.
struct FakeScanAnalyzer : public ScanLayerAnalyzer
{
    FakeScanAnalyzer (bool shown, double length) : visible (shown), lengthBeats (length) {}
    void stop() override { ++stops; }
    void pruneRetiredResults() override {}
    double getResultLengthBeats() const override { return lengthBeats; }

    bool visible;  // for the layer that holds it
    // A negative length stands for an analyzer without a result; the timeline test passes -1.0 for
    // that and expects no extension.
    double lengthBeats;
    int stops = 0;
};

// Compares the key records field by field instead of as a whole, so a failure names the field that
// differs. EXPECT rather than ASSERT lets the remaining fields be reported too.
void expectSameKey (const ScaleInfo& a, const ScaleInfo& b)
{
    EXPECT_EQ (a.letters, b.letters);
    EXPECT_EQ (a.accidentals, b.accidentals);
    EXPECT_EQ (a.preferFlats, b.preferFlats);
    EXPECT_EQ (a.root, b.root);
    EXPECT_EQ (a.enabled, b.enabled);
    EXPECT_EQ (a.mask, b.mask);
}

// ---- pitch-bend range -------------------------------------------------------------------------

struct BendCase
{
    int range;
    // Expected bend units for one semitone: 8192 divided by the range after it is limited to
    // 1..96. A range of 12 gives 8192 / 12, and 97 is treated as 96.
    double unitsPerSemitone;
};

class RollBendRangeTest : public RollProcessorTest, public ::testing::WithParamInterface<BendCase>
{
};

TEST_P (RollBendRangeTest, FollowsTheProcessorsRange)
{
    const auto c = GetParam();
    bind();
    // Stored after bind(), so the roll has to pick up the processor's value after binding and
    // cannot rely on one copied while binding.
    processor->mpePitchBendRange.store (c.range);
    EXPECT_DOUBLE_EQ (roll->getPitchBendUnitsPerSemitone(), c.unitsPerSemitone);

    // Dropping the pointer must bring back the fixed 48-semitone fallback, whatever range the case
    // stored in the processor before.
    roll->processor = nullptr;  // headless again: 48 semitones
    EXPECT_DOUBLE_EQ (roll->getPitchBendUnitsPerSemitone(), 8192.0 / 48.0);
}

// The cases cover both limits. 97 and 1000 give the same result as 96, while 1, 0 and -12 all give
// 8192, so a zero range never becomes a division by zero and a negative one never flips the sign
// of the bend.
INSTANTIATE_TEST_SUITE_P (Ranges, RollBendRangeTest,
                          ::testing::Values (BendCase { 48, 8192.0 / 48.0 }, BendCase { 2, 4096.0 }, BendCase { 12, 8192.0 / 12.0 },
                                             BendCase { 96, 8192.0 / 96.0 }, BendCase { 97, 8192.0 / 96.0 },
                                             BendCase { 1000, 8192.0 / 96.0 }, BendCase { 1, 8192.0 }, BendCase { 0, 8192.0 },
                                             BendCase { -12, 8192.0 }));

// ---- key record -------------------------------------------------------------------------------

TEST_F (RollProcessorTest, KeyRecordReachesTheProcessor)
{
    bind();
    // The root counts semitones up from C, so 3 is E flat. The last argument asks for flat
    // spelling and must arrive as preferFlats.
    roll->setScaleHighlight (true, 3, 0, true);  // E flat major
    // The sync returns the roll's own record, which is then compared with the processor's copy.
    const auto& key = roll->syncScaleSnapToProcessor();
    EXPECT_EQ (processor->keyInfo.root, 3);
    EXPECT_TRUE (processor->keyInfo.preferFlats);
    expectSameKey (processor->keyInfo, key);

    // Spelling a note name goes through the same sync, so the processor follows the key.
    roll->setScaleHighlight (true, 4, 0, false);  // E major
    // Pitch 68 is 5 x 12 + 8, hence G# with octave number 5. The call matters here for its side
    // effect as well: no explicit sync follows the change to E major, yet the checks below expect
    // the new key in the processor.
    EXPECT_EQ (roll->formatPitchOrFrequency (68.0), "G#5");
    EXPECT_EQ (processor->keyInfo.root, 4);
    EXPECT_FALSE (processor->keyInfo.preferFlats);
    expectSameKey (processor->keyInfo, roll->keyInfo);
}

// Covers the order in which the key is built first and the processor arrives later. A sync that
// skipped its work because the scale is unchanged would leave the new processor without a key.
TEST_F (RollProcessorTest, KeyRecordBuiltBeforeBindingReachesTheProcessorLater)
{
    roll->setScaleHighlight (true, 10, 0, true);  // B flat major, while headless
    roll->syncScaleSnapToProcessor();
    // The headless sync had no processor to write to, so the processor's record must still be
    // disabled.
    EXPECT_FALSE (processor->keyInfo.enabled);

    bind();
    roll->syncScaleSnapToProcessor();  // same scale: no rebuild, but the new processor gets it
    EXPECT_EQ (processor->keyInfo.root, 10);
    expectSameKey (processor->keyInfo, roll->keyInfo);

    // Overwriting the processor's record with a default one makes a repeated write visible: if the
    // next sync wrote again, enabled would turn true.
    processor->keyInfo = ScaleInfo();  // written once per processor and key, not on every call
    roll->syncScaleSnapToProcessor();
    EXPECT_FALSE (processor->keyInfo.enabled);
}

// ---- wrapper type -----------------------------------------------------------------------------

struct WrapperCase
{
    juce::AudioProcessor::WrapperType type;
    bool bound;
    // Distance in unscaled design pixels. The test multiplies it by the UI scale, so 80 becomes
    // 120 screen pixels at a scale of 1.5.
    float designPixelsAbovePanel;
};

class RollWrapperTest : public RollProcessorTest, public ::testing::WithParamInterface<WrapperCase>
{
};

TEST_P (RollWrapperTest, CornerButtonsStackHigherInPluginBuilds)
{
    const auto c = GetParam();
    // The wrapper type is chosen before bind(), so the roll meets a processor that already has the
    // type under test.
    makeProcessor (c.type);
    if (c.bound)
        bind();
    const float s = AppSettings::getInstance().getUiScale();
    EXPECT_FLOAT_EQ (roll->getBottomBarsTop(), roll->getExpressionPanelTop() - c.designPixelsAbovePanel * s);
}

// The Undefined wrapper counts as a plugin build and gets 80. The unbound VST3 case gets the
// standalone offset of 52, because a roll without a processor has no wrapper type to look at.
INSTANTIATE_TEST_SUITE_P (Wrappers, RollWrapperTest,
                          ::testing::Values (WrapperCase { juce::AudioProcessor::wrapperType_Standalone, true, 52.0f },
                                             WrapperCase { juce::AudioProcessor::wrapperType_VST3, true, 80.0f },
                                             WrapperCase { juce::AudioProcessor::wrapperType_Undefined, true, 80.0f },
                                             WrapperCase { juce::AudioProcessor::wrapperType_VST3, false, 52.0f }));

// ---- performance trace and engine edit flag -------------------------------------------------

TEST_F (RollProcessorTest, PerfTraceFollowsTheProcessorsFlag)
{
    // The flag is raised before binding to show that the roll reports false while unbound. After
    // bind() it must follow the flag in both directions, so a value copied once would fail the
    // last check.
    processor->perfTraceEnabled.store (true);
    EXPECT_FALSE (roll->isPerfTraceOn());  // not bound yet
    bind();
    EXPECT_TRUE (roll->isPerfTraceOn());
    processor->perfTraceEnabled.store (false);
    EXPECT_FALSE (roll->isPerfTraceOn());
}

// Modes 3 and 4 raise the engine's hold flag; 0, 1 and 12 lower it. The flag lives in the engine,
// so leaving it raised after the lane closes would outlast the edit mode that asked for it.
TEST_F (RollProcessorTest, EditLaneSetsAndClearsTheEnginesHoldFlag)
{
    auto& hold = processor->engine.holdEditedNotes;
    roll->setEditLane (3);  // headless: nothing reaches the engine
    EXPECT_FALSE (hold.load());

    bind();
    struct Step { int mode; bool held; };
    // The first step repeats the mode that was set while headless, so the flag must be raised even
    // though the mode number is the same as before. The list ends on mode 4 to give
    // clearEditLane() a raised flag to lower.
    for (const auto step : { Step { 3, true }, Step { 1, false }, Step { 4, true }, Step { 12, false }, Step { 3, true },
                             Step { 0, false }, Step { 4, true } })
    {
        roll->setEditLane (step.mode);
        EXPECT_EQ (hold.load(), step.held) << "mode " << step.mode;
    }
    roll->clearEditLane();
    EXPECT_FALSE (hold.load());
    EXPECT_EQ (roll->editMode, 0);
}

// ---- parameter lane ---------------------------------------------------------------------------

struct ParameterLaneCase
{
    int slot;
    const char* mappedName;  // null: the slot stays unmapped
    const char* givenName;
    const char* laneName;
};

class RollParameterLaneTest : public RollProcessorTest, public ::testing::WithParamInterface<ParameterLaneCase>
{
};

// Opening a lane for a parameter slot must create exactly one lane in the processor's main
// sequence, name it, and make it the lane the expression panel shows.
TEST_P (RollParameterLaneTest, LaneNameComesFromTheHostParameter)
{
    const auto c = GetParam();
    bind();
    if (c.mappedName != nullptr)
        processor->mapParameter (c.slot, 7, c.mappedName, 0);
    roll->showParameterLane (c.slot, c.givenName);

    const auto lanes = processor->mainSequence.getCCLanes();
    // ASSERT stops the test here when the count is wrong, because the checks below index the first
    // lane.
    ASSERT_EQ (lanes.size(), 1u);
    // Host-parameter lanes share the cc field with ordinary controllers and count downwards from
    // the base: slot 3 is stored as the base minus 3.
    EXPECT_EQ (lanes[0].cc, CCAutomationLane::kHostParameterBase - c.slot);
    EXPECT_EQ (juce::String (lanes[0].name), juce::String (c.laneName));
    EXPECT_EQ (roll->expressionCcLaneId, lanes[0].id);
}

// A given name wins over the mapped one, so "Filter" replaces "Cutoff". The fallback name counts
// from one: slot 5 reads "Param 6", and the unmapped slot 9 reads "Param 10".
INSTANTIATE_TEST_SUITE_P (Names, RollParameterLaneTest,
                          ::testing::Values (ParameterLaneCase { 3, "Cutoff", "", "Cutoff" },
                                             ParameterLaneCase { 3, "Cutoff", "Filter", "Filter" },
                                             ParameterLaneCase { 5, "", "", "Param 6" },
                                             ParameterLaneCase { 127, "Drive", "", "Drive" },
                                             ParameterLaneCase { 9, nullptr, "", "Param 10" }));

// ---- timeline length --------------------------------------------------------------------------

struct TimelineCase
{
    const char* what;
    bool bound;
    int playbackMode;
    bool rollPlaying;
    double playhead;
    bool hostPlaying;
    double hostPosition;
    // Counted from one, so bar 3 in 4/4 starts 8 beats in. The host position is measured from
    // there: 300 - 8 + 32 = 324 beats.
    double loopStartBar;
    // Expected length in beats. A playhead at 150 gives 150 + 32 = 182, which rounds up to the
    // next full bar at 184; a host position of 300 gives 332, already a full bar.
    int beats;
};

class RollTimelineTest : public RollProcessorTest, public ::testing::WithParamInterface<TimelineCase>
{
};

// While the roll itself plays, its playhead takes precedence over the host position, so 150 wins
// over 300. Playback mode 1 ignores both positions, and without a processor even a playing roll
// stays at the minimum.
TEST_P (RollTimelineTest, FollowsTheHostTransport)
{
    const auto c = GetParam();
    // The expected lengths depend on expansion being on, so the test sets it explicitly instead of
    // relying on the current setting.
    AppSettings::getInstance().autoExpandTimeline = true;
    if (c.bound)
        bind();
    roll->playbackMode = c.playbackMode;
    roll->loopStartBar = c.loopStartBar;
    roll->setPlayheadBeat (c.playhead);
    roll->playing.store (c.rollPlaying);
    processor->hostPlaying.store (c.hostPlaying);
    processor->hostPosition.store (c.hostPosition);
    EXPECT_EQ (roll->getTimelineLengthBeats(), c.beats) << c.what;
}

// Empty sequence in 4/4: the content end plus 8 bars, rounded up to bars, at least 64.
INSTANTIATE_TEST_SUITE_P (Transport, RollTimelineTest,
                          ::testing::Values (TimelineCase { "host plays", true, 0, false, 0.0, true, 300.0, 1.0, 332 },
                                             TimelineCase { "host song position from bar 3", true, 0, false, 0.0, true, 300.0, 3.0, 324 },
                                             TimelineCase { "host stopped", true, 0, false, 0.0, false, 300.0, 1.0, 64 },
                                             TimelineCase { "trigger mode", true, 1, false, 0.0, true, 300.0, 1.0, 64 },
                                             TimelineCase { "trigger mode, roll playing", true, 1, true, 300.0, true, 300.0, 1.0, 64 },
                                             TimelineCase { "headless", false, 0, true, 300.0, true, 300.0, 1.0, 64 },
                                             TimelineCase { "roll playhead first", true, 0, true, 150.0, true, 300.0, 1.0, 184 },
                                             TimelineCase { "roll playing alone", true, 0, true, 150.0, false, 0.0, 1.0, 184 }));

// The longest visible result decides the length: 200 + 32 = 232 beats, a full bar. The 150-beat
// layer alone would give 184, and the hidden 500-beat layer must not count.
TEST_F (RollProcessorTest, VisibleScanLayersWithResultsExtendTheTimeline)
{
    AppSettings::getInstance().autoExpandTimeline = true;
    bind();
    auto addLayer = [this] (int id, bool visible, double length) {
        auto analyzer = std::make_shared<FakeScanAnalyzer> (visible, length);
        ScanLayerList::Layer layer { id, analyzer, {}, false };
        layer.visible = visible;
        processor->scanLayers.layers.push_back (layer);
        return analyzer;
    };

    addLayer (1, true, -1.0);    // no result yet
    addLayer (2, false, 500.0);  // hidden
    // Checked before the longer layers are added, since their lengths would hide a wrong
    // contribution from the layer without a result.
    EXPECT_EQ (roll->getTimelineLengthBeats(), 64);
    addLayer (3, true, 150.0);
    addLayer (4, true, 200.0);
    EXPECT_EQ (roll->getTimelineLengthBeats(), 232);

    processor->scanLayers.clear();
}

// ---- scan-layer reset -------------------------------------------------------------------------

TEST_F (RollProcessorTest, ClearScanLayersEmptiesTheListAndTheScanFlag)
{
    roll->clearScanLayers();  // headless: nothing to clear

    bind();
    // The test keeps its own shared pointers, so the stop counts can still be read after the list
    // has let go of its layers.
    auto a = std::make_shared<FakeScanAnalyzer> (true, 40.0);
    auto b = std::make_shared<FakeScanAnalyzer> (true, 80.0);
    processor->scanLayers.layers.push_back ({ 1, a, {}, false });
    processor->scanLayers.layers.push_back ({ 2, b, {}, false });
    // Layer 2 is both in the list and the current analyzer. The checks below expect a single stop
    // for it, so a reset that stopped the list and then the current one again would fail.
    processor->scanLayers.activeLayerId = 2;
    processor->scanLayers.setCurrent (b);
    processor->scanRunning.store (true);

    roll->clearScanLayers();
    EXPECT_TRUE (processor->scanLayers.layers.empty());
    // An id of -1 means that no layer is active.
    EXPECT_EQ (processor->scanLayers.activeLayerId, -1);
    EXPECT_EQ (a->stops, 1);
    EXPECT_EQ (b->stops, 1);
    EXPECT_FALSE (processor->scanRunning.load());
    EXPECT_EQ (roll->activeAnalyzer, nullptr);

    // The roll holds its list pointer separately from its processor pointer. Clearing the scan
    // flag must depend on the processor alone, not on there being a list to empty.
    roll->scanLayers = nullptr;  // a processor without a list bound: the flag is still cleared
    processor->scanRunning.store (true);
    roll->clearScanLayers();
    EXPECT_FALSE (processor->scanRunning.load());
}

// ---- playback start line ----------------------------------------------------------------------

struct StartLineCase
{
    const char* what;
    bool bound;
    bool setting;
    double startBeat;
    // Beat of another marker. The start line is left out when it falls on practically the same
    // beat: a difference of 1.0e-7 counts as the same, 0.5 does not.
    double skipBeat;
    float viewStart;
    bool drawn;
};

class RollStartLineTest : public RollProcessorTest, public ::testing::WithParamInterface<StartLineCase>
{
};

TEST_P (RollStartLineTest, DrawsWhereThePlaybackStarted)
{
    const auto c = GetParam();
    if (c.bound)
        bind();
    AppSettings::getInstance().showStartLine = c.setting;
    processor->playStartBeat.store (c.startBeat);
    roll->viewStartBeat = c.viewStart;

    // The image starts fully transparent, so a pixel with any alpha was painted by the call under
    // test.
    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    // The drawing area leaves out the keyboard on the left and the header on top, which is why the
    // line has to begin at the header's lower edge.
    const juce::Rectangle<float> area (static_cast<float> (roll->keyboardWidth), static_cast<float> (roll->headerHeight),
                                       static_cast<float> (roll->getWidth() - roll->keyboardWidth),
                                       static_cast<float> (roll->getHeight() - roll->headerHeight));
    {
        // The inner block ends the graphics context before the pixels are read, so pending drawing
        // has reached the image by then.
        juce::Graphics g (image);
        roll->drawStartLine (g, area, c.skipBeat, 2.0f);
    }

    // The whole image is counted, not just the expected column, so a line drawn in the wrong place
    // also fails the cases that expect none.
    int painted = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    if (! c.drawn)
    {
        EXPECT_EQ (painted, 0) << c.what;
        return;
    }

    // A dashed line (3 on, 5 off) at the start beat's x, from the area's top to the bottom.
    const int x = static_cast<int> (std::floor (roll->beatToX (c.startBeat)));
    const int top = roll->headerHeight;
    // A line at a fractional x can spread over two neighbouring columns, so the stronger alpha of
    // the two is taken.
    auto columnAlpha = [&] (int y) { return std::max (image.getPixelAt (x, y).getAlpha(), image.getPixelAt (x + 1, y).getAlpha()); };
    EXPECT_GT (columnAlpha (top + 1), 0) << c.what;
    // The upper bound of 115 out of 255 keeps the line translucent, at most about 45 percent
    // opaque.
    EXPECT_LE (columnAlpha (top + 1), 115) << c.what;
    // The dash pattern repeats every 8 pixels: offset 5 lies in the first gap, offset 9 is one
    // pixel into the second dash, and 8 x 50 + 1 = 401 is one pixel into the 51st dash.
    EXPECT_EQ (columnAlpha (top + 5), 0) << c.what;
    EXPECT_GT (columnAlpha (top + 9), 0) << c.what;
    EXPECT_GT (columnAlpha (top + 8 * 50 + 1), 0) << c.what;
    EXPECT_EQ (columnAlpha (top - 2), 0) << c.what;
    EXPECT_EQ (image.getPixelAt (x + 10, top + 1).getAlpha(), 0) << c.what;
}

// A start at beat 0 is valid and drawn, while a negative start means there is none. With the view
// starting at beat 8, beat 4 is off to the left; without a processor there is no start beat to
// read.
INSTANTIATE_TEST_SUITE_P (Cases, RollStartLineTest,
                          ::testing::Values (StartLineCase { "drawn", true, true, 4.0, -1.0, 0.0f, true },
                                             StartLineCase { "at beat 0", true, true, 0.0, -1.0, 0.0f, true },
                                             StartLineCase { "another marker elsewhere", true, true, 4.0, 4.5, 0.0f, true },
                                             StartLineCase { "another marker there", true, true, 4.0, 4.0 + 1.0e-7, 0.0f, false },
                                             StartLineCase { "no start", true, true, -1.0, -1.0, 0.0f, false },
                                             StartLineCase { "beyond the timeline", true, true, 5000.0, -1.0, 0.0f, false },
                                             StartLineCase { "left of the view", true, true, 4.0, -1.0, 8.0f, false },
                                             StartLineCase { "setting off", true, false, 4.0, -1.0, 0.0f, false },
                                             StartLineCase { "headless", false, true, 4.0, -1.0, 0.0f, false }));

} // namespace
} // namespace tq::test
