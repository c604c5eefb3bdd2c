// The curve form the library files share: what the writer emits and what the reader makes of
// values from outside.

#include "tools/timing/CurvePointJson.h"

#include "tools/LibraryFakes.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Checks the writer against exact JSON text, the reader against a table of odd input, and then
// both together through text. An empty list is written as null, which the reader turns back into
// an empty list. The reader has no error result: input that isn't an array gives no points, and an
// array element it can't use still gives a point with zeros.
TEST (CurvePointJson, EmptyListIsNullAndPointsKeepTheirSevenMembersInOrder)
{
    EXPECT_TRUE (curvePointsToVar ({}).isVoid());
    EXPECT_EQ (juce::JSON::toString (curvePointsToVar ({}), true), "null");

    // The six numbers all differ, so two swapped members would show in the text.
    const auto v = curvePointsToVar ({ ccPoint (0.25, -0.5, -0.1, 0.2, 0.3, -0.4, true) });
    ASSERT_TRUE (v.isArray());
    ASSERT_EQ (v.size(), 1);
    auto* o = v[0].getDynamicObject();
    ASSERT_NE (o, nullptr);
    juce::StringArray keys;
    for (const auto& p : o->getProperties())
        keys.add (p.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "t,v,hix,hiy,hox,hoy,hb");
    EXPECT_TRUE (v[0]["hb"].isBool());
    EXPECT_EQ (juce::JSON::toString (v, true), "[{\"t\": 0.25, \"v\": -0.5, \"hix\": -0.1, \"hiy\": 0.2, \"hox\": 0.3, "
                                               "\"hoy\": -0.4, \"hb\": true}]");
}

TEST (CurvePointJson, ReaderTable)
{
    struct Case
    {
        const char* json;
        CCPointList expected;
    };
    // Values are converted where possible: the text "0.25" becomes a number, true becomes 1, and 1
    // sets the flag. Member names are case-sensitive, so "T" is ignored beside "t". 1e999
    // overflows a double and reads as 0, as null does. Finite values are not clamped (2.5 and -7
    // stay), and points are neither sorted nor stripped of duplicate times.
    const Case cases[] = {
        { "null", {} },
        { "5", {} },
        { "\"text\"", {} },
        { "{\"t\": 1}", {} },
        { "[]", {} },
        { "[{}]", { ccPoint (0, 0) } },
        { "[7]", { ccPoint (0, 0) } },
        { "[[1, 2]]", { ccPoint (0, 0) } },
        { "[{\"t\": 0.9, \"v\": 1}, {\"t\": 0.1, \"v\": -1}]", { ccPoint (0.9, 1), ccPoint (0.1, -1) } },
        { "[{\"t\": \"0.25\", \"v\": true, \"hb\": 1}]", { ccPoint (0.25, 1, 0, 0, 0, 0, true) } },
        { "[{\"T\": 0.5, \"V\": 1, \"HB\": true, \"t\": 0.1}]", { ccPoint (0.1, 0) } },
        { "[{\"t\": null, \"v\": 1e999, \"hix\": -1e999, \"hb\": null}]", { ccPoint (0, 0) } },
        { "[{\"t\": 2.5, \"v\": -7, \"hix\": 1, \"hiy\": 2, \"hox\": 3, \"hoy\": 4, \"hb\": false, \"extra\": 9}]",
          { ccPoint (2.5, -7, 1, 2, 3, 4) } },
        { "[{\"t\": 0.5}, {\"t\": 0.5}]", { ccPoint (0.5, 0), ccPoint (0.5, 0) } },
    };
    for (const auto& c : cases)
    {
        const auto read = varToCurvePoints (juce::JSON::fromString (c.json));
        EXPECT_TRUE (samePoints (read, c.expected)) << c.json << " gave " << read.size() << " points";
    }
    // an absent member reads as no points
    EXPECT_TRUE (varToCurvePoints (juce::var()).empty());
}

TEST (CurvePointJson, RoundTripThroughTextKeepsOrderFlagsAndNumbers)
{
    // The times are out of order on purpose to the test: a reader or writer that sorted would
    // fail. -1/3 has no finite decimal form, and 1e-7 would vanish with few decimals.
    const CCPointList points { ccPoint (0.75, 0.123456789012345, -0.087899, 0.552285, 0.087899, -0.552285, true),
                               ccPoint (0.25, -1.0 / 3.0, 0, 0, 1e-7, 12345678.9, false), ccPoint (0.5, 0.1) };
    // Fifteen decimal places are enough to keep each digit of 0.123456789012345.
    const auto text = juce::JSON::toString (curvePointsToVar (points), false, 15);
    const auto back = varToCurvePoints (juce::JSON::fromString (text));
    EXPECT_TRUE (samePoints (back, points)) << text;
}

} // namespace
} // namespace tq::test
