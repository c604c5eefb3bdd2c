/*
 * Turns the built-in instruments' settings into root attributes and back. The writer asks the live
 * players directly, while the reader sets plain values at once on the calling thread and leaves
 * loading and unloading of files to small job objects. Each read raises one load counter for fonts
 * and one for samples, and a job carries the number it was made with, so a posted job overtaken by
 * a newer read returns without touching its player. Jobs hold copies of their values, since the
 * XML may be gone by the time they run.
 */
#include "processor/state/SketchInstrumentState.h"

#include "processor/core/TonquillAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace tq
{

namespace
{

// Only full paths are opened: a relative one would depend on the process's current folder.
bool namesExistingFile(const juce::String& path)
{
    // The absolute-path test has to come before the File is built, as JUCE asserts on a File made
    // from a relative path.
    return path.isNotEmpty() && juce::File::isAbsolutePath(path) && juce::File(path).existsAsFile();
}

// Runs the job now on the message thread (or when there is none), else posts it there. A
// posted job does nothing once the processor is gone.
void runOnMessageThread(TonquillAudioProcessor& processor, std::function<void(TonquillAudioProcessor&)> job)
{
    // Asking without creating matters: where no message manager exists the pointer is null and the
    // calling thread does the job itself, as nothing would deliver a posted one.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread())
    {
        job(processor);
        return;
    }
    // The processor may be destroyed while the message waits, so the raw pointer is used only
    // after the token has been locked.
    juce::MessageManager::callAsync([token = processor.getLifetimeToken(), target = &processor, job = std::move(job)] {
        if (const auto alive = token.lock())
            job(*target);
    });
}

// Ends in one of three ways: the wanted font is already loaded and only the preset changes, the
// file is loaded, or the player is left without a font but with the path and preset remembered.
struct SoundFontLoadJob
{
    juce::String path;
    int preset = 0;
    std::uint32_t generation = 0;

    void operator()(TonquillAudioProcessor& p) const
    {
        // If two reads post jobs numbered 5 and 6, the counter stands at 6 when the first one
        // runs, so only the second takes effect.
        if (p.soundFontLoadGeneration.load() != generation)
            return;
        auto& player = p.soundFontPlayer;
        const bool exists = namesExistingFile(path);
        // Spares reading the same file again. A font that is loaded but whose file has since
        // vanished does not pass here and is unloaded below.
        if (exists && player.isFontLoaded() && player.getLoadedFilePath() == path)
        {
            player.setPresetIndex(preset);
            return;
        }
        juce::String error;
        // A file that exists but fails to load is treated like a missing one; the error text is
        // not passed on.
        if (exists && player.loadFile(path, error))
        {
            player.setPresetIndex(preset);
            return;
        }
        // Keep the path so that the next save still names the missing font.
        player.unload();
        player.setFilePath(path);
        player.setPresetIndex(preset);
    }
};

// For a document that names no font. Unlike a failed load it empties the stored path too, so a
// later save has no font to name.
struct SoundFontClearJob
{
    int preset = 0;
    std::uint32_t generation = 0;

    void operator()(TonquillAudioProcessor& p) const
    {
        if (p.soundFontLoadGeneration.load() != generation)
            return;
        p.soundFontPlayer.unload();
        p.soundFontPlayer.setFilePath({});
        p.soundFontPlayer.setPresetIndex(preset);
    }
};

// Root note, loop, play range and crossfade belong to one sample, so they are applied only after
// that sample has loaded; a failed load returns before them.
struct SampleLoadJob
{
    juce::String path;
    int rootNote = 60, loopMode = 0;
    int loopStart = 0, loopEnd = 0;
    int playStart = 0, playEnd = 0;
    int crossfade = -1;
    std::uint32_t generation = 0;

    void operator()(TonquillAudioProcessor& p) const
    {
        if (p.sampleLoadGeneration.load() != generation)
            return;
        auto& sampler = p.builtInSampler;
        if (!namesExistingFile(path) || !sampler.loadSample(path))
        {
            sampler.unloadSample();
            return;
        }
        sampler.setRootNote(rootNote);
        sampler.setLoopMode(loopMode);
        // An empty or reversed range is skipped: absent attributes arrive as 0 and 0, and 0 < 0 is
        // false, so the sampler keeps the range it has after loading.
        if (loopStart < loopEnd)
            sampler.setLoopRange(loopStart, loopEnd);
        if (playStart < playEnd)
            sampler.setPlayRange(playStart, playEnd);
        // The default of -1 marks an absent attribute, which keeps it apart from a stored
        // crossfade of 0.
        if (crossfade >= 0)
            sampler.setLoopCrossfade(crossfade);
    }
};

// Compares the counter too, so that a late clear cannot unload a sample that a newer read has
// asked for.
struct SampleClearJob
{
    std::uint32_t generation = 0;

    void operator()(TonquillAudioProcessor& p) const
    {
        if (p.sampleLoadGeneration.load() == generation)
            p.builtInSampler.unloadSample();
    }
};

// The order of the tests decides when switches conflict: "useBuiltInSynth" at 0 overrides the
// other two, and sampler wins over SoundFont if both are set. A root with none of the three gives
// the synth.
BuiltInInstrumentType kindFromSwitches(const juce::XmlElement& root)
{
    if (!root.getBoolAttribute("useBuiltInSynth", true))
        return BuiltInInstrumentType::none;
    if (root.getBoolAttribute("useSamplerMode", false))
        return BuiltInInstrumentType::sampler;
    if (root.getBoolAttribute("useSoundFontMode", false))
        return BuiltInInstrumentType::soundFont;
    return BuiltInInstrumentType::synth;
}

// An attribute missing from the root resets its value to the default given here instead of leaving
// the sampler's current one.
void applySamplerValues(BuiltInSampler& s, const juce::XmlElement& root)
{
    s.setOctave(root.getIntAttribute("bisSmpOct", 0));
    s.setSemitone(root.getIntAttribute("bisSmpSemi", 0));
    s.setLevel(static_cast<float>(root.getDoubleAttribute("bisSmpLevel", 0.0)));
    s.setInterpolation(root.getIntAttribute("bisSmpInterp", 1));
    s.setAttack(root.getDoubleAttribute("bisSmpAtk", 0.005));
    s.setHold(root.getDoubleAttribute("bisSmpHold", 0.0));
    s.setDecay(root.getDoubleAttribute("bisSmpDec", 0.1));
    s.setSustain(root.getDoubleAttribute("bisSmpSus", 1.0));
    s.setRelease(root.getDoubleAttribute("bisSmpRel", 0.05));
    s.setFilterOn(root.getBoolAttribute("bisSmpFiltOn", true));
    s.setFilterType(root.getIntAttribute("bisSmpFiltType", 1));
    s.setFilterCutoff(root.getDoubleAttribute("bisSmpFiltCut", 20000.0));
    s.setFilterResonance(root.getDoubleAttribute("bisSmpFiltRes", 0.0));
    s.setFilterDrive(root.getDoubleAttribute("bisSmpFiltDrv", 0.0));
    s.setFilterMix(root.getDoubleAttribute("bisSmpFiltMix", 1.0));
}

}  // namespace

void writeInstrumentState(TonquillAudioProcessor& processor, juce::XmlElement& root)
{
    // The three switches come from one kind, so they cannot conflict: soundFont is written as 1,
    // 0, 1, which kindFromSwitches turns back into soundFont.
    const auto kind = processor.getBuiltInKind();
    root.setAttribute("useBuiltInSynth", kind != BuiltInInstrumentType::none ? 1 : 0);
    root.setAttribute("useSamplerMode", kind == BuiltInInstrumentType::sampler ? 1 : 0);
    root.setAttribute("useSoundFontMode", kind == BuiltInInstrumentType::soundFont ? 1 : 0);

    const auto& sf = processor.soundFontPlayer;
    // Without a loaded font this falls back to the path SoundFontLoadJob stored after a failed
    // load, so a missing font survives a save.
    const auto fontPath = sf.isFontLoaded() ? sf.getLoadedFilePath() : sf.getFilePath();
    if (fontPath.isNotEmpty())
        root.setAttribute("bisSfFile", fontPath);
    root.setAttribute("bisSfPreset", sf.getPresetIndex());
    root.setAttribute("bisSfLevel", static_cast<double>(sf.getLevel()));
    root.setAttribute("bisSfPress", static_cast<double>(sf.getPressureToVolume()));
    root.setAttribute("bisSfBendAuto", sf.getBendAuto() ? 1 : 0);
    root.setAttribute("bisSfBend", sf.getBendRange());
    root.setAttribute("bisSfPitch", sf.getPitch());
    root.setAttribute("bisSfXfadeMs", static_cast<double>(sf.getCrossfadeMs()));
    root.setAttribute("bisSfBends", sf.getBendsMode());

    processor.builtInSynth.writeState(root);

    const auto& s = processor.builtInSampler;
    if (const auto samplePath = s.getFilePath(); samplePath.isNotEmpty())
        root.setAttribute("bisSmpFile", samplePath);
    root.setAttribute("bisSmpRoot", s.getRootNote());
    root.setAttribute("bisSmpLoopMode", s.getLoopMode());
    root.setAttribute("bisSmpLoopStart", s.getLoopStart());
    root.setAttribute("bisSmpLoopEnd", s.getLoopEnd());
    root.setAttribute("bisSmpStart", s.getStart());
    root.setAttribute("bisSmpEnd", s.getEnd());
    root.setAttribute("bisSmpOct", s.getOctave());
    root.setAttribute("bisSmpSemi", s.getSemitone());
    root.setAttribute("bisSmpLevel", static_cast<double>(s.getLevel()));
    root.setAttribute("bisSmpInterp", s.getInterpolation());
    root.setAttribute("bisSmpAtk", s.getAttack());
    root.setAttribute("bisSmpHold", s.getHold());
    root.setAttribute("bisSmpDec", s.getDecay());
    root.setAttribute("bisSmpSus", s.getSustain());
    root.setAttribute("bisSmpRel", s.getRelease());
    root.setAttribute("bisSmpFiltOn", s.getFilterOn() ? 1 : 0);
    root.setAttribute("bisSmpFiltType", s.getFilterType());
    root.setAttribute("bisSmpFiltCut", s.getFilterCutoff());
    root.setAttribute("bisSmpFiltRes", s.getFilterResonance());
    root.setAttribute("bisSmpFiltDrv", s.getFilterDrive());
    root.setAttribute("bisSmpFiltMix", s.getFilterMix());
    root.setAttribute("bisSmpXfade", s.getLoopCrossfade());
}

void readInstrumentState(TonquillAudioProcessor& processor, const juce::XmlElement& root)
{
    processor.setBuiltInKind(kindFromSwitches(root));
    // Raised even when the document has no SoundFont attributes, so that a font job still waiting
    // from an earlier read is dropped.
    processor.soundFontLoadGeneration.fetch_add(1);

    // The writer sets "bisSfPreset" every time, so its absence means the document has no SoundFont
    // section, and the player's settings then stay as they are.
    if (root.hasAttribute("bisSfPreset"))
    {
        auto& sf = processor.soundFontPlayer;
        sf.setLevel(static_cast<float>(root.getDoubleAttribute("bisSfLevel", 0.0)));
        sf.setPressureToVolume(static_cast<float>(root.getDoubleAttribute("bisSfPress", 0.0)));
        sf.setBendAuto(root.getBoolAttribute("bisSfBendAuto", true));
        sf.setBendRange(root.getDoubleAttribute("bisSfBend", 2.0));
        // Any number other than 1 becomes 0.
        sf.setPitch(root.getIntAttribute("bisSfPitch", 0) == 1 ? 1 : 0);
        sf.setCrossfadeMs(static_cast<float>(root.getDoubleAttribute("bisSfXfadeMs", 50.0)));
        // Out-of-range modes are pulled to the nearest end: 5 becomes 2 and -1 becomes 0.
        sf.setBendsMode(juce::jlimit(0, 2, root.getIntAttribute("bisSfBends", 0)));

        const int preset = root.getIntAttribute("bisSfPreset", 0);
        const auto path = root.getStringAttribute("bisSfFile");
        const auto generation = processor.soundFontLoadGeneration.load();
        if (path.isNotEmpty())
            runOnMessageThread(processor, SoundFontLoadJob{ path, preset, generation });
        else
            runOnMessageThread(processor, SoundFontClearJob{ preset, generation });
    }

    processor.builtInSynth.readState(root);

    // "bisSmpLevel" stands for the whole group: without it no sampler value is reset to a default.
    if (root.hasAttribute("bisSmpLevel"))
        applySamplerValues(processor.builtInSampler, root);

    // fetch_add returns the old count, so the 1 is added to get this read's own number: from 7 the
    // counter goes to 8 and the job carries 8.
    const auto generation = processor.sampleLoadGeneration.fetch_add(1) + 1;
    const auto samplePath = root.getStringAttribute("bisSmpFile");
    if (samplePath.isEmpty())
    {
        runOnMessageThread(processor, SampleClearJob{ generation });
        return;
    }
    SampleLoadJob job;
    job.path = samplePath;
    job.rootNote = root.getIntAttribute("bisSmpRoot", 60);
    job.loopMode = root.getIntAttribute("bisSmpLoopMode", 0);
    job.loopStart = root.getIntAttribute("bisSmpLoopStart", 0);
    job.loopEnd = root.getIntAttribute("bisSmpLoopEnd", 0);
    job.playStart = root.getIntAttribute("bisSmpStart", 0);
    job.playEnd = root.getIntAttribute("bisSmpEnd", 0);
    job.crossfade = root.getIntAttribute("bisSmpXfade", -1);
    job.generation = generation;
    runOnMessageThread(processor, job);
}

}  // namespace tq
