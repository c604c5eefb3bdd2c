// The processor's state as the host saves it: the sketch's root element with the settings
// this processor owns so far. The full sketch document replaces this writer and reader.

#include "processor/TonquillAudioProcessor.h"
#include "model/SketchContainer.h"

namespace tq
{

namespace
{

// setStateInformation ignores a state whose root has another tag, so changing this makes states
// already saved unreadable.
constexpr const char* kRootTag = "Tonquill";
constexpr const char* kSchema = "tonquill-sketch/1";

}  // namespace

// Writes the settings as attributes of one root element, with the parameter mappings as child
// elements. setStateInformation looks each value up by the same attribute name and falls back to a
// default when it is absent, so a name has to change in both methods together.
void TonquillAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    juce::XmlElement root(kRootTag);
    root.setAttribute("schema", kSchema);
    const auto kind = getBuiltInKind();
    // At most one of these three flags is 1. All three at 0 stand for no built-in instrument,
    // which is how the reader's last branch takes them.
    root.setAttribute("useBuiltInSynth", kind == BuiltInInstrumentType::synth ? 1 : 0);
    root.setAttribute("useSamplerMode", kind == BuiltInInstrumentType::sampler ? 1 : 0);
    root.setAttribute("useSoundFontMode", kind == BuiltInInstrumentType::soundFont ? 1 : 0);
    builtInSynth.writeState(root);

    root.setAttribute("editorW", editorW);
    root.setAttribute("editorH", editorH);
    const auto [num, den] = getTimeSignature();
    root.setAttribute("timeSigNum", num);
    root.setAttribute("timeSigDen", den);
    // Both loop bounds come from this one copy, so they belong to the same transport reading.
    const auto t = transport.current();
    root.setAttribute("loopWrapStart", t.loopWrapStart);
    root.setAttribute("loopEndEffective", t.loopEndEffective);

    root.setAttribute("outputEnabled", outputEnabled.load() ? 1 : 0);
    root.setAttribute("midiOutputEnabled", midiOutputEnabled.load() ? 1 : 0);
    root.setAttribute("internalAudioEnabled", internalAudioEnabled.load() ? 1 : 0);
    // Written only when set; the reader takes a missing attribute as off.
    if (iaOffBitwig.load())
        root.setAttribute("iaOffBitwig", 1);
    root.setAttribute("mpePitchBendRange", mpePitchBendRange.load());
    root.setAttribute("midiOutputMode", midiOutputMode.load());
    root.setAttribute("multiChannelOut", multiChannelOut.load() ? 1 : 0);
    root.setAttribute("multiChLo", multiChLo.load());
    root.setAttribute("multiChHi", multiChHi.load());
    root.setAttribute("monoBendRange", monoBendRange.load());

    // The reader splits the names at the same separator.
    root.setAttribute("midiInDev", midiInputDeviceNames.joinIntoString("|"));
    root.setAttribute("midiOutDev", midiBridge.getPortName());
    root.setAttribute("midiOutRate", midiBridge.rate.load());

    // Created even when no slot qualifies, so a state written here always takes the reader's
    // mapping branch.
    auto* mappings = root.createNewChildElement("ParamMappings");
    for (auto* p : mappableParams)
    {
        // Effect-mix mappings are stored too, so they survive reopening the sketch.
        if (p == nullptr || !(p->isMapped() || p->getTargetIndex() == MappableParameter::kMixTarget))
            continue;
        auto* slot = mappings->createNewChildElement("Slot");
        slot->setAttribute("index", p->getSlotIndex());
        slot->setAttribute("hostedParam", p->getTargetIndex());
        slot->setAttribute("fxSlot", p->getTargetSlot());
        slot->setAttribute("name", p->getTargetName());
        slot->setAttribute("value", static_cast<double>(p->get()));
    }

    copyXmlToBinary(root, destData);
}

