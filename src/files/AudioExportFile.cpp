#include "files/AudioExportFile.h"

#include "platform/SafeFileWrite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Renders are the user's alone: the file is made owner-only (a link in its place is not
// followed) before the stream opens it.
std::unique_ptr<juce::OutputStream> openFileOutput (const juce::File& file)
{
    if (file == juce::File())
        return nullptr;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    const bool own = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
                     && ::fchmod (fd, 0600) == 0;
    ::close (fd);
    if (! own)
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

// The framework writes a stereo float WAV with a 16-byte "fmt " chunk and no "fact" chunk, which
// readers warn about: a format other than PCM carries the extension size (cbSize) and a fact
// chunk. Its header has a fixed layout (RIFF, WAVE, a 52-byte JUNK chunk kept for RF64, fmt,
// data at byte 96): the JUNK chunk gives up 14 bytes, so the samples stay where they are.
constexpr int kFloatHeaderBytes = 104;  // through the data chunk's size

bool chunkIs (const juce::uint8* at, const char* id) noexcept
{
    return std::memcmp (at, id, 4) == 0;
}

void putLE (juce::uint8* at, juce::uint32 value, int bytes) noexcept
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<juce::uint8> (value >> (8 * i));
}

juce::uint32 getLE (const juce::uint8* at, int bytes) noexcept
{
    juce::uint32 value = 0;
    for (int i = bytes; --i >= 0;)
        value = (value << 8) | at[i];
    return value;
}

// False when the header could not be read or rewritten; a file laid out otherwise (RF64) is
// left as it is.
bool completeFloatWavHeader (const juce::File& file)
{
    juce::uint8 h[kFloatHeaderBytes] {};
    {
        juce::FileInputStream in (file);
        if (! in.openedOk() || in.read (h, kFloatHeaderBytes) != kFloatHeaderBytes)
            return false;
    }
    if (! chunkIs (h, "RIFF") || ! chunkIs (h + 8, "WAVE") || ! chunkIs (h + 12, "JUNK") || getLE (h + 16, 4) != 52
        || ! chunkIs (h + 72, "fmt ") || getLE (h + 76, 4) != 16 || getLE (h + 80, 2) != 3 || ! chunkIs (h + 96, "data")
        || getLE (h + 92, 2) == 0)
        return true;
    const auto blockAlign = getLE (h + 92, 2);
    juce::uint8 fmt[16];
    std::memcpy (fmt, h + 80, sizeof (fmt));

    juce::uint8 out[96] {};
    std::memcpy (out, h, 12);
    std::memcpy (out + 12, "JUNK", 4);
    putLE (out + 16, 38, 4);
    std::memcpy (out + 58, "fmt ", 4);
    putLE (out + 62, 18, 4);
    std::memcpy (out + 66, fmt, sizeof (fmt));
    putLE (out + 82, 0, 2);  // cbSize: no extension
    std::memcpy (out + 84, "fact", 4);
    putLE (out + 88, 4, 4);
    putLE (out + 92, getLE (h + 100, 4) / blockAlign, 4);  // sample frames

    juce::FileOutputStream stream (file);
    if (stream.failedToOpen() || ! stream.setPosition (0) || ! stream.write (out, sizeof (out)))
        return false;
    stream.flush();
    return stream.getStatus().wasOk();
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

bool isFloatWav (const AudioRenderSettings& s) noexcept
{
    return ! s.flac && writtenBitDepth (s.bitDepth, false) == 32;
}

// Scales the file so that its peak sits at -1 dBFS; `peakAfter` receives the peak written.
NormalizeOutcome normalizeFile (const juce::File& file, const AudioRenderSettings& s, float peak, const AudioExportIo& io,
                                float& peakAfter)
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
    float written = 0.0f;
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
            written = std::max (written, blockPeak (chunk, n));
            ok = ok && writer->writeFromAudioSampleBuffer (chunk, 0, n) && ! *failed;
        }
        writer.reset();
        ok = ok && ! *failed && (! isFloatWav (s) || completeFloatWavHeader (normFile));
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
    peakAfter = written;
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
    const bool floatingPoint = isFloatWav (settings);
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
    if (*failed || (floatingPoint && ! completeFloatWavHeader (file)))
    {
        file.deleteFile();
        return false;
    }
    if (settings.midiEventCountOut != nullptr)
        settings.midiEventCountOut->store (midiEvents);
    if (settings.noteOnCountOut != nullptr)
        settings.noteOnCountOut->store (noteOns);
    // The peak the file holds: an integer format stores nothing above full scale, so a render
    // that went over is normalised from what was written.
    const float filePeak = floatingPoint ? peak : std::min (peak, 1.0f);
    if (settings.clippedSamplesOut != nullptr)
        settings.clippedSamplesOut->store (clipped);

    float finalPeak = filePeak;
    if (settings.normalizePeak)
    {
        const auto outcome = filePeak >= kSilentPeak ? normalizeFile (file, settings, filePeak, io, finalPeak)
                                                     : NormalizeOutcome::unchanged;
        if (settings.normalizeOutcomeOut != nullptr)
            *settings.normalizeOutcomeOut = outcome;
    }
    if (settings.peakOut != nullptr)
        settings.peakOut->store (finalPeak);
    return true;
}

} // namespace tq
