// The take row over real files: a sox tone (its loudest column beside sox's own maximum), a
// silent WAV, a text file named .wav, a deleted file, a file shorter than the columns and the
// scan-layer fallback; a new take is picked up by the next tick; drag and reveal only with a file.

#include "WidgetTestSupport.h"

#include "processor/recording/ScanLayers.h"
#include "support/FakeXdgOpen.h"
#include "support/TestSupport.h"
#include "support/ToolRun.h"
#include "voice/panel/TakeDragRow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tq
{
namespace
{

using test::pixelsNear;

// The colours are matched with a tolerance, since anti-aliased text blends with what lies behind
// it. kGrey serves two checks: the notice shown when there is no file, and the columns of a silent
// take.
const juce::Colour kGrey (0xFF64748B), kName (0xFFCBD5E1), kBox (0xFF0B1322);

// sox's "Maximum amplitude" of a file (its stat report goes to standard error).
double soxMaximumAmplitude (const juce::File& f)
{
    juce::ChildProcess p;
    // The -n output makes sox write no file, so it only runs stat. A sox that cannot start gives
    // -1, as does output without the expected line; the caller asserts a value above 0, so both
    // end as a test failure.
    if (! p.start (juce::StringArray { "sox", "-V1", f.getFullPathName(), "-n", "stat" }, juce::ChildProcess::wantStdErr))
        return -1.0;
    // Reads to the end of the output before waiting for the exit; in the other order a full pipe
    // could hold up sox while this side waits for it.
    const auto out = p.readAllProcessOutput();
    p.waitForProcessToFinish (60000);
    for (const auto& line : juce::StringArray::fromLines (out))
        if (line.startsWith ("Maximum amplitude:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
    return -1.0;
}

// Pixels of the area where one channel exceeds another by more than the margin (anti-aliased
// marks of a colour, whatever their coverage).
int pixelsLeaning (const juce::Image& image, juce::Rectangle<int> area, int (*lean) (juce::Colour), int margin)
{
    int n = 0;
    // Clipping first keeps an area that reaches past the image from counting anything outside it.
    // The comparison below is strict, so a lean equal to the margin does not count.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += lean (image.getPixelAt (x, y)) > margin ? 1 : 0;
    return n;
}
// Bluish greys stay under the margin of 60 used here: kName leans 225 - 203 = 22, kGrey 139 - 100
// = 39 and kBox 34 - 11 = 23. Only a clearly blue mark is counted.
int blueLean (juce::Colour c) { return c.getBlue() - c.getRed(); }
int greenLean (juce::Colour c) { return c.getGreen() - c.getRed(); }

// Sample i is (length - i) / 100, so 50 samples fall from 0.50 to 0.01 and the loudest sample of
// any stretch is its first. Lengths above 100 would start beyond full scale.
juce::File writeRamp (const juce::File& f, int length)
{
    juce::WavAudioFormat wav;
    // The writer owns the stream. Both are destroyed when the function returns, which completes
    // the WAV header and closes the file before the caller reads it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 48000.0, 1, 24, {}, 0));
    juce::AudioBuffer<float> b (1, length);
    for (int i = 0; i < length; ++i)
        b.setSample (0, i, static_cast<float> (length - i) / 100.0f);
    writer->writeFromAudioSampleBuffer (b, 0, length);
    return f;
}

// Runs one row of 300 x 24 pixels without a window or a running timer. Tests set takePath or
// layers, call timerCallback themselves and then look at peaks, peakFile or a painted image.
// Outgoing drags land in dragged instead of going to the desktop.
class TakeDragRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        row.setBounds (0, 0, 300, 24);
        // The callbacks capture this and read the members at call time, so a test changes the
        // current take just by assigning takePath, with no need to set the callback again.
        row.getLastTakePath = [this] { return takePath; };
        row.getScanLayerPath = [this] { return layers == nullptr ? juce::String() : selectedScanLayerPath (*layers); };
        row.dragFilesOut = [this] (const juce::StringArray& files, bool canMove) {
            dragged.push_back ({ files, canMove });
        };
    }

    // The effects go after the output file, where sox expects them, and -n as the input makes it
    // synthesise sound. A failed run is recorded as a non-fatal failure and the File is still
    // returned, so the test goes on and may fail again later.
    juce::File sox (const juce::String& name, const juce::StringArray& effects)
    {
        const auto f = folder.child (name);
        juce::StringArray args { "sox", "-V1", "-n", "-r", "48000", "-c", "1", "-b", "24", f.getFullPathName() };
        args.addArray (effects);
        bool ok = false;
        test::runTool (args, &ok);
        EXPECT_TRUE (ok && f.existsAsFile()) << "sox made " << name;
        return f;
    }

    // The last 120 pixels of the row, inset by 3: x 183 to 297 and y 3 to 21, with the centre line
    // at y 12. The numbers depend on the bounds given in SetUp.
    juce::Rectangle<int> box() const { return { 300 - 120 + 3, 3, 114, 18 }; }
    // Covers x 24 to 176, between the arrow on the left and the box that starts at 183, so neither
    // can be mistaken for text.
    juce::Rectangle<int> nameArea() const { return { 24, 0, 300 - 120 - 28, 24 }; }

    // Members are built in this order and destroyed in reverse, so JUCE is running before the row
    // exists and until after it is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    test::TempFolder folder { "tq-take-row-" };
    TakeDragRow row;
    juce::String takePath;
    // Borrowed, not owned. Null means no layer list and an empty fallback path. The test that sets
    // it keeps the list on its own stack, so the row must not ask for a path after that test body
    // ends.
    ScanLayerList* layers = nullptr;
    std::vector<std::pair<juce::StringArray, bool>> dragged;
};

TEST_F (TakeDragRowTest, AToneShowsItsColumnsNameAndArrow)
{
    const auto tone = sox ("take_tone.wav", { "synth", "3", "sine", "440", "vol", "0.5" });
    takePath = tone.getFullPathName();
    row.timerCallback();
    EXPECT_EQ (row.peakFile, takePath);
    // Has to be an ASSERT: max_element on an empty vector returns the end iterator, and reading
    // through it below would be undefined.
    ASSERT_EQ (row.peaks.size(), 90u);
    for (const float p : row.peaks)
        EXPECT_NEAR (p, 0.5f, 0.01f);  // 256 samples hold more than a period of 440 Hz
    const double soxMax = soxMaximumAmplitude (tone);
    ASSERT_GT (soxMax, 0.0);
    EXPECT_NEAR (*std::max_element (row.peaks.begin(), row.peaks.end()), soxMax, 0.01);

    const auto image = test::paintWidget (row);
    // The loudest column fills the box height minus 2, so the columns reach near its top.
    EXPECT_GT (pixelsLeaning (image, box().withHeight (2).withY (5), blueLean, 60), 90);
    // A full column is 18 - 2 = 16 pixels tall around y 12, so it starts at y 4 and the top row of
    // the box, y 3, stays free of blue. The tone peaks at only 0.5, so this height is relative to
    // the loudest column, not to full scale.
    EXPECT_EQ (pixelsLeaning (image, box().withHeight (1).withY (3), blueLean, 60), 0);
    EXPECT_EQ (pixelsNear (image, kGrey, box(), 12), 0) << "not silent";
    EXPECT_GT (pixelsNear (image, kName, nameArea(), 40), 0) << "the name";
    EXPECT_GT (pixelsLeaning (image, { 0, 0, 20, 24 }, greenLean, 60), 0) << "the arrow";
}

TEST_F (TakeDragRowTest, SilenceIsGreyWithThinColumns)
{
    takePath = sox ("take_silent.wav", { "trim", "0", "1" }).getFullPathName();
    row.timerCallback();
    ASSERT_EQ (row.peaks.size(), 90u);
    EXPECT_EQ (*std::max_element (row.peaks.begin(), row.peaks.end()), 0.0f);
    const auto image = test::paintWidget (row);
    // Columns half a pixel on each side of the centre line (y = 12).
    float centreLine = 0.0f;
    // Row 11 is only half covered by a column that reaches half a pixel above y 12, so the colour
    // there is a blend. That is why the test asks for a brighter pixel than the box and not for
    // kGrey itself. The scan is inset by 2 to skip the box's edge.
    for (int x = box().getX() + 2; x < box().getRight() - 2; ++x)
        centreLine = std::max (centreLine, image.getPixelAt (x, 11).getBrightness());
    EXPECT_GT (centreLine, kBox.getBrightness() + 0.1f) << "grey columns on the centre line";
    const int x = box().getX() + 5;
    EXPECT_LE (test::colourDistance (image.getPixelAt (x, 5), kBox), 4) << "and no higher";
    EXPECT_EQ (pixelsLeaning (image, box(), blueLean, 60), 0);
    EXPECT_GT (pixelsNear (image, kName, nameArea(), 40), 0);
}

TEST_F (TakeDragRowTest, AFileThatIsNotAudioShowsItsNameWithoutColumns)
{
    const auto text = folder.child ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));
    takePath = text.getFullPathName();
    row.timerCallback();
    // The path is remembered even though nothing could be read from it; only the columns stay
    // empty.
    EXPECT_EQ (row.peakFile, takePath);
    EXPECT_TRUE (row.peaks.empty());
    const auto image = test::paintWidget (row);
    // Leaves out the edge of the box. The remaining 110 x 14 = 1540 pixels must all have the box
    // colour, so a single stray column would fail the check.
    const auto inner = box().reduced (2);
    EXPECT_EQ (pixelsNear (image, kBox, inner, 2), inner.getWidth() * inner.getHeight()) << "an empty box";
    EXPECT_GT (pixelsNear (image, kName, nameArea(), 40), 0);
    EXPECT_GT (pixelsLeaning (image, { 0, 0, 20, 24 }, greenLean, 60), 0);
}

