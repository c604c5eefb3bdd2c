#pragma once

// Reads and answers the editor's menus: each shown menu is kept with its target and answer.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <vector>

namespace tq::test
{

struct EditorMenuCapture
{
    struct Shown
    {
        RollMenuItems items;
        juce::Component* target = nullptr;
        std::function<void (int)> answer;
    };
    std::vector<Shown> menus;

    void attach (TonquillAudioProcessorEditor& e)
    {
        e.headerActions.menuPresenter = [this] (const RollMenuItems& items, juce::Component& target, std::function<void (int)> answer)
        { menus.push_back ({ items, &target, std::move (answer) }); };
    }

    // The last menu's texts: "-" for a separator, "#" before a section header.
    std::vector<juce::String> texts() const
    {
        std::vector<juce::String> out;
        for (const auto& item : menus.back().items)
            out.push_back (item.isSeparator() ? juce::String ("-") : item.id == 0 ? "#" + item.text : item.text);
        return out;
    }

    const RollMenuItem& item (int id) const
    {
        const auto* found = findRollMenuItem (menus.back().items, id);
        EXPECT_NE (found, nullptr) << "item " << id;
        static const RollMenuItem none;
        return found != nullptr ? *found : none;
    }

    void answer (int id) const
    {
        auto a = menus.back().answer;
        a (id);
    }
};

} // namespace tq::test
