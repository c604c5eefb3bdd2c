/*
 * Looks up the fixed texts of a route and translates between a destination's stored value and its
 * dropdown id. The text functions share one table indexed by route kind, and a kind outside it is
 * clamped rather than rejected. The two id functions share a second table, so both directions
 * follow when it changes. Nothing here keeps state between calls.
 */
#include "voice/panel/RouteTexts.h"

#include <array>

namespace tq
{
namespace
{
// One route kind's three texts, held as pointers to string literals: they last for the whole
// program, and no juce::String is made until a text is asked for.
struct RouteTexts
{
    const char* description;
    const char* toggle;
    const char* knob;
};

// The position in the table is the route kind, so a row inserted or moved here shifts the texts of
// the kinds after it. The size 11 goes with the upper limit 10 in textsOf.
const RouteTexts routeTexts[11] = {
    { "LOUD - how loud you are, after the Input curve. The workhorse: volume, filter cutoff, pressure.",
      "Loudness (dB-mapped) drives MPE channel pressure.",
      "Lag on the Pressure output: low = tight dynamics, high = steady macro control." },
    { "OPEN - how open the sound is. Rises as a vowel opens up or the tone gets edge; a natural filter driver.",
      "Spectral brightness centroid (oo=0, ee=1) - the simple 1-D vowel dial. Use JAW+TONGUE for the true 2-D vowel space; all three are mappable at once.",
      "Lag on the Mouth/Slide output: low = fast vowel articulation, high = smooth sweeps." },
    { "JAW - jaw openness (F1): closed 'ee' to open 'ah'. Slow, deliberate shaping.",
      "LPC formant F1 - jaw openness, ABSOLUTE 250-900 Hz (formants don't follow pitch). Map to a bandpass over that range, KEYTRACK OFF. Pairs with TONGUE/F2 for the full vowel space.",
      "Lag on the Jaw output. Keep LOW - consonant identity lives in fast formant movement." },
    { "TONGUE - tongue front/back (F2): back 'oo' to front 'ee'. The vowel axis; good for wavetable or formant sweeps.",
      "LPC formant F2 - tongue front/back, ABSOLUTE 700-2500 Hz (formants don't follow pitch - that's why vowels survive a melody). Map to a bandpass sweeping that range, KEYTRACK OFF. With JAW on F1 (250-900 Hz) the two recreate the vowel space.",
      "Lag on the Tongue output. Keep LOW - consonant identity lives in fast formant movement." },
    { "NOISE - how much of the sound is air rather than tone: s, sh, f, whispers. Made to drive a noise oscillator's level.",
      "Voicelessness - breath, /s/ /sh/ /f/, anything loud but unpitched - drives CC2. Map CC2 to your synth's noise oscillator level; map it INVERTED to osc A/B level for a pitched<->noise crossfade.",
      "Lag on the Noise output: low = crisp consonant bursts, high = washy swells." },
    { "PITCH - your sung pitch as a position in your range, low to high, sent as a CC (the note itself is separate).",
      "Absolute register: where the performance sits between C2 and C6 (transpose applied). Map to anything that should follow how HIGH you are - brightness, width, sample morph.",
      "Lag on the Pitch route output." },
    { "GROWL - roughness and rasp in the voice. Distortion amount loves it.",
      "Period-doubling depth - vocal fry / false-fold growl. The tracker already measures it (it's what octave-error logic fights); map to ring-mod amount, FM depth or drive and SNARL.",
      "Lag on the Growl route output." },
    { "RESO - formant prominence: how focused and resonant the tone is.",
      "Formant prominence: pressed/twangy phonation = sharp resonances (high), breathy/relaxed = wide (low). Map to your formant filter resonance or the inverse-bed's notch gain - vowels get MORE pronounced exactly when you pronounce them more.",
      "Lag on the Reso output." },
    { "BEND - distance from the note's centre, signed: vibrato and scoops as a CC.",
      "How far the voice is bent from the note it is sounding, +/-2 semitones with the middle meaning in tune. Different from PITCH, which is absolute register: PITCH says you are on a low A, BEND says you are pulling it down a semitone. Vibrato, scoops and falls all become modulation without caring what note they happen on.",
      "Lag on the Bend output." },
    { "CLIP - how hard the input drives toward clipping; a grit detector.",
      "How hard you are driving the input into the ceiling - leaning into the mic as a performance gesture. Measured as the mean excess above a -3 dB knee rather than a clip count, so it rises smoothly instead of switching on. Our gain is floating point, so driving this parameter does NOT damage the recording: the take stays clean while the control reads hot. Map it to distortion drive or saturation.",
      "Lag on the Clip output." },
    { "PUNCH - attack strength: spikes on a hard onset, then decays.",
      "Plosive bursts - the release of /p/ /t/ /k/ - as an impulse. Detected by closure, then a broadband transient, then a return to silence: a fricative like /s/ is just as bright and just as unvoiced, and is rejected because it SUSTAINS rather than bursting. Map it to a transient shaper, distortion drive or filter envelope amount and sing \"puh puh puh\" for percussion with no drum programming. Set this route's record rate to Hard attacks or faster.",
      "How long each punch rings, 20 ms to 400 ms. An impulse has no meaningful lag-smoothing, so this slot is a decay rather than a Smooth: short is a click, long is a swell." },
};

// Clamping keeps the index inside the table: kind -1 gives the LOUD row and kind 11 the PUNCH row,
// instead of a read outside the array.
const RouteTexts& textsOf (int kind)
{
    return routeTexts[juce::jlimit (0, 10, kind)];
}

// The index plus one is the dropdown id: value -1 has id 1, 74 has id 2, 1 has id 3 and 76 has id
// 10. Reordering the values changes which destination an id stores.
constexpr std::array<int, 10> destinationValues { -1, 74, 1, 2, 3, 11, 16, 10, 75, 76 };
} // namespace

juce::String routeKindDescription (int kind) { return juce::String::fromUTF8 (textsOf (kind).description); }
juce::String routeToggleTooltip (int kind) { return juce::String::fromUTF8 (textsOf (kind).toggle); }
juce::String routeSmoothTooltip (int kind) { return juce::String::fromUTF8 (textsOf (kind).knob); }

juce::String routeRowTooltip (int kind)
{
    return routeKindDescription (kind) + "\n\nThe dropdown swaps which signal drives this row.";
}

// Searches for the value and returns its position plus one, so CC 11 at index 5 gives id 6. A
// value missing from the table, such as CC 20, falls through to id 10, which is also the id of 76.
int routeDestinationIdForCc (int cc)
{
    for (size_t i = 0; i < destinationValues.size(); ++i)
        if (destinationValues[i] == cc)
            return static_cast<int> (i) + 1;
    return 10;
}

// Ids 1 to 9 index the table; id 10 and ids outside the range, 0 included, give 76. The range is
// tested before the cast, because id - 1 would wrap to a huge index for an id of 0. CC 20, shown
// as id 10, comes back as 76 once that id is stored.
int routeCcForDestinationId (int id)
{
    return id >= 1 && id <= 9 ? destinationValues[static_cast<size_t> (id - 1)] : 76;
}

juce::String routeDestinationName (int cc)
{
    // The sign is tested first, so a negative value reads as pressure and the default branch only
    // builds names from numbers of 0 or more.
    if (cc < 0)
        return "Pressure (Z)";
    switch (cc)
    {
        case 1: return "CC1 Mod";
        case 2: return "CC2 Breath";
        case 10: return "CC10 Pan";
        case 74: return "Slide CC74 (Y)";
        default: return "CC" + juce::String (cc);
    }
}

// Pressure fails the first test because it is stored as a negative value; CC 0 and CC 76 pass all
// three.
bool isLearnableDestination (int cc) { return cc >= 0 && cc != 74 && cc != 10; }

} // namespace tq
