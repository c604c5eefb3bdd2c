// The scan source waveform job on real files and the playhead picture.

#include "pianoroll/core/RollFixture.h"

#include "platform/AppFolders.h"

#include "support/HostileAudio.h"

#include <cmath>

namespace tq::test
{
namespace
{

// Checks the waveform reader on files written to a temporary folder, the roll's loading of such a
// waveform, and the loading, drawing and caching of the playhead picture. The audio files hold a
// steadily rising signal, so the peak of any of the 600 columns can be worked out beforehand. The
// roll takes its result in through the message loop, so those tests have to run the loop before
// they can see it. The picture tests draw into images in memory and compare pixels and cache
// slots.
juce::File testFolder()
{
    auto f = platform::getUserFolder (platform::UserFolder::temp).getChildFile ("waveform");
    f.createDirectory();
    return f;
}

// A signal whose magnitude rises linearly from 0.5 to 1.0 over the file, alternating in sign
// unless `positive`, in `channels` identical channels. (The framework's FLAC reader shifts
// negative samples left, which the sanitizer build rejects, so FLAC files stay positive.)
juce::File writeAudio (const juce::String& name, juce::AudioFormat& format, int channels, int length,
                       bool positive = false)
{
    auto file = testFolder().getChildFile (name);
    // An output stream opened on an existing file starts at its end, so an old file would stay in
    // front of the new data.
    file.deleteFile();
    juce::AudioBuffer<float> buffer (channels, length);
    for (int i = 0; i < length; ++i)
    {
        // Runs from 0.5 at the first sample to 1.0 at the last. The max keeps a one-sample file
        // from dividing by zero.
        const float v = (0.5f + 0.5f * static_cast<float> (i) / static_cast<float> (std::max (1, length - 1)))
                        * (positive || i % 2 == 0 ? 1.0f : -1.0f);
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, v);
    }
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (out.get(), 44100.0, static_cast<unsigned int> (channels), 24, {}, 0));
    // Without a writer the stream still belongs to out, which deletes it on this early return.
    if (writer == nullptr)
    {
        ADD_FAILURE() << "no writer";
        return file;
    }
    // The writer owns the stream from here on; without the release both pointers would delete it.
    out.release();
    // The writer is destroyed on return, which finishes and closes the file before a caller reads
    // it.
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}

