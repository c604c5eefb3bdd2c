/*
 * Sets up and tears down the processor and links the host, the editor and the playback parts.
 * Construction loads defaults, creates the host parameters and publishes the first trigger data;
 * prepareToPlay then sizes the buffers and readies the instruments. Values that cross threads
 * travel through atomics, rings or published copies, and a timer on the message loop picks up
 * state switches signalled elsewhere. Mapped host parameters are routed to the loaded plug-in, the
 * built-in synth or an effect slot. Teardown first silences whatever could still call back into
 * the object.
 */
#include "processor/core/TonquillAudioProcessor.h"

#include "processor/core/ClosedEditorWork.h"

#include "editor/core/TonquillAudioProcessorEditor.h"
#include "model/TimeSignature.h"
#include "processor/plugins/PluginWrapper.h"

#include "app/AppSettings.h"
#include "app/UiScaleScreenLimit.h"
#include "app/WindowDisplays.h"
#include "processor/core/ProcessorUtilities.h"
#include "processor/core/SelfTest.h"
#include "processor/state/SketchStateBytes.h"
#include "online/UsagePing.h"

#include <cmath>

namespace tq
{

namespace
{

// Posted by the constructor in the standalone build; runs the self-test once the message
// loop runs.
class SelfTestMessage : public juce::CallbackMessage
{
public:
    explicit SelfTestMessage(TonquillAudioProcessor& p) : processor(p) {}
    // Does not return, since the self-test ends the process.
    void messageCallback() override { processor.runSelfTest(); }

private:
    TonquillAudioProcessor& processor;
};

}  // namespace

// ---- construction and destruction ------------------------------------------------------------

TonquillAudioProcessor::TonquillAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)
                               .withInput("Voice Sidechain", juce::AudioChannelSet::stereo(), false)),
      stateSwitchAsync(std::make_unique<StateSwitchAsync>(*this))
{
    noteToSlot.fill(255);
    heldTriggerKeys.fill(-1);
    // Takes keep their bends and pressure as curves until the recording modal or the record
    // menu turns it off; a plainly played note still comes out plain.
    recordExpression.store(true);
    // Until its voice input is switched on, this instance only follows the voice bus.
    voiceBusReader.setClaimed(false);

    cleanupScanRenderFiles(getTempFolder(), juce::Time::getCurrentTime());
    metronomeClicks.loadClickSounds();
    applyUiScaleDefaults();
    createParameters();

    if (isStandaloneBuild())
    {
        // Static, so the priority is raised once per process however many processors are
        // constructed.
        static bool priorityRaised = false;
        if (!priorityRaised)
        {
            priorityRaised = true;
            juce::Process::setPriority(juce::Process::HighPriority);
        }
    }

    synthHost.setOutputSettings(&midiOutputMode, &multiChannelOut);
    channelRemapper.setChannelRange(1, 8);
    channelRemapper.reserveBuffers(32768);

    auto& settings = AppSettings::getInstance();
    clapNoteOutput.store(settings.clapNoteExpressions && isBitwigHost());

    registerWithLinkRegistry();
    // A sketch always has a pattern that plays the main sequence.
    patternList.bindMainSequence(mainSequence);

    sendUsagePingOnce(settings.usageTelemetryEnabled);
    // Publishes a first generation of both sets, so readers have data before the first edit.
    publishTriggerCues();
    publishTriggerModRoutes();

    // The test saves and loads the whole state, so it is queued and not run inside the
    // constructor. The bare `new` is right here: posted messages are reference counted and the
    // queue releases them.
    if (isStandaloneBuild() && juce::JUCEApplicationBase::getInstance() != nullptr
        && isSelfTestRequested(juce::JUCEApplicationBase::getCommandLineParameterArray()))
        (new SelfTestMessage(*this))->post();
}

TonquillAudioProcessor::~TonquillAudioProcessor()
{
    // They read the recorder, the tracker and the sequences.
    closedEditorWork.reset();
    closedEditorJobs.clear();
    dropNotesDigestAhead(*this);
    // Inputs are stopped before they are destroyed, because their callbacks run on a MIDI thread
    // and enter this object.
    for (auto& input : midiInputs)
        input->stop();
    midiInputs.clear();
    midiInputOpen.store(false);

    // The registered callbacks capture `this` and read the main sequence, so they must be gone
    // before the members are.
    InstanceLinkRegistry::getInstance().unregisterInstance(this);

    // Suspending keeps new blocks from being processed; the short sleep gives one that is already
    // running time to finish before the plug-in is unloaded.
    suspendProcessing(true);
    juce::Thread::sleep(20);

    // The base class owns the parameters and destroys them after this class's members, so their
    // callbacks to this object are cut here.
    for (auto* p : mappableParams)
        if (p != nullptr)
            p->clearChangeCallback();

    synthHost.unloadPlugin();
    synthHost.releaseResources();

    cuePublisher.clear();
    routePublisher.clear();
    // Its destructor takes its listener off the state parameter, which still exists at this point.
    stateSwitchAsync.reset();
    midiBridge.closePort();
}