TEST_F (TakeDragRowTest, ADeletedTakeAndNoTakeShowTheNotice)
{
    const juce::Rectangle<int> centre (100, 4, 100, 16);
    auto image = test::paintWidget (row);
    EXPECT_GT (pixelsNear (image, kGrey, centre, 40), 0) << "No audio take yet";

    const auto tone = sox ("take_a.wav", { "synth", "0.5", "sine", "300" });
    takePath = tone.getFullPathName();
    row.timerCallback();
    // Proves there were columns to lose; otherwise the empty check after the deletion would pass
    // for a row that had never read anything.
    ASSERT_FALSE (row.peaks.empty());
    ASSERT_TRUE (tone.deleteFile());
    // The answer changes at once, before any tick, because getTakeFile looks at the disk on each
    // call. The stored peakFile and peaks only catch up with the timerCallback below.
    EXPECT_EQ (row.getTakeFile(), juce::String());
    row.timerCallback();
    EXPECT_EQ (row.peakFile, juce::String());
    EXPECT_TRUE (row.peaks.empty());
    image = test::paintWidget (row);
    EXPECT_GT (pixelsNear (image, kGrey, centre, 40), 0);
    EXPECT_EQ (pixelsNear (image, kName, { 0, 0, 300, 24 }, 20), 0);

    takePath = folder.get().getFullPathName();  // a folder is no take
    EXPECT_EQ (row.getTakeFile(), juce::String());
    takePath = "take_relative.wav";
    EXPECT_EQ (row.getTakeFile(), juce::String());
}