// Restores what getStateInformation wrote. Data that is null, empty, unparseable or under another
// root tag returns before any setting is touched, so the processor keeps its present state. After
// that check, missing attributes get defaults and several numeric ones are brought into range
// before they are stored.
void TonquillAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Host state bytes are outside input: framed and parsed by the hardened reader.
    const auto root = data != nullptr && sizeInBytes > 0
                          ? readSketchContainerXml(data, static_cast<std::size_t>(sizeInBytes))
                          : nullptr;
    if (root == nullptr || !root->hasTagName(kRootTag))
        return;

    // The order settles a state with several flags set: synth wins over sampler, and sampler over
    // sound font.
    if (root->getIntAttribute("useBuiltInSynth") != 0)
        setBuiltInKind(BuiltInInstrumentType::synth);
    else if (root->getIntAttribute("useSamplerMode") != 0)
        setBuiltInKind(BuiltInInstrumentType::sampler);
    else if (root->getIntAttribute("useSoundFontMode") != 0)
        setBuiltInKind(BuiltInInstrumentType::soundFont);
    else
        setBuiltInKind(BuiltInInstrumentType::none);
    builtInSynth.readState(*root);

    editorW = root->getIntAttribute("editorW", 1000);
    editorH = root->getIntAttribute("editorH", 650);
    int num = root->getIntAttribute("timeSigNum", 4);
    int den = root->getIntAttribute("timeSigDen", 4);
    const bool denOk = den == 1 || den == 2 || den == 4 || den == 8 || den == 16 || den == 32;
    // One bad half resets both, since the remaining half alone would make a different metre: 7/5
    // becomes 4/4, not 7/4.
    if (num < 1 || num > 32 || !denOk)
        num = den = 4;
    setTimeSignature(num, den);
    setTransportRange(root->getDoubleAttribute("loopWrapStart", 0.0), root->getDoubleAttribute("loopEndEffective", 16.0));

    // The three enable switches default to on and the two later flags to off, so a state that
    // lacks them still gives output.
    outputEnabled.store(root->getIntAttribute("outputEnabled", 1) != 0);
    midiOutputEnabled.store(root->getIntAttribute("midiOutputEnabled", 1) != 0);
    internalAudioEnabled.store(root->getIntAttribute("internalAudioEnabled", 1) != 0);
    iaOffBitwig.store(root->getIntAttribute("iaOffBitwig", 0) != 0);
    // Out-of-range values move to the nearest limit: 0 becomes 1 and 200 becomes 96.
    mpePitchBendRange.store(juce::jlimit(1, 96, root->getIntAttribute("mpePitchBendRange", 48)));
    midiOutputMode.store(root->getIntAttribute("midiOutputMode", 0));
    multiChannelOut.store(root->getIntAttribute("multiChannelOut", 0) != 0);
    // The low channel is limited first because it is then the lower limit of the high one, which
    // keeps low <= high. A stored pair of 10 and 4 is restored as 10 and 10.
    const int lo = juce::jlimit(1, 15, root->getIntAttribute("multiChLo", 1));
    multiChLo.store(lo);
    multiChHi.store(juce::jlimit(lo, 15, root->getIntAttribute("multiChHi", 8)));
    monoBendRange.store(root->getIntAttribute("monoBendRange", 12));

    midiBridge.rate.store(root->getIntAttribute("midiOutRate", 0));
    // An empty or missing name requests no port.
    if (const auto outDev = root->getStringAttribute("midiOutDev"); outDev.isNotEmpty())
        openMidiOutput(outDev);
    juce::StringArray inputs;
    inputs.addTokens(root->getStringAttribute("midiInDev"), "|", "");
    // Drops empty tokens, so a missing or empty attribute enables no input.
    inputs.removeEmptyStrings();
    // A standalone build only records the names here; otherwise each device is enabled through
    // setMidiInputEnabled.
    if (isStandaloneBuild())
        midiInputDeviceNames = inputs;
    else
        for (const auto& name : inputs)
            setMidiInputEnabled(name, true);

    if (const auto* mappings = root->getChildByName("ParamMappings"))
    {
        for (const auto* slot : mappings->getChildWithTagNameIterator("Slot"))
        {
            const int index = slot->getIntAttribute("index", -1);
            // A slot without an index asks for -1; an index that yields no parameter skips that
            // slot and the rest are still read.
            auto* p = getMappableParameter(index);
            if (p == nullptr)
                continue;
            // The target is set before the value, so the mapping is already in place when the host
            // is notified of the value.
            p->setMapping(slot->getIntAttribute("hostedParam", -1), slot->getStringAttribute("name"),
                          slot->getIntAttribute("fxSlot", -1));
            // Parameter values given to the host are normalised, so a stored 1.7 is passed on as
            // 1.0.
            p->setValueNotifyingHost(static_cast<float>(juce::jlimit(0.0, 1.0, slot->getDoubleAttribute("value", 0.0))));
        }
        // Sent once after the loop rather than for each slot, telling the host that parameter
        // information such as names may have changed.
        updateHostDisplay(ChangeDetails().withParameterInfoChanged(true));
    }
}

}  // namespace tq