// Creates the parameters in the order in which the host will index them, so inserting or moving
// one shifts those after it. addParameter takes ownership; the raw pointers kept here stay valid
// as long as the base class lives.
void TonquillAudioProcessor::createParameters()
{
    for (int i = 0; i < kNumMappableParameters; ++i)
    {
        auto param = std::make_unique<MappableParameter>(i, [this](int slot, float value) { onMappedSlotChanged(slot, value); });
        mappableParams[static_cast<size_t>(i)] = param.get();
        addParameter(param.release());
    }

    // Carries no musical value. touchUndoGuard nudges it around its middle so that the host sees a
    // parameter change.
    auto undoGuard = std::make_unique<juce::AudioParameterFloat>(juce::ParameterID("_undo_guard", 0), "_internal",
                                                                 juce::NormalisableRange<float>(0.0f, 1.0f), 0.5f);
    undoGuardParam = undoGuard.get();
    addParameter(undoGuard.release());

    auto playTrigger = std::make_unique<juce::AudioParameterFloat>(juce::ParameterID("play_trigger", 0), "Play Trigger",
                                                                   juce::NormalisableRange<float>(0.0f, 1.0f), 0.0f);
    playTriggerParam = playTrigger.get();
    addParameter(playTrigger.release());

    // The step of 0.125 divides the range into nine positions, 0 to 8. handleStateSelectValue
    // treats index 0 as no request.
    auto stateSelect = std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID("state_select", 2), "State", juce::NormalisableRange<float>(0.0f, 1.0f, 0.125f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction([](float v, int) { return stateSelectToText(v); })
            .withValueFromStringFunction([](const juce::String& t) { return textToStateSelect(t); }));
    stateSelectParam = stateSelect.get();
    addParameter(stateSelect.release());
    // Needs both the parameter and the switcher; the latter was built in the constructor's
    // initialiser list.
    stateSwitchAsync->watch(*stateSelectParam);
}

void TonquillAudioProcessor::applyUiScaleDefaults()
{
    auto& settings = AppSettings::getInstance();
    settings.pluginContext = !isStandaloneBuild();
    if (!settings.pluginContext)
    {
        // A scale chosen on a larger screen acts as the largest this one holds.
        if (const auto main = primaryWindowDisplay())
            uiScaleScreenLimit() = largestUiScaleFor(main->userArea);
        // A scale the user has picked is left alone; otherwise the recommendation is held between
        // 100 and 200.
        if (!settings.uiScaleChosen)
            settings.uiScale = juce::jlimit(100, 200, computeFittingUiScale());
        return;
    }
    // Stands when no display is found or the area is under 200 in either direction.
    int fit = 100;
    if (const auto area = findDisplayAreaUnderMouse(); area.getWidth() >= 200 && area.getHeight() >= 200)
        fit = displayFitScale(area.getWidth(), area.getHeight());
    settings.uiScaleFit = juce::jmin(200, fit);
    // The recommendation may not exceed what fits. With a fit of 125 and a recommendation of 150
    // the default is 125; with a fit of 75 it is 75, although the recommendation itself never goes
    // below 100.
    settings.uiScaleDefault = juce::jmax(75, juce::jmin(computeFittingUiScale(), settings.uiScaleFit));
}

// Lets other instances read this one's notes and revision through callbacks. They capture `this`,
// so the destructor has to unregister before the sequences go away.
void TonquillAudioProcessor::registerWithLinkRegistry()
{
    auto& registry = InstanceLinkRegistry::getInstance();
    InstanceLinkRegistry::Callbacks callbacks;
    callbacks.getNotes = [this] { return mainSequence.getNotes(); };
    callbacks.getRevision = [this] { return mainSequence.getRevision(); };
    registry.registerInstance(this, std::move(callbacks));
    registry.addPartnerGoneListener(this, [this](LinkInstance gone) { onLinkInstanceGone(gone); });
}

juce::AudioProcessorEditor* TonquillAudioProcessor::createEditor()
{
    return new TonquillAudioProcessorEditor(*this);
}

// The output must be stereo. The main input is the voice sidechain, which may be switched off,
// mono or stereo.
bool TonquillAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::stereo())
        return false;
    const auto in = layouts.getMainInputChannelSet();
    return in.isDisabled() || in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono();
}

// ---- prepare and release ---------------------------------------------------------------------

