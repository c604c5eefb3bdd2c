// Two real starts of the standalone program by one user: the first with no audio device at all
// (voice input turned on there, which asks the device for its inputs), the second with a sound server running (its own PulseAudio with a null sink, reached through
// an .asoundrc in the user's home). The first says that there is none; the second plays on the
// system's default device without the user choosing it.

#include "PrivateSoundServer.h"
#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"
#include "StandaloneModeCard.h"

namespace
{

using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 30000;

class StandaloneAudioDeviceReturns : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneAudioDeviceReturns() : StandaloneUnderManagerTest ("tq-audio-device-returns-", "standalone-audio-device-returns") {}

    juce::File settingsFile() const { return dir.child ("home").getChildFile (".Tonquill/Tonquill.settings"); }
    // The program's state file keeps a device setup that names no device: the next start would
    // open none.
    bool savedSetupNamesNoDevice() const
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile file (settingsFile(), options);
        const auto setup = file.getXmlValue ("audioSetup");
        return setup != nullptr && setup->getStringAttribute ("audioOutputDeviceName").isEmpty()
               && setup->getStringAttribute ("audioInputDeviceName").isEmpty()
               && setup->getStringAttribute ("audioDeviceName").isEmpty();
    }

    // A start while the user's sound server runs, the ALSA default playing into it: it plays
    // there without a word about a missing device, and keeps no setup that names none.
    void startWithTheSoundServer (tq::test::PrivateDesk& desk)
    {
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
        auto env = desk.environment (dir);
        ASSERT_TRUE (desk.home.getChildFile (".asoundrc")
                         .replaceWithText ("pcm.!default { type pulse }\nctl.!default { type pulse }\n"));
        tq::test::PrivateSoundServer sound (env, dir.child ("pulseaudio.out"));
        sound.answerFile = dir.child ("pactl.out");
        const auto serverDeadline = juce::Time::getMillisecondCounter() + kStepWaitMs;
        while (! sound.ready() && juce::Time::getMillisecondCounter() < serverDeadline)
            juce::Thread::sleep (200);
        ASSERT_TRUE (sound.ready()) << dir.child ("pulseaudio.out").loadFileAsString();
        {
            tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, env, dir.child ("program2.out"));
            ASSERT_TRUE (program.started());
            const auto main = tq::test::deskMainWindow (desk, program, kStepWaitMs, kWindowWaitMs);
            ASSERT_NE (main.window, 0u) << "the main window did not settle";
            keepPicture (desk.x, main.window, "2-second-start");
            EXPECT_TRUE (waitFor ([&] { return sound.streams().isNotEmpty(); }, kStepWaitMs, program))
                << "the program plays into no device of the sound server";
            program.signal (SIGTERM);
            EXPECT_EQ (program.wait (30000), 0);
        }
        EXPECT_FALSE (dir.child ("program2.out").loadFileAsString().contains ("No audio device"));
        EXPECT_FALSE (savedSetupNamesNoDevice());
#endif
    }
};

TEST_F (StandaloneAudioDeviceReturns, TheNextStartFindsTheDefaultDeviceAndTheFirstSaysThereWasNone)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    if (! juce::File ("/usr/bin/pulseaudio").existsAsFile() || ! juce::File ("/usr/bin/pactl").existsAsFile()
        || ! juce::File ("/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pulse.so").existsAsFile())
        GTEST_SKIP() << "needs pulseaudio and libasound2-plugins (scripts/setup.sh installs both)";
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 } });

    // The first start: no audio device at all.
    {
        tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, tq::test::environmentWithoutAudio (desk, dir),
                                   dir.child ("program.out"));
        ASSERT_TRUE (program.started());
        const auto main = tq::test::deskMainWindow (desk, program, kStepWaitMs, kWindowWaitMs);
        ASSERT_NE (main.window, 0u) << "openbox did not start or the main window did not settle";
        keepPicture (desk.x, main.window, "1-first-start");
        ASSERT_TRUE (tq::test::chooseMpeOutputMode (desk, program, "first-start",
                                                    [this] (tq::test::XTestDisplay& d, Window w, const juce::String& step)
                                                    { keepPicture (d, w, step); }));
        // The header's mic button: voice input on, which asks the device for its inputs.
        desk.input.click (main.bounds.getTopLeft() + juce::Point<int> (569, 24));
        juce::Thread::sleep (3000);
        keepPicture (desk.x, main.window, "1-voice-input-on");
        EXPECT_TRUE (waitFor ([&] { return dir.child ("program.out").loadFileAsString().contains ("No audio device"); },
                              kStepWaitMs, program))
            << "the start did not say that there is no audio device";
        program.signal (SIGTERM);
        EXPECT_EQ (program.wait (30000), 0);
    }
    ASSERT_TRUE (settingsFile().existsAsFile()) << "the quit wrote no state";
    EXPECT_FALSE (savedSetupNamesNoDevice()) << "the first start kept 'no device' as the user's choice";

    startWithTheSoundServer (desk);
#endif
}

// A state file an earlier start left naming no device (as voice input with no device made it).
TEST_F (StandaloneAudioDeviceReturns, AStateNamingNoDeviceStillOpensTheDefault)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    if (! juce::File ("/usr/bin/pulseaudio").existsAsFile() || ! juce::File ("/usr/bin/pactl").existsAsFile()
        || ! juce::File ("/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pulse.so").existsAsFile())
        GTEST_SKIP() << "needs pulseaudio and libasound2-plugins (scripts/setup.sh installs both)";
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 } });
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"audioSetup\">\n"
        "    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"\" audioInputDeviceName=\"\"/>\n"
        "  </VALUE>\n</PROPERTIES>\n"));
    ASSERT_TRUE (savedSetupNamesNoDevice());
    startWithTheSoundServer (desk);
#endif
}

} // namespace
