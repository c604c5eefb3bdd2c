// The synth's patch on the root element of the sketch XML: "bis..." attributes and the
// "BisModRoutes" child.

#include "instruments/synth/BuiltInSynth.h"
#include "instruments/synth/SynthCurves.h"
#include "model/xml/XmlValues.h"

#include <algorithm>

namespace tq
{
namespace
{

// Returns def only when the attribute is absent. Text that is present but not a number goes
// through getIntValue(), which yields 0, so 0 can appear where def is another number.
int readInt(const juce::XmlElement& e, const char* name, int def)
{
    return e.hasAttribute(name) ? e.getStringAttribute(name).getIntValue() : def;
}

// Passes NonFinite::kept explicitly, whereas parseCurvePoints() relies on the default of
// parseDouble() for that argument.
double readReal(const juce::XmlElement& e, const char* name, double def)
{
    return e.hasAttribute(name) ? xmlvalues::parseDouble (e.getStringAttribute(name), xmlvalues::NonFinite::kept) : def;
}

bool readBool(const juce::XmlElement& e, const char* name, bool def)
{
    return e.getBoolAttribute(name, def);
}

// Stores 1 or 0, which getBoolAttribute() in readBool() turns back into true or false.
void writeBool(juce::XmlElement& e, const juce::String& name, bool v)
{
    e.setAttribute(name, v ? 1 : 0);
}

// Index 0 gives bisLfo, 1 gives bisL2 and 3 gives bisL4. The writer and the reader both build
// their names from this, so changing a prefix would make those attributes of stored patches
// unreadable.
juce::String lfoPrefix(int lfo)
{
    return lfo == 0 ? juce::String("bisLfo") : "bisL" + juce::String(lfo + 1);
}

}  // namespace

// Writes flat attributes on root plus one child for the routes. Macro names, LFO smoothing, route
// curves and user wave data are left out when there is nothing to store, and readState() has to
// cope with each of these absences.
void BuiltInSynth::writeState(juce::XmlElement& root) const
{
    const auto& A = oscSettings[0];
    const auto& B = oscSettings[1];

    // The first oscillator's wave and unison names carry no oscillator letter; their counterparts
    // for the second one start with bisB. readState() also takes bisWave as the sign that root
    // holds a patch.
    root.setAttribute("bisWave", basicShapeNumber[0]);
    root.setAttribute("bisOct", getOctave());
    root.setAttribute("bisSemi", getSemitone());
    root.setAttribute("bisUnison", A.unisonVoices.load());
    root.setAttribute("bisDetune", A.detune.load());
    root.setAttribute("bisLevel", static_cast<double>(level.load()));
    root.setAttribute("bisAtk", attack.load());
    root.setAttribute("bisHold", hold.load());
    root.setAttribute("bisDec", decay.load());
    root.setAttribute("bisSus", sustain.load());
    root.setAttribute("bisRel", release.load());
    writeBool(root, "bisFiltOn", filterOn);
    root.setAttribute("bisFiltType", filterType.load());
    root.setAttribute("bisFiltCut", filterCutoff.load());
    root.setAttribute("bisFiltRes", filterResonance.load());
    root.setAttribute("bisFiltDrv", filterDrive.load());
    root.setAttribute("bisPhase", phase.load());
    root.setAttribute("bisPhaseRand", phaseRandom.load());
    root.setAttribute("bisTune", tuneHz.load());
    root.setAttribute("bisWidth", A.width.load());
    root.setAttribute("bisBlend", A.blend.load());
    root.setAttribute("bisPressCut", pressureToCutoff.load());
    root.setAttribute("bisSlideCut", slideToCutoff.load());
    root.setAttribute("bisFiltMix", filterMix.load());
    root.setAttribute("bisGlide", glide.load());
    root.setAttribute("bisPan", pan.load());
    root.setAttribute("bisFEnvAmt", filterEnvAmount.load());
    root.setAttribute("bisFEnvAtk", filterEnvAttack.load());
    root.setAttribute("bisFEnvDec", filterEnvDecay.load());
    root.setAttribute("bisFEnvSus", filterEnvSustain.load());
    root.setAttribute("bisFEnvRel", filterEnvRelease.load());
    root.setAttribute("bisVelAmt", velocityAmount.load());
    root.setAttribute("bisVelCut", velocityToCutoff.load());
    root.setAttribute("bisPressCrv", pressureCurve.load());
    root.setAttribute("bisSlideCrv", slideCurve.load());
    root.setAttribute("bisVelCrv", velocityCurve.load());
    root.setAttribute("bisRelCrv", releaseCurve.load());

    // Created even when there are no routes: the reader clears its routes only when it finds this
    // child, so an empty list must be stored as an empty child.
    auto* list = root.createNewChildElement("BisModRoutes");
    for (size_t i = 0; i < routes.size(); ++i)
    {
        const auto& r = routes[i];
        auto* e = list->createNewChildElement("R");
        e->setAttribute("s", r.source);
        e->setAttribute("t", r.destination);
        e->setAttribute("d", r.amount);
        writeBool(*e, "b", r.bipolar);
        writeBool(*e, "e", r.enabled);
        // routeCurves may be shorter than routes, hence the index test. Two points are the least
        // that describe a segment; without "c" the reader sets no curve on the route.
        if (i < routeCurves.size() && routeCurves[i].size() >= 2)
            e->setAttribute("c", formatCurvePoints(routeCurves[i]));
    }

    for (int i = 0; i < 4; ++i)
        root.setAttribute("bisMacro" + juce::String(i), macros[i].load());
    // An empty name is omitted, and reading the missing attribute gives an empty string again.
    for (int i = 0; i < 4; ++i)
        if (macroNames[i].isNotEmpty())
            root.setAttribute("bisMacroName" + juce::String(i), macroNames[i]);

    // Kind 1 is a factory table chosen by bisWtFactory. Kind 2 is a user table, whose samples are
    // written at the end of this method.
    root.setAttribute("bisWtKind", wavetableKind[0]);
    root.setAttribute("bisWtFactory", factoryKind[0]);
    root.setAttribute("bisWtPos", A.position.load());
    root.setAttribute("bisUniMode", A.unisonMode.load());
    root.setAttribute("bisUniStack", A.stack.load());

    // These six names equal what lfoPrefix(0) would build, for instance bisLfoShape. The loop
    // below therefore skips them for index 0, and readState() can treat all four LFOs alike.
    const auto& l1 = lfoSettings[0];
    root.setAttribute("bisLfoShape", l1.shape.load());
    writeBool(root, "bisLfoSync", l1.sync);
    root.setAttribute("bisLfoHz", l1.rate.load());
    root.setAttribute("bisLfoDiv", l1.division.load());
    writeBool(root, "bisLfoRetrig", l1.retrigger);
    root.setAttribute("bisLfoPhase", l1.phase.load());

    for (int n = 0; n < 4; ++n)
    {
        const auto& l = lfoSettings[n];
        const auto P = lfoPrefix(n);
        if (n > 0)
        {
            root.setAttribute(P + "Shape", l.shape.load());
            writeBool(root, P + "Sync", l.sync);
            root.setAttribute(P + "Hz", l.rate.load());
            root.setAttribute(P + "Div", l.division.load());
            writeBool(root, P + "Retrig", l.retrigger);
            root.setAttribute(P + "Phase", l.phase.load());
        }
        root.setAttribute(P + "Mode", l.mode.load());
        // Zero smoothing is left out and comes back through the reader's default of 0.0.
        if (l.smoothing > 0.0)
            root.setAttribute(P + "Smooth", l.smoothing.load());
        root.setAttribute(P + "Pts", formatCurvePoints(l.points));
    }

    for (int j = 0; j < 4; ++j)
        root.setAttribute("bisExpr" + juce::String(j), formatCurvePoints(responsePoints[j]));

    // For these values both oscillators carry a letter. bisAOct is a separate value from bisOct
    // above, which stores the result of getOctave().
    for (int o = 0; o < 2; ++o)
    {
        const auto& s = oscSettings[o];
        const juce::String P = o == 0 ? "bisA" : "bisB";
        writeBool(root, P + "On", s.enabled);
        root.setAttribute(P + "Lvl", s.level.load());
        root.setAttribute(P + "Pan", s.pan.load());
        root.setAttribute(P + "Oct", s.octave.load());
        root.setAttribute(P + "Semi", s.semitone.load());
        root.setAttribute(P + "Fine", s.fine.load());
    }

    root.setAttribute("bisBWave", basicShapeNumber[1]);
    root.setAttribute("bisBWtKind", wavetableKind[1]);
    root.setAttribute("bisBWtFactory", factoryKind[1]);
    root.setAttribute("bisBWtPos", B.position.load());
    root.setAttribute("bisBUnison", B.unisonVoices.load());
    root.setAttribute("bisBDetune", B.detune.load());
    root.setAttribute("bisBBlend", B.blend.load());
    root.setAttribute("bisBWidth", B.width.load());

    for (int o = 0; o < 2; ++o)
    {
        const auto& s = oscSettings[o];
        const juce::String P = o == 0 ? "bisA" : "bisB";
        root.setAttribute(P + "Falloff", s.falloff.load());
        root.setAttribute(P + "Phase", s.phase.load());
        root.setAttribute(P + "PhaseRand", s.phaseRandom.load());
    }

    root.setAttribute("bisBUniMode", B.unisonMode.load());
    root.setAttribute("bisBUniStack", B.stack.load());
    // Only a user table needs its samples in the patch; the other kinds are restored from their
    // numbers alone.
    if (wavetableKind[1] == 2)
    {
        root.setAttribute("bisBWtName", getOscWavetableName(1));
        root.setAttribute("bisBWtData", encodeWaveData(getUserWavetableData(1)));
    }

    writeBool(root, "bisSubOn", subOn);
    root.setAttribute("bisSubShape", subShape.load());
    root.setAttribute("bisSubOct", subOctave.load());
    root.setAttribute("bisSubLvl", subLevel.load());
    writeBool(root, "bisNoiseOn", noiseOn);
    root.setAttribute("bisNoiseColour", noiseColour.load());
    root.setAttribute("bisFRoute", filterRouting.load());
    root.setAttribute("bisSubPan", subPan.load());
    root.setAttribute("bisNoisePan", noisePan.load());
    root.setAttribute("bisNoiseLvl", noiseLevel.load());
    root.setAttribute("bisWtSpread", A.spread.load());
    root.setAttribute("bisBWtSpread", B.spread.load());
    root.setAttribute("bisFiltKey", filterKeyTrack.load());
    if (wavetableKind[0] == 2)
    {
        root.setAttribute("bisWtName", getOscWavetableName(0));
        root.setAttribute("bisWtData", encodeWaveData(getUserWavetableData(0)));
    }
}

// Applies a patch to this synth. Most missing attributes take the default given here, so older
// values do not linger; the route list and the LFO curves are left as they were when the patch has
// none to offer. Returns false, with nothing changed, when bisWave is absent.
bool BuiltInSynth::readState(const juce::XmlElement& e)
{
    if (! e.hasAttribute("bisWave"))
        return false;

    setOscShape(readInt(e, "bisWave", 0), 0);
    setOctave(readInt(e, "bisOct", 0));
    setSemitone(readInt(e, "bisSemi", 0));
    setUnisonVoices(0, readInt(e, "bisUnison", 1));
    setDetune(0, readReal(e, "bisDetune", 25.0));
    setLevel(static_cast<float>(readReal(e, "bisLevel", -8.0)));
    setAttack(readReal(e, "bisAtk", 0.005));
    setHold(readReal(e, "bisHold", 0.0));
    setDecay(readReal(e, "bisDec", 0.1));
    setSustain(readReal(e, "bisSus", 0.7));
    setRelease(readReal(e, "bisRel", 0.05));
    setFilterOn(readBool(e, "bisFiltOn", false));
    // A number outside the range is forced to the nearest end: 12 becomes 9 and -3 becomes 0.
    setFilterType(std::clamp(readInt(e, "bisFiltType", 1), 0, 9));
    setFilterCutoff(readReal(e, "bisFiltCut", 20000.0));
    setFilterResonance(readReal(e, "bisFiltRes", 0.0));
    setFilterDrive(readReal(e, "bisFiltDrv", 0.0));
    setPhase(readReal(e, "bisPhase", 0.0));
    setPhaseRandom(readReal(e, "bisPhaseRand", 1.0));
    setTuneHz(readReal(e, "bisTune", 440.0));
    setWidth(0, readReal(e, "bisWidth", 1.0));
    setBlend(0, readReal(e, "bisBlend", 0.75));
    setPressureToCutoff(readReal(e, "bisPressCut", 1.0));
    setSlideToCutoff(readReal(e, "bisSlideCut", 1.0));
    setFilterMix(readReal(e, "bisFiltMix", 1.0));
    setGlide(readReal(e, "bisGlide", 0.0));
    setPan(readReal(e, "bisPan", 0.0));
    setFilterEnvAmount(readReal(e, "bisFEnvAmt", 0.0));
    setFilterEnvAttack(readReal(e, "bisFEnvAtk", 0.005));
    setFilterEnvDecay(readReal(e, "bisFEnvDec", 0.2));
    setFilterEnvSustain(readReal(e, "bisFEnvSus", 0.0));
    setFilterEnvRelease(readReal(e, "bisFEnvRel", 0.1));
    setVelocityAmount(readReal(e, "bisVelAmt", 1.0));
    setVelocityToCutoff(readReal(e, "bisVelCut", 0.0));
    setPressureCurve(readReal(e, "bisPressCrv", 1.0));
    setSlideCurve(readReal(e, "bisSlideCrv", 1.0));
    setVelocityCurve(readReal(e, "bisVelCrv", 1.0));
    setReleaseCurve(readReal(e, "bisRelCrv", 5.0));

    // Without this child the current routes stay. With it, even when it is empty, they are
    // replaced.
    if (const auto* list = e.getChildByName("BisModRoutes"))
    {
        clearModRoutes();
        for (const auto* r : list->getChildIterator())
        {
            const bool bipolar = readBool(*r, "b", false);
            const double amount = readReal(*r, "d", 0.0);
            const int destination = readInt(*r, "t", 0);
            const int source = readInt(*r, "s", 0);
            // The index comes from setModRoute() and not from the position in the list. When the
            // result is negative, the flag and the curve are skipped as well, so they cannot land
            // on another route.
            const int index = setModRoute(source, destination, amount, bipolar);
            if (index < 0)
                continue;
            // A route stored without "e" counts as enabled.
            setModRouteEnabled(index, readBool(*r, "e", true));
            if (r->hasAttribute("c"))
                setModRouteCurve(index, parseCurvePoints(r->getStringAttribute("c")));
        }
    }

    // The String built in the argument lives until the whole expression has been evaluated, so the
    // pointer from toRawUTF8() stays valid while readReal() uses it. The LFO and oscillator names
    // below depend on the same lifetime.
    for (int i = 0; i < 4; ++i)
        setMacro(i, readReal(e, ("bisMacro" + juce::String(i)).toRawUTF8(), 0.0));
    // Outer spaces go first, then the name is cut to 24 characters. A missing attribute clears the
    // name.
    for (int i = 0; i < 4; ++i)
        macroNames[i] = e.getStringAttribute("bisMacroName" + juce::String(i)).trim().substring(0, 24);

    // Loads one oscillator's table. For kind 0, an unknown kind or user data shorter than one
    // frame it does nothing, and the shape chosen by setOscShape() stays. Both uses therefore
    // follow the setOscShape() call for the same oscillator.
    auto readWave = [&](int osc, const char* kindName, const char* factoryName, const char* dataName,
                        const char* nameName) {
        const int kind = readInt(e, kindName, 0);
        if (kind == 1)
            setFactoryWavetable(readInt(e, factoryName, 0), osc);
        else if (kind == 2)
        {
            // Text that cannot be decoded gives an empty vector, which then fails the size test.
            const auto samples = decodeWaveData(e.getStringAttribute(dataName));
            if (samples.size() >= size_t(Wavetable::frameSize))
                setUserWavetable(samples, e.getStringAttribute(nameName), osc);
        }
    };
    readWave(0, "bisWtKind", "bisWtFactory", "bisWtData", "bisWtName");

    setWavetablePosition(0, readReal(e, "bisWtPos", 0.0));
    setUnisonMode(0, readInt(e, "bisUniMode", 0));
    setUnisonStack(0, readInt(e, "bisUniStack", 0));

    // Values stored straight into the LFO settings are each followed by updateLfoTiming(); rate
    // and phase go through their setters instead.
    for (int n = 0; n < 4; ++n)
    {
        const auto P = lfoPrefix(n);
        auto& l = lfoSettings[n];
        // The shape numbers match the switch in SynthVoice::evaluateLfos(), where 7 falls to the
        // default case and reads the drawn table.
        l.shape = std::clamp(readInt(e, (P + "Shape").toRawUTF8(), 0), 0, 7);
        updateLfoTiming();
        l.sync = readBool(e, (P + "Sync").toRawUTF8(), true);
        updateLfoTiming();
        setLfoRate(readReal(e, (P + "Hz").toRawUTF8(), 2.0), n);
        l.division = std::clamp(readInt(e, (P + "Div").toRawUTF8(), 4), 0, 10);
        updateLfoTiming();
        l.retrigger = readBool(e, (P + "Retrig").toRawUTF8(), true);
        updateLfoTiming();
        setLfoPhase(readReal(e, (P + "Phase").toRawUTF8(), 0.0), n);
    }
    for (int n = 0; n < 4; ++n)
    {
        const auto P = lfoPrefix(n);
        auto& l = lfoSettings[n];
        l.mode = std::clamp(readInt(e, (P + "Mode").toRawUTF8(), 0), 0, 1);
        updateLfoTiming();
        l.smoothing = std::clamp(readReal(e, (P + "Smooth").toRawUTF8(), 0.0), 0.0, 1.0);
        updateLfoTiming();
        // Absent text, or text with fewer than two usable points, leaves the LFO's curve as it
        // was.
        const auto points = parseCurvePoints(e.getStringAttribute(P + "Pts"));
        if (points.size() >= 2)
            setLfoCurve(points, n);
    }

    // Unlike the LFO curves, an empty point list is passed on, so each of the four responses is
    // set whatever the patch contains.
    for (int j = 0; j < 4; ++j)
        setResponseCurve(j, parseCurvePoints(e.getStringAttribute("bisExpr" + juce::String(j))));

    for (int o = 0; o < 2; ++o)
    {
        const juce::String P = o == 0 ? "bisA" : "bisB";
        // By default the first oscillator is on and the second is off, so a patch without these
        // attributes enables just one.
        setOscEnabled(o, readBool(e, (P + "On").toRawUTF8(), o == 0));
        setOscLevel(o, readReal(e, (P + "Lvl").toRawUTF8(), 1.0));
        setOscPan(o, readReal(e, (P + "Pan").toRawUTF8(), 0.0));
        setOscTuning(o, readInt(e, (P + "Oct").toRawUTF8(), 0), readInt(e, (P + "Semi").toRawUTF8(), 0),
                     readReal(e, (P + "Fine").toRawUTF8(), 0.0));
    }

    // The second oscillator follows the same order, shape first and then table. Its default shape
    // is 1, not 0.
    setOscShape(readInt(e, "bisBWave", 1), 1);
    readWave(1, "bisBWtKind", "bisBWtFactory", "bisBWtData", "bisBWtName");

    setWavetablePosition(1, readReal(e, "bisBWtPos", 0.0));
    setUnisonVoices(1, readInt(e, "bisBUnison", 1));
    setDetune(1, readReal(e, "bisBDetune", 25.0));
    setBlend(1, readReal(e, "bisBBlend", 0.75));
    setWidth(1, readReal(e, "bisBWidth", 1.0));

    for (int o = 0; o < 2; ++o)
    {
        const juce::String P = o == 0 ? "bisA" : "bisB";
        setUnisonFalloff(o, readReal(e, (P + "Falloff").toRawUTF8(), 0.0));
        setOscStartPhase(o, readReal(e, (P + "Phase").toRawUTF8(), 0.0));
        // The default here is 0.0, whereas bisPhaseRand, the setting without an oscillator letter,
        // defaults to 1.0.
        setOscPhaseRandom(o, readReal(e, (P + "PhaseRand").toRawUTF8(), 0.0));
    }

    setUnisonMode(1, readInt(e, "bisBUniMode", 0));
    setUnisonStack(1, readInt(e, "bisBUniStack", 0));
    // A missing bisSubOct gives -1, which the voice's pitch formula turns into 12 semitones down.
    setSub(readBool(e, "bisSubOn", false), readInt(e, "bisSubShape", 0), readInt(e, "bisSubOct", -1),
           readReal(e, "bisSubLvl", 0.5));
    setNoise(readBool(e, "bisNoiseOn", false), readInt(e, "bisNoiseColour", 0), readReal(e, "bisNoiseLvl", 0.3));
    // 15 sets all four bits that SynthVoice::render() tests: 1 and 2 for the oscillators, 4 for
    // the sub and 8 for the noise. By default each source therefore goes through the filter.
    setFilterRouting(readInt(e, "bisFRoute", 15));
    setSubPan(readReal(e, "bisSubPan", 0.0));
    setNoisePan(readReal(e, "bisNoisePan", 0.0));
    setWavetableSpread(0, readReal(e, "bisWtSpread", 0.0));
    setWavetableSpread(1, readReal(e, "bisBWtSpread", 0.0));
    setFilterKeyTrack(readReal(e, "bisFiltKey", 0.0));
    return true;
}

}  // namespace tq
