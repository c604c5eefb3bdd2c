/*
 * Plays MIDI through a pool of voices plus one preview voice and keeps the patch they sound.
 * Parameter setters store a value for reading back and push it straight into the voices, while
 * wavetables, drawn curves and modulation routes reach the audio thread through published pointers
 * or the route bank. For each block, renderBlock takes up newly published wavetables, then
 * alternates between rendering a stretch of samples and applying the MIDI event that ends it.
 * Channel 1 is a polyphonic keyboard, channels 2 to 15 each drive one pool voice, and channel 16
 * drives the preview voice.
 */
#include "instruments/synth/BuiltInSynth.h"

#include "instruments/InstrumentOutput.h"
#include "instruments/synth/SynthCurves.h"
#include "model/CurveEval.h"

#include <algorithm>
#include <cmath>

namespace tq
{
namespace
{

// Beats that one LFO cycle lasts, indexed by the division setting, so a larger index means a
// faster LFO. At 120 BPM, index 0 gives 2 / 16 = 0.125 Hz, index 4 gives 2 Hz and index 10 gives
// 16 Hz.
constexpr double beatsPerCycle[11] = { 16.0, 8.0, 4.0, 2.0, 1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };

}  // namespace

// The basic shapes have to exist before init() runs, because the default patch dereferences them
// in setOscShape and setSub.
BuiltInSynth::BuiltInSynth()
{
    // setModRoute refuses to grow past maxRoutes, so with this reservation adding a route does not
    // reallocate the vector.
    routes.reserve(RouteBank::maxRoutes);
    for (int i = 0; i < 5; ++i)
        basic[i] = Wavetable::basicShape(i);
    for (auto& v : voices)
        v.attachRouteBank(&routeBank);
    previewVoice.attachRouteBank(&routeBank);
    init();
}

BuiltInSynth::~BuiltInSynth() = default;

// Resets the playing state first (keys, voice claims, bend, RPN selection, tempo, LFO clocks) and
// then loads the default patch. voiceNote is -1 wherever channel 1 holds no note in a voice, and
// 127/127 is MIDI's null RPN, so data entry has no effect until a parameter is selected.
void BuiltInSynth::init()
{
    keyDown.fill(0);
    for (int o = 0; o < 2; ++o)
    {
        wavetableKind[o] = 0;
        factoryKind[o] = 0;
    }
    voiceNote.fill(-1);
    memberVoices.reset();
    keyboardBendRange = 12.0;
    keyboardBend = 0.0;
    rpnMsb = rpnLsb = 127;
    memberBendRange = 48.0;
    tempo = 120.0;
    for (auto& c : lfoClock)
        c = 0.0;

    initializePatch();
    // initializePatch only publishes the wavetables; this call hands them to the voices, so they
    // have tables before the first block is rendered.
    updateBlock();
    // Voices get the address of each slot, not of a table. A later setResponseCurve therefore
    // reaches them by changing the slot alone, with no second pass over the voices.
    forEachVoice([this](SynthVoice& v) {
        for (int j = 0; j < 4; ++j)
            v.responseTables[j] = &responseSlots[j];
    });
}

// The barebones sine patch; message thread, safe while the audio thread renders.
void BuiltInSynth::initializePatch()
{
    // Global defaults.
    setLevel(-8.0f);
    setOctave(0);
    setSemitone(0);
    setTuneHz(440.0);
    setAttack(0.005);
    setHold(0.0);
    setDecay(0.1);
    setSustain(0.7);
    setRelease(0.05);
    setReleaseCurve(5.0);
    setGlide(0.0);
    setPan(0.0);
    setPhase(0.0);
    setPhaseRandom(1.0);
    setFilterEnvAmount(0.0);
    setFilterEnvAttack(0.005);
    setFilterEnvDecay(0.2);
    setFilterEnvSustain(0.0);
    setFilterEnvRelease(0.1);
    setFilterKeyTrack(0.0);
    setFilterRouting(15);
    setPressureToCutoff(0.0);
    setSlideToCutoff(0.0);
    setVelocityAmount(1.0);
    setVelocityToCutoff(0.0);
    setVelocityCurve(1.0);
    setPressureCurve(1.0);
    setSlideCurve(1.0);
    for (int i = 0; i < 4; ++i)
    {
        setMacro(i, 0.0);
        macroNames[i].clear();
    }
    setSub(false, 0, -1, 0.5);
    setSubPan(0.0);
    setNoise(false, 0, 0.3);
    setNoisePan(0.0);

    for (int o = 0; o < 2; ++o)
    {
        setOscEnabled(o, o == 0);
        setOscLevel(o, 1.0);
        setOscPan(o, 0.0);
        setOscTuning(o, 0, 0, 0.0);
        setUnisonVoices(o, 1);
        setDetune(o, 25.0);
        setBlend(o, 0.75);
        setWidth(o, 1.0);
        setUnisonMode(o, 0);
        setUnisonStack(o, 0);
        setUnisonFalloff(o, 0.0);
        setOscStartPhase(o, 0.0);
        setOscPhaseRandom(o, 0.0);
        setWavetablePosition(o, 0.0);
        setWavetableSpread(o, 0.0);
    }

    // Wavetables: A on the sine, then "Shape Steps"; B on the saw.
    setOscShape(0, 0);
    // Argument order differs between setters: the wavetable setters, setLfoRate, setLfoPhase and
    // setLfoCurve take the oscillator or LFO index last, the other oscillator and LFO setters take
    // it first. Swapped integers would still compile.
    setFactoryWavetable(9, 0);
    // Has to follow the loop above, which set the random phase of both oscillators to 0; only A
    // ends up with the full amount.
    setOscPhaseRandom(0, 1.0);
    setOscShape(1, 1);

    // LFOs: defaults and the three-point triangle.
    PitchPointList triangle(3);
    // Curve values run from -1 to 1 here. fillTable maps them to 0 to 1, so this shape starts at
    // 0, peaks at 1 in the middle and returns to 0.
    triangle[0].t = 0.0;
    triangle[0].p = -1.0;
    triangle[1].t = 0.5;
    triangle[1].p = 1.0;
    triangle[2].t = 1.0;
    triangle[2].p = -1.0;
    for (int i = 0; i < 4; ++i)
    {
        setLfoShape(i, 7);
        setLfoDivision(i, 4);
        setLfoMode(i, 0);
        setLfoSync(i, true);
        setLfoRetrigger(i, true);
        setLfoRate(2.0, i);
        setLfoPhase(0.0, i);
        setLfoSmoothing(i, 0.0);
        setLfoCurve(triangle, i);
    }
    for (int j = 0; j < 4; ++j)
    {
        // A null slot means that no response curve is drawn, which is also what hasResponseTable
        // tests.
        responsePoints[j].clear();
        responseSlots[j].store(nullptr);
    }
    clearModRoutes();
    updateLfoTiming();

    setFilterOn(false);
    setFilterType(1);
    setFilterCutoff(20000.0);
    setFilterResonance(0.0);
    setFilterDrive(0.0);
    setFilterMix(1.0);
}

void BuiltInSynth::prepareToPlay(double rate)
{
    sampleRate = rate;
    // Each voice's seed depends only on its place in the forEachVoice order. The multiplier is
    // odd, so the 32-bit product differs for every index and no two voices start from the same
    // computed seed.
    std::uint32_t index = 0;
    forEachVoice([&](SynthVoice& v) {
        // A fixed, non-zero seed per voice keeps renders repeatable.
        std::uint32_t seed = ((index + 1u) * 2654435761u) ^ 3735928559u;
        v.prepare(rate, seed == 0 ? 1u : seed);
        ++index;
    });
}

// Sets the range for pitch wheel messages on channels 2 to 16. It is read when a wheel message
// arrives, so a bend already sent to a voice keeps its old size until the next one.
void BuiltInSynth::setMemberBendRange(double semitones) noexcept
{
    memberBendRange = std::clamp(semitones, 1.0, 96.0);
}

// ---------------------------------------------------------------------------------------------
// Audio thread

void BuiltInSynth::updateBlock() noexcept
{
    for (int o = 0; o < 2; ++o)
    {
        const Wavetable* p = published[o].load();
        for (;;)
        {
            // The pointer is announced in inUse before published is read again. If both still
            // agree, a message thread that replaces the table afterwards finds the old one in
            // inUse and keeps it alive. If they differ, the announcement may have come too late,
            // so the loop repeats with the newer pointer.
            inUse[o].store(p);
            const Wavetable* again = published[o].load();
            if (again == p)
                break;
            p = again;
        }
        if (p != taken[o] && p != nullptr)
        {
            taken[o] = p;
            forEachVoice([&](SynthVoice& v) { voiceOsc(v, o).wavetable = p; });
        }
    }
}

void BuiltInSynth::renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    // The synth replaces the buffer's contents instead of mixing into them. Clearing comes before
    // the early return, so a mono buffer comes back silent; its MIDI is then dropped unread.
    buffer.clear();
    updateBlock();

    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || n <= 0)
        return;

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);

    int pos = 0;
    for (const auto meta : midi)
    {
        if (meta.numBytes <= 0 || meta.data[0] >= 0xF0)
            continue;  // system messages (and long ones, which would allocate) are ignored
        // Events split the block at their sample position. With n = 512 and events at 100 and 300,
        // the stretches are 0 to 100, 100 to 300 and 300 to 512. A position before pos is treated
        // as pos, and one past the end as n, so an event at 600 takes effect after the last sample
        // and stretches never overlap.
        const int end = std::min(std::max(meta.samplePosition, pos), n);
        renderRange(left + pos, right + pos, end - pos);
        pos = end;
        handleMidiEvent(juce::MidiMessage(meta.data, meta.numBytes));
    }
    renderRange(left + pos, right + pos, n - pos);

    // The patch level is applied once to the finished block, after all voices are summed.
    // currentGain carries over between blocks, while setLevel changes only the target.
    applyOutputGain(left, right, n, targetGain.load(), currentGain);
}

