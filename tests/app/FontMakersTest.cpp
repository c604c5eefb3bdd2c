// Each font maker draws with its own embedded typeface, the bold ones included.

#include "app/UiStyle.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

TEST (FontMakers, KeepTheirEmbeddedTypeface)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Case
    {
        juce::Font font;
        juce::Typeface::Ptr face;
        const char* style;
    };
    const Case cases[] = {
        { makeJuraMediumFont (11.0f), getJuraTypeface(), "Medium" },
        { makeJuraSemiBoldFont (11.0f), getJuraSemiBoldTypeface(), "SemiBold" },
        { makeJuraBoldFont (11.0f), getJuraBoldTypeface(), "Bold" },
        { makeSairaRegularFont (11.0f), getSairaRegularTypeface(), "Regular" },
        { makeSairaSemiBoldFont (11.0f), getSairaSemiBoldTypeface(), "SemiBold" },
        { makeSairaBoldFont (11.0f), getSairaBoldTypeface(), "Bold" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.font.getTypefacePtr(), c.face) << c.style;
        EXPECT_EQ (c.font.getTypefaceStyle(), c.style);
        // The embedded faces' ascent lies below their full height.
        EXPECT_LT (c.font.getAscent(), c.font.getHeight()) << c.style;
    }
}

} // namespace
} // namespace tq
