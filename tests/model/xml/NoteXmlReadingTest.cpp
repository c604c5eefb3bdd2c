/*
 * Reads the same XML text twice, once with NoteReading::tolerant and once with
 * NoteReading::asWritten, and checks one value of the note each time. The tolerant read replaces
 * values that are not finite, raises short lengths and unlinks anchors without a matching point,
 * while the other keeps what the text says. Each table row holds the text, the field to look at
 * and both expected values. A separate test covers how the second way of reading orders pitch
 * points with equal times.
 */
#include "model/xml/NoteXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tq
{
namespace
{

// The text must be well-formed, since the parsed element is dereferenced straight away.
NoteData read(const std::string& text, NoteReading reading)
{
    const auto e = juce::parseXML(juce::String(text));
    return readNotesXml(*e, reading);
}

// NaN compares unequal to itself, so an expected NaN needs its own branch; infinities go through
// the plain comparison.
void expectSameValue(double actual, double expected)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_EQ(actual, expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ReadingCase
{
    // Becomes the suffix of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string note;
    // A plain function pointer, so the lambdas in the table cannot capture anything; fields of
    // other types are cast to double.
    double (*field)(const NoteData&);
    double tolerant;
    double asWritten;
};

class NoteXmlReading : public ::testing::TestWithParam<ReadingCase>
{
};

TEST_P(NoteXmlReading, TolerantRepairsWhatAsWrittenKeeps)
{
    const auto& c = GetParam();
    expectSameValue(c.field(read(c.note, NoteReading::tolerant)), c.tolerant);
    expectSameValue(c.field(read(c.note, NoteReading::asWritten)), c.asWritten);
}

// Some rows need a second look. 1e39 is above the largest float, so the tolerant read stops at
// that maximum and the other gives infinity. An org of 257 is 1 in its low eight bits, which the
// tolerant result equals, while the other reports kOtherPointOrigin. In nanTimeSortsLast the
// tolerant read turns the NaN time into 0, which puts p 1 first; as written, the NaN goes behind
// 0.5 and p 2 comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteXmlReading,
    ::testing::Values(
        ReadingCase{"nanMicroTuning", "<Note mp=\"nan\"/>", [](const NoteData& n) { return n.mp; }, 0.0, kNaN},
        ReadingCase{"overflowingStart", "<Note start=\"1e999\"/>", [](const NoteData& n) { return n.start; }, 0.0,
                    kInf},
        ReadingCase{"shortLength", "<Note len=\"0.001\"/>", [](const NoteData& n) { return n.len; },
                    kMinLoadedNoteLength, 0.001},
        ReadingCase{"lineWidthBeyondFloat", "<Note lineW=\"1e39\"/>",
                    [](const NoteData& n) { return static_cast<double>(n.lineW); },
                    static_cast<double>(std::numeric_limits<float>::max()), kInf},
        ReadingCase{"nanOpacity", "<Note opac=\"nan\"/>", [](const NoteData& n) { return static_cast<double>(n.opac); },
                    0.0, kNaN},
        ReadingCase{"nanGradientStop", "<Note><ExprGS p=\"nan\"/></Note>",
                    [](const NoteData& n) { return static_cast<double>(n.ExprGS[0].p); }, 0.0, kNaN},
        ReadingCase{"infiniteHandle", "<Note><PP t=\"0\" p=\"0\" hix=\"inf\"/></Note>",
                    [](const NoteData& n) { return n.PP[0].hix; }, 0.0, kInf},
        ReadingCase{"otherOrigin", "<Note><PP t=\"0\" p=\"1\" org=\"257\"/></Note>",
                    [](const NoteData& n) { return static_cast<double>(n.PP[0].org); }, 1.0,
                    static_cast<double>(kOtherPointOrigin)},
        ReadingCase{"nanTimeSortsLast", "<Note><PP t=\"nan\" p=\"1\"/><PP t=\"0.5\" p=\"2\"/></Note>",
                    [](const NoteData& n) { return n.PP[0].p; }, 1.0, 2.0},
        ReadingCase{"pressureValue", "<Note><PressP t=\"0\" v=\"-inf\"/></Note>",
                    [](const NoteData& n) { return n.PressP[0].v; }, 0.0, -kInf},
        ReadingCase{"lfoDepth", "<Note><LFO dp=\"nan\"/></Note>", [](const NoteData& n) { return n.LFO[0].dp; }, 0.0,
                    kNaN},
        ReadingCase{"exprLfoCurve", "<Note><ExprLFO><EAP t=\"0\" v=\"1e999\"/></ExprLFO></Note>",
                    [](const NoteData& n) { return n.ExprLFO[0].EAP[0].v; }, 0.0, kInf},
        ReadingCase{"chopSlice", "<Note><Chop><CSlice t=\"inf\"/></Chop></Note>",
                    [](const NoteData& n) { return n.chopSettings.CSlice[0]; }, 0.0, kInf},
        // No pitch point at the region's end: the tolerant read unlinks both anchors.
        ReadingCase{"lfoAnchor",
                    "<Note><PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"1\"/>"
                    "<LFO t0=\"0\" t1=\"0.9\" ai0=\"0\" ai1=\"1\"/></Note>",
                    [](const NoteData& n) { return static_cast<double>(n.LFO[0].ai0); }, -1.0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoteXmlReadingOrder, AsWrittenKeepsDocumentOrderAmongEqualTimes)
{
    // Even i gets time 0.75 and odd i gets 0.25, and p is i itself, so p tells where each point
    // stood in the text.
    std::string text = "<Note>";
    for (int i = 0; i < 40; ++i)
        text += "<PP t=\"" + std::string(i % 2 == 0 ? "0.75" : "0.25") + "\" p=\"" + std::to_string(i) + "\"/>";
    text += "</Note>";

    const NoteData n = read(text, NoteReading::asWritten);
    ASSERT_EQ(n.PP.size(), 40u);
    // The 0.25 points come first with p 1, 3 up to 39, then the 0.75 points with p 0, 2 up to 38.
    // The length matters: common library sorts handle short ranges by insertion, which keeps equal
    // elements in order and would hide an unstable sort.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(n.PP[static_cast<std::size_t>(i)].p, 2 * i + 1);
        EXPECT_EQ(n.PP[static_cast<std::size_t>(20 + i)].p, 2 * i);
    }
}

}  // namespace
}  // namespace tq