void TonquillAudioProcessor::prepareToPlay(double sampleRate, int blockSize)
{
    // releaseResources takes the same lock, so the two cannot overlap.
    const juce::ScopedLock lock(callbackLock);

    currentSampleRate = sampleRate;
    currentBlockSize = blockSize;
    playHead.sampleRate.store(sampleRate);

    engine.reset();
    engine.clearSetupSent();
    engine.setLastBlockEnd(-1.0);

    clapResetRequested.store(true);

    // The standalone attaches voice input to its audio device instead.
    const int busSamples = juce::jmax(512, 4 * blockSize);
    // Reallocates only when the size differs. A block of 512 samples gives 2048, while one of 64
    // gives the minimum of 512.
    if (voiceBusBuffer.getNumChannels() != 1 || voiceBusBuffer.getNumSamples() != busSamples)
        voiceBusBuffer.setSize(1, busSamples);
    if (!isStandaloneBuild())
    {
        if (!voiceBusReader.isOpen())
            voiceBusReader.open(voiceBusIndex);
        // A take in progress keeps its capture and its sample rate, even if the host prepares
        // again meanwhile.
        if (!inputRecorder.isTakeRecording())
        {
            inputRecorder.startCapture(sampleRate, true);
            // The recorder may still hold another rate after startCapture. A difference of 1 Hz or
            // more, such as 44100 against 48000, restarts a running capture at the new rate; an
            // idle recorder just gets the new number.
            if (sampleRate > 0.0 && std::abs(sampleRate - inputRecorder.getSampleRate()) >= 1.0)
            {
                if (inputRecorder.isCapturing())
                {
                    inputRecorder.stopAnalysis(500);
                    inputRecorder.startCapture(sampleRate, inputRecorder.isAnalysisEnabled());
                }
                else
                {
                    inputRecorder.setSampleRate(sampleRate);
                }
            }
        }
    }

    metronomeClicks.buildSynthClicks(sampleRate);
    prepareBlockState(sampleRate, blockSize);
    synthHost.prepare(sampleRate, blockSize);
    recordOffsetMs.store(AppSettings::getInstance().getRecordOffsetMsShared());
    fxChain.prepare(sampleRate, blockSize);

    midiGenerator.prepare(sampleRate, blockSize);

    builtInSynth.prepareToPlay(sampleRate);
    builtInSampler.prepareToPlay(sampleRate);
    soundFontPlayer.prepareToPlay(sampleRate, blockSize);

    resetTriggerSlots();
    clearTriggerNoteTable();
    slotShift = 0.0;
    phaseTable.fill(0.0);

    // Comes last and grows storage here, outside block processing.
    sizeBlockBuffers();
}

// Reserves storage ahead of time so that a block within these sizes need not allocate. The
// capacity tests make repeated prepare calls cheap and never shrink a list that has already grown.
void TonquillAudioProcessor::sizeBlockBuffers()
{
    for (auto* list : { &triggerMergedNotes, &triggerNotes })
        if (list->capacity() < static_cast<size_t>(kReservedNotes))
            list->reserve(static_cast<size_t>(kReservedNotes));
    if (cueWindowNotes.capacity() < static_cast<size_t>(kReservedCueWindowNotes))
        cueWindowNotes.reserve(static_cast<size_t>(kReservedCueWindowNotes));
    playbackNotesValid = false;
    for (auto* buffer : { &engineOutputMidi, &triggerPassMidi, &fxMidi })
        buffer->ensureSize(static_cast<size_t>(kReservedBlockMidiBytes));
    flushMidi.ensureSize(static_cast<size_t>(kReservedFlushMidiBytes));
    // Recording voices keep their curve storage from voice to voice, so starting one never
    // allocates; a longer note grows its curves up to the halving limit.
    for (auto& voice : recordingSlots)
        reserveRecordingCurves(voice);
}

// Releases the effect chain, the MIDI generator and the hosted plug-in and resets the engine. The
// reserved block buffers and the built-in instruments are left as they are, so a later
// prepareToPlay finds the buffers already sized.
void TonquillAudioProcessor::releaseResources()
{
    const juce::ScopedLock lock(callbackLock);

    fxChain.releaseSlots();

    midiGenerator.releaseResources();

    engine.reset();
    clapResetRequested.store(true);
    synthHost.releaseResources();
}

// ---- built-in instruments -------------------------------------------------------------------

void TonquillAudioProcessor::renderActiveBuiltIn(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    renderBuiltInInstrument(static_cast<BuiltInInstrumentType>(latchedBuiltInKind), buffer, midi);
}

void TonquillAudioProcessor::renderBuiltInInstrument(BuiltInInstrumentType kind, juce::AudioBuffer<float>& buffer,
                                                     juce::MidiBuffer& midi) noexcept
{
    switch (kind)
    {
        case BuiltInInstrumentType::synth:
        {
            const double tempo = tempoBpm.load();
            // A tempo of 1 or less is ignored and the synth keeps its former one. The tolerance
            // avoids recomputing the LFO timing in each block, and the tempo must be set before
            // that timing is updated.
            if (tempo > 1.0 && std::abs(tempo - builtInSynth.getTempo()) > 0.000001)
            {
                builtInSynth.setTempo(tempo);
                builtInSynth.updateLfoTiming();
            }
            builtInSynth.renderBlock(buffer, midi);
            break;
        }
        case BuiltInInstrumentType::sampler: builtInSampler.renderBlock(buffer, midi); break;
        case BuiltInInstrumentType::soundFont: soundFontPlayer.renderBlock(buffer, midi); break;
        // Leaves the audio and MIDI buffers untouched.
        case BuiltInInstrumentType::none: break;
    }
}

// ---- hardware MIDI input --------------------------------------------------------------------

