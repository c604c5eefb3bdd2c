#include "extract/ExtractNoteReader.h"

#include "model/xml/NoteXml.h"

#include "model/xml/ModelXmlFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tq::extract
{
namespace
{

std::unique_ptr<juce::XmlElement> xml(const std::string& text)
{
    return juce::parseXML(juce::String(text));
}

NoteData parse(const std::string& text)
{
    return parseSketchNote(*xml(text));
}

// Parses and validates with a fresh budget; the reason when refused, else "".
std::string check(const std::string& text, NoteData* out = nullptr)
{
    NoteData n = parse(text);
    std::int64_t budget = kCurvePointBudget;
    std::string reason;
    const bool ok = validateSketchNote(n, budget, reason);
    if (out != nullptr)
        *out = n;
    return ok ? std::string() : reason;
}

std::string repeated(const std::string& element, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += element;
    return s;
}

TEST(ExtractNoteReader, NoteWithoutAttributesReadsTheDefaults)
{
    const NoteData n = parse("<Note/>");
    EXPECT_EQ(n.nn, 60);
    EXPECT_EQ(n.start, 0.0);
    EXPECT_EQ(n.len, 1.0);
    EXPECT_EQ(n.vel, 100);
    EXPECT_EQ(n.relVel, 64);
    EXPECT_FALSE(n.customCol);
    EXPECT_EQ(n.exprCCLane, -1);
}

TEST(ExtractNoteReader, ReadsTheRichNoteAsTheModelWritesIt)
{
    const NoteData rich = testxml::makeRichNote();
    NoteData n = parseSketchNote(*writeNotesXml(rich));
    testxml::expectStoredNotesEqual(n, rich);
    std::int64_t budget = kCurvePointBudget;
    std::string reason;
    ASSERT_TRUE(validateSketchNote(n, budget, reason)) << reason;
    testxml::expectStoredNotesEqual(n, rich);
}

TEST(ExtractNoteReader, KeepsShortLengthsThatTheInstrumentWouldRaise)
{
    NoteData n;
    EXPECT_EQ(check("<Note len=\"0.001\"/>", &n), "");
    EXPECT_EQ(n.len, 0.001);
}

TEST(ExtractNoteReader, OriginRepairFlagsTheTrailingFlatPoint)
{
    const NoteData n = parse("<Note><PP t=\"1\" p=\"0\"/><PP t=\"0\" p=\"2\"/></Note>");
    ASSERT_EQ(n.PP.size(), 2u);
    EXPECT_EQ(n.PP[0].t, 0.0);
    EXPECT_EQ(n.PP[1].org, 1);

    const NoteData flat = parse("<Note><PP t=\"0\" p=\"0\"/><PP t=\"1\" p=\"0\"/></Note>");
    EXPECT_EQ(flat.PP[1].org, 0);
}

TEST(ExtractNoteReader, LfoAnchorsAreRelinkedByTime)
{
    // ai0 names the point at 0.5 although the region starts at 0.25: moved to the point at 0.25.
    NoteData n = parse("<Note><PP t=\"0\" p=\"0\"/><PP t=\"0.25\" p=\"1\"/><PP t=\"0.5\" p=\"2\"/>"
                       "<PP t=\"0.75\" p=\"1\"/><LFO t0=\"0.25\" t1=\"0.75\" ai0=\"2\" ai1=\"3\"/></Note>");
    EXPECT_EQ(n.LFO[0].ai0, 1);
    EXPECT_EQ(n.LFO[0].ai1, 3);

    // No point at the region's start: both unlinked.
    n = parse("<Note><PP t=\"0\" p=\"0\"/><PP t=\"0.75\" p=\"1\"/><LFO t0=\"0.3\" t1=\"0.75\" ai0=\"0\" ai1=\"1\"/></Note>");
    EXPECT_EQ(n.LFO[0].ai0, -1);
    EXPECT_EQ(n.LFO[0].ai1, -1);

    n = parse("<Note><PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"1\"/><PP t=\"1\" p=\"1\"/>"
              "<Chop rs=\"0.5\" re=\"1\" ra0=\"7\" ra1=\"2\"/></Note>");
    EXPECT_EQ(n.chopSettings.ra0, 1);
    EXPECT_EQ(n.chopSettings.ra1, 2);
}

TEST(ExtractNoteReader, ValidationClampsOutOfRangeValues)
{
    NoteData n;
    ASSERT_EQ(check("<Note nn=\"300\" mp=\"40\" vel=\"0\" relVel=\"200\" och=\"20\" exprCol=\"9\" opac=\"7\" "
                    "start=\"1000000\">"
                    "<PP t=\"-1\" p=\"200\" hix=\"9\" hiy=\"-500\" hox=\"-9\" hoy=\"500\"/>"
                    "<PressP t=\"2\" v=\"-3\" hiy=\"4\"/><ExprGS p=\"1.5\" c=\"1\"/>"
                    "<LFO t0=\"-1\" t1=\"3\" p0=\"999\" cy=\"0\" dp=\"-999\" ai0=\"-7\" ai1=\"9\"><GP t=\"0\" p=\"500\"/></LFO>"
                    "<ExprLFO type=\"12\" v0=\"3\" cy=\"1e9\"/>"
                    "<Chop mode=\"99\" slices=\"0\" gap=\"5\" rlen=\"0\" rrate=\"1e6\" rs=\"-1\" re=\"2\">"
                    "<CSlice t=\"4\"/><CRG s=\"-1\" e=\"2e6\"/></Chop></Note>",
                    &n),
              "");
    EXPECT_EQ(n.nn, 127);
    EXPECT_EQ(n.mp, 12.0);
    EXPECT_EQ(n.vel, 1);
    EXPECT_EQ(n.relVel, 127);
    EXPECT_EQ(n.och, 15);
    EXPECT_EQ(n.exprCol, 0);
    EXPECT_EQ(n.opac, 1.0f);
    EXPECT_EQ(n.start, 1000000.0);
    EXPECT_EQ(n.PP[0].t, 0.0);
    EXPECT_EQ(n.PP[0].p, 128.0);
    EXPECT_EQ(n.PP[0].hix, 8.0);
    EXPECT_EQ(n.PP[0].hiy, -128.0);
    EXPECT_EQ(n.PP[0].hox, -8.0);
    EXPECT_EQ(n.PP[0].hoy, 128.0);
    EXPECT_EQ(n.PressP[0].t, 1.0);
    EXPECT_EQ(n.PressP[0].v, 0.0);
    EXPECT_EQ(n.PressP[0].hiy, 1.0);
    EXPECT_EQ(n.ExprGS[0].p, 1.0f);
    const auto& lfo = n.LFO[0];
    EXPECT_EQ(lfo.t0, 0.0);
    EXPECT_EQ(lfo.t1, 1.0);
    EXPECT_EQ(lfo.p0, 128.0);
    EXPECT_EQ(lfo.cy, 0.01);
    EXPECT_EQ(lfo.dp, -128.0);
    EXPECT_EQ(lfo.ai0, -1);
    EXPECT_EQ(lfo.ai1, -1);
    EXPECT_EQ(lfo.GP[0].v, 128.0);
    EXPECT_EQ(n.ExprLFO[0].type, 7);
    EXPECT_EQ(n.ExprLFO[0].v0, 1.0);
    EXPECT_EQ(n.ExprLFO[0].cy, 10000.0);
    const auto& ch = n.chopSettings;
    EXPECT_EQ(ch.mode, 64);
    EXPECT_EQ(ch.slices, 1);
    EXPECT_EQ(ch.gap, 1.0);
    EXPECT_EQ(ch.rlen, 0.01);
    EXPECT_EQ(ch.rrate, 1000.0);
    EXPECT_EQ(ch.rs, 0.0);
    EXPECT_EQ(ch.re, 1.0);
    EXPECT_EQ(ch.CSlice[0], 1.0);
    EXPECT_EQ(ch.CRG[0].s, 0.0);
    EXPECT_EQ(ch.CRG[0].e, 1000000.0);
}

TEST(ExtractNoteReader, NonFiniteLineWidthAndOpacityFallBack)
{
    NoteData n;
    ASSERT_EQ(check("<Note lineW=\"nan\" opac=\"1e999\"/>", &n), "");
    EXPECT_EQ(n.lineW, -1.0f);
    EXPECT_EQ(n.opac, 1.0f);
}

struct RefusalCase
{
    const char* name;
    std::string note;
    std::string reason;
};

class ExtractNoteRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(ExtractNoteRefusal, GivesItsReason)
{
    EXPECT_EQ(check(GetParam().note), GetParam().reason);
}

const std::string kPitchPoint = "<PP t=\"0.5\" p=\"1\"/>";
const std::string kStop = "<ExprGS p=\"0.5\" c=\"1\"/>";

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractNoteRefusal,
    ::testing::Values(
        RefusalCase{"zeroLength", "<Note len=\"0\"/>", "impossible timing"},
        RefusalCase{"negativeStart", "<Note start=\"-0.5\"/>", "impossible timing"},
        RefusalCase{"startBeyondLimit", "<Note start=\"1000000.5\"/>", "impossible timing"},
        RefusalCase{"lengthBeyondLimit", "<Note len=\"100001\"/>", "impossible timing"},
        RefusalCase{"infiniteStart", "<Note start=\"inf\"/>", "impossible timing"},
        RefusalCase{"nanMicroTuning", "<Note mp=\"nan\"/>", "non-finite micro tuning"},
        RefusalCase{"tooManyStops", "<Note>" + repeated(kStop, 65) + "</Note>", "too many gradient stops"},
        RefusalCase{"nanStop", "<Note><ExprGS p=\"nan\"/></Note>", "non-finite gradient stop"},
        RefusalCase{"tooManyPitchPoints", "<Note>" + repeated(kPitchPoint, 4097) + "</Note>",
                    "more pitch points than allowed"},
        RefusalCase{"infiniteHandle", "<Note><PP t=\"0\" p=\"0\" hix=\"1e999\"/></Note>", "pitch points out of bounds"},
        RefusalCase{"nanPressure", "<Note><PressP t=\"0\" v=\"nan\"/></Note>", "expression points out of bounds"},
        RefusalCase{"tooManyPanPoints", "<Note>" + repeated("<PanP t=\"0\" v=\"0\"/>", 4097) + "</Note>",
                    "expression points out of bounds"},
        RefusalCase{"tooManyLfos", "<Note>" + repeated("<LFO/>", 33) + "</Note>", "too many LFOs"},
        RefusalCase{"tooManyExprLfos", "<Note>" + repeated("<ExprLFO/>", 33) + "</Note>", "too many LFOs"},
        RefusalCase{"lfoSettings", "<Note><LFO cy=\"nan\"/></Note>", "LFO settings out of bounds"},
        RefusalCase{"lfoCurve", "<Note><LFO><EP t=\"inf\"/></LFO></Note>", "LFO curves out of bounds"},
        RefusalCase{"exprLfoSettings", "<Note><ExprLFO t1=\"-inf\"/></Note>", "expression LFO settings out of bounds"},
        RefusalCase{"exprLfoCurve", "<Note><ExprLFO><EAP t=\"0\" v=\"nan\"/></ExprLFO></Note>",
                    "expression LFO curves out of bounds"},
        RefusalCase{"chopSettings", "<Note><Chop gap=\"nan\"/></Note>", "chop settings out of bounds"},
        RefusalCase{"chopCurve", "<Note><Chop><CVP t=\"0\" p=\"inf\"/></Chop></Note>", "chop curves out of bounds"},
        RefusalCase{"tooManySlices", "<Note><Chop>" + repeated("<CSlice t=\"0.5\"/>", 4097) + "</Chop></Note>",
                    "too many chop slices"},
        RefusalCase{"sliceNan", "<Note><Chop><CSlice t=\"nan\"/></Chop></Note>", "chop slice out of bounds"},
        RefusalCase{"gateInf", "<Note><Chop><CRG s=\"0\" e=\"inf\"/></Chop></Note>", "chop gate out of bounds"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExtractNoteReader, LimitsThemselvesPass)
{
    EXPECT_EQ(check("<Note>" + repeated(kStop, 64) + "</Note>"), "");
    EXPECT_EQ(check("<Note>" + repeated(kPitchPoint, 4096) + "</Note>"), "");
    EXPECT_EQ(check("<Note>" + repeated("<LFO/>", 32) + "</Note>"), "");
}

TEST(ExtractNoteReader, ChopValuesOfUnchoppedNotesAreNotChecked)
{
    // Only a "Chop" element makes the note chopped; without one nothing of it is looked at.
    EXPECT_EQ(check("<Note><CSlice t=\"nan\"/></Note>"), "");
}

TEST(ExtractNoteReader, BudgetIsSharedAcrossNotesAndNotGivenBack)
{
    const auto note = xml("<Note>" + repeated(kPitchPoint, 4000) + "</Note>");
    std::int64_t budget = kCurvePointBudget;
    std::string reason;
    int accepted = 0;
    for (int i = 0; i < 70; ++i)
    {
        NoteData n = parseSketchNote(*note);
        if (!validateSketchNote(n, budget, reason))
            break;
        ++accepted;
    }
    EXPECT_EQ(accepted, 62);  // 62 * 4000 = 248000; the 63rd list is larger than the 2000 left
    EXPECT_EQ(reason, "pitch points out of bounds");
    EXPECT_EQ(budget, 2000);

    // An empty list still passes with the budget nearly spent; a note refused for a later
    // list keeps its earlier charge.
    NoteData small = parse("<Note><PP t=\"0\" p=\"0\"/><PressP t=\"0\" v=\"nan\"/></Note>");
    EXPECT_FALSE(validateSketchNote(small, budget, reason));
    EXPECT_EQ(reason, "expression points out of bounds");
    EXPECT_EQ(budget, 1998);
    NoteData empty = parse("<Note/>");
    EXPECT_TRUE(validateSketchNote(empty, budget, reason));
}

TEST(ExtractNoteReader, OriginValuesOtherThanZeroOrOneBecomeZero)
{
    NoteData n;
    ASSERT_EQ(check("<Note><PP t=\"0\" p=\"1\" org=\"257\"/><PP t=\"1\" p=\"0\" org=\"1\"/></Note>", &n), "");
    EXPECT_EQ(n.PP[0].org, 0);
    EXPECT_EQ(n.PP[1].org, 1);
}

}  // namespace
}  // namespace tq::extract
