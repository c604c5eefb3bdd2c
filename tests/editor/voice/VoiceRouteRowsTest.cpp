// The ROUTES page's rows in the sketch: rows added, swapped and removed through the voice window
// of a real editor reach the saved file and come back when it is opened by a new processor. The
// OUT page's pitch output comes back the same way, and with the state a restart restores.

#include "editor/core/EditorMenuCapture.h"
#include "editor/files/SketchFileFixture.h"
#include "editor/header/EditorHeaderActions.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "voice/panel/RoutesPage.h"
#include "voice/panel/VoicePanelRig.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class VoiceRouteRows : public SketchFileTest
{
protected:
    void SetUp() override
    {
        TQ_SKIP_WITHOUT_DISPLAY();
        SketchFileTest::SetUp();
    }

    // The voice window of the current editor on one of its pages, opened as the user does.
    VoiceSettingsComponent& openPage (int tab)
    {
        editor->showVoiceSettingsDialog();
        auto* panel = editor->getVoicePanel();
        EXPECT_NE (panel, nullptr);
        testpanel::clickThroughWindow (*editor->voiceSettingsWindow, panel->tabButtons[static_cast<size_t> (tab)]);
        testpanel::turnMessageLoop();
        EXPECT_EQ (panel->getCurrentTab(), tab);
        return *panel;
    }
    VoiceSettingsComponent& openRoutesPage() { return openPage (VoiceSettingsComponent::tabRoutes); }
    VoiceSettingsComponent& openOutPage() { return openPage (VoiceSettingsComponent::tabOut); }

    // The framework's pop-up menu window on the desktop, or null.
    static juce::Component* shownMenu()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    }

    // Presses "+ ADD ROUTE" and picks the menu's item at `index` (0 first) with the keys.
    void addRouteThroughTheMenu (VoiceSettingsComponent& panel, int index)
    {
        auto& button = panel.routes.addRouteButton;
        ASSERT_TRUE (button.isShowing());
        testpanel::clickThroughWindow (*editor->voiceSettingsWindow, button);
        juce::Component* menu = nullptr;
        ASSERT_TRUE (settleUntil ([&] { return (menu = shownMenu()) != nullptr; }));
        for (int i = 0; i <= index; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (settleUntil ([] { return shownMenu() == nullptr; }));
        testpanel::turnMessageLoop();
    }

    // Runs messages until done holds (at most 10 s).
    static bool settleUntil (const std::function<bool()>& done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    // A new processor opening the file's bytes, as a restart with the sketch does, and its editor.
    void reopen (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        editor.reset();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
        openEditor();
        editor->tickHooks.voiceRouteTexts();
    }

    // A new processor given the state the old one keeps, as the standalone's restart does, and
    // its editor.
    void restart()
    {
        juce::MemoryBlock bytes;
        processor->getStateInformation (bytes);
        editor.reset();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
        openEditor();
        editor->tickHooks.voiceRouteTexts();
    }

    VoiceSettingsComponent& choosePitchOutput (bool plain)
    {
        auto& panel = openOutPage();
        panel.out.pitchOutputBox.setSelectedId (plain ? 2 : 1, juce::sendNotificationSync);
        return panel;
    }

    static juce::String slotsOf (const juce::File& file)
    {
        const auto doc = readSketch (file);
        const auto* routes = doc != nullptr ? doc->getChildByName ("VoiceRoutes") : nullptr;
        return routes != nullptr ? routes->getStringAttribute ("slots") : "<no VoiceRoutes>";
    }

    ForgivingXErrors forgiving;
};

TEST_F (VoiceRouteRows, ARowAddedOnThePanelIsSavedAndComesBackWhenTheSketchIsOpened)
{
    editor->setVoiceRouteOrder ("1");  // the OPEN row only
    auto& panel = openRoutesPage();
    addRouteThroughTheMenu (panel, 0);  // LOUD, the first kind not listed
    ASSERT_EQ (editor->voice.panelState.routeSlots, (std::vector<int> { kRouteMouth, kRouteLoud }));
    EXPECT_EQ (panel.routes.routeSourceBoxes[1].getText(), "LOUD");
    EXPECT_EQ (panel.routes.routeCcBoxes[kRouteLoud].getText(), "Pressure (Z)");

    const auto file = folder.getChildFile ("routes.tq");
    editor->onSaveSketchAsChosen (file);
    editor->saveSketch();
    ASSERT_TRUE (warnings.empty()) << warnings[0];
    EXPECT_EQ (slotsOf (file), juce::String ("1,0"));

    reopen (file);
    EXPECT_EQ (editor->voice.panelState.routeSlots, (std::vector<int> { kRouteMouth, kRouteLoud }));
    auto& again = openRoutesPage();
    EXPECT_EQ (again.routes.routeSourceBoxes[1].getText(), "LOUD");
    EXPECT_TRUE (again.routes.routeSourceBoxes[1].isShowing());
    EXPECT_TRUE (processor->getVoiceTracker().pressureEnabled.load());
}

// Every change of the rows, not only an added one, is what the next save writes.
TEST_F (VoiceRouteRows, SwappedAndRemovedRowsAreWhatTheNextSaveWrites)
{
    editor->setVoiceRouteOrder ("0,1,4");
    auto& panel = openRoutesPage();
    auto& routeEditor = panel.routesPage->routeEditor;
    const auto file = folder.getChildFile ("rows.tq");

    // The first row's source dropdown set to NOISE: the two rows exchange.
    panel.routes.routeSourceBoxes[0].setSelectedId (kRouteNoise + 1, juce::sendNotificationSync);
    editor->onSaveSketchAsChosen (file);
    EXPECT_EQ (slotsOf (file), juce::String ("4,1,0"));

    // The second row's menu, "Remove this route".
    routeEditor.handleRouteMenuResult (1, kRouteMouth, 3);
    editor->saveSketch();
    EXPECT_EQ (slotsOf (file), juce::String ("4,0"));

    reopen (file);
    EXPECT_EQ (editor->voice.panelState.routeSlots, (std::vector<int> { kRouteNoise, kRouteLoud }));
}

// New Workspace empties the sketch, not the voice panel: the rows it still shows are saved.
TEST_F (VoiceRouteRows, RowsShownAfterNewWorkspaceAreSaved)
{
    editor->setVoiceRouteOrder ("1");
    auto& panel = openRoutesPage();
    addRouteThroughTheMenu (panel, 0);

    EditorMenuCapture menus;
    menus.attach (*editor);
    editor->fileButton.onClick();
    menus.answer (fileNewWorkspace);
    ASSERT_NE (question(), nullptr);
    question()->onResult (true);
    EXPECT_EQ (editor->voice.panelState.routeSlots, (std::vector<int> { kRouteMouth, kRouteLoud }));

    const auto file = folder.getChildFile ("fresh.tq");
    editor->onSaveSketchAsChosen (file);
    EXPECT_EQ (slotsOf (file), juce::String ("1,0"));
    reopen (file);
    EXPECT_EQ (editor->voice.panelState.routeSlots, (std::vector<int> { kRouteMouth, kRouteLoud }));
}

// "Plain notes" chosen on the OUT page is the pitch output after a restart, and takes print plain
// notes; "MPE" chosen after it is MPE again, though the editor's print flag had been plain.
TEST_F (VoiceRouteRows, ThePitchOutputChosenIsKeptOverARestart)
{
    {
        auto& panel = choosePitchOutput (true);
        ASSERT_TRUE (editor->voice.panelState.flatNotes);
        panel.out.switchTimingBox.setSelectedId (9, juce::sendNotificationSync);
        panel.out.switchAtSlider.setValue (35.0, juce::sendNotificationSync);
        panel.out.legatoSwitchesToggle.setToggleState (false, juce::sendNotificationSync);
    }
    const double grid = processor->getVoiceTracker().renoteStepBeats.load();
    ASSERT_GT (grid, 0.0);
    restart();
    const auto& tracker = processor->getVoiceTracker();
    EXPECT_EQ (tracker.bendPolicy.load(), 1);
    EXPECT_TRUE (editor->voice.panelState.flatNotes) << "takes print plain notes";
    EXPECT_DOUBLE_EQ (tracker.renoteStepBeats.load(), grid);
    EXPECT_FLOAT_EQ (tracker.renoteCents.load(), 35.0f);
    EXPECT_FALSE (tracker.renoteLegato.load());
    {
        auto& panel = openOutPage();
        EXPECT_EQ (panel.out.pitchOutputBox.getText(), "Plain notes - no bends");
        EXPECT_EQ (panel.out.switchTimingBox.getSelectedId(), 9);
        EXPECT_TRUE (panel.out.switchAtSlider.isEnabled());
    }

    // Back to MPE on a processor whose editor still prints plain notes: the sketch's MPE wins.
    choosePitchOutput (false);
    juce::MemoryBlock mpe;
    processor->getStateInformation (mpe);
    editor->voice.panelState.flatNotes = true;
    processor->setStateInformation (mpe.getData(), static_cast<int> (mpe.getSize()));
    editor->tickHooks.voiceRouteTexts();
    EXPECT_EQ (processor->getVoiceTracker().bendPolicy.load(), 0);
    EXPECT_FALSE (editor->voice.panelState.flatNotes);
    EXPECT_EQ (editor->getVoicePanel()->out.pitchOutputBox.getText(), "MPE - bends and curves");
}

} // namespace
} // namespace tq::test
