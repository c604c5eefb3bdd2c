// The notice the roll shows when a scan source was read only in part names the cap that cut
// it, and its figures are those the decoder read from a file made on the spot.

#include "editor/core/EditorFixture.h"

#include "analysis/ScanDecode.h"
#include "processor/recording/ScanLayers.h"
#include "support/ScratchTempFile.h"

#include <algorithm>

namespace tq::test
{
namespace
{

struct FakeScanSource : ScanLayerAnalyzer
{
    void stop() override {}
    void pruneRetiredResults() override {}
    double getSourceSeconds() const override { return source; }
    double getScannedSeconds() const override { return scanned; }
    double source = 0.0, scanned = 0.0;
};

class ScanCapNotice : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
        openEditor();
    }
};

// A silent 8-bit mono WAV file of that many seconds at that rate.
juce::File writeSilentWav (const juce::File& file, double rate, double seconds)
{
    const auto samples = static_cast<juce::uint32> (rate * seconds);
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return {};
    const auto rate32 = static_cast<juce::uint32> (rate);
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + samples));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (static_cast<int> (rate32));
    out.writeInt (static_cast<int> (rate32));
    out.writeShort (1);
    out.writeShort (8);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (samples));
    juce::HeapBlock<char> silence (1 << 20);
    std::fill_n (silence.get(), 1 << 20, static_cast<char> (0x80));  // unsigned 8-bit centre
    for (juce::uint64 left = samples; left > 0;)
    {
        const auto n = std::min<juce::uint64> (left, 1u << 20);
        out.write (silence, static_cast<size_t> (n));
        left -= n;
    }
    out.flush();
    return out.getStatus().wasOk() ? file : juce::File();
}

// The notice of a long scan source read from a file: its first figure is the cap its text
// names - ten minutes at any rate up to 48 kHz (a file of 20 minutes at 44.1 kHz was "the first
// 10:53"), less at 96 kHz, where the sample cap comes first.
TEST_F (ScanCapNotice, ShortenedScanNamesTheCapThatShortenedIt)
{
    struct Case
    {
        double rate, seconds;
        const char* title;
        const char* text;
    };
    const tq::test::ScratchTempFile dir;
    ASSERT_TRUE (dir.getFile().createDirectory().wasOk());
    for (const auto& c : { Case { 44100.0, 660.0, "Scanned the first 10:00 of 11:00", "Scan sources are capped at 10 minutes for memory" },
                           Case { 8000.0, 1200.0, "Scanned the first 10:00 of 20:00", "Scan sources are capped at 10 minutes for memory" },
                           Case { 96000.0, 310.0, "Scanned the first 5:00 of 5:10",
                                  "Scan sources are capped at 10 minutes for memory (5:00 at this file's sample rate)" } })
    {
        SCOPED_TRACE (c.rate);
        const auto file = writeSilentWav (dir.getFile().getChildFile ("long.wav"), c.rate, c.seconds);
        ASSERT_TRUE (file.existsAsFile());
        ScanDecodeRequest request;
        request.path = file.getFullPathName();
        auto decoded = decodeScanSource (request, nullptr);
        ASSERT_EQ (decoded.status, ScanDecodeResult::Status::decoded);
        decoded.mono = {};
        file.deleteFile();

        FakeScanSource scan;
        scan.source = decoded.durationSeconds;
        scan.scanned = decoded.analysedSeconds;
        auto& roll = editor->roll;
        roll.canvas.bannerVisible = false;
        roll.activeAnalyzer = &scan;
        roll.timerState.activeScanBusy = true;
        roll.timerCallback();
        roll.activeAnalyzer = nullptr;
        EXPECT_TRUE (roll.canvas.bannerVisible);
        EXPECT_EQ (roll.canvas.bannerTitle, c.title);
        EXPECT_EQ (roll.canvas.bannerText, c.text);
    }
}

} // namespace
} // namespace tq::test
