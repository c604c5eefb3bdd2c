/*
 * Keeps the order in which a test builds and drops a processor and its editor: makeProcessor comes
 * first, since openEditor uses the processor. SetUp notes a chosen set of settings, two scale
 * limits and the skin, and TearDown writes them back once both objects are gone. Settings outside
 * that set are left to the derived fixture. The stepped variant adds a clock that the editor and
 * its roll share, so a test decides when time passes.
 */
#pragma once

// An editor window opened by a real processor of a chosen build, with the settings and the
// skin it changes put back afterwards.

#include "app/AppSettings.h"
#include "app/UiScaleScreenLimit.h"
#include "app/Theme.h"
#include "editor/core/TonquillAudioProcessorEditor.h"
#include "pianoroll/core/RollClock.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "support/ProcessorOfType.h"

#include <gtest/gtest.h>

#include <memory>

namespace tq::test
{

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = AppSettings::getInstance();
        // Saved has its own assignment from AppSettings, which picks out single fields and also
        // reads the two scale limits.
        saved = s;
        savedSkin = getTheme().current;
    }

    void TearDown() override
    {
        // The editor refers to its processor, so it goes first. Settings follow last, overwriting
        // whatever the destructors may have changed.
        editor.reset();
        processor.reset();
        restoreSettings();
        getTheme().setSkinIndex (savedSkin);
    }

    // A further setting needs an entry in three places: the Saved struct, its assignment and this
    // list.
    void restoreSettings()
    {
        auto& s = AppSettings::getInstance();
        s.uiScale = saved.uiScale;
        s.pillCalloutDismissed = saved.pillCalloutDismissed;
        s.showSynthQuickStart = saved.showSynthQuickStart;
        s.showStatusHints = saved.showStatusHints;
        s.showChordReadout = saved.showChordReadout;
        s.jiRootSource = saved.jiRootSource;
        s.pluginContext = saved.pluginContext;
        s.uiScalePlugin = saved.uiScalePlugin;
        s.uiScaleChosen = saved.uiScaleChosen;
        uiScaleScreenLimit() = saved.uiScaleScreenLimit;
        uiScaleWindowLimit() = saved.uiScaleWindowLimit;
    }

    void makeProcessor (juce::AudioProcessor::WrapperType type)
    {
        // A second call within one test replaces both objects, again editor first.
        editor.reset();
        processor.reset();
        processor = test::makeProcessorOfType (type);
    }

    TonquillAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<TonquillAudioProcessorEditor*> (processor->createEditor()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    void setView (const std::function<void (SketchViewState&)>& change)
    {
        // The whole state is copied, changed and stored again, so fields the callback leaves alone
        // keep their values.
        auto v = processor->copyViewState();
        change (v);
        processor->setViewState (v);
    }

    std::unique_ptr<TonquillAudioProcessor> processor;
    // Declared after the processor, so it is also destroyed before it.
    std::unique_ptr<TonquillAudioProcessorEditor> editor;

private:
    struct Saved
    {
        int uiScale = 100;
        bool pillCalloutDismissed = false, showSynthQuickStart = true, showStatusHints = true, showChordReadout = true;
        int jiRootSource = 0;
        bool pluginContext = false;
        int uiScalePlugin = -1;
        bool uiScaleChosen = false;
        int uiScaleScreenLimit = 200, uiScaleWindowLimit = 200;
        Saved& operator= (const AppSettings& s)
        {
            uiScaleChosen = s.uiScaleChosen;
            // The qualifier is needed because the members of the same name hide the functions
            // here.
            uiScaleScreenLimit = tq::uiScaleScreenLimit();
            uiScaleWindowLimit = tq::uiScaleWindowLimit();
            pluginContext = s.pluginContext;
            uiScalePlugin = s.uiScalePlugin;
            uiScale = s.uiScale;
            pillCalloutDismissed = s.pillCalloutDismissed;
            showSynthQuickStart = s.showSynthQuickStart;
            showStatusHints = s.showStatusHints;
            showChordReadout = s.showChordReadout;
            jiRootSource = s.jiRootSource;
            return *this;
        }
    } saved;
    int savedSkin = 0;
};

// An editor whose timer is stopped (the test runs its ticks) and whose clock, shared with its
// roll, only moves when told.
class SteppedEditorTest : public EditorTest
{
protected:
    TonquillAudioProcessorEditor& openStepped (juce::AudioProcessor::WrapperType type)
    {
        makeProcessor (type);
        return openSteppedEditor();
    }
    // For the processor made already.
    TonquillAudioProcessorEditor& openSteppedEditor()
    {
        auto& e = openEditor();
        e.stopTicking();
        e.clock = &clock;
        e.roll.clock = &clock;
        return e;
    }

    // The editor and roll hold plain pointers to this, so the editor must be gone first; the base
    // TearDown sees to that.
    SteppedRollClock clock;
};

} // namespace tq::test
