#pragma once

// A private folder for the safe-write tests, and the temporary siblings left in it.

#include "support/ScratchTempFile.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace tq::platform
{

class SafeWriteFolder : public ::testing::Test
{
protected:
    tq::test::ScratchTempFile holder;
    juce::File folder;
    void SetUp() override { ASSERT_TRUE((folder = holder.getFile()).createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }

    int leftovers() const
    {
        return static_cast<int>(folder.findChildFiles(juce::File::findFiles, true, "*.tmp-*").size());
    }
};

}  // namespace tq::platform
