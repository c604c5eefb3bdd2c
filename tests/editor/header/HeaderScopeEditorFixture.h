#pragma once

// A standalone processor whose editor (1600 x 900) shows the header scope; the setting is put
// back afterwards.

#include "editor/core/EditorFixture.h"

namespace tq::test
{

class HeaderScopeEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        shown = AppSettings::getInstance().headerScopeShown;
        AppSettings::getInstance().headerScopeShown = true;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        AppSettings::getInstance().pluginContext = false;
        processor->editorW = 1600;
        processor->editorH = 900;
    }

    void TearDown() override
    {
        EditorTest::TearDown();
        AppSettings::getInstance().headerScopeShown = shown;
    }

    bool shown = true;
};

} // namespace tq::test