// Adds the active voices to one stretch of the block. An empty stretch returns at once, which
// happens when two events share a position.
void BuiltInSynth::renderRange(float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;
    for (int i = 0; i < 4; ++i)
    {
        // Only free-running LFOs use the shared clock. Retriggered ones, and mode 1, which counts
        // as retriggered in updateLfoTiming too, are skipped, and their clock stands still.
        const auto& s = lfoSettings[i];
        if (s.retrigger || s.mode == 1)
            continue;
        // The phase is taken before the clock moves on, so voices get the value for the first
        // sample of this stretch.
        const double gp = lfoClock[i] + s.phase;
        forEachVoice([&](SynthVoice& v) { v.lfos[i].globalPhase = gp; });
        // The clock counts cycles, not seconds. At 2 Hz and 48000 Hz, a stretch of 480 samples
        // adds 480 * 2 / 48000 = 0.02.
        lfoClock[i] += n * lfoRate(i) / sampleRate;
        // Dropping the whole cycles leaves the position within the cycle unchanged and stops the
        // number from growing until small steps lose precision.
        if (lfoClock[i] > 1000000.0)
            lfoClock[i] -= std::floor(lfoClock[i]);
    }
    for (auto& v : voices)
        if (v.active)
            v.render(left, right, n);
    if (previewVoice.active)
        previewVoice.render(left, right, n);
}

