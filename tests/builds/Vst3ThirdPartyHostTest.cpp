// A third-party host's view: Debian's ardour ships a headless VST3 scanner; it must list our
// instrument with MIDI in and out. Skipped, loudly, when ardour is not installed.

#include "ScannerProcess.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#ifndef TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE
#error "the build passes the bundle's path"
#endif

namespace
{

juce::File findScanner()
{
    for (const auto& dir : juce::File ("/usr/lib").findChildFiles (juce::File::findDirectories, false, "ardour*"))
        if (auto f = dir.getChildFile ("ardour-vst3-scanner"); f.existsAsFile())
            return f;
    return {};
}

TEST (Vst3ThirdPartyHostTest, ArdourScannerListsTheInstrumentWithMidiInAndOut)
{
    const auto scanner = findScanner();
    if (! scanner.existsAsFile())
        GTEST_SKIP() << "ardour is not installed (its ardour-vst3-scanner is missing): the third-party VST3 host check did not run";

    const juce::File bundle (TQ_VST3_TQ_INSTRUMENT_VST3_BUNDLE);
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    // The scanner and the plug-in write their caches and settings under a scratch home.
    const auto home = juce::File::createTempFile ("tq-ardour-home");
    ASSERT_TRUE (home.createDirectory());

    tq::test::ScannerRun run;
    run.program = scanner;
    run.arguments = { "-f", "-v", bundle.getFullPathName().toStdString() };
    run.environment = { "HOME=" + home.getFullPathName().toStdString(),
                        "XDG_CONFIG_HOME=" + home.getFullPathName().toStdString(),
                        "LD_LIBRARY_PATH=" + scanner.getParentDirectory().getFullPathName().toStdString() };
    run.seconds = 120;
    const auto output = tq::test::runScannerProcess (run);
    home.deleteRecursively();

    const auto info = output.fromFirstOccurrenceOf ("<VST3Info", false, false).upToFirstOccurrenceOf (">", false, false);
    ASSERT_TRUE (info.isNotEmpty()) << "scanner output: " << output;
    EXPECT_TRUE (info.contains ("name=\"Tonquill\"")) << info;
    EXPECT_TRUE (info.contains ("category=\"Instrument|Synth\"")) << info;
    EXPECT_TRUE (info.contains ("n_midi_inputs=\"1\"")) << info;
    EXPECT_TRUE (info.contains ("n_midi_outputs=\"1\"")) << info;
    EXPECT_TRUE (info.contains ("n_outputs=\"2\"")) << info;
}

} // namespace
