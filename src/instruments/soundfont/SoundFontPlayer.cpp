/*
 * Plays a SoundFont engine from MIDI in the audio callback while font and settings may change on
 * the message thread. loadFile() sets up an engine completely before swapping it in through a
 * shared pointer, and the old engine goes onto a retired list together with the current render
 * count. The setters store values, and settingsChanged tells renderBlock() to pass them on through
 * applySettings(). MIDI messages update per-channel state, from which bend and gain are worked out
 * again for the engine. prepareToPlay() has to run first, because it sizes the scratch buffer.
 */
#include "instruments/soundfont/SoundFontPlayer.h"

#include "instruments/InstrumentOutput.h"
#include "instruments/RetiredObjects.h"
#include "platform/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tq
{

namespace
{

int roundHalfEven(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

SoundFontPlayer::SoundFontPlayer()
{
    std::fill(std::begin(channelVolume), std::end(channelVolume), 1.0f);
    std::fill(std::begin(channelExpression), std::end(channelExpression), 1.0f);
    std::fill(std::begin(channelPressure), std::end(channelPressure), 1.0f);
    std::fill(std::begin(pitchWheel), std::end(pitchWheel), 8192);
    std::fill(std::begin(roundedShift), std::end(roundedShift), 0);
    std::fill(std::begin(appliedShift), std::end(appliedShift), 0);
    for (auto& ch : struckKey)
        std::fill(std::begin(ch), std::end(ch), static_cast<std::int16_t>(-1));
    storeText(loadedPath, {});
    storeText(requestedPath, {});
}

// Deletes the retired engines and the current one without looking at the render count, so no
// render may be running.
SoundFontPlayer::~SoundFontPlayer()
{
    for (auto& r : retired)
        delete r.first;
    delete font.exchange(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Message thread

bool SoundFontPlayer::loadFile(const juce::String& path, juce::String& error)
{
    // Regular files only: a FIFO or device would block or never end.
    std::unique_ptr<SoundFontEngine> engine;
    {
        // The inner block frees the file image as soon as the engine is built.
        juce::MemoryBlock bytes;
        platform::FileRead read;
        // Preset so that a path that is not absolute, for which no read is tried, is reported as
        // missing.
        read.fault = platform::FileReadFault::missing;
        try
        {
            if (juce::File::isAbsolutePath(path))
                read = platform::readOutsideFile(juce::File(path), maxFileBytes, bytes, true);
        }
        catch (const std::bad_alloc&)
        {
            error = "cannot read file";
            return false;
        }
        if (!read.ok())
        {
            error = read.reason();
            return false;
        }
        engine = SoundFontEngine::loadSoundFont(static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize());
    }
    if (engine == nullptr)
    {
        error = "not a SoundFont 2 file (.sf2; compressed .sf3 is not supported)";
        return false;
    }
    if (engine->presetCount <= 0)
    {
        error = "the font has no presets";
        return false;
    }
    // Everything that can fail happens before the swap, so after an error the font that was
    // playing stays in place. The voice count is only raised here, not lowered.
    if (!engine->setMaxVoices(std::max(maxVoices, static_cast<int>(engine->voices.size()))))
    {
        error = "out of memory";
        return false;
    }
    try
    {
        engine->channels.reserve(16);
    }
    catch (const std::bad_alloc&)
    {
        error = "out of memory";
        return false;
    }
    engine->computeBlockLevels();
    // The audio side recognises a new engine by this number. A pointer would not do, as a new
    // engine can get the address of a freed one.
    engine->loadSerial = nextSerial++;

    presetCount = engine->presetCount;
    // An index chosen for another font, or before a font was loaded, is kept if it fits and
    // otherwise falls back to 0.
    if (presetIndex.load() < 0 || presetIndex.load() >= presetCount)
        presetIndex = 0;
    applyFont(*engine);

    storeText(requestedPath, {});
    storeText(loadedPath, path);
    fontName = juce::File(path).getFileNameWithoutExtension();

    SoundFontEngine* old = font.exchange(engine.release());
    retireFont(old);
    fontLoaded = true;
    return true;
}

void SoundFontPlayer::unload()
{
    SoundFontEngine* old = font.exchange(nullptr);
    retireFont(old);
    fontLoaded = false;
    storeText(loadedPath, {});
    fontName = {};
    presetCount = 0;
}

// Frees nothing while an offline render is busy; the engines then wait for a later call.
void SoundFontPlayer::purgeRetired()
{
    if (offlineRenderBusy.load() > 0)
        return;
    freeRetired(retired, renderCounter.load());
}

// Must be called after the pointer has been exchanged, so that the render count stored here
// includes any block that could still have picked up the old engine.
void SoundFontPlayer::retireFont(SoundFontEngine* old)
{
    purgeRetired();
    if (old != nullptr)
        retired.emplace_back(old, renderCounter.load());
}

void SoundFontPlayer::prepareToPlay(double rate, int maximumBlockSize)
{
    sampleRate = rate > 0 ? rate : 44100.0;
    blockSize = std::max(maximumBlockSize, 64);
    // Holds both channels of one chunk, one after the other.
    scratch.assign(static_cast<std::size_t>(2 * blockSize), 0.0f);
    if (SoundFontEngine* e = font.load())
        applyFont(*e);
}

// Silences the engine and returns the channels to their defaults. Voices are ended quickly and
// then rendered into the scratch buffer until they have died away, so no tail leaks into the next
// render.
void SoundFontPlayer::resetForRender()
{
    SoundFontEngine* e = font.load();
    if (e == nullptr)
        return;
    for (auto& v : e->voices)
        if (v.inUse() && (v.sounding() || v.ampEnv.params.release != 0))
            e->voiceEndQuick(v);
    e->clearChannels();
    if (blockSize > 0)
    {
        // The chunk never exceeds blockSize, for which the scratch buffer was made. The limit of
        // 400 rounds ends the loop even if a voice stays active.
        const int chunk = std::min(blockSize, 256);
        for (int i = 0; i < 400 && e->activeVoiceCount() > 0; ++i)
            e->renderFloat(scratch.data(), chunk);
    }
    applyFont(*e);
    std::fill(std::begin(channelVolume), std::end(channelVolume), 1.0f);
    std::fill(std::begin(channelExpression), std::end(channelExpression), 1.0f);
    std::fill(std::begin(channelPressure), std::end(channelPressure), 1.0f);
    resetChannels();
    settingsChanged = true;
}

// ---------------------------------------------------------------------------------------------
// Settings

void SoundFontPlayer::setPresetIndex(int index)
{
    // Without a font the upper bound is unknown, so the index is only kept from being negative and
    // loadFile() checks it later.
    if (presetCount > 0)
        index = std::clamp(index, 0, presetCount - 1);
    else
        index = std::max(index, 0);
    presetIndex = index;
    settingsChanged = true;
}

void SoundFontPlayer::setLevel(float db)
{
    db = std::clamp(db, -36.0f, 12.0f);
    levelDb = db;
    // 0.05 is 1/20, so -20 dB gives a gain of 0.1. renderBlock() reads the target for each block,
    // so settingsChanged is not needed.
    targetGain = std::pow(10.0f, db * 0.05f);
}

void SoundFontPlayer::setPressureToVolume(float amount)
{
    pressureToVolume = std::clamp(amount, 0.0f, 1.0f);
    settingsChanged = true;
}

void SoundFontPlayer::setBendAuto(bool on)
{
    bendAuto = on;
    settingsChanged = true;
}

void SoundFontPlayer::setBendRange(double semitones)
{
    manualBendRange = std::clamp(semitones, 1.0, 96.0);
    settingsChanged = true;
}

void SoundFontPlayer::setBendsMode(int mode)
{
    bendsMode = std::clamp(mode, 0, 2);
    settingsChanged = true;
}

void SoundFontPlayer::setPitch(int mode)
{
    pitchMode = std::clamp(mode, 0, 1);
    settingsChanged = true;
}

void SoundFontPlayer::setCrossfadeMs(float ms)
{
    crossfadeMs = std::clamp(ms, 50.0f, 300.0f);
    settingsChanged = true;
}

void SoundFontPlayer::setPitchBendRange(double semitones)
{
    semitones = std::clamp(semitones, 1.0, 96.0);
    // Compared after clamping, so repeated calls with the same value do not trigger another
    // applySettings().
    if (semitones != mpeBendRange.load())
    {
        mpeBendRange = semitones;
        settingsChanged = true;
    }
}

void SoundFontPlayer::setPitchWheelModeBendRange(double semitones, bool pitchWheelOutput)
{
    semitones = std::clamp(semitones, 1.0, 96.0);
    if (semitones != pitchWheelBendRange.load() || pitchWheelOutput != pitchWheelMode.load())
    {
        pitchWheelBendRange = semitones;
        pitchWheelMode = pitchWheelOutput;
        settingsChanged = true;
    }
}

// The manual range wins when automatic ranges are off. Otherwise channel 0 has its own range in
// pitch wheel mode and the remaining channels use the MPE range. The setters keep each at 1 or
// more, which matters because applyChannelBend() divides by it.
double SoundFontPlayer::range(int c) const
{
    if (!bendAuto.load())
        return manualBendRange.load();
    if (c == 0 && pitchWheelMode.load())
        return pitchWheelBendRange.load();
    return mpeBendRange.load();
}

// Bend in semitones around the centre 8192. With a range of 2, a wheel value of 12288 gives +1.
double SoundFontPlayer::bend(int c) const { return (pitchWheel[c] - 8192) / 8192.0 * range(c); }

// ---------------------------------------------------------------------------------------------
// Engine set-up

void SoundFontPlayer::setChannelRange(SoundFontEngine& e, int c, double semitones)
{
    SoundFontChannel* ch = e.channelAt(c);
    if (ch == nullptr)
        return;
    const float r = static_cast<float>(semitones);
    if (r != ch->pitchRange)
    {
        ch->pitchRange = r;
        // A centred wheel means no bend at any range, so only a moved one must be applied again.
        if (ch->pitchWheel != 8192)
            e.channelApplyPitchWheel(c);
    }
}

void SoundFontPlayer::applyFont(SoundFontEngine& e)
{
    e.outputMode = 0;
    e.outputRate = static_cast<float>(static_cast<int>(sampleRate) > 0 ? static_cast<int>(sampleRate) : 44100);
    e.globalGainDb = 0;
    const int preset = presetIndex.load();
    for (int c = 0; c < 16; ++c)
    {
        if (SoundFontChannel* ch = e.channelAt(c))
        {
            ch->presetIndex = static_cast<std::uint16_t>(std::max(preset, 0));
            setChannelRange(e, c, range(c));
        }
    }
}

// Clears only the records of held notes and shifts; it sends no note-offs to the engine.
void SoundFontPlayer::resetChannels()
{
    for (int c = 0; c < 16; ++c)
    {
        for (auto& slot : heldNotes[c])
            slot = {};
        std::fill(std::begin(struckKey[c]), std::end(struckKey[c]), static_cast<std::int16_t>(-1));
        roundedShift[c] = 0;
        appliedShift[c] = 0;
    }
}

// Passes the stored settings to the engine. renderBlock() updates appliedFont only after this
// call, so the comparison below still sees the previous serial.
void SoundFontPlayer::applySettings(SoundFontEngine& e)
{
    const bool newEngine = e.loadSerial != appliedFont;
    if (newEngine)
        resetChannels();
    e.crossfadeEnabled = pitchMode.load() == 1;
    e.crossfadeTime = std::max(crossfadeMs.load() * 0.001f, 0.005f);
    const int previousMode = appliedBendsMode;
    appliedBendsMode = bendsMode.load();
    const int preset = presetIndex.load();
    for (int c = 0; c < 16; ++c)
    {
        SoundFontChannel* ch = e.channelAt(c);
        if (ch == nullptr)
            continue;
        if (preset != appliedPreset || newEngine)
            ch->presetIndex = static_cast<std::uint16_t>(std::max(preset, 0));
        // The range goes first, because the wheel value that applyChannelBend() calculates is
        // relative to it.
        setChannelRange(e, c, range(c));
        if (appliedBendsMode != previousMode)
            roundedShift[c] = roundHalfEven(bend(c));
        applyChannelBend(e, c);
        applyChannelGain(e, c);
    }
    appliedPreset = preset;
}

// ---------------------------------------------------------------------------------------------
// Audio thread

int SoundFontPlayer::releaseKeyFor(int c, int note) const
{
    // The key recorded at the strike is preferred, since the shift may have changed since then and
    // a recalculated key would miss the sounding voice.
    const int struck = struckKey[c][note];
    return struck >= 0 ? struck : std::clamp(note + appliedShift[c], 0, 127);
}

void SoundFontPlayer::strike(SoundFontEngine& e, int c, int note, int key, float velocity)
{
    if (!e.hasChannel(c))
        return;
    // noteOn() takes no channel argument, so the active channel is set before it.
    e.activeChannel = c;
    e.noteOn(e.channels[static_cast<std::size_t>(c)].presetIndex, key, velocity);
    struckKey[c][note] = static_cast<std::int16_t>(key);
}

// Mode 0 bends continuously, mode 1 strikes held notes again at the nearest semitone, and mode 2
// moves the wheel in whole semitones. The wheel carries only what appliedShift does not already
// cover, so notes struck with a shift stay in tune after a mode change.
void SoundFontPlayer::applyChannelBend(SoundFontEngine& e, int c)
{
    double b = bend(c);
    if (appliedBendsMode == 1 || appliedBendsMode == 2)
    {
        // The margin above 0.5 stops flicker between two semitones. From shift 0 a bend of 0.6
        // changes nothing and 0.7 gives 1; going back, 0.4 still keeps 1 and 0.3 returns to 0.
        if (std::abs(b - roundedShift[c]) > 0.65)
            roundedShift[c] = roundHalfEven(b);
        if (appliedBendsMode == 1 && appliedShift[c] != roundedShift[c])
        {
            for (const auto& slot : heldNotes[c])
            {
                if (slot.note < 0)
                    continue;
                e.channelNoteOff(c, releaseKeyFor(c, slot.note));
                struckKey[c][slot.note] = -1;
                strike(e, c, slot.note, std::clamp(slot.note + roundedShift[c], 0, 127), slot.velocity);
            }
            // Updated after the loop, because releaseKeyFor() may still need the old shift.
            appliedShift[c] = roundedShift[c];
        }
        b = roundedShift[c];
    }
    if (!e.hasChannel(c))
        return;
    // A rest of 1 semitone at a range of 2 gives 4096 + 8192 = 12288. A full upward bend comes to
    // 16384 and is limited to 16383.
    const long w = std::lround((b - appliedShift[c]) / range(c) * 8192.0) + 8192;
    const auto wheel = static_cast<std::uint16_t>(std::clamp<long>(w, 0, 16383));
    SoundFontChannel& ch = e.channels[static_cast<std::size_t>(c)];
    if (wheel != ch.pitchWheel)
    {
        ch.pitchWheel = wheel;
        e.channelApplyPitchWheel(c);
    }
}

void SoundFontPlayer::applyChannelGain(SoundFontEngine& e, int c)
{
    if (!e.hasChannel(c))
        return;
    const float v = channelVolume[c], x = channelExpression[c];
    // With an amount of 0 pressure has no effect, and with 1 it scales the gain directly. Volume
    // and expression are squared: a controller value of 64 gives about 0.25.
    e.channelSetVolume(c, (1.0f - (1.0f - channelPressure[c]) * pressureToVolume.load()) * v * v * x * x);
}

void SoundFontPlayer::handleMessage(SoundFontEngine& e, const std::uint8_t* data, int size)
{
    // Lets only channel messages through: system messages and data without a status byte are
    // dropped.
    if (size < 1 || data[0] >= 0xF0 || data[0] < 0x80)
        return;
    const int c = data[0] & 0x0F;
    const int type = data[0] & 0xF0;
    const int d1 = size > 1 ? (data[1] & 0x7F) : 0;
    const int d2 = size > 2 ? (data[2] & 0x7F) : 0;
    auto& slots = heldNotes[c];

    if (type == 0x90 && size >= 3 && d2 > 0)
    {
        const float v = d2 / 127.0f;
        const bool holdsNone = std::all_of(std::begin(slots), std::end(slots), [](const HeldNote& h) { return h.note < 0; });
        // With no note held the shift can be set afresh, without the margin and without striking
        // anything again. appliedShift must be set before the bend is applied, so that the wheel
        // carries only the rest.
        if (holdsNone)
        {
            roundedShift[c] = roundHalfEven(bend(c));
            appliedShift[c] = appliedBendsMode == 1 ? roundedShift[c] : 0;
            applyChannelBend(e, c);
        }
        // If all eight slots are taken, slot 0 is overwritten. The note it held can still be
        // released through struckKey, but a bend no longer strikes it again.
        int slot = 0;
        for (int i = 0; i < 8; ++i)
            if (slots[i].note < 0 || slots[i].note == d1)
            {
                slot = i;
                break;
            }
        slots[slot] = {d1, v};
        strike(e, c, d1, std::clamp(d1 + appliedShift[c], 0, 127), v);
    }
    else if ((type == 0x80 || type == 0x90) && size >= 3)
    {
        // The key must be looked up before its record is cleared.
        e.channelNoteOff(c, releaseKeyFor(c, d1));
        struckKey[c][d1] = -1;
        for (auto& slot : slots)
            if (slot.note == d1)
                slot = {};
    }
    else if (type == 0xE0 && size >= 3)
    {
        pitchWheel[c] = d1 | (d2 << 7);
        applyChannelBend(e, c);
    }
    else if (type == 0xD0 && size >= 2)
    {
        channelPressure[c] = d1 / 127.0f;
        applyChannelGain(e, c);
    }
    else if (type == 0xB0 && size >= 3)
    {
        switch (d1)
        {
        case 7:
            channelVolume[c] = d2 / 127.0f;
            applyChannelGain(e, c);
            break;
        case 11:
            channelExpression[c] = d2 / 127.0f;
            applyChannelGain(e, c);
            break;
        case 10:
        case 64: e.channelMidiControl(c, d1, d2); break;
        case 120:
        case 123:
            e.channelMidiControl(c, d1, d2);
            for (auto& slot : slots)
                slot = {};
            // These controllers end all notes of the channel, so the records go too; otherwise a
            // later bend would strike the notes again.
            std::fill(std::begin(struckKey[c]), std::end(struckKey[c]), static_cast<std::int16_t>(-1));
            break;
        default: break;
        }
    }
}

void SoundFontPlayer::renderRange(SoundFontEngine& e, float* left, float* right, int n)
{
    while (n > 0)
    {
        // The host may ask for more samples than it announced, so the work is split to fit the
        // scratch buffer. The right channel starts at chunk, not at blockSize.
        const int chunk = std::min(n, blockSize);
        e.renderFloat(scratch.data(), chunk);
        std::copy(scratch.data(), scratch.data() + chunk, left);
        std::copy(scratch.data() + chunk, scratch.data() + 2 * chunk, right);
        left += chunk;
        right += chunk;
        n -= chunk;
    }
}

void SoundFontPlayer::renderBlock(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    // Clearing first means that each early return below leaves silence.
    if (!buffer.hasBeenCleared())
        buffer.clear();
    // Counted before the pointer is loaded, so a block that still gets the old engine is already
    // in the number retireFont() stores. Swapping the two lines would break that.
    renderCounter.fetch_add(1);
    SoundFontEngine* e = font.load();
    const int n = buffer.getNumSamples();
    if (e == nullptr || buffer.getNumChannels() < 2 || n <= 0 || blockSize == 0)
        return;
    // Reached only with an engine present, so a change made while no font is loaded stays flagged.
    if (settingsChanged.exchange(false) || e->loadSerial != appliedFont)
    {
        applySettings(*e);
        appliedFont = e->loadSerial;
    }

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    renderBetweenEvents(
        midi, n, [&](int start, int count) { renderRange(*e, left + start, right + start, count); },
        [&](const std::uint8_t* data, int size) { handleMessage(*e, data, size); });
    applyOutputGain(left, right, n, targetGain.load(), smoothedGain);
}

}  // namespace tq