void BuiltInSynth::releaseVoice(SynthVoice& v) noexcept
{
    v.noteOff();
}

// voiceNote records which voices channel 1 owns: the note number while the key is held, -1
// otherwise. Keyboard pressure, bend, pan and slide go only to those voices, so a note in its
// release tail no longer follows the controllers.
void BuiltInSynth::handleMidiEvent(const juce::MidiMessage& m) noexcept
{
    const auto* raw = m.getRawData();
    if (m.getRawDataSize() <= 0 || raw[0] >= 0xF0)
        return;
    const int channel = m.getChannel();

    if (channel == 1)
    {
        // JUCE reports a note-on with velocity 0 as a note-off, so such messages take the release
        // branch below.
        if (m.isNoteOn())
        {
            int v = -1;
            for (int i = 0; i < numVoices; ++i)
                if (! voices[size_t(i)].active)
                {
                    v = i;
                    break;
                }
            // With no idle voice left, the counter picks one to take over, even one that a member
            // channel is playing, as both share the pool. It advances on every channel 1 note-on,
            // so successive steals move through the pool. The unsigned cast keeps the index within
            // the array.
            if (v < 0)
                v = static_cast<int>(static_cast<std::uint32_t>(roundRobin) % numVoices);
            ++roundRobin;
            auto& voice = voices[size_t(v)];
            if (voice.active)
                releaseVoice(voice);
            voice.noteOn(m.getNoteNumber(), m.getVelocity());
            // A new note starts at the current wheel position, since no wheel message needs to
            // follow a note struck while the wheel is held off centre.
            voice.setBend(keyboardBend);
            // Overwriting the entry also ends the previous note's claim, so the late note-off of a
            // stolen note cannot release the new one.
            voiceNote[size_t(v)] = m.getNoteNumber();
            keyDown[size_t(m.getNoteNumber())] = 1;
        }
        else if (m.isNoteOff())
        {
            // Goes through all voices, because the same key may have been struck twice and then
            // holds two of them. The claim is cleared even where the voice has already fallen
            // silent by itself.
            for (int i = 0; i < numVoices; ++i)
                if (voiceNote[size_t(i)] == m.getNoteNumber())
                {
                    if (voices[size_t(i)].active)
                        releaseVoice(voices[size_t(i)]);
                    voiceNote[size_t(i)] = -1;
                }
            keyDown[size_t(m.getNoteNumber())] = 0;
        }
        else if (m.isChannelPressure())
        {
            for (int i = 0; i < numVoices; ++i)
                if (voiceNote[size_t(i)] >= 0)
                    voices[size_t(i)].setPressure(m.getChannelPressureValue() / 127.0);
        }
        else if (m.isPitchWheel())
        {
            // Maps 0 to 16383 around the centre of 8192. With a range of 12, the value 0 gives -12
            // semitones, 8192 gives 0 and 16383 gives just under +12.
            keyboardBend = (m.getPitchWheelValue() - 8192) / 8192.0 * keyboardBendRange;
            for (int i = 0; i < numVoices; ++i)
                if (voiceNote[size_t(i)] >= 0)
                    voices[size_t(i)].setBend(keyboardBend);
        }
        else if (m.isController())
        {
            const int cc = m.getControllerNumber();
            const int value = m.getControllerValue();
            switch (cc)
            {
                case 10:
                case 74:
                    for (int i = 0; i < numVoices; ++i)
                        if (voiceNote[size_t(i)] >= 0)
                        {
                            if (cc == 10)
                                voices[size_t(i)].setPan(value / 127.0);
                            else
                                voices[size_t(i)].setSlide(value / 127.0);
                        }
                    break;
                case 101: rpnMsb = value; break;
                case 100: rpnLsb = value; break;
                // Data entry changes the range only while RPN 0/0, pitch bend sensitivity, is
                // selected. The value is in whole semitones, and the stored keyboardBend is not
                // rescaled, so the new range shows from the next wheel message.
                case 6:
                    if (rpnMsb == 0 && rpnLsb == 0)
                        keyboardBendRange = value;
                    break;
                // All sound off on channel 1 silences the whole instrument, member and preview
                // voices included, whereas controller 123 below releases only the voices that
                // channel 1 owns.
                case 120:
                    for (auto& v : voices)
                        v.kill();
                    voiceNote.fill(-1);
                    previewVoice.kill();
                    keyDown.fill(0);
                    break;
                case 123:
                    for (int i = 0; i < numVoices; ++i)
                        if (voiceNote[size_t(i)] >= 0)
                        {
                            auto& v = voices[size_t(i)];
                            v.clearReceivedFlags();
                            if (v.active)
                                releaseVoice(v);
                            voiceNote[size_t(i)] = -1;
                        }
                    keyDown.fill(0);
                    break;
                default: break;
            }
        }
        return;
    }

    if (channel < 2 || channel > 16)
        return;
    // The first test tells the allocator that channel 1 holds the voice, the second that it is
    // both silent and unclaimed. Channel 16 needs no voice from the pool; its index of -1 is never
    // used, because each later access checks for channel 16 first.
    const int index = channel == 16 ? -1
                                    : memberVoices.voiceFor(
                                          channel - 2, [this](int v) { return voiceNote[size_t(v)] >= 0; },
                                          [this](int v) { return ! voices[size_t(v)].active && voiceNote[size_t(v)] < 0; });
    SynthVoice& voice = channel == 16 ? previewVoice : voices[size_t(index)];

    if (m.isNoteOn())
    {
        // The member note owns the voice now: channel 1 must no longer reach it.
        if (channel != 16)
            voiceNote[size_t(index)] = -1;
        voice.noteOn(m.getNoteNumber(), m.getVelocity());
    }
    else if (m.isNoteOff())
        voice.noteOff();
    else if (m.isPitchWheel())
        voice.setBend((m.getPitchWheelValue() - 8192) / 8192.0 * memberBendRange);
    else if (m.isChannelPressure())
        voice.setPressure(m.getChannelPressureValue() / 127.0);
    else if (m.isController())
    {
        const int cc = m.getControllerNumber();
        const double v = m.getControllerValue() / 127.0;
        if (cc == 10)
            voice.setPan(v);
        else if (cc == 74)
            voice.setSlide(v);
        else if (cc == 123)
            voice.noteOff();
        else if (cc == 120)
            voice.kill();
    }
}

