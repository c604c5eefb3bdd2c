/*
 * Translates between the synth's parameters and the controls of its panel, in both directions. For
 * drawing, a knob id is turned into a label, a value text and a normalised position read from the
 * synth; for input, drags, resets and menu results are turned into setter calls on it. A knob drag
 * begins with a snapshot of the stepped values, which each later drag call needs back. Nothing is
 * stored here, so the synth remains the one place where values live. The oscillator knobs and
 * their texts work on oscillator 0.
 */
#include "instruments/panels/SynthPanelControls.h"

#include <cmath>

namespace tq
{

using namespace synthpanel;

namespace
{
juce::String percentText(double v) { return juce::String(static_cast<int>(v * 100.0)) + "%"; }
double clampd(double v, double lo, double hi) { return std::clamp(v, lo, hi); }
}  // namespace

juce::String synthOscShapeName(int shape)
{
    static const char* const names[] = { "Sine", "Saw", "Triangle", "Square", "Pulse" };
    return names[std::clamp(shape, 0, 4)];
}

juce::String synthKnobLabel(int id)
{
    // Indexed directly by knob id, so the order must follow the ids from wave to mix; a knob
    // inserted among them needs its label at the same place.
    static const char* const labels[] = { "WAVE",   "OCT",  "SEMI", "LEVEL", "PHASE", "RAND",  "VOICES", "DETUNE",
                                          "BLEND",  "WIDTH", "ATK", "HOLD",  "DEC",   "SUS",   "REL",    "CUTOFF",
                                          "RES",    "DRIVE", "MIX" };
    if (id >= 0 && id <= mix)
        return labels[id];
    if (id >= macro1 && id <= macro4)
        return "MACRO " + juce::String(id - macro1 + 1);
    return id == glide ? "GLIDE" : "";
}

juce::String synthKnobValueText(const BuiltInSynth& s, int id)
{
    const auto& a = s.getOscSettings(0);
    switch (id)
    {
        case wave: return synthOscShapeName(s.getOscShape(0));
        case octave: return signedNumberText(s.getOctave());
        case semitone: return signedNumberText(s.getSemitone());
        case level:
            // The level goes down to -60 dB, and its lowest decibel reads as silence.
            return s.getLevel() <= -59.0f ? juce::String("-inf") : juce::String(s.getLevel(), 1) + " dB";
        case phase: return juce::String(static_cast<int>(s.getPhase() * 360.0)) + juce::String::fromUTF8("\xc2\xb0");
        case randomness: return percentText(s.getPhaseRandom());
        // The explicit load takes a plain number out of the atomic setting for the text.
        case voices: return juce::String(a.unisonVoices.load());
        case detune: return juce::String(static_cast<int>(a.detune.load())) + " ct";
        case blend: return percentText(a.blend);
        case width: return percentText(a.width);
        case attack: return panelTimeText(s.getAttack());
        case hold: return panelTimeText(s.getHold());
        case decay: return panelTimeText(s.getDecay());
        case sustain: return percentText(s.getSustain());
        case release: return panelTimeText(s.getRelease());
        case cutoff:
        {
            const double hz = s.getFilterCutoff();
            return hz >= 1000.0 ? juce::String(hz / 1000.0, 1) + " kHz" : juce::String(static_cast<int>(hz)) + " Hz";
        }
        case resonance: return percentText(s.getFilterResonance());
        case drive: return percentText(s.getFilterDrive());
        case mix: return percentText(s.getFilterMix());
        case glide:
            return s.getGlide() < 0.001 ? juce::String("Off")
                                        : juce::String(static_cast<int>(s.getGlide() * 1000.0)) + " ms";
        default: break;
    }
    if (id >= macro1 && id <= macro4)
        return percentText(s.getMacro(id - macro1));
    return {};
}

// Returns where the value lies in its knob's range, using the same limits as the drag code, so a
// changed range has to be changed in both. The result is not clamped here.
float synthKnobNorm(const BuiltInSynth& s, int id)
{
    const auto& a = s.getOscSettings(0);
    // The square root gives short times more of the knob's travel: of the 32 s range, 0.5 s sits
    // at 0.125 and 8 s already at 0.5.
    auto timeNorm = [](double t) { return std::sqrt(std::max(t, 0.0) / 32.0); };
    double v = 0.0;
    switch (id)
    {
        case wave: v = s.getOscShape(0) / 4.0; break;
        case octave: v = (s.getOctave() + 3) / 6.0; break;
        case semitone: v = (s.getSemitone() + 24) / 48.0; break;
        // The range -60 to 6 dB spans 66, so the reset value of -8 dB sits at 52 / 66, about 0.79.
        case level: v = (s.getLevel() + 60.0) / 66.0; break;
        case phase: v = s.getPhase(); break;
        case randomness: v = s.getPhaseRandom(); break;
        case voices: v = (a.unisonVoices - 1) / 6.0; break;
        case detune: v = a.detune / 100.0; break;
        case blend: v = a.blend; break;
        case width: v = a.width; break;
        case attack: v = timeNorm(s.getAttack()); break;
        case hold: v = timeNorm(s.getHold()); break;
        case decay: v = timeNorm(s.getDecay()); break;
        case sustain: v = s.getSustain(); break;
        case release: v = timeNorm(s.getRelease()); break;
        // Logarithmic from 20 Hz to 20 kHz, a ratio of 1000: each factor of ten takes a third of
        // the travel, so 200 Hz is at 0.33 and 2 kHz at 0.67. The cutoff must be above zero.
        case cutoff: v = std::log(s.getFilterCutoff() / 20.0) / std::log(1000.0); break;
        case resonance: v = s.getFilterResonance(); break;
        case drive: v = s.getFilterDrive(); break;
        case mix: v = s.getFilterMix(); break;
        case glide: v = std::sqrt(std::max(s.getGlide(), 0.0) / 2.0); break;
        default: v = (id >= macro1 && id <= macro4) ? s.getMacro(id - macro1) : 0.0; break;
    }
    return static_cast<float>(v);
}

int synthKnobDestination(int id)
{
    switch (id)
    {
        case level: return moddst::level;
        case detune: return moddst::detuneA;
        case blend: return moddst::blendA;
        case width: return moddst::widthA;
        case cutoff: return moddst::cutoff;
        case resonance: return moddst::resonance;
        case drive: return moddst::drive;
        case mix: return moddst::filterMix;
        // Knobs without a modulation destination, such as the envelope times and macros, give -1,
        // which callers must test before using it as a destination.
        default: return -1;
    }
}

juce::String synthDestinationName(int d)
{
    // Indexed by destination number, so the order must match moddst, and moddst::count must not
    // exceed the 24 names listed.
    static const char* const names[] = { "Cutoff",      "Resonance",   "Drive",      "Detune",    "Blend",
                                         "Width",       "Level",       "Filter Mix", "WT Position", "WT Position B",
                                         "Detune B",    "Level A",     "Level B",    "Sub Level", "Noise Level",
                                         "Pan A",       "Pan B",       "Voice Pan",  "Sub Pan",   "Noise Pan",
                                         "Blend B",     "Width B",     "Pitch A",    "Pitch B" };
    return d >= 0 && d < moddst::count ? juce::String(names[d]) : juce::String("Filter Mix");
}

juce::String synthSourceName(int s)
{
    static const char* const names[] = { "Macro 1",  "Macro 2",    "Macro 3", "Macro 4", "Velocity", "Pressure",
                                         "Slide",    "Filter Env", "LFO",     "LFO 2",   "LFO 3",    "LFO 4" };
    return s >= 0 && s < 12 ? juce::String(names[s]) : juce::String("Filter Env");
}

juce::Colour synthSourceColour(int s)
{
    if (s >= modsrc::macro1 && s <= modsrc::macro4)
        return juce::Colour(0xffec4899);
    switch (s)
    {
        case modsrc::velocity: return juce::Colour(0xffeab308);
        case modsrc::pressure: return juce::Colour(0xfff97316);
        case modsrc::slide: return juce::Colour(0xff8b5cf6);
        // The filter envelope and the LFOs share this colour, as does any unknown source.
        default: return juce::Colour(0xff38bdf8);
    }
}

SynthKnobDragStart takeKnobDragStart(const BuiltInSynth& s, float y)
{
    // Only the stepped parameters are recorded. They are recomputed from the start value and the
    // whole travel, because a small movement alone would round to no step at all.
    SynthKnobDragStart d;
    d.startY = y;
    d.shape = s.getOscShape(0);
    d.octave = s.getOctave();
    d.semitone = s.getSemitone();
    d.voices = s.getOscSettings(0).unisonVoices;
    return d;
}

// Two measures of movement are used: up is the total travel since the press and is added to the
// start values, while dy is the movement since the last call and is added to the current value.
// Swapping them would make stepped knobs stick and continuous ones run away.
void applySynthKnobDrag(BuiltInSynth& s, int id, const SynthKnobDragStart& st, float dy, float up)
{
    const auto& a = s.getOscSettings(0);
    // Truncates towards zero, so nothing changes until a full step is travelled either way: at 25
    // per step, 24 gives 0, 60 gives 2 and -30 gives -1.
    auto steps = [up](float per) { return static_cast<int>(up / per); };
    // The step grows with the time itself, for fine control of short times. From 0.1 s a movement
    // of 1 gives 0.1021 s. The constant part lets the value leave 0, where the proportional part
    // is zero.
    auto timeStep = [dy](double t) { return clampd(t + dy * t * 0.02 + dy * 0.0001, 0.0, 32.0); };
    switch (id)
    {
        // Wraps round in both directions. The remainder of a negative number is negative in C++,
        // hence the added 5: one step down from shape 0 gives -1, then 4, the pulse.
        case wave: s.setOscShape(((st.shape + steps(30.0f)) % 5 + 5) % 5, 0); break;
        case octave: s.setOctave(std::clamp(st.octave + steps(25.0f), -3, 3)); break;
        case semitone: s.setSemitone(std::clamp(st.semitone + steps(12.0f), -24, 24)); break;
        case level: s.setLevel(static_cast<float>(clampd(s.getLevel() + dy * 0.3, -60.0, 6.0))); break;
        case phase: s.setPhase(clampd(s.getPhase() + dy * 0.003, 0.0, 1.0)); break;
        case randomness: s.setPhaseRandom(clampd(s.getPhaseRandom() + dy * 0.005, 0.0, 1.0)); break;
        case voices: s.setUnisonVoices(0, st.voices + steps(25.0f)); break;
        case detune: s.setDetune(0, clampd(a.detune + dy * 0.5, 0.0, 100.0)); break;
        case blend: s.setBlend(0, clampd(a.blend + dy * 0.005, 0.0, 1.0)); break;
        case width: s.setWidth(0, clampd(a.width + dy * 0.005, 0.0, 1.0)); break;
        case attack: s.setAttack(timeStep(s.getAttack())); break;
        case hold: s.setHold(timeStep(s.getHold())); break;
        case decay: s.setDecay(timeStep(s.getDecay())); break;
        case release: s.setRelease(timeStep(s.getRelease())); break;
        case sustain: s.setSustain(clampd(s.getSustain() + dy * 0.005, 0.0, 1.0)); break;
        // Steps in the logarithm, so equal movement gives an equal pitch interval: each unit
        // multiplies the cutoff by about 1.03, at 100 Hz as at 10 kHz.
        case cutoff: s.setFilterCutoff(std::exp(std::log(s.getFilterCutoff()) + dy * 0.03)); break;
        case resonance: s.setFilterResonance(s.getFilterResonance() + dy * 0.005); break;
        case drive: s.setFilterDrive(s.getFilterDrive() + dy * 0.005); break;
        case mix: s.setFilterMix(clampd(s.getFilterMix() + dy * 0.005, 0.0, 1.0)); break;
        case glide: s.setGlide(clampd(s.getGlide() + dy * 0.008, 0.0, 2.0)); break;
        default:
            if (id >= macro1 && id <= macro4)
                s.setMacro(id - macro1, clampd(s.getMacro(id - macro1) + dy * 0.005, 0.0, 1.0));
            break;
    }
}

void resetSynthKnob(BuiltInSynth& s, int id)
{
    switch (id)
    {
        case wave: s.setOscShape(0, 0); break;
        case octave: s.setOctave(0); break;
        case semitone: s.setSemitone(0); break;
        case level: s.setLevel(-8.0f); break;
        case phase: s.setPhase(0.0); break;
        case randomness: s.setPhaseRandom(1.0); break;
        case voices: s.setUnisonVoices(0, 1); break;
        case detune: s.setDetune(0, 25.0); break;
        case blend: s.setBlend(0, 0.75); break;
        case width: s.setWidth(0, 1.0); break;
        case attack: s.setAttack(0.005); break;
        case hold: s.setHold(0.0); break;
        case decay: s.setDecay(0.1); break;
        case sustain: s.setSustain(0.7); break;
        case release: s.setRelease(0.05); break;
        case cutoff: s.setFilterCutoff(20000.0); break;
        case resonance: s.setFilterResonance(0.0); break;
        case drive: s.setFilterDrive(0.0); break;
        case mix: s.setFilterMix(1.0); break;
        case glide: s.setGlide(0.0); break;
        default:
            if (id >= macro1 && id <= macro4)
                s.setMacro(id - macro1, 0.0);
            break;
    }
}

// The end handle is where the curve shows its amount: the right 30% for most pads, but the left
// 30% for the velocity pad, whose curve starts at 1 - amount and always ends at 1.
bool isPadEndHandle(int pad, const juce::Rectangle<float>& r, float x)
{
    const float rel = (x - r.getX()) / std::max(r.getWidth(), 1.0f);
    return pad == 3 ? rel < 0.3f : rel > 0.7f;
}

void applySynthPadDrag(BuiltInSynth& s, int pad, bool endHandle, const juce::Rectangle<float>& r, float x, float y)
{
    // Pointer height within the pad's 6-unit margin, 1 at the top and 0 at the bottom. In a pad
    // 112 high, 56 below its top gives 0.5.
    const double u = clampd(1.0 - (y - r.getY() - 6.0) / (r.getHeight() - 12.0), 0.0, 1.0);
    const double t = (x - r.getX() - 6.0) / (r.getWidth() - 12.0);
    // Keeping t between 0.02 and 0.98 makes the logarithm finite and never zero, since it is used
    // as a divisor below.
    const double lt = std::log(clampd(t, 0.02, 0.98));
    if (pad == 0 || pad == 1)
    {
        if (endHandle)
        {
            pad == 0 ? s.setPressureToCutoff(u) : s.setSlideToCutoff(u);
            return;
        }
        const double amount = pad == 0 ? s.getPressureToCutoff() : s.getSlideToCutoff();
        // With almost no amount the curve is flat, and no exponent could bring it to the pointer.
        if (amount <= 0.02)
            return;
        // Solves t^p * amount = u for p, so that the curve passes under the pointer. With amount
        // 0.8, u = 0.2 and t = 0.5 the ratio is 0.25 and p is 2. A pointer above the amount is
        // treated as a ratio of 0.999 and ends at the lowest exponent, 0.3.
        const double p = clampd(std::log(clampd(u / std::max(amount, 0.02), 0.01, 0.999)) / lt, 0.3, 3.5);
        pad == 0 ? s.setPressureCurve(p) : s.setSlideCurve(p);
    }
    else if (pad == 2)
        s.setPan(u * 2.0 - 1.0);
    else if (pad == 3)
    {
        if (endHandle)
        {
            // The curve's left end lies at 1 - amount, so dragging it up lowers the velocity's
            // influence.
            s.setVelocityAmount(1.0 - u);
            return;
        }
        const double amount = s.getVelocityAmount();
        if (amount <= 0.02)
            return;
        // Undoes the velocity curve 1 - (1 - t^p) * amount to find t^p. With amount 1, u = 0.25
        // and t = 0.5, e is 0.25 and the exponent 2. A pointer below the lowest reachable point
        // makes e zero or negative, which has no logarithm, so the curve is then left as it is.
        const double e = 1.0 - (1.0 - u) / amount;
        if (e > 0.001 && e < 0.999)
            s.setVelocityCurve(clampd(std::log(e) / lt, 0.3, 3.5));
    }
}

void resetSynthPad(BuiltInSynth& s, int pad)
{
    switch (pad)
    {
        case 0: s.setPressureToCutoff(1.0); s.setPressureCurve(1.0); break;
        case 1: s.setSlideToCutoff(1.0); s.setSlideCurve(1.0); break;
        case 2: s.setPan(0.0); break;
        case 3: s.setVelocityAmount(1.0); s.setVelocityCurve(1.0); break;
        default: break;
    }
}

void applyReleaseCurveDrag(BuiltInSynth& s, float graphTop, float graphHeight, float y)
{
    const double bottom = double(graphTop) + graphHeight;
    // Height above the graph's bottom as a fraction of the drawable height. The minimum of 8 keeps
    // the divisor positive in a very small graph.
    const double h = (bottom - y) / std::max(double(graphHeight) - 4.0, 8.0);
    // Height is taken relative to the sustain level, where the release starts; the floor of 0.02
    // avoids dividing by a zero sustain.
    const double q = clampd(h, 0.001, 0.999) / std::max(s.getSustain(), 0.02);
    // Finds the exponent that turns 0.5 into q. With sustain 0.8 and the pointer at 0.2, q is 0.25
    // and the curve 2; q = 0.5 gives a straight 1. The clamp limits the curve to about 0.03 to
    // 5.6.
    s.setReleaseCurve(std::log(clampd(q, 0.02, 0.98)) / std::log(0.5));
}

void applySynthSettingsMenuResult(BuiltInSynth& s, int result)
{
    // Results 100 to 106 index this table, so entries and menu ids must change together. Results
    // 120 and 121 instead move the current tuning by half a hertz, within 400 to 480 Hz.
    static const double tunings[] = { 415.0, 430.539, 432.0, 435.0, 440.0, 442.0, 444.0 };
    if (result == 1)
        s.initializePatch();
    else if (result == 2)
    {
        // The same defaults that resetSynthPad gives the four pads one by one; keep the two in
        // step.
        s.setPressureToCutoff(1.0);
        s.setPressureCurve(1.0);
        s.setSlideToCutoff(1.0);
        s.setSlideCurve(1.0);
        s.setPan(0.0);
        s.setVelocityAmount(1.0);
        s.setVelocityCurve(1.0);
    }
    else if (result >= 100 && result <= 106)
        s.setTuneHz(tunings[result - 100]);
    else if (result == 120 || result == 121)
        s.setTuneHz(clampd(s.getTuneHz() + (result == 120 ? -0.5 : 0.5), 400.0, 480.0));
}

bool applySynthRouteMenuResult(BuiltInSynth& s, int result, int destination, int source)
{
    // Results below 1000 add a route at amount 0.5: 200 to 299 choose a destination for the given
    // source, 100 to 199 a source for the given destination. A negative source or destination
    // blocks its own group, and other results change nothing.
    if (result < 1000)
    {
        if (result >= 200 && result <= 299 && source >= 0)
            s.setModRoute(source, result - 200, 0.5, false);
        else if (result >= 100 && result <= 199 && destination >= 0)
            s.setModRoute(result - 100, destination, 0.5, false);
        return true;
    }
    // Existing routes are coded as 1000 + 10 * route + action: 1023 is route 2, action 3, which
    // inverts its amount. False is returned when that route does not exist.
    const int r = (result - 1000) / 10, action = (result - 1000) % 10;
    if (r < 0 || r >= s.getNumModRoutes())
        return false;
    const auto route = s.getModRoute(r);
    // The preset amounts keep the route's direction: choosing 50% on a route at -0.3 gives -0.5.
    // An amount of zero counts as positive.
    const double sign = route.amount < 0.0 ? -1.0 : 1.0;
    switch (action)
    {
        case 1: s.removeModRoute(r); break;
        case 2: s.setModRouteBipolar(r, ! route.bipolar); break;
        case 3: s.setModRouteAmount(r, -route.amount); break;
        case 4: s.setModRouteAmount(r, 0.25 * sign); break;
        case 5: s.setModRouteAmount(r, 0.5 * sign); break;
        case 6: s.setModRouteAmount(r, 1.0 * sign); break;
        case 7: s.setModRouteEnabled(r, ! route.enabled); break;
        default: break;
    }
    return true;
}

juce::String synthRouteTitle(const BuiltInSynth& s, int route, const juce::String& name)
{
    const auto& r = s.getModRoute(route);
    // A bipolar route at 0.5 that is switched off reads "name  (50%, bi, off)".
    return name + "  (" + juce::String(juce::roundToInt(r.amount * 100.0)) + "%" + (r.bipolar ? ", bi" : "")
           + (r.enabled ? "" : ", off") + ")";
}

juce::String synthVelocityTargetsText(const BuiltInSynth& s)
{
    // Counts the velocity's targets and remembers the first one, which is the one named if it
    // stays the only one.
    int n = 0, destination = moddst::cutoff;
    for (int i = 0; i < s.getNumModRoutes(); ++i)
        if (s.getModRoute(i).enabled && s.getModRoute(i).source == modsrc::velocity)
        {
            if (n == 0)
                destination = s.getModRoute(i).destination;
            ++n;
        }
    // Velocity also has a direct amount to the cutoff outside the route list, and it counts as a
    // target of its own. Together with one enabled velocity route the text is therefore "-> 2
    // TARGETS", even if that route goes to the cutoff too.
    if (s.getVelocityToCutoff() > 0.000001)
    {
        if (n == 0)
            destination = moddst::cutoff;
        ++n;
    }
    if (n == 0)
        return "NOT MAPPED";
    if (n == 1)
        return "-> " + synthDestinationName(destination).toUpperCase();
    return "-> " + juce::String(n) + " TARGETS";
}

}  // namespace tq