void TonquillAudioProcessor::handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message)
{
    // A message without a source is still queued, but stamps no activity because there is no
    // device name to file it under.
    if (source != nullptr)
    {
        const auto name = source->getName();
        receiveHardwareMidi(&name, message);
    }
    else
    {
        receiveHardwareMidi(nullptr, message);
    }
}

void TonquillAudioProcessor::receiveHardwareMidi(const juce::String* portName, const juce::MidiMessage& message) noexcept
{
    // Stamping comes before the tests below, so a device shows activity even when its message is
    // then filtered out or no input is marked open.
    if (portName != nullptr && message.getRawDataSize() > 0)
    {
        // Status bytes 0x80 to 0xEF are channel messages. A note-on at 0x90 therefore counts as
        // channel activity, while a clock tick at 0xF8 counts only as general activity.
        const auto first = message.getRawData()[0];
        midiInputQueue.stampActivity(*portName, first >= 0x80 && first <= 0xEF, juce::Time::getMillisecondCounter());
    }
    if (!midiInputOpen.load())
        return;
    if (MidiInputQueue::isFilteredSystemMessage(message))
        return;
    midiInputQueue.push(message);
}

// Opens or closes an input by its visible name and returns whether the wish is met. An empty name,
// a device that is already open and closing one that is not open all give true; false means the
// device is absent or could not be opened.
bool TonquillAudioProcessor::setMidiInputEnabled(const juce::String& deviceName, bool enable)
{
    if (deviceName.isEmpty())
        return true;
    if (enable)
    {
        // Without this test a second call would open the same device twice and deliver its
        // messages double.
        if (midiInputDeviceNames.contains(deviceName))
            return true;
        for (const auto& device : juce::MidiInput::getAvailableDevices())
        {
            if (device.name != deviceName)
                continue;
            auto input = juce::MidiInput::openDevice(device.identifier, this);
            if (input == nullptr)
                return false;
            input->start();
            midiInputs.push_back(std::move(input));
            midiInputDeviceNames.add(deviceName);
            // Set after the input has been stored. With the first device, messages arriving
            // between start and this line are dropped by receiveHardwareMidi.
            midiInputOpen.store(true);
            return true;
        }
        return false;
    }
    for (auto it = midiInputs.begin(); it != midiInputs.end(); ++it)
    {
        if ((*it)->getName() == deviceName)
        {
            (*it)->stop();
            // Erasing invalidates the iterator, so the loop must end here.
            midiInputs.erase(it);
            break;
        }
    }
    midiInputDeviceNames.removeString(deviceName);
    // Stays true while another device is still open.
    midiInputOpen.store(!midiInputs.empty());
    return true;
}

std::int32_t TonquillAudioProcessor::msSinceDeviceActivity(const juce::String& deviceName, bool channelOnly) const
{
    // Reads the same millisecond counter that stamps the activity, so the two times can be
    // subtracted.
    return midiInputQueue.msSinceActivity(deviceName, channelOnly, juce::Time::getMillisecondCounter());
}

// ---- host parameters and mapping ------------------------------------------------------------

MappableParameter* TonquillAudioProcessor::getMappableParameter(int slot) const noexcept
{
    // Gives null for a slot out of range, so callers can pass an unchecked slot and test the
    // result.
    return slot >= 0 && slot < kNumMappableParameters ? mappableParams[static_cast<size_t>(slot)] : nullptr;
}

juce::String TonquillAudioProcessor::getMappableParameterName(int slot) const
{
    const auto* p = getMappableParameter(slot);
    if (p == nullptr || !p->isMapped())
        return {};
    const auto name = p->getTargetName();
    // A mapped slot whose target has no name falls back to the slot's default name; an unmapped
    // slot has already returned an empty text.
    return name.isNotEmpty() ? name : MappableParameter::defaultName(slot);
}

void TonquillAudioProcessor::mapParameter(int slot, int targetIndex, const juce::String& targetName, int targetSlot)
{
    auto* p = getMappableParameter(slot);
    if (p == nullptr)
        return;
    p->setMapping(targetIndex, targetName, targetSlot);
    // Listeners receive the current value again, and the host is then told to read the parameter's
    // details anew, as the mapping can change its name.
    p->sendValueChangedMessageToListeners(p->convertTo0to1(p->get()));
    updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
}

void TonquillAudioProcessor::unmapParameter(int slot)
{
    auto* p = getMappableParameter(slot);
    if (p == nullptr)
        return;
    p->clearMapping();
    p->sendValueChangedMessageToListeners(p->convertTo0to1(p->get()));
    updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
}

// Clears the existing mappings first, so that a slot outside the built-in table does not keep an
// old target, and then fills in the table's rows.
void TonquillAudioProcessor::resetParameterMappings()
{
    for (auto* p : mappableParams)
        if (p != nullptr && p->isMapped())
            p->clearMapping();
    for (const auto& row : kBuiltInMappings)
    {
        auto* p = getMappableParameter(row.slot);
        if (p == nullptr)
            continue;
        // A target slot of -1 means the instrument; applyMappedParameterValue reads values from 0
        // up as effect slots.
        p->setMapping(row.target, row.name, -1);
        p->sendValueChangedMessageToListeners(p->convertTo0to1(p->get()));
        updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
    }
}

