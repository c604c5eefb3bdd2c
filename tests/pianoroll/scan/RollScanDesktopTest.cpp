// The roll as the editor holds it: a WAV dropped on it becomes a drawn layer with its panel and
// AUDIO plays it through the block; the ALIGN tab's BPM field commits on Return and on focus
// loss and cancels on Escape.

#include "app/AppSettings.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/block/BlockDriver.h"
#include "processor/scan/ScanTestFiles.h"

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Drives a whole PianoRollEditor, wired to the processor inside a BlockDriver, with made-up mouse
// events, key presses and software painting. Both tests start with dropAndScan, which drops the
// tone, confirms the modal and waits for the analysis and its display snapshot. A paint comes
// before the clicks because it sets the hit rectangles they aim at. The layer list belongs to the
// processor and the roll only points to it. AppSettings is shared by the whole process, so SetUp
// saves the settings these tests touch and TearDown restores them.
class RollScanDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& s = AppSettings::getInstance();
        savedTab = s.scanPanelTab;
        savedScale = s.uiScale;
        // std::exchange stores false and hands back the old value, so the roll below is built
        // outside a plug-in context and TearDown can still restore the flag.
        savedPlugin = std::exchange (s.pluginContext, false);
        s.uiScale = 100;
        roll = std::make_unique<PianoRollEditor> (driver.p.mainSequence);
        roll->scanLayers = &driver.p.scanLayers;
        roll->processor = &driver.p;
        roll->setSize (1046, 800);
        roll->setVisible (true);
        wav = sineWav (dir, "dropped.wav", 440.0, 2.0, 48000.0);
    }

    void TearDown() override
    {
        // The roll goes first because it holds bare pointers to the processor and its layer list.
        roll.reset();
        driver.p.scanLayers.clear();
        auto& s = AppSettings::getInstance();
        s.scanPanelTab = savedTab;
        s.uiScale = savedScale;
        s.pluginContext = savedPlugin;
    }

    void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
    // Turns the message loop up to 2000 times for 5 ms, about 10 s, and stops once the condition
    // holds. The condition is asked again at the end, so a timeout returns false.
    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && ! done(); ++i)
            pump (5);
        return done();
    }
    void click (juce::Point<float> at)
    {
        roll->mouseDown (rollMouseEvent (*roll, at.x, at.y));
        roll->mouseUp (rollMouseEvent (*roll, at.x, at.y));
    }
    juce::Image paintRoll()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        roll->paintEntireComponent (g, false);
        return image;
    }

    void dropAndScan()
    {
        roll->filesDropped ({ wav.getFullPathName() }, 400, 300);
        ASSERT_TRUE (roll->scanConfirmOpen);
        ASSERT_TRUE (pumpUntil ([&] { return roll->scanWaveform.durationSeconds > 0.0; }));
        // Places the modal's buttons; before a paint the Scan rectangle has no centre to click.
        paintRoll();
        click (roll->scanModalHits.scan.getCentre());
        ASSERT_FALSE (roll->scanConfirmOpen);
        auto* a = roll->getActiveSpectralAnalyzer();
        ASSERT_NE (a, nullptr);
        ASSERT_TRUE (waitIdle (*a));
        ASSERT_TRUE (pumpUntil ([&] { return a->getDisplaySnapshot() != nullptr; }));
    }

    BlockDriver driver;
    std::unique_ptr<PianoRollEditor> roll;
    TempFolder dir { "tq-scandesktop-" };
    juce::File wav;
    int savedTab = 1, savedScale = 100;
    bool savedPlugin = false;
};

TEST_F (RollScanDesktopTest, ADroppedWavBecomesADrawnLayerThatAudioPlays)
{
    dropAndScan();
    const auto image = paintRoll();
    const auto panel = roll->scanPanelRect;
    ASSERT_FALSE (panel.isEmpty());
    EXPECT_EQ (AppSettings::getInstance().scanPanelTab, 1) << "the first layer opens LOOK";
    EXPECT_EQ (image.getPixelAt (static_cast<int> (panel.getX() + 40.0f), static_cast<int> (panel.getY() + 4.0f)).getAlpha(), 0xff);

    click (roll->scanPanelState.hits.monitor[0].getCentre());
    EXPECT_TRUE (driver.p.scanRunning.load());
    driver.host.playing = true;
    driver.host.ppq = 0.0;
    // Keeps the peak of channel 0 over 40 blocks of 512, 20480 samples in all, so a quiet first
    // block does not fail the check.
    float loudest = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        driver.block (512);
        loudest = std::max (loudest, driver.audio.getMagnitude (0, 0, 512));
    }
    EXPECT_GT (loudest, 0.1f) << "the layer's audio reaches the output";
}

TEST_F (RollScanDesktopTest, TheBpmFieldCommitsOnReturnAndFocusLossAndCancelsOnEscape)
{
    dropAndScan();
    AppSettings::getInstance().scanPanelTab = 3;
    paintRoll();
    auto* a = roll->getActiveSpectralAnalyzer();
    const auto box = roll->scanPanelState.hits.bpm;
    ASSERT_FALSE (box.isEmpty());
    // Opens the BPM field with a click, replaces its whole text and ends the entry in the given
    // way. The roll owns the field and drops it by the time the messages are pumped, so the raw
    // pointer must not be used after that.
    const auto typeAnd = [&] (const juce::String& text, const std::function<void (juce::TextEditor&)>& end)
    {
        paintRoll();
        click (box.getCentre());
        auto* field = roll->scanPanelState.bpmField.get();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getBounds(), box.expanded (6.0f, 3.0f).toNearestInt());
        field->selectAll();
        field->insertTextAtCaret (text);
        end (*field);
        pump (50);
        EXPECT_EQ (roll->scanPanelState.bpmField, nullptr);
        waitIdle (*a);
    };
    typeAnd ("96", [] (juce::TextEditor& f) { f.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); });
    EXPECT_EQ (a->audioBpm, 96.0);
    // 50 would be a valid tempo, so the 96 that stays shows that Escape threw the entry away.
    typeAnd ("50", [] (juce::TextEditor& f) { f.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    EXPECT_EQ (a->audioBpm, 96.0);
    typeAnd ("abc100", [] (juce::TextEditor& f) { f.focusLost (juce::Component::focusChangedByMouseClick); });
    EXPECT_EQ (a->audioBpm, 100.0) << "only digits and points are typed";
    typeAnd ("", [] (juce::TextEditor& f) { f.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); });
    EXPECT_EQ (a->audioBpm, -1.0) << "empty follows the project tempo";
}

} // namespace
} // namespace tq::test