// ---------------------------------------------------------------------------------------------
// LFO timing

double BuiltInSynth::lfoRate(int i) const noexcept
{
    const auto& s = lfoSettings[i];
    if (s.sync)
        return tempo / 60.0 / beatsPerCycle[std::clamp(s.division.load(), 0, 10)];
    return s.rate;
}

// Copies the settings of all four LFOs into the voices, with limits applied. It has to run again
// after a change to any LFO setting or to the tempo, since the voices hold the computed rate and
// not its inputs.
void BuiltInSynth::updateLfoTiming() noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        const auto& s = lfoSettings[i];
        const double rate = std::max(lfoRate(i), 0.0);
        const int shape = std::clamp(s.shape.load(), 0, 7);
        const int mode = s.mode;
        const bool retrig = s.retrigger || mode == 1;
        // Keeps only the fraction, so a phase of 1.0 becomes 0.0, the same point of the cycle.
        const double start = s.phase - std::floor(s.phase);
        const double smooth = std::clamp(s.smoothing.load(), 0.0, 1.0);
        forEachVoice([&](SynthVoice& v) {
            auto& l = v.lfos[i];
            l.rate = rate;
            l.shape = shape;
            l.mode = mode;
            l.retrigger = retrig;
            // The voice gets the slot's address, so a newly drawn curve needs no further call to
            // this method.
            l.drawnTable = &lfoSlots[i];
            l.startPhase = start;
            l.smoothing = smooth;
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Wavetables

void BuiltInSynth::setOscWavetable(int osc, const Wavetable* table, std::shared_ptr<Wavetable> owner)
{
    const int o = oscIndex(osc);
    if (owner != nullptr)
    {
        table = owner.get();
        // Ownership is stored before the pointer is published, so the audio thread never meets a
        // table that is about to lose its last reference here.
        keepAlive.push_back(std::move(owner));
    }
    if (table == nullptr)
        return;
    current[o] = table;
    published[o].store(table);
    // Has to come after the store above. Called earlier, it would still find the old table in
    // published and could not drop it.
    releaseUnusedWavetables();
}

// Drops each owned table that is neither published nor announced by the audio thread for either
// oscillator. One still in use when it is replaced stays in keepAlive until a later wavetable
// change runs this again.
void BuiltInSynth::releaseUnusedWavetables()
{
    const Wavetable* held[4] = { published[0].load(), published[1].load(), inUse[0].load(), inUse[1].load() };
    keepAlive.erase(std::remove_if(keepAlive.begin(), keepAlive.end(),
                                   [&](const std::shared_ptr<Wavetable>& t) {
                                       return std::find(std::begin(held), std::end(held), t.get()) == std::end(held);
                                   }),
                    keepAlive.end());
}

void BuiltInSynth::setOscShape(int shape, int osc)
{
    const int o = oscIndex(osc);
    basicShapeNumber[o] = shape;
    wavetableKind[o] = 0;
    // An unknown shape number plays table 0, but basicShapeNumber keeps the number as given.
    const int index = (shape >= 1 && shape <= 4) ? shape : 0;
    setOscWavetable(o, basic[index].get(), nullptr);
}

void BuiltInSynth::setFactoryWavetable(int kind, int osc)
{
    const int o = oscIndex(osc);
    factoryKind[o] = std::clamp(kind, 0, numFactoryWavetables - 1);
    wavetableKind[o] = 1;
    std::shared_ptr<Wavetable> table = sharedFactoryWavetable(factoryKind[o]);
    setOscWavetable(o, nullptr, std::move(table));
}

void BuiltInSynth::setUserWavetable(const std::vector<float>& samples, const juce::String& name, int osc)
{
    // Data shorter than one frame is ignored, and the oscillator keeps its present table and kind.
    if (samples.size() < size_t(Wavetable::frameSize))
        return;
    const int o = oscIndex(osc);
    wavetableKind[o] = 2;
    std::shared_ptr<Wavetable> table = Wavetable::fromFrames(samples.data(), samples.size(), name);
    setOscWavetable(o, nullptr, std::move(table));
}

juce::String BuiltInSynth::getOscWavetableName(int osc) const
{
    const int o = oscIndex(osc);
    if (wavetableKind[o] == 1 || wavetableKind[o] == 2)
        return current[o] != nullptr ? current[o]->getName() : juce::String();
    return oscShapeName(basicShapeNumber[o]);
}

std::vector<float> BuiltInSynth::getUserWavetableData(int osc) const
{
    const int o = oscIndex(osc);
    if (wavetableKind[o] != 2 || current[o] == nullptr)
        return {};
    return current[o]->getRaw();
}

// ---------------------------------------------------------------------------------------------
// Curves

void BuiltInSynth::fillTable(float* table, const PitchPointList& points, bool lfoShape)
{
    for (int k = 0; k < tableSize; ++k)
    {
        const double c = evaluatePitchCurve(points, k / double(tableSize - 1));
        table[k] = static_cast<float>(std::clamp(lfoShape ? c * 0.5 + 0.5 : c, 0.0, 1.0));
    }
}

void BuiltInSynth::setLfoCurve(const PitchPointList& points, int lfo)
{
    const int i = clampLfo(lfo);
    lfoSettings[i].points = points;
    // Each LFO has two tables. The new curve is written into the one that is not published, and
    // the release store then makes the finished values visible together with the pointer. Storing
    // first would expose a half-written table.
    lfoToggle[i] ^= 1;
    float* half = lfoTables[i][lfoToggle[i]];
    fillTable(half, points, true);
    lfoSlots[i].store(half, std::memory_order_release);
}

void BuiltInSynth::setResponseCurve(int index, const PitchPointList& points)
{
    const int j = std::clamp(index, 0, 3);
    responsePoints[j] = points;
    // Fewer than two points make no curve, so the slot is emptied. The toggle stays as it is, and
    // the next real curve goes into the other table.
    if (points.size() < 2)
    {
        responseSlots[j].store(nullptr, std::memory_order_release);
        return;
    }
    responseToggle[j] ^= 1;
    float* half = responseTables[j][responseToggle[j]];
    fillTable(half, points, false);
    responseSlots[j].store(half, std::memory_order_release);
}

bool BuiltInSynth::hasResponseTable(int index) const noexcept
{
    return responseSlots[std::clamp(index, 0, 3)].load() != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Routes

int BuiltInSynth::setModRoute(int source, int destination, double amount, bool bipolar)
{
    for (size_t i = 0; i < routes.size(); ++i)
        if (routes[i].source == source && routes[i].destination == destination)
        {
            routes[i].amount = amount;
            routes[i].bipolar = bipolar;
            publishModRoutes();
            return static_cast<int>(i);
        }
    if (routes.size() >= size_t(RouteBank::maxRoutes))
        return -1;
    SynthModRoute r;
    r.source = source;
    r.destination = destination;
    r.amount = amount;
    r.bipolar = bipolar;
    r.enabled = true;
    r.curveOn = false;
    routes.push_back(r);
    // routeCurves runs parallel to routes: entry i holds the drawn points of route i. Code that
    // adds or removes a route has to do the same in both.
    routeCurves.resize(routes.size());
    routeCurves.back().clear();
    publishModRoutes();
    return static_cast<int>(routes.size()) - 1;
}

void BuiltInSynth::setModRouteEnabled(int index, bool on)
{
    if (index < 0 || index >= static_cast<int>(routes.size()))
        return;
    routes[size_t(index)].enabled = on;
    publishModRoutes();
}

void BuiltInSynth::setModRouteCurve(int index, const PitchPointList& points)
{
    if (index < 0 || index >= static_cast<int>(routes.size()))
        return;
    if (routeCurves.size() < routes.size())
        routeCurves.resize(routes.size());
    routeCurves[size_t(index)] = points;
    auto& r = routes[size_t(index)];
    // A curve needs at least two points. With fewer, it is switched off and the table is filled
    // with the straight line i / 32, so entry 16 holds 0.5.
    r.curveOn = points.size() > 1;
    for (int i = 0; i < SynthModRoute::curvePoints; ++i)
        r.curve[i] = static_cast<float>(r.curveOn ? std::clamp(evaluatePitchCurve(points, i / 32.0), 0.0, 1.0)
                                                  : i / 32.0);
    publishModRoutes();
}

void BuiltInSynth::clearModRoutes()
{
    routes.clear();
    routeCurves.clear();
    publishModRoutes();
}

// Each edit of routes has to end with this call, because the voices are attached to the route bank
// and not to the editable list.
void BuiltInSynth::publishModRoutes()
{
    routeBank.publish(routes.data(), static_cast<int>(std::min<size_t>(routes.size(), RouteBank::maxRoutes)));
}

void BuiltInSynth::setModRouteAmount(int index, double amount)
{
    if (index < 0 || index >= static_cast<int>(routes.size()))
        return;
    routes[size_t(index)].amount = std::clamp(amount, -1.0, 1.0);
    publishModRoutes();
}

void BuiltInSynth::setModRouteBipolar(int index, bool bipolar)
{
    if (index < 0 || index >= static_cast<int>(routes.size()))
        return;
    routes[size_t(index)].bipolar = bipolar;
    publishModRoutes();
}

// Later routes move down by one, so an index obtained earlier from setModRoute can point to a
// different route after this.
void BuiltInSynth::removeModRoute(int index)
{
    if (index < 0 || index >= static_cast<int>(routes.size()))
        return;
    routes.erase(routes.begin() + index);
    if (size_t(index) < routeCurves.size())
        routeCurves.erase(routeCurves.begin() + index);
    routeCurves.resize(routes.size());
    publishModRoutes();
}

// Fills values with one entry per sounding voice, the preview voice last, and returns how many
// were written, at most 16. With nothing sounding it returns 0. A macro is the same for every
// voice and gives one value even in silence.
int BuiltInSynth::collectModSourceValues(int source, double (&values)[16]) const noexcept
{
    if (source >= modsrc::macro1 && source <= modsrc::macro4)
    {
        // The source number is used directly as the macro index, which relies on the macro sources
        // being numbered from 0.
        values[0] = macros[source].load();
        return 1;
    }
    int n = 0;
    for (const auto& v : voices)
        if (n < 16 && v.active)
            values[n++] = v.modSourceValue(source);
    if (n < 16 && previewVoice.active)
        values[n++] = previewVoice.modSourceValue(source);
    return n;
}

// Picks the active voice with the highest index, not the newest one, and falls back to the preview
// voice. Null means that nothing is sounding.
const SynthVoice* BuiltInSynth::displayVoice() const noexcept
{
    for (int i = numVoices - 1; i >= 0; --i)
        if (voices[size_t(i)].active)
            return &voices[size_t(i)];
    return previewVoice.active ? &previewVoice : nullptr;
}

int BuiltInSynth::activeEnvelopeStage() const noexcept
{
    const auto* v = displayVoice();
    return v != nullptr ? v->stage.load() : 0;
}

// ---------------------------------------------------------------------------------------------
// Global parameters

void BuiltInSynth::setLevel(float dB) noexcept
{
    level = dB;
    // Converts decibels to a factor: -8 dB gives 10^(-0.4), about 0.40. From -59 dB down the
    // factor is exactly 0, so the bottom of the range is true silence.
    targetGain.store(dB <= -59.0f ? 0.0f : std::pow(10.0f, dB / 20.0f));
}

void BuiltInSynth::setOctave(int n) noexcept
{
    globalOctave = std::clamp(n, -3, 3);
    forEachVoice([&](SynthVoice& v) { v.octave = globalOctave.load(); });
}

void BuiltInSynth::setSemitone(int n) noexcept
{
    globalSemitone = std::clamp(n, -24, 24);
    forEachVoice([&](SynthVoice& v) { v.semitone = globalSemitone.load(); });
}

void BuiltInSynth::setTuneHz(double hz) noexcept
{
    tuneHz = std::clamp(hz, 400.0, 480.0);
    forEachVoice([&](SynthVoice& v) { v.tuneHz = tuneHz.load(); });
}

void BuiltInSynth::setAttack(double s) noexcept
{
    // The member keeps the value as given, and only the voices receive the limited one. Hold,
    // decay, sustain and release work the same way.
    attack = s;
    forEachVoice([&](SynthVoice& v) { v.attack = std::max(s, 0.0); });
}

void BuiltInSynth::setHold(double s) noexcept
{
    hold = s;
    forEachVoice([&](SynthVoice& v) { v.hold = std::max(s, 0.0); });
}

void BuiltInSynth::setDecay(double s) noexcept
{
    decay = s;
    forEachVoice([&](SynthVoice& v) { v.decay = std::max(s, 0.0); });
}

void BuiltInSynth::setSustain(double x) noexcept
{
    sustain = x;
    forEachVoice([&](SynthVoice& v) { v.sustain = std::clamp(x, 0.0, 1.0); });
}

void BuiltInSynth::setRelease(double s) noexcept
{
    release = s;
    forEachVoice([&](SynthVoice& v) { v.release = std::max(s, 0.0); });
}

void BuiltInSynth::setReleaseCurve(double p) noexcept
{
    releaseCurve = std::clamp(p, 0.5, 8.0);
    forEachVoice([&](SynthVoice& v) { v.releaseCurve = releaseCurve.load(); });
}

void BuiltInSynth::setGlide(double s) noexcept
{
    glide = std::clamp(s, 0.0, 2.0);
    forEachVoice([&](SynthVoice& v) { v.glide = glide.load(); });
}

void BuiltInSynth::setPan(double x) noexcept
{
    pan = std::clamp(x, -1.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.globalPan = pan.load(); });
}

void BuiltInSynth::setPhase(double x) noexcept
{
    phase = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.phase = phase.load(); });
}

