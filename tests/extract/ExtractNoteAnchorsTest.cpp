#include "extract/ExtractNoteReader.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::extract
{
namespace
{

TEST(ExtractNoteAnchors, UnlinkedChopAnchorsAreLeftUntilTheValidation)
{
    // Both chop anchors negative: the repair leaves them, the LFO anchors are still relinked.
    const auto e = juce::parseXML(juce::String("<Note><PP t=\"0\" p=\"0\"/><PP t=\"0.5\" p=\"1\"/>"
                                               "<LFO t0=\"0\" t1=\"0.5\" ai0=\"1\" ai1=\"1\"/>"
                                               "<Chop rs=\"0\" re=\"0.5\" ra0=\"-5\" ra1=\"-1\"/></Note>"));
    NoteData n = parseSketchNote(*e);
    EXPECT_EQ(n.chopSettings.ra0, -5);
    EXPECT_EQ(n.chopSettings.ra1, -1);
    EXPECT_EQ(n.LFO[0].ai0, 0);
    EXPECT_EQ(n.LFO[0].ai1, 1);

    std::int64_t budget = kCurvePointBudget;
    std::string reason;
    ASSERT_TRUE(validateSketchNote(n, budget, reason)) << reason;
    EXPECT_EQ(n.chopSettings.ra0, -1);
    EXPECT_EQ(n.chopSettings.ra1, -1);
}

}  // namespace
}  // namespace tq::extract
