/*
 * Renders a job's notes through one of the processor's instruments into an audio file and reports
 * the outcome as a RenderJobResult. run() copies the settings, adds the figures, note source and
 * block callback, then takes the callback lock, prepares the instrument for the render and passes
 * a block renderer to writeAudioExportFile. The same instrument is then prepared for the device
 * again, also after a failed or throwing render. The note source wraps a PlaybackEngine of its
 * own, so the render shares no engine state with other users of that class.
 */
#include "editor/export/AudioExportJob.h"

#include "editor/header/EditorHeaderActions.h"
#include "processor/engine/PlaybackEngine.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <cmath>

namespace tq
{

namespace
{

constexpr int kRenderBlock = 512;
constexpr int kHostedPrepareTimeoutMs = 30000;

// The cast drops the fraction before the clamp: 48.7 gives 48, 0.5 gives 0 and then 1, 120.0 gives
// 96.
int wholeRange (double semitones)
{
    return juce::jlimit (1, 96, static_cast<int> (semitones));
}

class PlaybackNoteSource : public RenderNoteSource
{
public:
    explicit PlaybackNoteSource (const AudioRenderSettings& s)
    {
        engine.reset();
        engine.setOutputMode (s.midiOutputMode);
        engine.setMpeBendRange (wholeRange (s.mpePitchBendRange));
        engine.setMonoBendRange (wholeRange (s.monoBendRange));
        engine.setManagerBendRange (juce::jlimit (1, 96, s.mpeManagerBendRange));
        engine.setMpeWheelEnabled (s.mpeWheelEnabled);
    }

    void renderBlock (juce::MidiBuffer& midi, const NoteList& notes, double start, double length, int n, bool inRange) override
    {
        // The index is rebuilt only when the list's address or size differs from the last call, so
        // the notes must not be edited in place while a render runs.
        if (indexed != notes.data() || indexedCount != notes.size())
        {
            engine.indexNotes (NoteView (notes));
            indexed = notes.data();
            indexedCount = notes.size();
        }
        // The engine takes an end position, not a length: start 4.0 with length 0.5 covers 4.0 to
        // 4.5.
        engine.renderNotesForBlock (midi, NoteView (notes), start, start + length, n, inRange);
    }

