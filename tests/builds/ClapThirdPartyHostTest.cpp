// A third-party host's view: Debian's qtractor ships a headless CLAP scanner; it must list our
// instrument with MIDI in. Skipped, loudly, when qtractor is not installed.

#include "ScannerProcess.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{

// Looks one level below /usr/lib first, which covers multiarch folders such as
// /usr/lib/x86_64-linux-gnu, then at two fixed paths. An empty File means not found;
// existsAsFile() is false for it, which leads to the skip.
juce::File findScanner()
{
    for (const auto& dir : juce::File ("/usr/lib").findChildFiles (juce::File::findDirectories, false))
        if (auto f = dir.getChildFile ("qtractor/qtractor_plugin_scan"); f.existsAsFile())
            return f;
    for (const char* path : { "/usr/lib/qtractor/qtractor_plugin_scan", "/usr/libexec/qtractor/qtractor_plugin_scan" })
        if (juce::File f (path); f.existsAsFile())
            return f;
    return {};
}

// A bundle's path, set at build time, and the plug-in name the scanner has to print for it.
struct ScanCase
{
    const char* bundle;
    const char* name;
};

class ClapThirdPartyHostTest : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P (ClapThirdPartyHostTest, QtractorScannerListsTheInstrumentWithMidiIn)
{
    const auto scanner = findScanner();
    if (! scanner.existsAsFile())
        GTEST_SKIP() << "qtractor is not installed (its qtractor_plugin_scan is missing): the third-party CLAP host check did not run";

    const auto bundle = juce::File (GetParam().bundle);
    ASSERT_TRUE (bundle.existsAsFile()) << bundle.getFullPathName();

    tq::test::ScannerRun run;
    run.program = scanner;
    // The scanner takes its request as one line on standard input, the format before the path.
    run.standardInput = "CLAP:" + bundle.getFullPathName() + "\n";
    // Lets Qt start without a display.
    run.environment = { "QT_QPA_PLATFORM=offscreen" };
    const auto output = tq::test::runScannerProcess (run);
    juce::StringArray lines;
    lines.addLines (output);
    juce::StringArray fields;
    // Other output is ignored, and if several lines match, the last one counts.
    for (const auto& line : lines)
        if (line.startsWith ("CLAP|"))
            fields = juce::StringArray::fromTokens (line, "|", "");
    // Index 6 is the highest read below, so seven fields are required before any is looked at.
    // With no matching line the list is empty and the test stops here, showing the raw output.
    ASSERT_GE (fields.size(), 7) << "scanner output: " << output;
    EXPECT_EQ (fields[1], GetParam().name);
    EXPECT_EQ (fields[2], "2:2") << "audio ins:outs";
    // Only the number before the colon counts: "1:0" gives 1 and passes, "0:1" gives 0 and fails.
    EXPECT_GE (fields[3].upToFirstOccurrenceOf (":", false, false).getIntValue(), 1) << "MIDI ins:outs " << fields[3];
    EXPECT_EQ (fields[6], bundle.getFullPathName());
}

INSTANTIATE_TEST_SUITE_P (Bundles, ClapThirdPartyHostTest,
                          ::testing::Values (ScanCase { TQ_CLAP_TQ_TONQUILL_CLAP_BUNDLE, "Tonquill" },
                                             ScanCase { TQ_CLAP_TQ_TEST_CLAP_SYNTH_BUNDLE, "Tonquill Test CLAP Synth" }));

} // namespace