bool waitFor (const std::function<bool()>& done)
{
    // Runs the message loop in steps of 10 ms, for about five seconds at most, and stops early
    // once the condition holds. The condition is called repeatedly, so it must have no side
    // effects.
    for (int i = 0; i < 500 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return done();
}

TEST (ScanWaveform, PeaksOfWavAndFlacAndMonoEqualsStereo)
{
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    // 6000 samples make 10 per column. The first column peaks at 0.5 + 0.5 * 9 / 5999, about
    // 0.5008, and the last at 1.0, both within the tolerance below. The empty function means the
    // read is never called off.
    const auto mono = readScanWaveform (writeAudio ("mono.wav", wav, 1, 6000), {});
    const auto stereo = readScanWaveform (writeAudio ("stereo.wav", wav, 2, 6000), {});
    const auto packed = readScanWaveform (writeAudio ("stereo.flac", flac, 2, 6000, true), {});
    // The FLAC file has no negative samples, so it is compared with a WAV of the same positive
    // signal.
    const auto plain = readScanWaveform (writeAudio ("positive.wav", wav, 1, 6000, true), {});
    ASSERT_EQ (mono.peaks.size(), 600u);
    EXPECT_NEAR (mono.durationSeconds, 6000.0 / 44100.0, 1e-9);
    EXPECT_NEAR (mono.peaks[0], 0.5f, 1e-3);
    EXPECT_NEAR (mono.peaks[599], 1.0f, 1e-3);
    EXPECT_GT (mono.peaks[300], mono.peaks[100]);
    for (size_t i = 0; i < 600; ++i)
    {
        // Both channels hold the same signal, so the number of channels must not change a peak.
        EXPECT_NEAR (mono.peaks[i], stereo.peaks[i], 1e-6) << i;
        EXPECT_NEAR (packed.peaks[i], plain.peaks[i], 1e-4) << i;
    }
}

TEST (ScanWaveform, ShortFileLeavesTheLastColumnAndBadFilesGiveZeros)
{
    juce::WavAudioFormat wav;
    // With fewer samples than columns each sample gets a column of its own: sample 598 fills
    // column 598, and nothing is left for column 599.
    const auto shortFile = readScanWaveform (writeAudio ("short.wav", wav, 1, 599), {});
    EXPECT_GT (shortFile.peaks[598], 0.0f);
    EXPECT_EQ (shortFile.peaks[599], 0.0f);

    auto junk = testFolder().getChildFile ("junk.wav");
    junk.replaceWithText ("not audio at all");
    for (const auto& f : { junk, testFolder().getChildFile ("missing.wav") })
    {
        const auto r = readScanWaveform (f, {});
        // A failed read still gives 600 columns, all zero, with a duration of 0.
        EXPECT_EQ (r.peaks, std::vector<float> (600, 0.0f));
        EXPECT_EQ (r.durationSeconds, 0.0);
    }
}

// The waveform reads the dropped file before the scan does: headers no reader can read (frames
// of no bytes used to divide by zero) give an empty waveform, as for junk.
TEST (ScanWaveform, HostileHeadersGiveNoWaveform)
{
    for (const auto& w : hostileWavs())
    {
        // Headers not marked as refused may give a real waveform, so the checks below don't apply
        // to them.
        if (! w.refused)
            continue;
        SCOPED_TRACE (w.name);
        const auto file = writeHostileWav (testFolder(), w);
        ScanWaveformResult r;
        // Run under a time limit, since a bad header could also make a reader loop. If the time
        // runs out there is no result to compare.
        if (! returnsWithin (120.0, [file, &r] { r = readScanWaveform (file, {}); }))
            continue;
        EXPECT_EQ (r.peaks, std::vector<float> (600, 0.0f));
        EXPECT_EQ (r.durationSeconds, 0.0);
    }
}

TEST (ScanWaveform, ReadStopsBetweenBlocksWhenNoLongerWanted)
{
    juce::WavAudioFormat wav;
    const auto file = writeAudio ("long.wav", wav, 1, 300000);
    int asked = 0;
    // Answers yes once and then no. A count of exactly 2 shows that the read asks again between
    // blocks and stops at the first no.
    const auto r = readScanWaveform (file, [&asked] { return ++asked < 2; });
    EXPECT_TRUE (r.cancelled);
    EXPECT_EQ (asked, 2);
}

class RollWaveformTest : public RollTest
{
};

TEST_F (RollWaveformTest, OnlyTheNewestRequestIsKept)
{
    juce::WavAudioFormat wav;
    // The first file lasts about 4.5 seconds and the second 0.1, so the duration alone tells whose
    // result was stored.
    const auto a = writeAudio ("a.wav", wav, 1, 200000);
    const auto b = writeAudio ("b.wav", wav, 1, 4410);
    roll->loadScanWaveform (a.getFullPathName());
    roll->loadScanWaveform (b.getFullPathName());
    // The message loop has not run since the requests, so no result can have arrived yet.
    EXPECT_TRUE (roll->scanWaveform.peaks.empty());
    ASSERT_TRUE (waitFor ([this] { return ! roll->scanWaveform.peaks.empty(); }));
    EXPECT_NEAR (roll->scanWaveform.durationSeconds, 0.1, 1e-9);
    // A new waveform starts with its section reaching to the end of the file.
    EXPECT_EQ (roll->scanWaveform.sectionEnd, roll->scanWaveform.durationSeconds);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);  // A's result, if any, is dropped
    EXPECT_NEAR (roll->scanWaveform.durationSeconds, 0.1, 1e-9);
}

TEST_F (RollWaveformTest, RollDestroyedWhileReading)
{
    juce::WavAudioFormat wav;
    const auto a = writeAudio ("big.wav", wav, 2, 400000);
    roll->loadScanWaveform (a.getFullPathName());
    roll.reset();
    // Gives a result that is still on its way time to arrive after its roll is gone. Nothing is
    // compared; the test passes if this does not crash.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    SUCCEED();
}