    void releaseAll (juce::MidiBuffer& midi) override
    {
        // Pitch wheel mode: its held notes; MPE: every member slot, then the slots reset.
        engine.stop (midi);
    }

private:
    PlaybackEngine engine;
    const NoteData* indexed = nullptr;
    std::size_t indexedCount = 0;
};

// Raises the SoundFont player's render-busy count for its lifetime, on every path.
struct RenderBusyGuard
{
    // A null counter turns the guard into a no-op, so run() can declare it for every instrument
    // and pass a counter only for the SoundFont player.
    explicit RenderBusyGuard (std::atomic<int>* c) : count (c)
    {
        if (count != nullptr)
            count->fetch_add (1);
    }
    ~RenderBusyGuard()
    {
        if (count != nullptr)
            count->fetch_sub (1);
    }
    // A copy would lower the count a second time for a single raise.
    RenderBusyGuard (const RenderBusyGuard&) = delete;
    RenderBusyGuard& operator= (const RenderBusyGuard&) = delete;
    std::atomic<int>* count;
};

} // namespace

std::unique_ptr<RenderNoteSource> makePlaybackNoteSource (const AudioRenderSettings& settings)
{
    return std::make_unique<PlaybackNoteSource> (settings);
}

juce::String describeRender (int bitDepth, double sampleRate, bool flac, bool normalize, bool includeEffects)
{
    const juce::String depth = bitDepth == 32 ? juce::String ("32-bit float") : juce::String (bitDepth) + "-bit";
    // Only 44100 keeps a decimal ("44.1"); other rates are rounded to whole kHz, so 48000 reads
    // "48".
    const juce::String rate = sampleRate == 44100.0 ? juce::String (sampleRate / 1000.0, 1)
                                                    : juce::String (juce::roundToInt (sampleRate / 1000.0));
    return depth + " " + rate + "kHz " + (flac ? "FLAC" : "WAV") + (normalize ? ", normalized" : "")
           + (includeEffects ? "" : ", dry (no FX)");
}

juce::String makeRenderLabel (const juce::String& hostedName, int builtInKind, juce::Time when)
{
    const juce::String name = hostedName.isNotEmpty() ? hostedName
                              : builtInKind == 2      ? juce::String ("Sampler")
                              : builtInKind == 3      ? juce::String ("SF Loader")
                                                      : juce::String ("Synth");
    return name + " " + when.formatted ("%H:%M");
}

RenderJobResult AudioExportJob::run()
{
    RenderJobResult result;
    result.outputFile = outputFile;
    result.totalSeconds = totalSeconds;
    result.description = description;
    result.outputWasEnabled = outputWasEnabled;
    result.forScan = forScan;
    result.startBeat = settings.startBeat;
    result.bpm = settings.bpm;
    result.label = label;
    // `ok` is still false here, so a job without a processor reports a failure that carries its
    // file and label.
    if (processor == nullptr)
        return result;

    auto& p = *processor;
    AudioRenderSettings s = settings;
    s.progressOut = progress;
    s.midiEventCountOut = midiEventCount;
    s.noteOnCountOut = noteOnCount;
    s.peakOut = peak;
    s.clippedSamplesOut = clippedSamples;
    // Points into the local result, which outlives the write because writeAudioExportFile is
    // called and returns within run().
    s.normalizeOutcomeOut = &result.normalize;
    s.fxChain = &p.fxChain;
    s.noteSource = makePlaybackNoteSource;
    auto automation = makeRenderBlockCallback (p, s.bpm);
    int blockIndex = 0;
    // Captures locals by reference, so the callback must not be kept beyond run(). The probe gets
    // 0 for the first block, and automation has already run for that block.
    s.blockCallback = [&] (double beat, double beats, int n, bool inRange, juce::MidiBuffer& midi) {
        automation (beat, beats, n, inRange, midi);
        if (blockProbe)
            blockProbe (blockIndex++);
    };

    const bool effects = s.includeEffects;
    auto& fx = p.fxChain;
    auto& head = p.playHead;

    // Every automation lane sends its value again from the first block.
    const auto resendAutomation = [&p] {
        p.mainSequence.resetCCOutputCache();
        p.clearHostAutomatedMask();
    };
    // Called with the render's rate and block size first, then with the device's. The order of the
    // branches must match the choice of `instrument` below, or the render would play an instrument
    // that was not prepared for it.
    const auto prepareInstrument = [&] (double rate, int blockSize) {
        if (useHostedSynth)
        {
            p.synthHost.prepareToPlay (rate, blockSize);
            p.synthHost.setPlayHead (&head);
        }
        else if (useSampler)
            p.builtInSampler.prepareToPlay (rate);
        else if (useSoundFont)
            p.soundFontPlayer.prepareToPlay (rate, blockSize);
        else
            p.builtInSynth.prepareToPlay (rate);
        if (effects)
            fx.prepare (rate, blockSize);
    };

    // Taken before any processor state changes and held past the restore, so no live block meets
    // an instrument prepared for the render's rate.
    const juce::ScopedLock lock (p.getCallbackLock());
    resendAutomation();
    head.isPlaying.store (false);

    bool ok = false;
    {
        // The inner scope ends the busy count before the player is prepared for the device again.
        RenderBusyGuard busy (useSoundFont ? &p.soundFontPlayer.offlineRenderBusy : nullptr);
        try
        {
            if (! useHostedSynth || p.synthHost.isPluginLoaded())
            {
                prepareInstrument (s.sampleRate, kRenderBlock);
                // When the wait returns false, the && below skips the write and the render counts
                // as failed. The built-in instruments need no wait.
                const bool instrumentReady = ! useHostedSynth || p.synthHost.waitUntilPrepared (cancel, kHostedPrepareTimeoutMs);
                if (useSoundFont)
                {
                    p.soundFontPlayer.setPitchBendRange (juce::jlimit (1.0, 96.0, s.mpePitchBendRange));
                    p.soundFontPlayer.setPitchWheelModeBendRange (juce::jlimit (1.0, 96.0, s.monoBendRange), s.midiOutputMode == 1);
                    p.soundFontPlayer.resetForRender();
                }
                AudioBlockRenderer instrument;
                if (useHostedSynth)
                    instrument = [&p] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { p.synthHost.processBlock (a, m); };
                else if (useSampler)
                    instrument = [&p] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { p.builtInSampler.renderBlock (a, m); };
                else if (useSoundFont)
                    instrument = [&p] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { p.soundFontPlayer.renderBlock (a, m); };
                else
                    instrument = [&p] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) { p.builtInSynth.renderBlock (a, m); };
                // The effects work in place on the block the instrument has just filled, so the
                // order matters. They run under the callback lock taken above.
                const AudioBlockRenderer renderer = [&, instrument] (juce::AudioBuffer<float>& a, juce::MidiBuffer& m) {
                    instrument (a, m);
                    if (effects)
                        fx.processSlotsLocked (a, &head, &m);
                };
                ok = instrumentReady && writeAudioExportFile (outputFile, renderer, notes, s, cancel);
            }
        }
        catch (...)
        {
            // An exception becomes a plain failure, so the restore below still runs and nothing
            // escapes into the render thread.
            ok = false;
        }
    }

    // Back to live use.
    try
    {
        resendAutomation();
        // The head is left stopped at the render's start beat and tempo.
        head.bpm.store (s.bpm);
        head.ppqPosition.store (s.startBeat);
        head.isPlaying.store (false);
        if (! useHostedSynth || p.synthHost.isPluginLoaded())
            prepareInstrument (deviceSampleRate, deviceBlockSize);
    }
    catch (...)
    {
        // A failed restore fails the whole render, even when the file was written, and the file is
        // then deleted below.
        ok = false;
    }
    if (! ok)
        outputFile.deleteFile();
    result.ok = ok;
    return result;
}

} // namespace tq
