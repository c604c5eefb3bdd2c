/*
 * Finds the take file, draws it as a strip and hands it to an external drag. Painting and mouse
 * handling ask getTakeFile afresh, so a file that disappears is noticed at the next paint or
 * click. The peak columns come from the timer instead, which decodes only when the path changes.
 * The owner supplies the two path callbacks; until one yields an existing file the row shows its
 * empty text.
 */
#include "voice/panel/TakeDragRow.h"

#include "app/UiStyle.h"
#include "platform/DesktopOpen.h"
#include "processor/recording/ScanLayers.h"


#include <algorithm>
#include <cmath>

namespace tq
{

bool existsAsTakeFile (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

juce::String selectedScanLayerPath (const ScanLayerList& layers)
{
    for (const auto& layer : layers.layers)
        if (layer.id == layers.activeLayerId)
            return layer.filePath;
    return {};
}

// The formats are registered before the timer starts, because the first tick may already open a
// file. The two actions are function members with defaults, so an owner can replace them.
TakeDragRow::TakeDragRow()
{
    formats.registerBasicFormats();
    dragFilesOut = [this] (const juce::StringArray& files, bool canMove) {
        juce::DragAndDropContainer::performExternalDragDropOfFiles (files, canMove, this);
    };
    // The folder is opened with an argument list, never through a shell command line.
    revealFile = [] (const juce::File& file) { platform::openFolder (file.getParentDirectory()); };
    startTimer (500);
}

TakeDragRow::~TakeDragRow()
{
    stopTimer();
}

// A last take that was deleted or moved falls through to the scan layer, whose path is not
// checked, so callers test the result with existsAsTakeFile.
juce::String TakeDragRow::getTakeFile() const
{
    if (getLastTakePath)
    {
        const auto take = getLastTakePath();
        if (existsAsTakeFile (take))
            return take;
    }
    return getScanLayerPath ? getScanLayerPath() : juce::String();
}

void TakeDragRow::timerCallback()
{
    const auto f = getTakeFile();
    // An unchanged path ends the tick here, which keeps decoding and repainting off the regular
    // beat.
    if (f == peakFile)
        return;
    peakFile = f;
    // Cleared before reading, so a missing or unreadable file does not keep the peaks of the
    // previous one.
    peaks.clear();
    if (existsAsTakeFile (f))
        readPeaks (juce::File (f));
    repaint();
}

// Samples the file rather than scanning it: each column looks at up to 256 samples of the first
// channel from its start point. With 90000 samples, column 45 covers 45000 to 45255 out of its
// share of 1000.
void TakeDragRow::readPeaks (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return;
    const auto length = reader->lengthInSamples;
    peaks.assign (static_cast<size_t> (kPeakColumns), 0.0f);
    juce::AudioBuffer<float> block (1, kPeakSamples);
    for (int i = 0; i < kPeakColumns; ++i)
    {
        const auto start = static_cast<juce::int64> (static_cast<double> (i) / kPeakColumns * static_cast<double> (length));
        // Near the end of a short file fewer samples remain: with 100 samples, column 45 starts at
        // 50 and reads 50.
        const auto count = static_cast<int> (std::min<juce::int64> (length - start, kPeakSamples));
        if (count <= 0)
            break;
        block.clear();
        reader->read (&block, 0, count, start, true, false);
        const auto range = juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (0), count);
        peaks[static_cast<size_t> (i)] = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    }
}

void TakeDragRow::paint (juce::Graphics& g)
{
    const float W = static_cast<float> (getWidth()), H = static_cast<float> (getHeight());
    drawPanelFrame (g, { 0.0f, 0.0f, W, H }, false, false);
    g.setFont (makeSairaSemiBoldFont (11.0f));

    const auto file = getTakeFile();
    if (! existsAsTakeFile (file))
    {
        g.setColour (juce::Colour (0xFF64748B));
        g.drawText ("No audio take yet", juce::Rectangle<float> (0.0f, 0.0f, W, H), juce::Justification::centred, true);
        return;
    }

    // The peak box takes 40 percent of the width up to 120 pixels: 80 at a width of 200, and 120
    // from 300 on.
    const float e = std::min (W, std::min (0.4f * W, 120.0f));
    const juce::Rectangle<float> box (W - e + 3.0f, 3.0f, std::max (0.0f, e - 6.0f), std::max (0.0f, H - 6.0f));
    g.setColour (juce::Colour (0xFF0B1322));
    g.fillRoundedRectangle (box, 2.0f);

    if (! peaks.empty())
    {
        const float loudest = *std::max_element (peaks.begin(), peaks.end());
        const float top = std::max (0.0f, loudest);
        const bool silent = top < 0.001f;
        // The loudest column is scaled to full height, so a peak of 0.25 gives a factor of 4. Near
        // silence the factor stays 1, which avoids blowing noise up into a waveform.
        const float s = top > 0.001f ? 1.0f / top : 1.0f;
        const float c = box.getWidth() / static_cast<float> (peaks.size());
        const float hh = box.getHeight() / 2.0f;
        g.setColour (juce::Colour (silent ? 0xFF64748B : 0xAA38BDF8));
        for (size_t i = 0; i < peaks.size(); ++i)
        {
            // Half a pixel each way is the least height, so a zero column still leaves a thin
            // centre line. The 3 added below is the box's top inset.
            const float v = std::max (s * peaks[i] * (hh - 1.0f), 0.5f);
            g.fillRect (juce::Rectangle<float> (box.getX() + static_cast<float> (i) * c, hh + 3.0f - v, std::max (c - 0.5f, 1.0f), 2.0f * v));
        }
        if (silent)
        {
            g.setFont (makeSairaSemiBoldFont (8.0f));
            g.setColour (juce::Colour (0xFF64748B));
            g.drawText ("silent", box, juce::Justification::centred, true);
        }
    }

    const float a = std::min (W - e, 20.0f);
    g.setColour (juce::Colour (0xFF22C55E));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x93")), juce::Rectangle<float> (0.0f, 0.0f, a, H),
                juce::Justification::centred, true);
    g.setColour (juce::Colour (0xFFCBD5E1));
    g.drawText (juce::File (file).getFileName() + "  - drag out",
                juce::Rectangle<float> (a + 4.0f, 0.0f, std::max (0.0f, W - e - a - 8.0f), std::max (0.0f, H)),
                juce::Justification::centredLeft, true);
}

void TakeDragRow::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (cursorFor (existsAsTakeFile (getTakeFile())));
}

void TakeDragRow::mouseDown (const juce::MouseEvent&)
{
    dragStarted = false;
}

void TakeDragRow::mouseDrag (const juce::MouseEvent&)
{
    // One external drag per press: the drag events that follow its start belong to it.
    if (dragStarted)
        return;
    const auto file = getTakeFile();
    if (! existsAsTakeFile (file) || ! dragFilesOut)
        return;
    // Set before the call, so drag events that arrive while it runs are already ignored. A press
    // that found no file leaves the flag clear and can still start a drag later.
    dragStarted = true;
    dragFilesOut (juce::StringArray (file), false);
}

void TakeDragRow::mouseDoubleClick (const juce::MouseEvent&)
{
    const auto file = getTakeFile();
    if (existsAsTakeFile (file) && revealFile)
        revealFile (juce::File (file));
}

} // namespace tq
