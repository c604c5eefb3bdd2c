#include "files/AudioExportFile.h"

#include "platform/SafeFileWrite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tq
{

namespace
{

constexpr int kStreamBufferBytes = 32768;
constexpr int kNormalizeChunk = 8192;
constexpr float kSilentPeak = 1.0e-5f;

// Forwards to the real stream and remembers any failed write or flush, including the last
// flush when the writer deletes it, so that a full disk is never reported as a finished file.
class CheckedStream : public juce::OutputStream
{
public:
    CheckedStream (std::unique_ptr<juce::OutputStream> s, std::shared_ptr<bool> failedFlag)
        : inner (std::move (s)), failed (std::move (failedFlag))
    {
    }

    ~CheckedStream() override
    {
        flush();
    }

    void flush() override
    {
        inner->flush();
        if (auto* file = dynamic_cast<juce::FileOutputStream*> (inner.get()))
            if (file->getStatus().failed())
                *failed = true;
    }

    bool setPosition (juce::int64 pos) override
    {
        const bool ok = inner->setPosition (pos);
        if (! ok)
            *failed = true;
        return ok;
    }

    juce::int64 getPosition() override { return inner->getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = inner->write (data, numBytes);
        if (! ok)
            *failed = true;
        return ok;
    }

private:
    std::unique_ptr<juce::OutputStream> inner;
    std::shared_ptr<bool> failed;
};

std::unique_ptr<juce::OutputStream> openFileOutput (const juce::File& file)
{
    if (! file.create().wasOk())
        return nullptr;
    auto stream = std::make_unique<juce::FileOutputStream> (file, kStreamBufferBytes);
    if (stream->failedToOpen() || ! stream->setPosition (0) || stream->truncate().failed())
        return nullptr;
    return stream;
}

bool renameOver (const juce::File& from, const juce::File& to)
{
    juce::String error;
    return platform::replaceFileAtomically (from, to, true, error);
}

// A writer of the render's format around a checked stream; null when there is none.
std::unique_ptr<juce::AudioFormatWriter> makeWriter (const juce::File& file, const AudioRenderSettings& s,
                                                     const AudioExportIo& io, const std::shared_ptr<bool>& failed)
{
    auto raw = io.openOutput ? io.openOutput (file) : openFileOutput (file);
    if (raw == nullptr)
        return nullptr;
    auto stream = std::make_unique<CheckedStream> (std::move (raw), failed);

    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::AudioFormat& format = s.flac ? static_cast<juce::AudioFormat&> (flac) : static_cast<juce::AudioFormat&> (wav);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), s.sampleRate, 2, writtenBitDepth (s.bitDepth, s.flac), {}, 0));
    if (writer != nullptr)
        stream.release();  // the writer owns it now
    return writer;
}

juce::int64 blockClippedSamples (const juce::AudioBuffer<float>& buffer, int n, int bits, bool floatingPoint)
{
    juce::int64 count = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (const float* p = buffer.getReadPointer (ch), *end = p + n; p != end; ++p)
            count += std::abs (*p) >= kClipLevel && isWrittenAtFullScale (*p, bits, floatingPoint) ? 1 : 0;
    return count;
}

float blockPeak (const juce::AudioBuffer<float>& buffer, int n)
{
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (ch), n);
        peak = std::max ({ peak, std::abs (range.getStart()), std::abs (range.getEnd()) });
    }
    return peak;
}

struct RenderRun
{
    const AudioBlockRenderer& renderBlock;
    const NoteList& notes;
    const AudioRenderSettings& settings;
    std::unique_ptr<RenderNoteSource> source;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;

    // Ends every sounding note and runs the renderer once more, so the instrument is left
    // silent; its audio is never written.
    void flush()
    {
        midi.clear();
        if (source != nullptr)
            source->releaseAll (midi);
        audio.clear();
        try
        {
            if (renderBlock)
                renderBlock (audio, midi);
        }
        catch (...)
        {
        }
    }
};

NormalizeOutcome normalizeFile (const juce::File& file, const AudioRenderSettings& s, float peak, const AudioExportIo& io)
{
    const double gain = std::pow (10.0, -1.0 / 20.0) / peak;
    if (std::abs (gain - 1.0) < 0.001)
        return NormalizeOutcome::unchanged;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return NormalizeOutcome::unchanged;

    const auto normFile = file.getSiblingFile (file.getFileNameWithoutExtension() + "_norm" + file.getFileExtension());
    bool ok = true;
    {
        auto failed = std::make_shared<bool> (false);
        auto writer = makeWriter (normFile, s, io, failed);
        ok = writer != nullptr;
        juce::AudioBuffer<float> chunk (2, kNormalizeChunk);
        for (juce::int64 pos = 0; ok && pos < reader->lengthInSamples; pos += kNormalizeChunk)
        {
            const int n = static_cast<int> (std::min<juce::int64> (kNormalizeChunk, reader->lengthInSamples - pos));
            chunk.clear();
            ok = reader->read (&chunk, 0, n, pos, true, true);
            chunk.applyGain (0, n, static_cast<float> (gain));
            ok = ok && writer->writeFromAudioSampleBuffer (chunk, 0, n) && ! *failed;
        }
        writer.reset();
        ok = ok && ! *failed;
    }
    reader.reset();

    // One step over the render; the render is never deleted first, so a failed move keeps it.
    if (ok)
        ok = io.replace ? io.replace (normFile, file) : renameOver (normFile, file);
    if (! ok)
    {
        normFile.deleteFile();
        return NormalizeOutcome::failed;
    }
    return NormalizeOutcome::normalized;
}

} // namespace