// Looks for an existing mix mapping of this effect before taking the first unmapped slot, so
// repeated calls return the same slot. Returns -1 when no slot is free.
int TonquillAudioProcessor::findOrAllocateMixMapping(int effectSlot, const juce::String& effectName)
{
    for (auto* p : mappableParams)
        if (p != nullptr && p->getTargetIndex() == MappableParameter::kMixTarget && p->getTargetSlot() == effectSlot)
            return p->getSlotIndex();
    for (auto* p : mappableParams)
    {
        if (p == nullptr || p->getTargetIndex() != MappableParameter::kUnmapped)
            continue;
        // An unnamed effect in slot 2 gets the name "FX 3 Mix", since the displayed number counts
        // from one.
        const auto name = (effectName.isNotEmpty() ? effectName : "FX " + juce::String(effectSlot + 1)) + " Mix";
        p->setMapping(MappableParameter::kMixTarget, name, effectSlot);
        p->sendValueChangedMessageToListeners(p->convertTo0to1(p->get()));
        updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
        return p->getSlotIndex();
    }
    return -1;
}

// Routes a value by two numbers. A negative target slot with a target from 0 up addresses the
// instrument, kMixTarget an effect's mix, and two non-negative numbers a parameter of the effect
// in that slot. Other combinations fall through without effect.
void TonquillAudioProcessor::applyMappedParameterValue(int slot, float value) noexcept
{
    const auto* p = getMappableParameter(slot);
    if (p == nullptr)
        return;
    const int target = p->getTargetIndex();
    const int targetSlot = p->getTargetSlot();
    if (target == MappableParameter::kUnmapped)
        return;

    if (targetSlot < 0 && target >= 0)
    {
        // A loaded plug-in takes precedence over the built-in synth. An index beyond its
        // parameters is ignored and does not fall through to the synth.
        if (synthHost.isPluginLoaded())
        {
            if (target < synthHost.getNumParameters())
                synthHost.setParameterValue(target, value);
            return;
        }
        if (!hasBuiltInInstrument() || target >= kNumBuiltInTargets)
            return;
        const double v = builtInTargetValue(target, value);
        auto& s = builtInSynth;
        switch (target)
        {
            case 0: s.setFilterCutoff(v); break;
            case 1: s.setFilterResonance(v); break;
            case 2: s.setAttack(v); break;
            case 3: s.setDecay(v); break;
            case 4: s.setSustain(v); break;
            case 5: s.setRelease(v); break;
            case 6: s.setDetune(0, v); break;
            case 7: s.setLevel(static_cast<float>(v)); break;
            // Four targets share one setter: target 10 sets macro 2.
            case 8: case 9: case 10: case 11: s.setMacro(target - 8, v); break;
            case 12: s.setGlide(v); break;
            case 13: s.setFilterEnvAmount(v); break;
            case 14: s.setFilterEnvAttack(v); break;
            case 15: s.setFilterEnvDecay(v); break;
            case 16: s.setFilterEnvSustain(v); break;
            case 17: s.setFilterEnvRelease(v); break;
            case 18: s.setVelocityAmount(v); break;
            case 19: s.setVelocityToCutoff(v); break;
            default: break;
        }
        return;
    }
    if (target == MappableParameter::kMixTarget)
    {
        fxChain.setSlotMix(targetSlot, value);
        return;
    }
    if (target >= 0 && targetSlot >= 0 && targetSlot < FxChain::kNumSlots)
        fxChain.trySetSlotParameter(targetSlot, target, value);
}

void TonquillAudioProcessor::markHostAutomated(int slot) noexcept
{
    // One bit per slot, spread over 64-bit words: slot 70 is bit 6 of word 1. The atomic OR keeps
    // bits that other threads set at the same time.
    if (slot >= 0 && slot < kNumMappableParameters)
        hostAutomatedMask[static_cast<size_t>(slot / 64)].fetch_or(std::uint64_t{ 1 } << (slot % 64));
}

void TonquillAudioProcessor::onMappedSlotChanged(int slot, float value) noexcept
{
    // Only slots marked by markHostAutomated are noted as last touched. The slot is stored before
    // the counter rises, so a reader that sees the new count finds this slot or a later one.
    if (slot >= 0 && slot < kNumMappableParameters
        && ((hostAutomatedMask[static_cast<size_t>(slot / 64)].load() >> (slot % 64)) & 1u) != 0)
    {
        lastTouchedMapping.store(slot);
        mappingTouchCounter.fetch_add(1);
    }
    // Applied whether or not the slot is marked.
    applyMappedParameterValue(slot, value);
}

void TonquillAudioProcessor::clearHostAutomatedMask() noexcept
{
    // Two words cover slots 0 to 127. They are cleared one after the other, not as a single step.
    hostAutomatedMask[0].store(0);
    hostAutomatedMask[1].store(0);
}

