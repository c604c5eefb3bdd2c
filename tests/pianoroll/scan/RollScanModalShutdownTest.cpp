// The "Scan Audio" modal closed right before the framework shuts down, as when the application
// quits or a host unloads the plug-in with the close still unread in the message queue. The
// tempo entry it retires is deleted from a posted message; when that message is never read the
// entry has to go before the window system does. Deleted after it, its text cursor opened the
// window system again on a new X connection and freed the cursor there (BadCursor in
// X_FreeCursor). Each case runs in a process of its own, which shuts the framework down.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "support/window/ShutdownProbe.h"
#include "processor/scan/ScanTestFiles.h"
#include "support/DisplayRequirement.h"
#include "support/ProcessorOfType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tq::test
{
namespace
{

struct Closing
{
    const char* name;
    std::function<void (PianoRollEditor&, const juce::File&)> close;
    bool closesTheModal = true;
};

bool pumpUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

// Drops the file on the roll and waits for the modal's overview, painted once so that its
// buttons have places.
void dropAndRead (PianoRollEditor& roll, const juce::File& wav)
{
    roll.filesDropped ({ wav.getFullPathName() }, 400, 300);
    pumpUntil ([&] { return roll.scanWaveform.durationSeconds > 0.0 || roll.scanWaveform.readFailed; });
    juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    roll.drawScanConfirmModal (g);
}

void press (PianoRollEditor& roll, juce::Point<float> at)
{
    roll.mouseDown (rollMouseEvent (roll, at.x, at.y));
}

// In the child process: the closing, the roll and its processor gone, then the framework's
// shutdown; exits 0 when nothing was left for the window system after it.
[[noreturn]] void closeThenShutDown (const juce::File& wav, const Closing& closing)
{
    ShutdownProbe probe;
    {
        auto processor = makeProcessorOfType (juce::AudioProcessor::wrapperType_Standalone);
        PianoRollEditor roll (processor->mainSequence);
        roll.setSize (1600, 1200);
        roll.scanLayers = &processor->scanLayers;
        roll.processor = processor.get();
        dropAndRead (roll, wav);
        if (! roll.scanConfirmOpen || roll.scanTempoEditor == nullptr)
        {
            std::fputs ("the dropped file opened no modal with a tempo entry\n", stderr);
            std::_Exit (2);
        }
        closing.close (roll, wav);
        if (roll.scanConfirmOpen == closing.closesTheModal)
        {
            std::fputs ("the modal did not close as the user asked\n", stderr);
            std::_Exit (2);
        }
        processor->scanLayers.clear();
    }
    probe.shutDownAndExit();
}

TEST (RollScanModalShutdown, AClosedModalLeavesNothingForTheWindowSystem)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    TempFolder dir { "tq-scanshutdown-" };
    const auto wav = sineWav (dir, "take.wav", 220.0, 2.0, 8000.0);

    const Closing closings[] = {
        { "Cancel", [] (PianoRollEditor& roll, const juce::File&) { press (roll, roll.scanModalHits.cancel.getCentre()); } },
        { "Scan", [] (PianoRollEditor& roll, const juce::File&) { press (roll, roll.scanModalHits.scan.getCentre()); } },
        { "a press outside", [] (PianoRollEditor& roll, const juce::File&) { press (roll, { 2.0f, 2.0f }); } },
        // the second drop retires the first entry; the roll then goes with the modal open
        { "a second drop",
          [] (PianoRollEditor& roll, const juce::File& wav) { roll.filesDropped ({ wav.getFullPathName() }, 400, 300); }, false },
    };
    for (const auto& closing : closings)
        EXPECT_EXIT (closeThenShutDown (wav, closing), ::testing::ExitedWithCode (0), "") << closing.name;
}

} // namespace
} // namespace tq::test