int writtenBitDepth (int bitDepth, bool flac) noexcept
{
    const int depth = bitDepth == 16 || bitDepth == 24 || bitDepth == 32 ? bitDepth : 24;
    return flac ? std::min (depth, 24) : depth;
}

bool isWrittenAtFullScale (float sample, int writtenBits, bool floatingPoint) noexcept
{
    if (floatingPoint)
        return std::abs (sample) >= 1.0f;
    const auto wide = [] (double x) {
        constexpr auto top = std::numeric_limits<int>::max();
        return x <= -1.0 ? std::numeric_limits<int>::min() : x >= 1.0 ? top : juce::roundToInt (top * x);
    };
    const int shift = 32 - juce::jlimit (8, 32, writtenBits);
    const int code = wide (sample) >> shift;
    return code >= (wide (1.0) >> shift) || code <= (wide (-1.0) >> shift);
}

juce::int64 renderSampleCount (const AudioRenderSettings& s) noexcept
{
    if (! (s.bpm > 0.0) || ! (s.sampleRate > 0.0))
        return 0;
    const double seconds = s.tailSeconds + (s.endBeat - s.startBeat) * 60.0 / s.bpm;
    const double samples = seconds * s.sampleRate;
    if (! std::isfinite (samples) || samples <= 0.0)
        return 0;
    return static_cast<juce::int64> (samples);
}

bool writeAudioExportFile (const juce::File& file, const AudioBlockRenderer& renderBlock, const NoteList& notes,
                           const AudioRenderSettings& settings, const std::atomic<bool>* cancelFlag,
                           const AudioExportIo& io)
{
    if (settings.normalizeOutcomeOut != nullptr)
        *settings.normalizeOutcomeOut = NormalizeOutcome::notRequested;
    const int blockSize = std::max (1, settings.blockSize);

    NoteList kept;
    kept.reserve (notes.size());
    for (const auto& n : notes)
        if (n.start < settings.endBeat - 1.0e-9)
            kept.push_back (n);

    RenderRun run { renderBlock, kept, settings, settings.noteSource ? settings.noteSource (settings) : nullptr, {}, {} };

    auto failed = std::make_shared<bool> (false);
    auto writer = makeWriter (file, settings, io, failed);
    if (writer == nullptr)
    {
        file.deleteFile();
        return false;
    }

    // Every failure still ends the instrument's notes, so none is left hanging for live play.
    const auto abandon = [&] {
        run.flush();
        writer.reset();
        file.deleteFile();
        return false;
    };
    const auto cancelled = [cancelFlag] { return cancelFlag != nullptr && cancelFlag->load(); };

    const juce::int64 total = renderSampleCount (settings);
    const int bits = writtenBitDepth (settings.bitDepth, settings.flac);
    const bool floatingPoint = bits == 32 && ! settings.flac;
    juce::int64 pos = 0;
    double beat = settings.startBeat;
    float peak = 0.0f;
    juce::int64 clipped = 0;
    int midiEvents = 0, noteOns = 0;
    run.audio.setSize (2, blockSize);
    run.midi.ensureSize (4096);

    while (pos < total)
    {
        if (cancelled())
            return abandon();

        const int n = static_cast<int> (std::min<juce::int64> (blockSize, total - pos));
        const double blockBeats = n / settings.sampleRate * settings.bpm / 60.0;
        run.audio.clear();
        run.midi.clear();
        const bool inRange = beat < settings.endBeat;
        if (run.source != nullptr)
            run.source->renderBlock (run.midi, kept, beat, blockBeats, n, inRange);
        if (settings.blockCallback)
            settings.blockCallback (beat, blockBeats, n, inRange, run.midi);
        const int events = run.midi.getNumEvents();
        int blockNoteOns = 0;
        for (const auto meta : run.midi)
            blockNoteOns += meta.numBytes == 3 && (meta.data[0] & 0xf0) == 0x90 && meta.data[2] > 0 ? 1 : 0;

        try
        {
            if (renderBlock)
                renderBlock (run.audio, run.midi);
        }
        catch (...)
        {
            return abandon();
        }
        if (cancelled())
            return abandon();

        const float thisPeak = blockPeak (run.audio, n);
        peak = std::max (peak, thisPeak);
        if (thisPeak >= kClipLevel)
            clipped += blockClippedSamples (run.audio, n, bits, floatingPoint);
        if (! writer->writeFromAudioSampleBuffer (run.audio, 0, n) || *failed)
            return abandon();

        midiEvents += events;
        noteOns += blockNoteOns;
        pos += n;
        beat += blockBeats;
        if (settings.progressOut != nullptr && total > 0)
            settings.progressOut->store (static_cast<float> (static_cast<double> (pos) / static_cast<double> (total)));
    }

    run.flush();
    writer.reset();  // completes and closes the file
    if (*failed)
    {
        file.deleteFile();
        return false;
    }
    if (settings.midiEventCountOut != nullptr)
        settings.midiEventCountOut->store (midiEvents);
    if (settings.noteOnCountOut != nullptr)
        settings.noteOnCountOut->store (noteOns);
    if (settings.peakOut != nullptr)
        settings.peakOut->store (peak);
    if (settings.clippedSamplesOut != nullptr)
        settings.clippedSamplesOut->store (clipped);

    if (settings.normalizePeak)
    {
        const auto outcome = peak >= kSilentPeak ? normalizeFile (file, settings, peak, io) : NormalizeOutcome::unchanged;
        if (settings.normalizeOutcomeOut != nullptr)
            *settings.normalizeOutcomeOut = outcome;
    }
    return true;
}

} // namespace tq