void BuiltInSynth::setPhaseRandom(double x) noexcept
{
    phaseRandom = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.phaseRandom = phaseRandom.load(); });
}

void BuiltInSynth::setFilterOn(bool on) noexcept
{
    filterOn = on;
    forEachVoice([&](SynthVoice& v) { v.filterOn = on; });
}

void BuiltInSynth::setFilterType(int t) noexcept
{
    filterType = t;
    forEachVoice([&](SynthVoice& v) { v.filterType = t; });
}

void BuiltInSynth::setFilterCutoff(double hz) noexcept
{
    filterCutoff = std::clamp(hz, 20.0, 20000.0);
    forEachVoice([&](SynthVoice& v) { v.baseCutoff = filterCutoff.load(); });
}

void BuiltInSynth::setFilterResonance(double x) noexcept
{
    filterResonance = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.setResonance(filterResonance); });
}

void BuiltInSynth::setFilterDrive(double x) noexcept
{
    filterDrive = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.setDrive(filterDrive); });
}

void BuiltInSynth::setFilterMix(double x) noexcept
{
    filterMix = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.filterMix = filterMix.load(); });
}

void BuiltInSynth::setFilterKeyTrack(double x) noexcept
{
    filterKeyTrack = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.keyTrack = filterKeyTrack.load(); });
}