TEST_F (TakeDragRowTest, ScanLayerFallbackIsTheActiveLayersFileUnchecked)
{
    ScanLayerList list (folder.get());
    layers = &list;
    const auto layerFile = sox ("layer.wav", { "synth", "0.5", "sine", "200" });
    list.layers.push_back (ScanLayerList::Layer (3, nullptr, folder.child ("gone.wav").getFullPathName(), false));
    list.layers.push_back (ScanLayerList::Layer (5, nullptr, layerFile.getFullPathName(), false));

    // Each row sets the active layer id and the take path, then asks getTakeFile without a tick.
    // In the last row the take path is set but the file is missing, so the answer falls through to
    // layer 5.
    struct Case
    {
        int active;
        juce::String take, expected;
    };
    const auto take = sox ("take_b.wav", { "synth", "0.5", "sine", "300" }).getFullPathName();
    const Case cases[] = {
        { 5, {}, layerFile.getFullPathName() },
        { 3, {}, folder.child ("gone.wav").getFullPathName() },  // returned, though missing
        { 9, {}, {} },                                            // no layer with that id
        { 5, take, take },                                        // an existing take comes first
        { 5, folder.child ("missing_take.wav").getFullPathName(), layerFile.getFullPathName() },
    };
    for (const auto& c : cases)
    {
        list.activeLayerId = c.active;
        takePath = c.take;
        EXPECT_EQ (row.getTakeFile(), c.expected) << c.active << " " << c.take;
    }

    list.activeLayerId = 3;
    takePath = {};
    row.timerCallback();
    EXPECT_TRUE (row.peaks.empty());
    const auto image = test::paintWidget (row);
    EXPECT_GT (pixelsNear (image, kGrey, { 100, 4, 100, 16 }, 40), 0) << "a missing layer file shows the notice";
    // getTakeFile still returns the path of gone.wav here, so the drag has to be stopped by a
    // separate check that the file exists.
    row.mouseDown (test::widgetMouse (row, { 150, 12 }));
    row.mouseDrag (test::widgetMouse (row, { 160, 12 }));
    EXPECT_TRUE (dragged.empty());
}

