// Two real starts of the standalone program by one user, each playing bars 1 and 2 with the
// SoundFont player (Church Organ) and the master at -11.1 dB into the user's sound server: the
// second start, after a quit, sounds as loud as the first. The sound is recorded from the null
// sink's monitor.

#include "PrivateSoundServer.h"
#include "SavedProcessorState.h"
#include "SpawnedProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// Last: the X headers define macros (KeyPress, None) that clash with names above.
#include "StandaloneFirstRun.h"

namespace
{

using tq::test::waitFor;

constexpr juce::uint32 kWindowWaitMs = 120000;  // a sanitizer build under load starts slowly
constexpr juce::uint32 kStepWaitMs = 30000;
const char* const kFluidFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr float kMasterDb = -11.1f;

// The program's state as a first session left it: the SoundFont player on Church Organ, the
// master at -11.1 dB, two bars of chords.
juce::MemoryBlock organState()
{
    return tq::test::savedProcessorState ([] (tq::TonquillAudioProcessor& p)
    {
        p.setBuiltInKind (tq::BuiltInInstrumentType::soundFont);
        juce::String error;
        ASSERT_TRUE (p.soundFontPlayer.loadFile (kFluidFont, error)) << error;
        int organ = -1;
        if (const auto* font = p.soundFontPlayer.getFont())
            for (int i = 0; i < static_cast<int> (font->presets.size()); ++i)
                if (font->presets[static_cast<std::size_t> (i)].bank == 0 && font->presets[static_cast<std::size_t> (i)].preset == 19)
                    organ = i;
        ASSERT_GE (organ, 0);
        p.soundFontPlayer.setPresetIndex (organ);
        p.fxChain.masterGain.store (juce::Decibels::decibelsToGain (kMasterDb));
        std::vector<tq::NoteData> notes;
        int id = 1;
        for (int bar = 0; bar < 2; ++bar)
            for (const int pitch : { 48, 55, 60, 64 })
            {
                tq::NoteData n;
                n.id = id++;
                n.nn = pitch + bar * 5;
                n.start = bar * 4.0;
                n.len = 3.5;
                notes.push_back (n);
            }
        p.mainSequence.setNotes (notes);
    });
}

// RMS in dB of both channels from the first sample above -60 dBFS, for `seconds`; -200 when silent.
double soundingRms (const juce::File& wav, double seconds)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return -200.0;
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    int first = -1;
    for (int i = 0; i < audio.getNumSamples() && first < 0; ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            if (std::abs (audio.getSample (ch, i)) > 0.001f)
                first = i;
    if (first < 0)
        return -200.0;
    const int end = std::min (audio.getNumSamples(), first + static_cast<int> (seconds * reader->sampleRate));
    double sum = 0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = first; i < end; ++i)
            sum += static_cast<double> (audio.getSample (ch, i)) * audio.getSample (ch, i);
    const double rms = std::sqrt (sum / std::max (1, (end - first) * audio.getNumChannels()));
    return rms > 0 ? 20.0 * std::log10 (rms) : -200.0;
}

class StandaloneSoundFontRestart : public tq::test::StandaloneUnderManagerTest
{
protected:
    StandaloneSoundFontRestart() : StandaloneUnderManagerTest ("tq-soundfont-restart-", "standalone-soundfont-restart") {}

    juce::File settingsFile() const { return dir.child ("home").getChildFile (".Tonquill/Tonquill.settings"); }

    // One start: Space plays from the start while the sink's monitor is recorded; the quit
    // saves the state. The RMS of the recorded bars.
    double playOnce (tq::test::PrivateDesk& desk, const std::map<std::string, std::string>& env, const juce::String& name)
    {
        double level = -200.0;
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
        const auto out = dir.child (name + ".out");
        tq::test::Process program (TQ_STANDALONE_TONQUILL_PROGRAM, {}, env, out);
        EXPECT_TRUE (program.started());
        const auto main = tq::test::deskMainWindow (desk, program, kStepWaitMs, kWindowWaitMs);
        EXPECT_NE (main.window, 0u) << "the main window did not settle";
        if (main.window == 0)
            return level;
        keepPicture (desk.x, main.window, name + "-1-started");
        const auto wav = dir.child (name + ".wav");
        {
            tq::test::Process recorder ("/usr/bin/parecord",
                                        { "-d", "tq_null.monitor", "--file-format=wav", "--format=float32le", "--rate=48000",
                                          "--channels=2", wav.getFullPathName().toStdString() },
                                        env, dir.child (name + "-parecord.out"));
            EXPECT_TRUE (recorder.started());
            juce::Thread::sleep (1500);
            // The header's empty middle takes the focus without touching the roll.
            desk.input.click (main.bounds.getTopLeft() + juce::Point<int> (main.bounds.getWidth() / 2, 6));
            juce::Thread::sleep (500);
            desk.input.moveTo (main.bounds.getCentre());
            desk.input.press (XK_space);
            juce::Thread::sleep (6500);
            keepPicture (desk.x, main.window, name + "-2-played");
            desk.input.press (XK_space);
            juce::Thread::sleep (500);
            recorder.signal (SIGINT);
            recorder.wait (10000);
        }
        level = soundingRms (wav, 3.0);
        program.signal (SIGTERM);
        EXPECT_EQ (program.wait (30000), 0);
        settingsFile().copyFileTo (dir.child (name + ".settings"));
#endif
        return level;
    }
};

TEST_F (StandaloneSoundFontRestart, TheOrganSoundsAsLoudAfterAQuit)
{
#ifdef TQ_STANDALONE_TONQUILL_PROGRAM
    if (! juce::File ("/usr/bin/pulseaudio").existsAsFile() || ! juce::File ("/usr/bin/parecord").existsAsFile()
        || ! juce::File ("/usr/lib/x86_64-linux-gnu/alsa-lib/libasound_module_pcm_pulse.so").existsAsFile())
        GTEST_SKIP() << "needs pulseaudio, pulseaudio-utils and libasound2-plugins (scripts/setup.sh installs them)";
    if (! juce::File (kFluidFont).existsAsFile())
        GTEST_SKIP() << "fluid-soundfont-gm comes with scripts/setup.sh";
    tq::test::PrivateDesk desk (dir);
    ASSERT_EQ (desk.fault(), "");
    tq::test::writeSeenUserSettings (desk.home, { { "showModeOnboarding", 0 } });
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        juce::PropertiesFile::Options options;
        juce::PropertiesFile settings (settingsFile(), options);
        settings.setValue ("filterState", organState().toBase64Encoding());
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    auto env = desk.environment (dir);
    ASSERT_TRUE (desk.home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type pulse }\nctl.!default { type pulse }\n"));
    tq::test::PrivateSoundServer sound (env, dir.child ("pulseaudio.out"));
    sound.answerFile = dir.child ("pactl.out");
    const auto serverDeadline = juce::Time::getMillisecondCounter() + kStepWaitMs;
    while (! sound.ready() && juce::Time::getMillisecondCounter() < serverDeadline)
        juce::Thread::sleep (200);
    ASSERT_TRUE (sound.ready()) << dir.child ("pulseaudio.out").loadFileAsString();

    const double first = playOnce (desk, env, "first");
    ASSERT_GT (first, -60.0) << "the first start played nothing into the sound server";
    const double second = playOnce (desk, env, "second");
    EXPECT_NEAR (second, first, 1.0) << "the first start " << first << " dB RMS, the second " << second << " dB RMS";
    std::cerr << "first " << first << " dB RMS, second " << second << " dB RMS\n";
#endif
}

} // namespace