void BuiltInSynth::setFilterRouting(int bits) noexcept
{
    // Keeps the low four bits: 15 leaves all four set, and 16 would become 0.
    filterRouting = bits & 15;
    forEachVoice([&](SynthVoice& v) { v.routing = filterRouting.load(); });
}

void BuiltInSynth::setFilterEnvAmount(double oct) noexcept
{
    filterEnvAmount = std::clamp(oct, -4.0, 4.0);
    forEachVoice([&](SynthVoice& v) { v.filterEnv.amount = filterEnvAmount.load(); });
}

void BuiltInSynth::setFilterEnvAttack(double s) noexcept
{
    filterEnvAttack = std::max(s, 0.0);
    forEachVoice([&](SynthVoice& v) { v.filterEnv.attack = filterEnvAttack.load(); });
}

void BuiltInSynth::setFilterEnvDecay(double s) noexcept
{
    filterEnvDecay = std::max(s, 0.0);
    forEachVoice([&](SynthVoice& v) { v.filterEnv.decay = filterEnvDecay.load(); });
}

void BuiltInSynth::setFilterEnvSustain(double x) noexcept
{
    filterEnvSustain = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.filterEnv.sustain = filterEnvSustain.load(); });
}

void BuiltInSynth::setFilterEnvRelease(double s) noexcept
{
    filterEnvRelease = std::max(s, 0.0);
    forEachVoice([&](SynthVoice& v) { v.filterEnv.release = filterEnvRelease.load(); });
}

