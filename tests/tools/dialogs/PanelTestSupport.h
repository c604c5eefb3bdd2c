#pragma once

// What the segment-row panels' tests share: the message loop pumped, presses, drags and button
// clicks, colour distances on painted pixels, and the notes a panel previewed compared with the
// notes an engine returns for the same settings.

#include "model/NoteData.h"
#include "tools/dialogs/DialogTestSupport.h"
#include "tools/dialogs/GeneratorWidgets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace tq::test
{

inline void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Distance of two colours over red, green and blue.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
}

// A left press and release at one place.
inline void pressAt (juce::Component& c, juce::Point<float> at)
{
    c.mouseDown (mouseAt (c, at, kLeft));
    c.mouseUp (mouseAt (c, at, {}));
}

// Presses at `from`, drags by `by` and releases.
inline void dragBy (juce::Component& c, juce::Point<float> from, juce::Point<float> by)
{
    c.mouseDown (mouseAt (c, from, kLeft));
    const auto now = juce::Time::getCurrentTime();
    c.mouseDrag (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), from + by, kLeft, 0.0f, 0.0f, 0.0f, 0.0f,
                                   0.0f, &c, &c, now, from, now, 1, false));
    c.mouseUp (mouseAt (c, from + by, {}));
}

inline void click (GlowButton& b)
{
    b.mouseUp (mouseAt (b, b.getLocalBounds().getCentre().toFloat(), {}));
}

// Apply and Cancel call their callbacks once per click, do nothing without them, and carry
// their texts and accents. Replaces the panel's onApply and onCancel.
template <typename Panel>
void expectApplyAndCancelOnlyCallBack (Panel& panel)
{
    int applies = 0, cancels = 0;
    panel.onApply = [&applies] { ++applies; };
    panel.onCancel = [&cancels] { ++cancels; };
    click (panel.applyButton);
    click (panel.cancelButton);
    click (panel.cancelButton);
    EXPECT_EQ (applies, 1);
    EXPECT_EQ (cancels, 2);
    panel.onApply = nullptr;
    panel.onCancel = nullptr;
    click (panel.applyButton);
    click (panel.cancelButton);
    EXPECT_EQ (panel.applyButton.text, "Apply");
    EXPECT_EQ (panel.cancelButton.text, "Cancel");
    EXPECT_EQ (panel.applyButton.accent, juce::Colour (0xFF22C55E));
    EXPECT_EQ (panel.cancelButton.accent, juce::Colour (0xFFEF4444));
}

inline ::testing::AssertionResult sameNotes (const std::vector<NoteData>& a, const std::vector<NoteData>& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " notes against " << b.size();
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto &x = a[i], &y = b[i];
        if (x.start != y.start || x.len != y.len || x.nn != y.nn || x.vel != y.vel || x.PP.size() != y.PP.size()
            || x.PressP.size() != y.PressP.size())
            return ::testing::AssertionFailure() << "note " << i << " differs";
        for (size_t k = 0; k < x.PP.size(); ++k)
            if (x.PP[k].t != y.PP[k].t || x.PP[k].p != y.PP[k].p)
                return ::testing::AssertionFailure() << "pitch point " << k << " of note " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

} // namespace tq::test
