// The real standalone program on a private X server with a window manager and no audio device
// at all (an empty ALSA configuration): Play starts the transport, which nothing then moves, so
// the roll says so and where to choose a device, for as long as it plays.

#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

#include <cstdint>

namespace
{

using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 30000;

class StandaloneNoAudioDevice : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneNoAudioDevice() : StandaloneUnderManagerTest ("tq-no-audio-device-", "standalone-no-audio-device") {}
};

TEST_F (StandaloneNoAudioDevice, PlaySaysThatThereIsNoDeviceWhileItPlays)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    auto& x = desk.x;
    auto& input = desk.input;
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 } });
    tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, tq::test::environmentWithoutAudio (desk, dir),
                               dir.child ("program.out"));
    ASSERT_TRUE (program.started());
    const auto main = tq::test::deskMainWindow (desk, program, kStepWaitMs, kWindowWaitMs);
    ASSERT_NE (main.window, 0u) << "openbox did not start or the main window did not settle";
    // A new user is asked for the output mode first (it covers the roll's middle).
    ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "no-device",
                                                [this] (tq::test::XTestDisplay& d, Window w, const juce::String& step)
                                                { keepPicture (d, w, step); }));

    const auto ink = [&]
    {
        const auto picture = x.grab (main.window);
        return picture ? tq::test::whiteInkInTheMiddle (*picture) : -1;
    };
    const int before = ink();
    ASSERT_GE (before, 0) << "could not grab the window";
    keepPicture (x, main.window, "1-before-play");

    // Play: Space over the roll (the card's click left the window focused).
    input.moveTo (main.bounds.getCentre());
    bool said = false;
    for (int attempt = 0; attempt < 3 && ! said; ++attempt)
    {
        input.press (XK_space);
        said = waitFor ([&] { return ink() > before + 150; }, kStepWaitMs / 3, program);
    }
    keepPicture (x, main.window, "2-after-play");
    EXPECT_TRUE (said) << "nothing in the roll said why the transport does not run (white ink " << before << " -> " << ink()
                       << ")";

    // It stays while the transport plays: the other banners fade within seconds.
    if (said)
    {
        const auto end = juce::Time::getMillisecondCounter() + 8000;
        bool stayed = true;
        while (stayed && juce::Time::getMillisecondCounter() < end && program.running())
        {
            stayed = ink() > before + 150;
            juce::Thread::sleep (200);
        }
        keepPicture (x, main.window, "3-while-playing");
        EXPECT_TRUE (stayed) << "the message faded while the transport still played";

        // Stopped, it goes.
        input.press (XK_space);
        EXPECT_TRUE (waitFor ([&] { return ink() <= before + 20; }, kStepWaitMs, program)) << "the message stayed after Stop";
        keepPicture (x, main.window, "4-stopped");
    }
    ASSERT_TRUE (program.running());
    program.signal (SIGTERM);
    program.wait (20000);
#endif
}

} // namespace