void BuiltInSynth::setPressureToCutoff(double x) noexcept
{
    pressureToCutoff = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.pressureToCutoff = pressureToCutoff.load(); });
}

void BuiltInSynth::setSlideToCutoff(double x) noexcept
{
    slideToCutoff = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.slideToCutoff = slideToCutoff.load(); });
}

void BuiltInSynth::setVelocityAmount(double x) noexcept
{
    velocityAmount = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.velocityAmount = velocityAmount.load(); });
}

void BuiltInSynth::setVelocityToCutoff(double x) noexcept
{
    velocityToCutoff = std::clamp(x, 0.0, 4.0);
    forEachVoice([&](SynthVoice& v) { v.velocityToCutoff = velocityToCutoff.load(); });
}

void BuiltInSynth::setVelocityCurve(double p) noexcept
{
    velocityCurve = std::clamp(p, 0.3, 3.5);
    forEachVoice([&](SynthVoice& v) { v.velocityCurve = velocityCurve.load(); });
}

void BuiltInSynth::setPressureCurve(double p) noexcept
{
    pressureCurve = std::clamp(p, 0.3, 3.5);
    forEachVoice([&](SynthVoice& v) { v.pressureCurve = pressureCurve.load(); });
}

void BuiltInSynth::setSlideCurve(double p) noexcept
{
    slideCurve = std::clamp(p, 0.3, 3.5);
    forEachVoice([&](SynthVoice& v) { v.slideCurve = slideCurve.load(); });
}

void BuiltInSynth::setMacro(int index, double x) noexcept
{
    if (index < 0 || index > 3)
        return;
    macros[index] = std::clamp(x, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) {
        v.macros[index] = macros[index].load();
        // Macros are modulation sources, so both oscillators are marked dirty along with the new
        // value.
        v.oscA.markDirty();
        v.oscB.markDirty();
    });
}

void BuiltInSynth::setMacroName(int index, const juce::String& name)
{
    if (index >= 0 && index < 4)
        macroNames[index] = name;
}

juce::String BuiltInSynth::getMacroName(int i) const
{
    if (i < 0 || i > 3)
        return {};
    // An empty stored name is replaced on reading only, so index 0 shows as "Macro 1" while
    // macroNames stays empty.
    return macroNames[i].isEmpty() ? "Macro " + juce::String(i + 1) : macroNames[i];
}

void BuiltInSynth::setSub(bool on, int shape, int octave, double lvl) noexcept
{
    subOn = on;
    subShape = std::clamp(shape, 0, 3);
    subOctave = std::clamp(octave, -4, 2);
    subLevel = std::clamp(lvl, 0.0, 1.0);
    // The sub's shape numbers differ from the order of the basic tables: sub shape 1, the
    // triangle, is table 2, and sub shape 2, the saw, is table 1. These tables belong to the synth
    // itself, so the voices can take the pointer directly without published or keepAlive.
    static const int tableForSubShape[4] = { 0, 2, 1, 3 };  // Sine, Triangle, Saw, Square
    const Wavetable* table = basic[tableForSubShape[subShape.load()]].get();
    forEachVoice([&](SynthVoice& v) {
        v.sub.wavetable = table;
        v.sub.octave = subOctave.load();
        v.sub.level = subLevel.load();
        v.sub.enabled = on;
    });
}

void BuiltInSynth::setSubPan(double x) noexcept
{
    subPan = std::clamp(x, -1.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.subPan = subPan.load(); });
}

void BuiltInSynth::setNoise(bool on, int colour, double lvl) noexcept
{
    noiseOn = on;
    noiseColour = std::clamp(colour, 0, 3);
    noiseLevel = std::clamp(lvl, 0.0, 1.0);
    forEachVoice([&](SynthVoice& v) {
        v.noise.colour = noiseColour.load();
        v.noise.level = noiseLevel.load();
        v.noise.enabled = on;
    });
}

void BuiltInSynth::setNoisePan(double x) noexcept
{
    noisePan = std::clamp(x, -1.0, 1.0);
    forEachVoice([&](SynthVoice& v) { v.noisePan = noisePan.load(); });
}

// ---------------------------------------------------------------------------------------------
// Per-oscillator parameters

void BuiltInSynth::setOscEnabled(int osc, bool on) noexcept
{
    oscSettings[oscIndex(osc)].enabled = on;
    forEachVoice([&](SynthVoice& v) { voiceOsc(v, osc).enabled = on; });
}

