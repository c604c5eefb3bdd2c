/*
 * Replaces the roll's menu and prompt presenters with lambdas that store each request and its
 * answer callback, so a test reads the items and then calls answerMenu or answerPrompt itself. The
 * lambdas hold this, so the capture must outlive the roll's use of them.
 */
#pragma once

// The roll's popup menus and text prompts read and answered by the test.

#include "pianoroll/core/PianoRollEditor.h"

#include <functional>
#include <vector>

namespace tq::test
{

struct RollMenuCapture
{
    void captureMenusOf (PianoRollEditor& roll)
    {
        roll.menuPresenter = [this] (const RollMenuItems& items, juce::Point<int>, std::function<void (int)> done)
        {
            menus.push_back (items);
            answerMenu = std::move (done);
        };
        roll.promptPresenter = [this] (const RollTextPrompt& prompt, std::function<void (int, const juce::String&)> done)
        {
            prompts.push_back (prompt);
            answerPrompt = std::move (done);
        };
    }

    std::vector<RollMenuItems> menus;
    std::function<void (int)> answerMenu;
    std::vector<RollTextPrompt> prompts;
    std::function<void (int, const juce::String&)> answerPrompt;
};

} // namespace tq::test