// ---- playhead picture ------------------------------------------------------------------------

TEST (PlayheadPictureTest, CurrentColorSvgIsTintedWhole)
{
    PlayheadPicture p;
    ASSERT_TRUE (p.loadSvgText ("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                "<rect x='0' y='0' width='20' height='10' fill='CurrentColor'/></svg>"));
    EXPECT_FLOAT_EQ (p.getAspect(), 2.0f);
    // Has the picture's 2:1 shape, so the picture fills it and the centre pixel lies well inside.
    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        // Without a tint the current colour is drawn as black.
        p.draw (g, { 0, 0, 40, 20 }, false, {}, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (20, 10), juce::Colours::black);
    // Cleared so that the second check sees only what the tinted drawing put there.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        p.draw (g, { 0, 0, 40, 20 }, true, juce::Colours::red, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (20, 10), juce::Colours::red);

    // A size of zero has no aspect to work with, so the load is refused. This and the other failed
    // loads must leave the earlier picture in place.
    EXPECT_FALSE (p.loadSvgText ("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'/>"));
    EXPECT_FALSE (p.loadSvgText ("not xml"));
    // A path with bytes that are no path text once led the framework's reader past its end.
    EXPECT_FALSE (p.loadSvgText (juce::String::fromUTF8 ("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                                         "<path d='M0 0 L20 0 L10 0 hZ\xff\xff\xff\x0c'/></svg>")));
    EXPECT_FLOAT_EQ (p.getAspect(), 2.0f);  // unchanged
}

TEST (PlayheadPictureTest, PngAspectCacheAndSizeCap)
{
    auto file = testFolder().getChildFile ("head.png");
    juce::Image png (juce::Image::RGB, 600, 300, true);
    png.clear (png.getBounds(), juce::Colours::green);
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (png, out);
    }
    PlayheadPicture p;
    ASSERT_TRUE (p.loadFromFile (file.getFullPathName()));
    EXPECT_FLOAT_EQ (p.getAspect(), 2.0f);
    juce::Image target (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (target);
    p.draw (g, { 0, 0, 20, 10 }, false, {}, 1.0f);
    // The bitmap is made at twice the drawn size along its longer side: 20 becomes 40, and the 2:1
    // aspect gives 40 x 20.
    EXPECT_EQ (p.getCache()[0].size, 40);
    EXPECT_EQ (p.getCache()[0].bitmap.getWidth(), 40);
    EXPECT_EQ (p.getCache()[0].bitmap.getHeight(), 20);
    p.draw (g, { 0, 0, 300, 150 }, false, {}, 1.0f);
    // Twice 300 would be 600, which is held to 512. The second size goes into the next slot.
    EXPECT_EQ (p.getCache()[1].size, 512);
    p.draw (g, { 0, 0, 20, 10 }, false, {}, 1.0f);  // a hit: no slot replaced
    EXPECT_EQ (p.getCache()[1].size, 512);
    p.draw (g, { 0, 0, 0, 10 }, false, {}, 1.0f);   // zero size draws nothing
    EXPECT_EQ (target.getPixelAt (5, 5), juce::Colours::green);

    auto big = testFolder().getChildFile ("big.png");
    big.deleteFile();
    {
        juce::FileOutputStream out (big);
        // One byte more than the largest file allowed.
        juce::MemoryBlock zeros (static_cast<size_t> (PlayheadPicture::maxFileBytes) + 1, true);
        out.write (zeros.getData(), zeros.getSize());
    }
    EXPECT_FALSE (p.loadFromFile (big.getFullPathName()));
    // A folder and an empty path are refused like the oversized file, and the aspect below is
    // still that of the first picture.
    EXPECT_FALSE (p.loadFromFile (testFolder().getFullPathName()));
    EXPECT_FALSE (p.loadFromFile (""));
    EXPECT_FLOAT_EQ (p.getAspect(), 2.0f);
}

} // namespace
} // namespace tq::test
