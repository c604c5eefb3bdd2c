// A new sketch has no synth to render with: the export modal's Audio tab says so in its amber
// line, and that line is the way to the Synth page; a click on it (through the window, as the
// window system delivers it) opens the page. Once a synth can render the line is gone and the
// place does nothing.

#include "editor/core/EditorFixture.h"

#include "pianoroll/modals/RollExportModal.h"
#include "support/DisplayRequirement.h"
#include "support/ForgivingXErrors.h"
#include "support/SettleUntil.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

class ExportSynthLink : public EditorTest
{
protected:
    TonquillAudioProcessorEditor& openOnDesktop()
    {
        auto& settings = AppSettings::getInstance();
        settings.uiScale = 100;
        settings.pluginContext = false;
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        processor->outputModeChosen.store (true);  // no output mode question over the editor
        auto& e = openEditor();
        e.stopTicking();
        e.setSize (1400, 850);
        e.addToDesktop (0);
        e.setVisible (true);
        EXPECT_TRUE (settleUntil ([&] { return e.getPeer() != nullptr && e.isShowing(); }));
        return e;
    }

    void openAudioTab()
    {
        auto& roll = editor->roll;
        roll.exportModalOpen = true;
        roll.exportModalTab = kExportTabAudio;
        roll.repaint();
    }

    // The amber line: under the Audio tab's heading and description, the panel's width.
    juce::Point<float> amberLine() const
    {
        const auto b = editor->roll.getExportModalBounds().toFloat();
        return { b.getX() + 140.0f, b.getY() + 162.0f };
    }

    // A press and release at a point of the roll, through the window's peer.
    void clickThroughPeer (juce::Point<float> inRoll)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = editor->getLocalPoint (&editor->roll, inRoll);
        const auto send = [peer, at] (juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        send ({});
        send (juce::ModifierKeys::leftButtonModifier);
        send ({});
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    ForgivingXErrors forgiving;
};

TEST_F (ExportSynthLink, TheLoadASynthLineOpensTheSynthPage)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = openOnDesktop();
    ASSERT_FALSE (e.roll.canExportAudio()) << "a new sketch has no synth";
    ASSERT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
    openAudioTab();
    EXPECT_EQ (e.roll.exportModalCursorAt (amberLine()), kExportCursorPointing) << "it shows as a link";

    // The description above it is no link.
    const auto b = e.roll.getExportModalBounds().toFloat();
    clickThroughPeer ({ b.getX() + 60.0f, b.getY() + 121.0f });
    EXPECT_TRUE (e.roll.exportModalOpen);
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);

    clickThroughPeer (amberLine());
    EXPECT_FALSE (e.roll.exportModalOpen) << "the modal closes for the page";
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::Synth);
}

TEST_F (ExportSynthLink, WithASynthThereIsNoLink)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    auto& e = openOnDesktop();
    e.roll.exportModal.canRenderAudio = [] { return true; };
    openAudioTab();
    EXPECT_EQ (e.roll.exportModalCursorAt (amberLine()), kExportCursorNormal);
    clickThroughPeer (amberLine());
    EXPECT_TRUE (e.roll.exportModalOpen);
    EXPECT_EQ (e.getActiveTab(), TonquillAudioProcessorEditor::Tab::PianoRoll);
}

} // namespace
} // namespace tq::test
