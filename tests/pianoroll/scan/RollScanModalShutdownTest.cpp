// The "Scan Audio" modal closed right before the framework shuts down. Its tempo entry is
// deleted from a posted message; when that message is never read it has to go before the
// window system does: deleted after it, its text cursor would open the window system again on
// a new X connection and free the cursor there (BadCursor in X_FreeCursor).

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollMouseEvents.h"
#include "processor/scan/ScanTestFiles.h"
#include "support/DisplayRequirement.h"
#include "WindowSystemProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace tq::test
{
namespace
{

// Counts the X errors reported while it exists (the default handler would end the process).
class XErrorCount
{
public:
    XErrorCount()
    {
        if (library.open ("libX11.so.6"))
            setHandler = reinterpret_cast<Handler (*) (Handler)> (library.getFunction ("XSetErrorHandler"));
        if (setHandler != nullptr)
            previous = setHandler (&count);
        errors = 0;
    }

    ~XErrorCount()
    {
        if (setHandler != nullptr)
            setHandler (previous);
    }

    static inline int errors = 0;

private:
    using Handler = int (*) (void*, void*);
    static int count (void*, void*)
    {
        ++errors;
        return 0;
    }

    juce::DynamicLibrary library;
    Handler (*setHandler) (Handler) = nullptr;
    Handler previous = nullptr;
};

TEST (RollScanModalShutdown, ClosedModalLeavesNothingForTheWindowSystemAfterShutdown)
{
    TQ_SKIP_WITHOUT_DISPLAY();
    TempFolder dir { "tq-scanshutdown-" };
    const auto wav = sineWav (dir, "take.wav", 220.0, 2.0, 8000.0);
    XErrorCount xErrors;

    for (const bool scan : { false, true })
    {
        {
            const juce::ScopedJuceInitialiser_GUI gui;
            NoteSequence sequence;
            PianoRollEditor roll (sequence);
            roll.setSize (1600, 1200);
            roll.openInlineNumberEditor (wav.getFullPathName());
            ASSERT_NE (roll.scanTempoEditor, nullptr);
            for (int i = 0; i < 2000 && roll.scanWaveform.durationSeconds <= 0.0 && ! roll.scanWaveform.readFailed; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            juce::Image image (juce::Image::ARGB, roll.getWidth(), roll.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            roll.drawScanConfirmModal (g);
            const auto at = (scan ? roll.scanModalHits.scan : roll.scanModalHits.cancel).getCentre();
            roll.mouseDown (rollMouseEvent (roll, at.x, at.y));
            EXPECT_FALSE (roll.scanConfirmOpen);
            EXPECT_EQ (roll.scanTempoEditor, nullptr);
        }
        EXPECT_FALSE (closeReopenedWindowSystem()) << (scan ? "Scan" : "Cancel") << ": the window system was opened again after shutdown";
        EXPECT_EQ (XErrorCount::errors, 0) << (scan ? "Scan" : "Cancel");
    }
}

} // namespace
} // namespace tq::test
