// The sketch's scale, view, tool and look attributes: writing order and forms, load defaults,
// clamps, derived values and the collections.

#include "processor/state/SketchViewState.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

using namespace tq;

// Indentation and the XML declaration are left out, so a whole document can be compared with one
// string literal and a changed attribute order shows up as a failure.
juce::String singleLine (const juce::XmlElement& e)
{
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Every group in document order.
juce::String writeAll (const SketchViewState& v, int assignWidthSource)
{
    // Attributes appear in the text in the order they were first set, so the order of the calls
    // below fixes the order of the groups. Swapping two calls breaks the fixed text in
    // DefaultStateWritesFixedTextInOrder even though the values stay the same.
    juce::XmlElement root ("Tonquill");
    writeScaleViewAttributes (v, assignWidthSource, root);
    writeToolGridAttributes (v, root);
    writePanelAttributes (v, root);
    writeGeneratorAttributes (v, root);
    writeLookVideoAndCollections (v, root);
    writeCustomNoteSettings (v, root);
    writeTuneSnapAttributes (v, root);
    return singleLine (root);
}

// Every group in the loader's order.
int readAll (const juce::XmlElement& root, SketchViewState& v)
{
    // The width source is not a member of the state. It goes into the writers as an argument and
    // comes back as a return value, so it has to be carried beside the state here and in each
    // check.
    const int assignWidthSource = readScaleViewAttributes (root, v);
    readTuneSnapAttributes (root, v);
    readLookVideoAndCollections (root, v);
    readToolAndPanelAttributes (root, v);
    readGeneratorAttributes (root, v);
    return assignWidthSource;
}

// An ASSERT cannot be used in a function that returns a value, so a parse failure is only recorded
// and null is handed back. The tests that dereference the result therefore assert on the pointer
// first.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

// A state with every value away from its default.
SketchViewState fullState()
{
    // Used in two ways: as the source for the round trip, and as a dirty starting point for loads.
    // In the second use a reader that leaves a member untouched is caught, because the old value
    // differs from the expected default.
    SketchViewState v;
    v.gridTuningOn = true;
    v.gridTuningEdo = 31;
    v.gridTuningRoot = 4;
    v.scaleHighlight = true;
    v.scaleRoot = 10;
    v.scaleMode = 14;
    // When scaleFlats is absent from a document it is worked out from the key: the spelling with
    // fewer accidentals wins and a tie goes to sharps. D flat major has 5 flats against 7 sharps
    // for C sharp major, so root 1 loads as flats.
    v.scaleFlats = true;
    v.scaleLock = true;
    // A document without this attribute gets a derived value: true if the root or the mode is not
    // zero or the highlight is on. Root 2 alone is enough, while root 0, mode 0 and no highlight
    // give false.
    v.scaleKeyChosen = true;
    v.scaleFold = true;
    v.scalePredictor = true;
    v.viewScrollX = 123.456f;
    v.viewScrollY = 70.1f;
    v.viewZoomX = 3.3f;
    v.viewZoomY = 7.77f;
    v.exprPanelOpen = true;
    // The sum is 0.30000000000000004 as a double, not 0.3, so the long form of a number is
    // exercised as well as the short ones.
    v.joinLen = 0.1 + 0.2;
    v.joinRand = true;
    v.joinRMin = 0.05;
    v.joinRMax = 2.5;
    v.noteWidthFactor = 0.6f;
    v.pitchPointSize = 12.5f;
    v.playheadColor = 0xFF00FF00;
    v.playheadOpacity = 0.8f;
    v.playheadThickness = 3.0f;
    v.spaceBarDAW = true;

    v.uiTool = 4;
    v.uiTriplet = true;
    v.uiGridFixed = 3;
    v.uiGridDotted = true;
    v.uiGridVis = false;
    v.uiGridOp = 0.3f;
    v.uiClean = true;
    v.uiLinkPanel = true;
    v.uiReveal = true;
    v.uiFollow = 2;
    v.uiMarker = 16.25;
    v.uiExprH = 220;
    v.uiExprTab = 3;
    v.uiEDO = 19;
    v.uiTab = 1;
    v.uiRampD = 9.5;
    v.uiRampT = 0.125;
    v.uiRampExt = true;
    v.uiRampEnd = true;
    v.uiStrumAmt = 0.0625;
    v.uiStrumDir = 1;
    v.uiStrumKeep = false;
    v.uiNoteLen = 0.5;
    v.uiKbOctave = 5;

    v.savedDesigns = { { "Warm", 0xFFFF8800, 0xFF880000, true }, { "Plain", 0xFF112233, 0xFF445566, false } };
    v.autoColor = false;
    v.exprPitchGlobal = true;
    v.exprPitchMin = 36.0;
    v.exprPitchMax = 96.5;
    v.exprPitchHz = true;
    // Stop colours are signed 32-bit values, and 0xFFFF0000 does not fit without the cast, which
    // brace initialisation would reject as narrowing. The second gradient has no stops, so an
    // empty child list has to survive the round trip too.
    v.savedExprGrads = { { "Fire", { { 0.0f, -1 }, { 0.33f, static_cast<std::int32_t> (0xFFFF0000) } } },
                         { "Empty", {} } };
    // The keys are inserted out of order on purpose: the element is written by ascending note
    // number. This entry also holds a colour while its colour flag is off; such a colour is not
    // written, so it cannot come back.
    v.customNoteSettings[64] = { "Snare", false, 0xFF112233 };
    v.customNoteSettings[36] = { "Kick", true, 0xFF0000FF };
    v.customNoteSettings[127] = { "", true, 0x80FFFFFF };

    v.videoPath = "/clips/take one.mp4";
    v.videoAnchorBeat = 4.0;
    v.videoAnchorSec = 1.5;
    v.videoFps = 29.97;
    v.videoTimeOffset = -0.25;
    v.videoOnTop = false;
    v.videoMarkers = { { 2.5, "Drop" }, { 10.0, "" } };

    v.tuneSnapOn = true;
    v.tuneSnapIdx = 3;
    v.tuneSnapHz = 432.0;
    v.tuneRootSrc = 2;
    return v;
}

// Writes, loads into a fresh state and writes again. Comparing the two texts covers every written
// value without naming each member, so a new attribute is covered once fullState gives it a value
// other than its default.
TEST (SketchViewState, RoundTripWritesTheSameDocument)
{
    const auto first = writeAll (fullState(), 3);
    auto xml = parse (first);
    ASSERT_NE (xml, nullptr);

    SketchViewState loaded;
    EXPECT_EQ (readAll (*xml, loaded), 3);
    // Equal texts cannot reveal a member that the writers leave out, nor a number shortened the
    // same way both times. The direct checks below and the fixed text tests cover those sides.
    EXPECT_EQ (writeAll (loaded, 3), first);

    // Single-precision members come back exactly.
    EXPECT_EQ (loaded.viewZoomY, 7.77f);
    // Access through at() throws when an element is missing, so a lost gradient or stop fails the
    // test instead of reading past the end.
    EXPECT_EQ (loaded.savedExprGrads.at (0).stops.at (1).p, 0.33f);
    EXPECT_EQ (loaded.playheadColor, 0xFF00FF00u);
    ASSERT_EQ (loaded.customNoteSettings.size(), 3u);
    EXPECT_EQ (loaded.customNoteSettings.at (127).colour, 0x80FFFFFFu);
    EXPECT_EQ (loaded.customNoteSettings.at (64).name, "Snare");
    EXPECT_FALSE (loaded.customNoteSettings.at (64).hasColour);
    ASSERT_EQ (loaded.videoMarkers.size(), 2u);
    EXPECT_EQ (loaded.videoMarkers[0].label, "Drop");

    // Stored scale index 14 is kept; the description uses the last row (Blues) on B flat.
    EXPECT_EQ (loaded.scaleMode, 14);
    EXPECT_TRUE (loaded.scaleInfo.enabled);
    // Bit n of the mask stands for the note n semitones above the root. 0x4E9 has bits 0, 3, 5, 6,
    // 7 and 10 set, and it is not rotated for root 10.
    EXPECT_EQ (loaded.scaleInfo.mask, 0x4E9);
    EXPECT_EQ (loaded.scaleInfo.root, 10);
    // Letters count from C as 0, so 6 is B, and an accidental of -1 lowers it to B flat, which is
    // semitone 10.
    EXPECT_EQ (loaded.scaleInfo.rootLetter, 6);
    EXPECT_EQ (loaded.scaleInfo.rootAccidental, -1);
}

// Pins the stored format itself: names, order and number forms. Colours are written as signed
// decimals, so -278748 is 0xFFFBBF24 minus 2 to the 32nd. Floats are widened to double first,
// which is why 5.12f appears as 5.119999885559082. The expression tab, the tune root source, the
// video group and the collections write nothing in their default state.
TEST (SketchViewState, DefaultStateWritesFixedTextInOrder)
{
    const juce::String expected =
        "<Tonquill gridTuningOn=\"0\" gridTuningEdo=\"12\" gridTuningRoot=\"0\" scaleHighlight=\"0\""
        " scaleRoot=\"0\" scaleMode=\"0\" scaleFlats=\"0\" scaleLock=\"0\" scaleKeyChosen=\"0\""
        " scaleFold=\"0\" scalePredictor=\"0\" viewScrollX=\"0.0\" viewScrollY=\"55.0\" viewZoomX=\"2.0\""
        " viewZoomY=\"5.119999885559082\" exprPanelOpen=\"0\" joinLen=\"0.5\" joinRand=\"0\""
        " joinRMin=\"0.01\" joinRMax=\"1.0\" noteWidthFactor=\"0.3499999940395355\" assignWidthSrc=\"2\""
        " pitchPointSize=\"10.0\" playheadColor=\"-278748\" playheadOpacity=\"1.0\""
        " playheadThickness=\"2.0\" spaceBarDAW=\"0\""
        " uiTool=\"0\" uiTriplet=\"0\" uiGridFixed=\"-1\" uiGridDotted=\"0\" uiGridVis=\"1\""
        " uiGridOp=\"0.5\" uiClean=\"0\""
        " uiLinkPanel=\"0\" uiReveal=\"0\" uiFollow=\"0\" uiMarker=\"0.0\" uiExprH=\"150\" uiEDO=\"12\""
        " uiTab=\"0\""
        " uiRampD=\"7.0\" uiRampT=\"0.25\" uiRampExt=\"0\" uiRampEnd=\"0\" uiStrumAmt=\"0.125\""
        " uiStrumDir=\"0\" uiStrumKeep=\"1\" uiNoteLen=\"1.0\" uiKbOctave=\"3\""
        " autoColor=\"1\" exprPitchGlobal=\"0\" exprPitchMin=\"0.0\" exprPitchMax=\"127.0\""
        " exprPitchHz=\"0\""
        " tuneSnapOn=\"0\" tuneSnapIdx=\"0\" tuneSnapHz=\"440.0\"/>";
    EXPECT_EQ (writeAll (SketchViewState(), 2), expected);
}

TEST (SketchViewState, CollectionsAndVideoWriteFixedText)
{
    // Only the three writers called below take part, so the expected text stays short. Two of the
    // three notes go in after note 64, yet they come out before it.
    SketchViewState v;
    v.savedDesigns = { { "Warm", 0xFFFF8800, 0xFF0000FF, true } };
    v.savedExprGrads = { { "Fire", { { 0.0f, -1 }, { 1.0f, static_cast<std::int32_t> (0xFFFF0000) } } } };
    v.videoPath = "/clips/take.mp4";
    v.videoAnchorBeat = 4.0;
    v.videoFps = 25.0;
    v.videoOnTop = false;
    v.videoMarkers = { { 2.5, "Drop" } };
    v.customNoteSettings[64] = { "Snare", false, 0xFF112233 };
    v.customNoteSettings[60] = { "", true, 0xFF0000FF };
    // An entry with nothing set is still written, as an element with just its note number, so its
    // presence in the map is kept.
    v.customNoteSettings[61] = {};
    // Zero is a real choice here and must be written. The value that stands for an absent
    // attribute is -1, so a writer that skipped zero would turn 0 into -1 on the next load.
    v.tuneRootSrc = 0;

    juce::XmlElement root ("Tonquill");
    writeLookVideoAndCollections (v, root);
    writeCustomNoteSettings (v, root);
    writeTuneSnapAttributes (v, root);

    // The tune snap attributes are set last but stand in the opening tag, since XML puts
    // attributes ahead of child elements. Among the children the call order shows. As an example
    // of the colour form, 0xFFFF8800 is 0x7800 below 2 to the 32nd, hence -30720.
    const juce::String expected =
        "<Tonquill autoColor=\"1\" exprPitchGlobal=\"0\" exprPitchMin=\"0.0\" exprPitchMax=\"127.0\""
        " exprPitchHz=\"0\" videoPath=\"/clips/take.mp4\" videoAnchorBeat=\"4.0\" videoAnchorSec=\"0.0\""
        " videoFps=\"25.0\" videoTimeOffset=\"0.0\" videoOnTop=\"0\""
        " tuneSnapOn=\"0\" tuneSnapIdx=\"0\" tuneSnapHz=\"440.0\" tuneRootSrc=\"0\">"
        "<SavedDesigns><Design name=\"Warm\" colA=\"-30720\" colB=\"-16776961\" grad=\"1\"/></SavedDesigns>"
        "<videoMarkers><m t=\"2.5\" label=\"Drop\"/></videoMarkers>"
        "<SavedExprGrads><ExprGrad name=\"Fire\"><S p=\"0.0\" c=\"-1\"/><S p=\"1.0\" c=\"-65536\"/></ExprGrad>"
        "</SavedExprGrads>"
        "<CustomNoteSettings><CNS nn=\"60\" autoCol=\"1\" col=\"-16776961\"/><CNS nn=\"61\"/>"
        "<CNS nn=\"64\" name=\"Snare\"/></CustomNoteSettings></Tonquill>";
    EXPECT_EQ (singleLine (root), expected);
}

TEST (SketchViewState, VideoWithoutMarkersStillWritesTheirElement)
{
    SketchViewState v;
    v.videoPath = "/v.mp4";
    juce::XmlElement root ("Tonquill");
    writeLookVideoAndCollections (v, root);
    // Must stop the test on failure, because the next line dereferences the same lookup.
    ASSERT_NE (root.getChildByName ("videoMarkers"), nullptr);
    EXPECT_EQ (root.getChildByName ("videoMarkers")->getNumChildElements(), 0);
}

TEST (SketchViewState, EmptyDocumentLoadsTheMemberDefaults)
{
    // Starts from a filled state, since a fresh one would pass even if a reader skipped members
    // whose attributes are absent.
    SketchViewState v = fullState();
    const auto designs = v.savedDesigns;
    auto xml = parse ("<Tonquill/>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (readAll (*xml, v), 0);

    // Absent lists stay as they were; everything else takes its default.
    ASSERT_EQ (v.savedDesigns.size(), designs.size());
    EXPECT_EQ (v.savedDesigns[0].name, designs[0].name);
    EXPECT_EQ (v.savedExprGrads.size(), 2u);
    // Custom notes are emptied when their element is absent, unlike the saved designs and
    // gradients above, which keep their old entries.
    EXPECT_TRUE (v.customNoteSettings.empty());
    EXPECT_TRUE (v.videoPath.isEmpty());
    EXPECT_TRUE (v.videoMarkers.empty());

    // The two kept lists have to go before the comparison, or their elements would make the text
    // differ from that of a fresh state.
    v.savedDesigns.clear();
    v.savedExprGrads.clear();
    EXPECT_EQ (writeAll (v, 0), writeAll (SketchViewState(), 0));
    EXPECT_FALSE (v.scaleInfo.enabled);
    EXPECT_EQ (v.scaleInfo.mask, 0);
    EXPECT_EQ (v.scaleInfo.rootLetter, 0);
}

struct LoadCase
{
    // Doubles as the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    const char* xml;
    // An ASSERT inside one of these functions returns only from that function. That is enough here
    // because the check is the last step of the test.
    std::function<void (const SketchViewState&, int assignWidthSource)> check;
};

class SketchViewStateLoad : public ::testing::TestWithParam<LoadCase>
{
};

// Each document is read over fullState, so a row tests two things at once: what its attributes
// load as, and that values from the earlier state do not leak through.
TEST_P (SketchViewStateLoad, ReadsAsDocumented)
{
    const auto& c = GetParam();
    auto xml = parse (c.xml);
    ASSERT_NE (xml, nullptr);
    SketchViewState v = fullState();
    const int assign = readAll (*xml, v);
    c.check (v, assign);
}

// The root tag is T here and Tonquill elsewhere, so the readers must not depend on its name. Each
// row lists just the attributes it is about; the readers still run over all groups, which lets
// derived values such as scaleInfo settle.
const LoadCase loadCases[] = {
    { "ScaleModeStoredAsReadButClampedForLookups", R"(<T scaleMode="14" scaleHighlight="1"/>)",
      [] (const SketchViewState& v, int) {
          EXPECT_EQ (v.scaleMode, 14);
          EXPECT_EQ (v.scaleInfo.mask, 0x4E9);
      } },
    { "NegativeScaleModeUsesTheFirstRow", R"(<T scaleMode="-3" scaleHighlight="1"/>)",
      [] (const SketchViewState& v, int) {
          EXPECT_EQ (v.scaleMode, -3);
          // The negative index is clamped to 0 for the lookup alone. 0xAB5 has bits 0, 2, 4, 5, 7,
          // 9 and 11 set, the steps of a major scale.
          EXPECT_EQ (v.scaleInfo.mask, 0xAB5);
      } },
    { "DescriptionMaskEmptyWhileHighlightOff", R"(<T scaleMode="3" scaleRoot="2"/>)",
      [] (const SketchViewState& v, int) {
          EXPECT_FALSE (v.scaleInfo.enabled);
          EXPECT_EQ (v.scaleInfo.mask, 0);
          // The root is filled in even while the highlight is off; only the mask is withheld.
          EXPECT_EQ (v.scaleInfo.root, 2);
      } },
    { "KeyChosenDerivedFromRoot", R"(<T scaleRoot="2"/>)",
      [] (const SketchViewState& v, int) { EXPECT_TRUE (v.scaleKeyChosen); } },
    { "KeyChosenDerivedFromMode", R"(<T scaleMode="3"/>)",
      [] (const SketchViewState& v, int) { EXPECT_TRUE (v.scaleKeyChosen); } },
    { "KeyChosenDerivedFromHighlight", R"(<T scaleHighlight="1"/>)",
      [] (const SketchViewState& v, int) { EXPECT_TRUE (v.scaleKeyChosen); } },
    { "NoKeyChosenForCMajorWithoutHighlight", R"(<T scaleRoot="0" scaleMode="0" scaleHighlight="0"/>)",
      [] (const SketchViewState& v, int) { EXPECT_FALSE (v.scaleKeyChosen); } },
    { "KeyChosenAsStoredWhenPresent", R"(<T scaleRoot="2" scaleKeyChosen="0"/>)",
      [] (const SketchViewState& v, int) { EXPECT_FALSE (v.scaleKeyChosen); } },
    { "FlatsDerivedForBFlatMajor", R"(<T scaleRoot="10" scaleHighlight="1"/>)",
      [] (const SketchViewState& v, int) {
          // B flat major has 2 flats, while the same key spelled from A sharp would need 10
          // sharps, so flats win.
          EXPECT_TRUE (v.scaleFlats);
          EXPECT_EQ (v.scaleInfo.rootLetter, 6);
          EXPECT_EQ (v.scaleInfo.rootAccidental, -1);
          EXPECT_TRUE (v.scaleInfo.preferFlats);
      } },
    { "FlatsDerivedForDFlatMajor", R"(<T scaleRoot="1"/>)",
      [] (const SketchViewState& v, int) { EXPECT_TRUE (v.scaleFlats); } },
    { "SharpsOnTheTieOfFSharpMajor", R"(<T scaleRoot="6"/>)",
      [] (const SketchViewState& v, int) {
          // F sharp major has 6 sharps and G flat major 6 flats. The tie goes to sharps, so
          // semitone 6 is spelled as F with a raised accidental.
          EXPECT_FALSE (v.scaleFlats);
          EXPECT_EQ (v.scaleInfo.rootAccidental, 1);
      } },
    // A flat major (4 flats) against G sharp minor (5 sharps) for the blues row.
    { "FlatsDerivedWithModeClampedBelow", R"(<T scaleRoot="8" scaleMode="-5"/>)",
      [] (const SketchViewState& v, int) { EXPECT_TRUE (v.scaleFlats); } },
    { "SharpsDerivedWithModeClampedAbove", R"(<T scaleRoot="8" scaleMode="99"/>)",
      [] (const SketchViewState& v, int) { EXPECT_FALSE (v.scaleFlats); } },
    { "FlatsAsStoredWhenPresent", R"(<T scaleRoot="10" scaleFlats="0"/>)",
      [] (const SketchViewState& v, int) {
          EXPECT_FALSE (v.scaleFlats);
          // A stored 0 beats the derivation that would have picked flats, and semitone 10 becomes
          // A sharp, hence an accidental of +1.
          EXPECT_EQ (v.scaleInfo.rootAccidental, 1);
      } },
    { "FlagsReadFromTheirFirstLetter", R"(<T scaleLock="yes" scaleFold="True" spaceBarDAW=" 1" uiClean="no"/>)",
      [] (const SketchViewState& v, int) {
          // Leading blanks are skipped and the first character decides: 1, t or y in either case
          // count as true, so "yes", "True" and " 1" are on and "no" is off.
          EXPECT_TRUE (v.scaleLock);
          EXPECT_TRUE (v.scaleFold);
          EXPECT_TRUE (v.spaceBarDAW);
          EXPECT_FALSE (v.uiClean);
      } },
    { "AssignWidthSourceReturnedUnclamped", R"(<T assignWidthSrc="7"/>)",
      [] (const SketchViewState&, int assign) { EXPECT_EQ (assign, 7); } },
    { "PlayheadColourReadAsSignedDecimal", R"(<T playheadColor="-16776961"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.playheadColor, 0xFF0000FFu); } },
    { "EdoZeroLoadsOne", R"(<T uiEDO="0"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiEDO, 1); } },
    { "EdoAboveRangeLoads128", R"(<T uiEDO="500"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiEDO, 128); } },
    { "EdoInRangeKept", R"(<T uiEDO="53"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiEDO, 53); } },
    { "TabFiveLoadsOne", R"(<T uiTab="5"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiTab, 1); } },
    { "NegativeTabLoadsZero", R"(<T uiTab="-2"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiTab, 0); } },
    { "ExpressionHeightStoredAsRead", R"(<T uiExprH="40"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiExprH, 40); } },
    { "ExpressionLaneTabClampedToTheFourNoteLanes", R"(<T uiExprTab="9"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiExprTab, 3); } },
    { "ControllerLaneTabKeepsItsLane", R"(<T uiExprTab="4" uiExprCc="7"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiExprTab, 4); EXPECT_EQ (v.uiExprCc, 7); } },
    { "ControllerLaneTabWithoutItsLaneReadsVelocity", R"(<T uiExprTab="4"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiExprTab, 0); EXPECT_EQ (v.uiExprCc, -1); } },
    { "LaneIdWithANoteLaneTabIsDropped", R"(<T uiExprTab="2" uiExprCc="7"/>)",
      [] (const SketchViewState& v, int) { EXPECT_EQ (v.uiExprTab, 2); EXPECT_EQ (v.uiExprCc, -1); } },
    { "AbsentRootSourceLoadsMinusOne", R"(<T tuneSnapOn="1"/>)",
      [] (const SketchViewState& v, int) {
          EXPECT_EQ (v.tuneRootSrc, -1);
          EXPECT_TRUE (v.tuneSnapOn);
          EXPECT_EQ (v.tuneSnapHz, 440.0);
      } },
    { "CustomNoteOutsideRangeSkipped",
      R"(<T><CustomNoteSettings><CNS nn="128" name="x"/><CNS nn="-1" name="y"/><CNS name="z"/>)"
      R"(<CNS nn="0" name="Low"/></CustomNoteSettings></T>)",
      [] (const SketchViewState& v, int) {
          // Valid notes run from 0 to 127, so 128 and -1 leave no entry. The size also shows that
          // the three notes of the earlier state are gone: the list is replaced, not merged.
          ASSERT_EQ (v.customNoteSettings.size(), 1u);
          EXPECT_EQ (v.customNoteSettings.at (0).name, "Low");
          EXPECT_FALSE (v.customNoteSettings.at (0).hasColour);
      } },
    { "CustomNoteColourFallsBackToColA",
      R"(<T><CustomNoteSettings><CNS nn="60" autoCol="1" colA="-16776961"/>)"
      R"(<CNS nn="61" autoCol="1"/><CNS nn="62" autoCol="1" col="-65536" colA="-16776961"/>)"
      R"(</CustomNoteSettings></T>)",
      [] (const SketchViewState& v, int) {
          // The colour is taken from col, then from colA, then from a fixed default. Note 60 has
          // only colA, note 61 has neither, and note 62 has both and uses col.
          EXPECT_EQ (v.customNoteSettings.at (60).colour, 0xFF0000FFu);
          EXPECT_EQ (v.customNoteSettings.at (61).colour, 0xFF22C55Eu);
          EXPECT_EQ (v.customNoteSettings.at (62).colour, 0xFFFF0000u);
          EXPECT_TRUE (v.customNoteSettings.at (60).hasColour);
      } },
    { "CustomNoteChildrenReadWhateverTheirTag",
      R"(<T><CustomNoteSettings><Row nn="5" name="Five"/></CustomNoteSettings></T>)",
      [] (const SketchViewState& v, int) {
          ASSERT_EQ (v.customNoteSettings.size(), 1u);
          EXPECT_EQ (v.customNoteSettings.at (5).name, "Five");
      } },
    { "DesignsReplacedWhenPresent",
      R"(<T><SavedDesigns><Design name="One" grad="1"/><Other/></SavedDesigns></T>)",
      [] (const SketchViewState& v, int) {
          // Every child counts as a design whatever its tag, and missing attributes get defaults,
          // so the bare Other element becomes a full second entry.
          ASSERT_EQ (v.savedDesigns.size(), 2u);
          EXPECT_EQ (v.savedDesigns[0].name, "One");
          EXPECT_TRUE (v.savedDesigns[0].gradient);
          EXPECT_EQ (v.savedDesigns[1].name, "Design");
          EXPECT_EQ (v.savedDesigns[1].colourA, 0xFF22C55Eu);
          EXPECT_EQ (v.savedDesigns[1].colourB, 0xFF16A34Au);
          EXPECT_FALSE (v.savedDesigns[1].gradient);
      } },
    { "EmptyDesignsElementEmptiesTheList", R"(<T><SavedDesigns/></T>)",
      [] (const SketchViewState& v, int) { EXPECT_TRUE (v.savedDesigns.empty()); } },
    { "GradientsReplacedWithStopsOfAnyTag",
      R"(<T><SavedExprGrads><G><S p="0.25"/><X c="5" p="0.75"/></G></SavedExprGrads></T>)",
      [] (const SketchViewState& v, int) {
          ASSERT_EQ (v.savedExprGrads.size(), 1u);
          const auto& g = v.savedExprGrads[0];
          EXPECT_EQ (g.name, "Gradient");
          ASSERT_EQ (g.stops.size(), 2u);
          EXPECT_EQ (g.stops[0].p, 0.25f);
          // A stop without a colour loads as -1, which is opaque white, 0xFFFFFFFF.
          EXPECT_EQ (g.stops[0].c, -1);
          EXPECT_EQ (g.stops[1].c, 5);
      } },
    { "VideoValuesAndMarkersAlwaysSet",
      R"(<T videoPath="/a.mp4" videoFps="24"><videoMarkers><x t="3" label="A"/><m/></videoMarkers></T>)",
      [] (const SketchViewState& v, int) {
          EXPECT_EQ (v.videoPath, "/a.mp4");
          EXPECT_EQ (v.videoFps, 24.0);
          // The attribute is absent and the earlier state held 4.0, so zero shows that the whole
          // video group is reset on each load.
          EXPECT_EQ (v.videoAnchorBeat, 0.0);
          EXPECT_EQ (v.videoTimeOffset, 0.0);
          EXPECT_TRUE (v.videoOnTop);
          ASSERT_EQ (v.videoMarkers.size(), 2u);
          EXPECT_EQ (v.videoMarkers[0].time, 3.0);
          EXPECT_EQ (v.videoMarkers[0].label, "A");
          EXPECT_EQ (v.videoMarkers[1].time, 0.0);
      } },
    { "NumbersReadAsDoubles", R"(<T joinLen="0.3" uiMarker="12.75" exprPitchMax="100.5" uiRampT="abc"/>)",
      [] (const SketchViewState& v, int) {
          // Equality with the literal holds only if the text is read as a double; going through a
          // float would give about 0.30000001.
          EXPECT_EQ (v.joinLen, 0.3);
          EXPECT_EQ (v.uiMarker, 12.75);
          EXPECT_EQ (v.exprPitchMax, 100.5);
          // Text that is present but is not a number gives 0.0, not the default of 0.25, which is
          // kept for an absent attribute.
          EXPECT_EQ (v.uiRampT, 0.0);
      } },
};

INSTANTIATE_TEST_SUITE_P (Cases, SketchViewStateLoad, ::testing::ValuesIn (loadCases),
                          [] (const ::testing::TestParamInfo<LoadCase>& info) { return std::string (info.param.name); });

}  // namespace