TEST_F (TakeDragRowTest, ANewTakeIsPickedUpByTheNextTickAndTheSameOneIsNotReread)
{
    takePath = sox ("take_1.wav", { "synth", "0.5", "sine", "300", "vol", "0.25" }).getFullPathName();
    row.timerCallback();
    ASSERT_NEAR (row.peaks.front(), 0.25f, 0.01f);
    row.peaks.front() = 0.9f;  // a marker: the same path is not read again
    row.timerCallback();
    EXPECT_EQ (row.peaks.front(), 0.9f);

    // Goes up and back down into the same folder, so it names the same file with different text.
    // The row compares paths as text, reads again and replaces the 0.9 marker with 0.25.
    const auto spelled = folder.get().getFullPathName() + "/../" + folder.get().getFileName() + "/take_1.wav";
    takePath = spelled;
    row.timerCallback();
    EXPECT_EQ (row.peakFile, spelled) << "another spelling counts as a new file";
    EXPECT_NEAR (row.peaks.front(), 0.25f, 0.01f);

    takePath = sox ("take_2.wav", { "synth", "0.5", "sine", "300", "vol", "0.75" }).getFullPathName();
    row.timerCallback();
    EXPECT_EQ (row.peakFile, takePath);
    EXPECT_NEAR (row.peaks.front(), 0.75f, 0.01f);
}

TEST_F (TakeDragRowTest, FilesShorterThanTheColumnsReadTheRestFromEachStart)
{
    takePath = writeRamp (folder.child ("short.wav"), 50).getFullPathName();
    row.timerCallback();
    ASSERT_EQ (row.peaks.size(), 90u);
    for (const int i : { 0, 1, 2, 45, 89 })
    {
        // With 90 columns over 50 samples, columns 0 and 1 both start at sample 0, column 2 at 1,
        // column 45 at 25 and column 89 at 49. The ramp only falls, so the expected peaks are
        // 0.50, 0.50, 0.49, 0.25 and 0.01, however far each column reads.
        const int start = static_cast<int> (i / 90.0 * 50.0);
        EXPECT_NEAR (row.peaks[static_cast<size_t> (i)], static_cast<float> (50 - start) / 100.0f, 1e-5f) << i;
    }
}

TEST_F (TakeDragRowTest, DragAndRevealOnlyWithAFile)
{
    row.mouseDrag (test::widgetMouse (row, { 50, 12 }));
    int revealed = 0;
    // Keeps the default handler so that the end of the test can put it back; until then the
    // counter shows that a double click without a file never reaches the handler.
    const auto reveal = row.revealFile;
    row.revealFile = [&] (const juce::File&) { ++revealed; };
    row.mouseDoubleClick (test::widgetMouse (row, { 50, 12 }, test::kLeftButton, 2));
    EXPECT_TRUE (dragged.empty());
    EXPECT_EQ (revealed, 0);
    row.mouseEnter (test::widgetMouse (row, { 50, 12 }, {}));
    EXPECT_TRUE (row.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // (The framework's dragging-hand image is not made here: its GIF decoder reads before its
    // buffer under the sanitizers.)
    EXPECT_EQ (TakeDragRow::cursorFor (true), juce::MouseCursor::DraggingHandCursor);

    takePath = sox ("take_drag.wav", { "synth", "0.2", "sine", "300" }).getFullPathName();
    // The press arms a drag and the first move uses it up, so the second move adds nothing. Only
    // the next mouseDown allows another one, which brings the count to 2.
    row.mouseDown (test::widgetMouse (row, { 50, 12 }));
    row.mouseDrag (test::widgetMouse (row, { 60, 12 }));
    row.mouseDrag (test::widgetMouse (row, { 90, 14 }));
    ASSERT_EQ (dragged.size(), 1u) << "one drag per press";
    EXPECT_EQ (dragged[0].first, juce::StringArray (takePath));
    EXPECT_FALSE (dragged[0].second) << "the receiver may only copy";
    row.mouseDown (test::widgetMouse (row, { 50, 12 }));
    row.mouseDrag (test::widgetMouse (row, { 60, 12 }));
    EXPECT_EQ (dragged.size(), 2u);

    // The default reveal opens the take's folder, given as one argument.
    test::FakeXdgOpen opener;
    // The opener already exists at this point, so the default handler's call reaches it and not a
    // real file manager.
    row.revealFile = reveal;
    row.mouseDoubleClick (test::widgetMouse (row, { 50, 12 }, test::kLeftButton, 2));
    EXPECT_EQ (opener.waitForArguments(), juce::StringArray (folder.get().getFullPathName()));
}

} // namespace
} // namespace tq
