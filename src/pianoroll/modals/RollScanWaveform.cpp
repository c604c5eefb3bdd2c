/*
 * Reads an audio file into a fixed number of peak columns and hands them to the roll for drawing.
 * The reading runs on a background thread and the result is stored on the message thread. A
 * generation number ties the two together: each request raises it, which stops an older job
 * between blocks and makes a late result be dropped.
 */
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/modals/RollScanWaveform.h"

#include "files/AudioFileOpen.h"

namespace tq
{

ScanWaveformResult readScanWaveform (const juce::File& file, const std::function<bool()>& stillWanted)
{
    constexpr int columns = RollScanWaveform::columns;
    ScanWaveformResult result;
    result.peaks.assign (columns, 0.0f);

    juce::String cause;
    const auto reader = openAudioFileReader (file, cause);
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return result;

    const juce::int64 length = reader->lengthInSamples;
    result.durationSeconds = static_cast<double> (length) / reader->sampleRate;
    const int channels = std::max (1, static_cast<int> (reader->numChannels));
    constexpr int blockSize = 65536;
    juce::AudioBuffer<float> buffer (channels, blockSize);

    for (juce::int64 start = 0; start < length; start += blockSize)
    {
        // Asked once per block of 65536 samples, so a cancelled job stops after at most one more
        // read. An empty function means the read is never cancelled.
        if (stillWanted && ! stillWanted())
        {
            result.cancelled = true;
            return result;
        }
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, length - start));
        if (! reader->read (&buffer, 0, n, start, true, channels > 1))
            break;
        for (int i = 0; i < n; ++i)
        {
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c)
                peak = std::max (peak, std::abs (buffer.getSample (c, i)));
            // Sample 1,000,000 of 1,200,000 falls into column 500. The product needs 64 bits for
            // long files. A file with fewer than 600 samples leaves some columns at zero.
            const juce::int64 column = std::min<juce::int64> (columns - 1, (start + i) * columns / length);
            auto& slot = result.peaks[static_cast<size_t> (column)];
            slot = std::max (slot, peak);
        }
    }
    return result;
}

void PianoRollEditor::loadScanWaveform (const juce::String& path)
{
    auto& w = scanWaveform;
    const int generation = ++w.generation;
    w.latest->store (generation);
    w.peaks.clear();
    w.durationSeconds = w.sectionStart = w.sectionEnd = 0.0;
    w.sectionDrag = 0;
    w.readFailed = false;

    juce::Component::SafePointer<PianoRollEditor> safe (this);
    // The job holds its own share of the counter, so it can still read it after the roll is gone.
    auto latest = w.latest;
    juce::Thread::launch ([safe, path, generation, latest]
    {
        auto result = readScanWaveform (juce::File (path), [&] { return latest->load() == generation; });
        if (result.cancelled)
            return;
        juce::MessageManager::callAsync ([safe, generation, result = std::move (result)]() mutable
        {
            // Checked again here because the roll may have closed, or a newer request begun, after
            // the read finished.
            if (safe == nullptr || safe->scanWaveform.generation != generation)
                return;
            auto& wave = safe->scanWaveform;
            wave.peaks = std::move (result.peaks);
            wave.durationSeconds = result.durationSeconds;
            wave.sectionStart = 0.0;
            wave.sectionEnd = result.durationSeconds;
            wave.readFailed = ! (result.durationSeconds > 0.0);
            safe->repaint();
        });
    });
}

} // namespace tq
