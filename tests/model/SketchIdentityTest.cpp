/*
 * Checks how a sketch gets its identity and its tempo. adoptSketchIdentity must keep a loaded
 * identity whose sketchId is set and otherwise start a new one, and readTempoBpm must turn an XML
 * attribute into a tempo within range or into no value. New ids can't be known in advance, so a
 * small checker judges their text form.
 */
#include "model/SketchIdentity.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// Accepts the 8-4-4-4-12 form with lower-case hex digits. Upper-case letters fail; the version and
// variant digits are not looked at.
bool isDashedLowerUuid(const juce::String& s)
{
    // Comes first so that the indexes up to 35 below stay inside the string.
    if (s.length() != 36)
        return false;
    for (int i = 0; i < 36; ++i)
    {
        const auto c = s[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

TEST(SketchIdentity, KeepsALoadedIdentityThatNamesASketch)
{
    SketchIdentity loaded;
    loaded.sketchId = "0c5b1a36-3b4e-4a3e-9d53-5b2f6f5e2a10";
    loaded.revisionId = "r2";
    loaded.parentRevisionId = "r1";
    loaded.revisionKind = "save";
    loaded.createdAt = "1700000000000";
    const SketchIdentity adopted = adoptSketchIdentity(loaded);
    EXPECT_EQ(adopted.sketchId, loaded.sketchId);
    EXPECT_EQ(adopted.revisionId, "r2");
    EXPECT_EQ(adopted.parentRevisionId, "r1");
    EXPECT_EQ(adopted.revisionKind, "save");
    EXPECT_EQ(adopted.createdAt, "1700000000000");
}

TEST(SketchIdentity, MakesAFreshIdentityWithoutASketchId)
{
    // Other fields are filled but sketchId is not: its absence alone must discard them, or old
    // revision data would end up in a new sketch.
    SketchIdentity loaded;
    loaded.revisionId = "r2";
    loaded.parentRevisionId = "r1";
    loaded.revisionKind = "autosave";
    loaded.createdAt = "5";
    loaded.displayName = "x";
    for (const auto& given : {std::optional<SketchIdentity>(loaded), std::optional<SketchIdentity>()})
    {
        const SketchIdentity fresh = adoptSketchIdentity(given);
        EXPECT_TRUE(isDashedLowerUuid(fresh.sketchId)) << fresh.sketchId;
        EXPECT_TRUE(fresh.revisionId.isEmpty());
        EXPECT_TRUE(fresh.parentRevisionId.isEmpty());
        EXPECT_TRUE(fresh.revisionKind.isEmpty());
        EXPECT_TRUE(fresh.createdAt.isEmpty());
        EXPECT_TRUE(fresh.displayName.isEmpty());
    }
    EXPECT_NE(adoptSketchIdentity({}).sketchId, adoptSketchIdentity({}).sketchId);
}

TEST(SketchIdentity, TempoIsClampedOrAbsent)
{
    // Positive values are clamped to 20..999, so 5 gives 20. Zero, negatives, NaN and text that is
    // not a number give no value instead of the lower limit.
    const struct
    {
        const char* value;  // nullptr: attribute missing
        std::optional<double> expected;
    } cases[] = {
        {"5", 20.0},       {"1500", 999.0}, {"120.5", 120.5}, {"20", 20.0},   {"999", 999.0},
        {"0", std::nullopt}, {"-3", std::nullopt}, {"fast", std::nullopt}, {"", std::nullopt},
        {"nan", std::nullopt}, {nullptr, std::nullopt},
    };
    for (const auto& c : cases)
    {
        juce::XmlElement e("Sketch");
        if (c.value != nullptr)
            e.setAttribute("tempoBpm", c.value);
        EXPECT_EQ(readTempoBpm(e), c.expected) << (c.value != nullptr ? c.value : "(missing)");
    }
}

}  // namespace
}  // namespace tq