void BuiltInSynth::setOscLevel(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].level = c;
    forEachVoice([&](SynthVoice& v) { voiceOsc(v, osc).level = c; });
}

void BuiltInSynth::setOscPan(int osc, double x) noexcept
{
    const double c = std::clamp(x, -1.0, 1.0);
    oscSettings[oscIndex(osc)].pan = c;
    forEachVoice([&](SynthVoice& v) { voiceOsc(v, osc).pan = c; });
}

void BuiltInSynth::setOscTuning(int osc, int octave, int semitone, double fine) noexcept
{
    auto& s = oscSettings[oscIndex(osc)];
    s.octave = std::clamp(octave, -4, 4);
    s.semitone = std::clamp(semitone, -12, 12);
    s.fine = std::clamp(fine, -100.0, 100.0);
    forEachVoice([&](SynthVoice& v) {
        auto& o = voiceOsc(v, osc);
        o.octave = s.octave.load();
        o.semitone = s.semitone.load();
        o.fine = s.fine.load();
    });
}

// Returns the count after limiting, so the caller can tell when its request was out of range.
int BuiltInSynth::setUnisonVoices(int osc, int n) noexcept
{
    const int c = std::clamp(n, 1, SynthOscillator::maxCopies);
    oscSettings[oscIndex(osc)].unisonVoices = c;
    updateVoiceOscillators(osc, [&](SynthOscillator& o) { o.unisonVoices = c; });
    return c;
}

void BuiltInSynth::setDetune(int osc, double cents) noexcept
{
    oscSettings[oscIndex(osc)].detune = cents;
    updateVoiceOscillators(osc, [&](SynthOscillator& o) { o.detune = cents; });
}

void BuiltInSynth::setBlend(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].blend = c;
    updateVoiceOscillators(osc, [&](SynthOscillator& o) { o.blend = c; });
}

void BuiltInSynth::setWidth(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].width = c;
    updateVoiceOscillators(osc, [&](SynthOscillator& o) { o.width = c; });
}

void BuiltInSynth::setUnisonMode(int osc, int m) noexcept
{
    const int c = std::clamp(m, 0, 3);
    oscSettings[oscIndex(osc)].unisonMode = c;
    updateVoiceOscillators(osc, [&](SynthOscillator& o) { o.unisonMode = c; });
}

void BuiltInSynth::setUnisonStack(int osc, int s) noexcept
{
    const int c = std::clamp(s, 0, 8);
    oscSettings[oscIndex(osc)].stack = c;
    updateVoiceOscillators(osc, [&](SynthOscillator& o) { o.stack = c; });
}

void BuiltInSynth::setUnisonFalloff(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].falloff = c;
    updateVoiceOscillators(osc, [&](SynthOscillator& o) { o.falloff = c; });
}

void BuiltInSynth::setOscStartPhase(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].phase = c;
    forEachVoice([&](SynthVoice& v) { voiceOsc(v, osc).phase = c; });
}

void BuiltInSynth::setOscPhaseRandom(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].phaseRandom = c;
    forEachVoice([&](SynthVoice& v) { voiceOsc(v, osc).phaseRandom = c; });
}

void BuiltInSynth::setWavetablePosition(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].position = c;
    forEachVoice([&](SynthVoice& v) { voiceOsc(v, osc).position = c; });
}

void BuiltInSynth::setWavetableSpread(int osc, double x) noexcept
{
    const double c = std::clamp(x, 0.0, 1.0);
    oscSettings[oscIndex(osc)].spread = c;
    forEachVoice([&](SynthVoice& v) { voiceOsc(v, osc).positionSpread = c; });
}

// ---------------------------------------------------------------------------------------------
// LFO parameters

void BuiltInSynth::setLfoShape(int lfo, int shape) noexcept
{
    lfoSettings[clampLfo(lfo)].shape = std::clamp(shape, 0, 7);
    updateLfoTiming();
}

void BuiltInSynth::setLfoSync(int lfo, bool on) noexcept
{
    lfoSettings[clampLfo(lfo)].sync = on;
    updateLfoTiming();
}

void BuiltInSynth::setLfoDivision(int lfo, int division) noexcept
{
    lfoSettings[clampLfo(lfo)].division = std::clamp(division, 0, 10);
    updateLfoTiming();
}

void BuiltInSynth::setLfoRate(double hz, int lfo) noexcept
{
    // Heard only while sync is off, as lfoRate uses the division otherwise. The value is kept, so
    // switching sync off brings it back.
    lfoSettings[clampLfo(lfo)].rate = std::clamp(hz, 0.01, 40.0);
    updateLfoTiming();
}

void BuiltInSynth::setLfoRetrigger(int lfo, bool on) noexcept
{
    lfoSettings[clampLfo(lfo)].retrigger = on;
    updateLfoTiming();
}

void BuiltInSynth::setLfoMode(int lfo, int mode) noexcept
{
    // Mode 1 makes the LFO retrigger whatever the retrigger switch says. The switch itself is not
    // changed, so its setting counts again once the mode is left.
    lfoSettings[clampLfo(lfo)].mode = mode;
    updateLfoTiming();
}

void BuiltInSynth::setLfoPhase(double p, int lfo) noexcept
{
    lfoSettings[clampLfo(lfo)].phase = std::clamp(p, 0.0, 1.0);
    updateLfoTiming();
}

void BuiltInSynth::setLfoSmoothing(int lfo, double v) noexcept
{
    lfoSettings[clampLfo(lfo)].smoothing = std::clamp(v, 0.0, 1.0);
    updateLfoTiming();
}

}  // namespace tq
