// The editor's mixer panel with the built test effect: an empty row opens the picker whose pick
// loads and docks the editor, a row press opens it again, a reorder moves the open editor with
// its plug-in, a remove closes it, and a restore's missing notice reaches the panel's status line.

#include "editor/dialogs/DialogTestSupport.h"
#include "editor/core/EditorFixture.h"
#include "editor/hosted/HostedViewTestSupport.h"
#include "editor/fx/FxMixerPanel.h"
#include "editor/fx/FxPluginLoader.h"
#include "editor/fx/FxSlotEditors.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE
#error "the build passes the test effect's bundle path"
#endif

namespace
{

using namespace tq;

const juce::String effectPath = TQ_VST3_TQ_TEST_EFFECT_VST3_BUNDLE;

class EditorMixerEffectsTest : public test::EditorTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        EditorTest::SetUp();
        auto& s = AppSettings::getInstance();
        wasOpen = s.mixerPanelOpen;
        s.mixerPanelOpen = true;
        s.uiScale = 100;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        openEditor();
        editor->setSize (1400, 900);
        panel().setTopLeftPosition (900, 60);
    }
    void TearDown() override
    {
        AppSettings::getInstance().mixerPanelOpen = wasOpen;
        EditorTest::TearDown();
    }

    FxMixerPanel& panel() { return *editor->mixerPanel; }
    FxSlotEditors& editors() { return *editor->fxEditors; }
    FxChain& chain() { return processor->fxChain; }
    const FxMixerLayout& layout()
    {
        panel().tick();  // sizes the panel for the loaded slots
        return panel().getState().layout;
    }
    void click (juce::Point<float> p) { test::pressAndRelease (panel(), p); }
    juce::Point<float> nameOfRow (int row) { return { layout().rows[(size_t) row].getX() + 40.0f, layout().rows[(size_t) row].getCentreY() }; }

    // An empty row's press opens the effect picker; picking the test effect loads it and docks its editor.
    void addEffectFromPanel (int row)
    {
        std::unique_ptr<FxPickerPopup> shown;
        juce::Rectangle<int> arrowArea;
        editor->fxLoader->showPicker = [&] (std::unique_ptr<FxPickerPopup> p, juce::Rectangle<int> area)
        {
            shown = std::move (p);
            arrowArea = area;
        };
        panel().mouseDown (test::mouseAt (panel(), layout().rows[(size_t) row].getCentre(), juce::ModifierKeys::leftButtonModifier));
        ASSERT_NE (shown, nullptr) << "the panel's press opened the picker";
        EXPECT_EQ (arrowArea, panel().rowScreenArea (row)) << "the call-out points at the row";
        shown->entries = { { "Tonquill Test Effect", effectPath, true } };
        shown->rebuildFilter();
        shown->pick (0);
        ASSERT_TRUE (test::pumpUntil ([&] { return editors().getDockedFrame (row) != nullptr; }, 5000));
    }

    test::ForgivingXErrors forgiving;
    test::HostedSettingsGuard guard;
    bool wasOpen = true;
};

TEST_F (EditorMixerEffectsTest, PanelPressesOpenMoveAndCloseTheRealEditors)
{
    ASSERT_NE (editor->fxEditors, nullptr);
    addEffectFromPanel (0);
    addEffectFromPanel (1);

    // A press on a loaded row's name opens its editor through the slot editors.
    editors().closeDockedEditor (0);
    ASSERT_EQ (editors().getDockedFrame (0), nullptr);
    click (nameOfRow (0));
    ASSERT_NE (editors().getDockedFrame (0), nullptr);
    auto* plugin0 = chain().slots[0].instance.get();
    EXPECT_EQ (editors().getDockedFrame (0)->getEditor(), plugin0->getActiveEditor());

    // A reorder by the panel moves the open editor with its plug-in.
    const auto start = nameOfRow (0);
    panel().mouseDown (test::mouseAt (panel(), start, juce::ModifierKeys::leftButtonModifier));
    panel().mouseDrag (test::mouseAt (panel(), { start.x, layout().rows[1].getCentreY() }, juce::ModifierKeys::leftButtonModifier));
    panel().mouseUp (test::mouseAt (panel(), { start.x, layout().rows[1].getCentreY() }));
    ASSERT_EQ (chain().slots[1].instance.get(), plugin0);
    ASSERT_NE (editors().getDockedFrame (1), nullptr);
    EXPECT_EQ (editors().getDockedFrame (1)->getEditor(), plugin0->getActiveEditor());
    ASSERT_NE (editors().getDockedFrame (0), nullptr);
    EXPECT_EQ (editors().getDockedFrame (0)->getEditor(), chain().slots[0].instance->getActiveEditor());

    // Removing the slot from the panel closes its editor before the plug-in goes.
    click (layout().removes[1].getCentre());
    EXPECT_EQ (chain().slots[1].instance, nullptr);
    EXPECT_EQ (editors().getDockedFrame (1), nullptr);
    EXPECT_NE (editors().getDockedFrame (0), nullptr);
}

TEST_F (EditorMixerEffectsTest, TheLoadersNoticesShowOnThePanelsStatusLine)
{
    std::thread restoring ([this] { chain().onSlotMissing (2, "Echo"); });
    restoring.join();
    EXPECT_TRUE (panel().getState().statusText.isEmpty()) << "the notice is posted";
    ASSERT_TRUE (test::pumpUntil ([&] { return panel().getState().statusText.isNotEmpty(); }, 2000));
    EXPECT_EQ (panel().getState().statusText, missingEffectNotice (2, "Echo"));
    EXPECT_EQ (panel().getState().statusText, "Slot 3: Echo not found - kept, will re-save");
}

} // namespace