void TonquillAudioProcessor::touchUndoGuard()
{
    if (undoGuardParam == nullptr)
        return;
    // Alternates between two values, so each call is a real change: from the initial 0.5 it goes
    // to 0.51, then 0.49, then 0.51 again.
    const float next = undoGuardParam->get() > 0.5f ? 0.49f : 0.51f;
    // The gesture pair tells the host that this is one complete edit.
    undoGuardParam->beginChangeGesture();
    undoGuardParam->setValueNotifyingHost(next);
    undoGuardParam->endChangeGesture();
}

// ---- user interface MIDI and recording rings -------------------------------------------------

bool TonquillAudioProcessor::postUiEvent(const juce::MidiMessage& m) noexcept
{
    return uiRing.post(m) != kUiEventDropped;
}

bool TonquillAudioProcessor::postPerformedNote(const juce::MidiMessage& m) noexcept
{
    return performedNoteRing.post(m) != kUiEventDropped;
}

std::int64_t TonquillAudioProcessor::postTimedUiEvent(const juce::MidiMessage& m) noexcept
{
    // Stamps the message with the high-resolution tick count at the moment of posting, which the
    // other two rings do not receive.
    return timedRing.post(m, juce::Time::getHighResolutionTicks());
}

// Refuses notes while recording is not armed. The attempt is counted before the push, so the
// counter also includes notes the ring turns away, but not those refused here.
bool TonquillAudioProcessor::pushRecordedNote(NoteData&& note) noexcept
{
    if (!noteRecordingArmed.load())
        return false;
    notePushAttempts.fetch_add(1);
    return recordedNotes.push(std::move(note));
}

bool TonquillAudioProcessor::pushKeyboardRecordedNote(NoteData&& note) noexcept
{
    if (!noteRecordingArmed.load())
        return false;
    notePushAttempts.fetch_add(1);
    return keyboardRecordedNotes.push(std::move(note));
}

bool TonquillAudioProcessor::pushRecordedEvent(const RecordedControllerEvent& e) noexcept
{
    // The ring takes its element by move, so the caller's constant event is copied first. Unlike
    // the note functions, this one does not test whether recording is armed.
    auto copy = e;
    return laneEventRing.push(std::move(copy));
}

bool TonquillAudioProcessor::popRecordedNote(NoteData& out)
{
    // Whoever polls for recorded notes also keeps the trigger data serviced, even when no note is
    // waiting.
    serviceTriggerPublishing();
    // The keyboard's ring is read only once the first ring is empty, so the two are not merged by
    // time.
    return recordedNotes.pop(out) || keyboardRecordedNotes.pop(out);
}

bool TonquillAudioProcessor::popRecordedEvent(RecordedControllerEvent& out) noexcept
{
    return laneEventRing.pop(out);
}

// ---- play head ----------------------------------------------------------------------------------

juce::Optional<juce::AudioPlayHead::PositionInfo> TonquillAudioProcessor::TonquillPlayHead::getPosition() const
{
    PositionInfo info;
    // Sample and second positions stay at 0; the position that moves is the one in quarter notes.
    info.setTimeInSamples(0);
    info.setTimeInSeconds(0.0);
    info.setPpqPosition(ppqPosition.load());
    info.setBpm(bpm.load());
    info.setIsPlaying(isPlaying.load());
    return info;
}

// ---- state switching --------------------------------------------------------------------------

