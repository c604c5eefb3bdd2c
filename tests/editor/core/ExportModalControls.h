/*
 * Walks the control rectangles held in roll.exportModal.controls and reports, by index, one that
 * leaves the box or overlaps another.
 */
#pragma once

// The Export box's pressable places: each inside the box, none over another.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/modals/RollExportModal.h"

#include <gtest/gtest.h>

namespace tq::test
{

inline void expectExportControlsInsideAndApart (const PianoRollEditor& roll, juce::Rectangle<int> box)
{
    const auto& controls = roll.exportModal.controls;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        // An empty rectangle stands for no place to press, so it is neither checked nor compared.
        if (controls[i].isEmpty())
            continue;
        EXPECT_TRUE (box.toFloat().contains (controls[i])) << "control " << i << " " << controls[i].toString() << " leaves the box";
        // Starting past i compares each pair once.
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            if (! controls[j].isEmpty())
            {
                EXPECT_FALSE (controls[i].intersects (controls[j]))
                    << "control " << i << " " << controls[i].toString() << " over " << j << " " << controls[j].toString();
            }
        }
    }
}

}  // namespace tq::test