TonquillAudioProcessor::StateSwitchAsync::StateSwitchAsync(TonquillAudioProcessor& p)
    : processor(p), alwaysPoll(!p.isStandaloneBuild())
{
    // Outside the standalone the timer runs for the object's whole life. The standalone starts it
    // on demand through keepPolling.
    if (alwaysPoll && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer(10);
}

TonquillAudioProcessor::StateSwitchAsync::~StateSwitchAsync()
{
    // Detached first, so that no parameter change can restart the timer or queue an update after
    // the two lines below.
    if (watched != nullptr)
        watched->removeListener(this);
    stopTimer();
    cancelPendingUpdate();
}

void TonquillAudioProcessor::StateSwitchAsync::watch(juce::AudioProcessorParameter& stateSelect)
{
    // One parameter is watched at a time, so a repeated call first leaves the former one.
    if (watched != nullptr)
        watched->removeListener(this);
    watched = &stateSelect;
    watched->addListener(this);
}

void TonquillAudioProcessor::StateSwitchAsync::parameterValueChanged(int, float)
{
    // Here the running timer finds the signal by itself, so a thread of the host does no work in
    // this callback.
    if (alwaysPoll)
        return;
    // No host thread writes the parameter in the standalone, so posting from here is safe.
    if (juce::MessageManager::existsAndIsCurrentThread())
        keepPolling();
    else
        triggerAsyncUpdate();
}

void TonquillAudioProcessor::StateSwitchAsync::keepPolling()
{
    // Each new request starts the idle count afresh, even if the timer is already running.
    idleTicks = 0;
    if (!isTimerRunning() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer(10);
}

void TonquillAudioProcessor::StateSwitchAsync::handleAsyncUpdate()
{
    // Applies requests without looking at the signal. The polling that follows catches a signal
    // raised afterwards.
    processor.applyStateRequests();
    if (!alwaysPoll)
        keepPolling();
}

void TonquillAudioProcessor::StateSwitchAsync::timerCallback()
{
    // Read before pollSignal clears it; otherwise the idle test below would never see a signal.
    const bool signalled = processor.stateSwitchSignal.load(std::memory_order_relaxed);
    pollSignal();
    if (alwaysPoll)
        return;
    // A queued state may still reach its switch point and signal again.
    if (signalled || processor.mainSequence.getQueuedStateId() != 0)
        idleTicks = 0;
    else if (++idleTicks >= kIdleTicks)
        stopTimer();
}

void TonquillAudioProcessor::StateSwitchAsync::pollSignal()
{
    // The signal is cleared before the work starts, so one raised during applyStateRequests
    // survives until the next tick.
    if (processor.stateSwitchSignal.exchange(false, std::memory_order_acquire))
        processor.applyStateRequests();
}

// Turns the parameter's value into a request when its index changes. Going from 2 to 0 and back to
// 2 requests state 2 twice, while a repeated 2 requests it once.
void TonquillAudioProcessor::handleStateSelectValue(float value) noexcept
{
    const int index = stateParamToIndex(value);
    if (index == lastHostStateIndex)
        return;
    lastHostStateIndex = index;
    if (index > 0)
    {
        // Stored before the signal, so that the poll which answers it finds the request.
        requestedHostState.store(index);
        signalStateSwitchAsync();
    }
}

void TonquillAudioProcessor::applyStateRequests()
{
    if (hostSwitchPending.exchange(false))
    {
        // The editor test comes first, so with an editor open queuedStateReached keeps its value
        // and the queued state is not applied here.
        if (getActiveEditor() == nullptr && queuedStateReached.exchange(false))
            mainSequence.applyQueuedState();
    }

    // Taking the request also clears it. One that arrives during recording, a preview or playlist
    // playback is therefore dropped, not postponed.
    const int n = requestedHostState.exchange(0);
    if (n <= 0 || isRecording.load() || (stateSwitchBlocker && stateSwitchBlocker()) || playlistActive.load()
        || previewActive.load())
        return;

    const auto states = mainSequence.getStates();
    if (states == nullptr || n > static_cast<int>(states->size()))
        return;
    // Requests count from one: request 3 is the element at index 2.
    const auto& s = (*states)[static_cast<size_t>(n - 1)];
    // Asking for the current state matters only while another is queued; queueing it then replaces
    // that pending switch.
    if (s.id != mainSequence.getCurrentStateId() || mainSequence.getQueuedStateId() != 0)
    {
        lastHostStateNotes.store(s.notes.get());
        mainSequence.queueState(s.id);
    }
}

// ---- small values ------------------------------------------------------------------------------

void TonquillAudioProcessor::setSoloCount(int count) noexcept
{
    // The engine has a count of its own, so both must be set together or they drift apart.
    soloCount.store(count, std::memory_order_relaxed);
    engine.soloCount.store(count, std::memory_order_relaxed);
}

// A positive recording override wins, then the range of the current output mode. With no override,
// mode 1 and a mono range of 12 the result is 12; a range of 0 or less gives 48.
int TonquillAudioProcessor::getEffectiveBendRange() const noexcept
{
    int range = recordBendRangeOverride.load();
    if (range <= 0)
        range = midiOutputMode.load() == 1 ? monoBendRange.load() : mpePitchBendRange.load();
    return range <= 0 ? 48 : range;
}

std::pair<int, int> TonquillAudioProcessor::getTimeSignature() const noexcept
{
    // Both numbers come from one atomic load, so the numerator and denominator belong to the same
    // time signature.
    const auto sig = unpackTimeSignature(timeSignature.load());
    return { sig.numerator, sig.denominator };
}

void TonquillAudioProcessor::setTimeSignature(int numerator, int denominator) noexcept
{
    timeSignature.store(packTimeSignature(numerator, denominator));
}

double TonquillAudioProcessor::getBarLengthInQuarters() const noexcept
{
    const auto [num, den] = getTimeSignature();
    // A 6/8 bar gives 6 * 4 / 8 = 3 quarters. A denominator of 0 or less is taken as a 4/4 bar.
    return den > 0 ? num * 4.0 / den : 4.0;
}

void TonquillAudioProcessor::refreshFxLatency()
{
    // Read here first, so the figure is fresh even if the try-lock in updateFxLatency fails.
    fxLatency = fxChain.getLatencySamples();
    updateFxLatency();
}

void TonquillAudioProcessor::updateFxLatency()
{
    {
        // Does not wait for the lock. While another thread holds it, the last known figure stays
        // in use.
        const juce::SpinLock::ScopedTryLockType tryLock(fxChain.slotLock);
        if (tryLock.isLocked())
            fxLatency = fxChain.getLatencySamplesWhileLocked();
    }
    int total = fxLatency;
    if (includeSynthLatency.load() && synthHost.isPluginLoaded())
        total += synthHost.getLatencySamples();
    // The first test skips a total that was already handled, the second a host that has that
    // figure anyway. A chain of 128 samples and a synth of 64 report 192 once, not on every call.
    if (total == lastReportedLatency)
        return;
    lastReportedLatency = total;
    if (total != getLatencySamples())
    {
        setLatencySamples(total);
        updateHostDisplay(ChangeDetails().withLatencyChanged(true));
    }
}

// ---- trigger cue publishing ---------------------------------------------------------------------

void TonquillAudioProcessor::publishTriggerCues()
{
    // Readers get an immutable copy with a new generation number, so later edits of triggerCues do
    // not reach them until the next publish.
    ++cueGeneration;
    cuePublisher.publish(std::make_shared<const PublishedTriggerCues>(cueGeneration, triggerCues));
}

void TonquillAudioProcessor::publishTriggerModRoutes()
{
    ++routeGeneration;
    routePublisher.publish(std::make_shared<const PublishedTriggerModRoutes>(routeGeneration, triggerModRoutes));
}

void TonquillAudioProcessor::republishTriggerData()
{
    // Cues beyond the limit are cut from the editable list too, not just from the published copy.
    if (triggerCues.size() > static_cast<size_t>(kMaxTriggerCues))
        triggerCues.resize(static_cast<size_t>(kMaxTriggerCues));
    publishTriggerCues();
    publishTriggerModRoutes();
}

// Hands a learned note over through a single slot. Returns false while an earlier request is still
// waiting, so that one is not overwritten.
bool TonquillAudioProcessor::requestTriggerLearn(int cueIndex, int note, std::uint64_t token) noexcept
{
    if (learnRequest.pending.load(std::memory_order_acquire) != 0)
        return false;
    learnRequest.token.store(token, std::memory_order_relaxed);
    learnRequest.cueIndex.store(cueIndex, std::memory_order_relaxed);
    learnRequest.note.store(note, std::memory_order_relaxed);
    // The release store comes last: a reader that sees 1 with an acquire load also sees the three
    // fields written above.
    learnRequest.pending.store(1, std::memory_order_release);
    return true;
}

void TonquillAudioProcessor::applyPendingTriggerLearn()
{
    if (learnRequest.pending.load(std::memory_order_acquire) == 0)
        return;
    const auto token = learnRequest.token.load(std::memory_order_relaxed);
    const int cue = learnRequest.cueIndex.load(std::memory_order_relaxed);
    const int note = learnRequest.note.load(std::memory_order_relaxed);
    // The token must still match, so a key meant for an earlier learn session is ignored. If the
    // request carries 6 and learning has since been restarted, the token is 8 and nothing changes.
    if (token == learnToken.load() && cue == cueBeingTaught.load() && cue >= 0
        && cue < static_cast<int>(triggerCues.size()) && note >= 0 && note <= 127)
    {
        auto& c = triggerCues[static_cast<size_t>(cue)];
        c.note = note;
        c.anyKey = false;
        c.learning = 0;
        republishTriggerData();
        cueBeingTaught.store(-1);
    }
    // Freed for refused requests too, and only after the fields have been read; a new request may
    // overwrite them from here on.
    learnRequest.pending.store(0, std::memory_order_release);
}

void TonquillAudioProcessor::serviceTriggerPublishing()
{
    // Runs first because it can publish new cues, and the set they replace may then be collected
    // in the same pass.
    applyPendingTriggerLearn();
    if (cuePublisher.numRetired() != 0)
        collectRetiredTriggerCues();
    if (routePublisher.numRetired() != 0)
        collectRetiredTriggerModRoutes();
}

void TonquillAudioProcessor::startTriggerLearn(int cueIndex) noexcept
{
    // The token rises before and after the change, for example from 4 to 5 and then 6. A token
    // read before or during the change no longer matches afterwards.
    learnToken.fetch_add(1);
    cueBeingTaught.store(cueIndex);
    learnToken.fetch_add(1);
}

// Returns the cue that was being taught, or -1 if there was none. A request still waiting is
// discarded with it.
int TonquillAudioProcessor::cancelTriggerLearn() noexcept
{
    learnToken.fetch_add(1);
    const int old = cueBeingTaught.exchange(-1);
    learnToken.fetch_add(1);
    learnRequest.pending.store(0, std::memory_order_release);
    return old;
}

void TonquillAudioProcessor::clearTriggerNoteTable() noexcept
{
    heldTriggerKeys.fill(-1);
    // The count must follow the table: no entry held means zero.
    heldTriggerKeyCount = 0;
}

// ---- self-test -------------------------------------------------------------------------------

void TonquillAudioProcessor::runSelfTest()
{
    const auto args = juce::JUCEApplicationBase::getCommandLineParameterArray();
    // The checks replace the processor's state with its own saved copy, and finishSelfTest then
    // ends the process, so nothing can follow this call.
    finishSelfTest(runSelfTestChecks(*this), args);
}

}  // namespace tq
