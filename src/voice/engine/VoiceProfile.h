#pragma once

// How one singer's voice looks to the analyser: the room's floor, the loudest level, and per
// vowel the formants, their spread, brightness, resonance, fundamental and the mean envelope
// shape at a low and a high pitch. Stored as the "VoiceProfile" element.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace tq
{

struct VoiceShapeRegister
{
    float shape[16] = {};  // unit length
    float f0 = 0.0f;       // Hz
    std::int32_t reps = 0;
};

struct VoiceVowelSlot
{
    VoiceShapeRegister registers[2];  // 0 low notes, 1 high notes
    float f1 = 0.0f, f2 = 0.0f;        // Hz, medians over the holds
    float f1Spread = 0.0f, f2Spread = 0.0f;
    float brightness = 0.0f, reso = 0.0f;
    float f0 = 0.0f;
    std::int32_t reps = 0;             // accepted holds

    bool isMeasured() const noexcept { return reps > 0 && f1 > 0.0f && f2 > 0.0f; }
};

struct VoiceProfile
{
    static constexpr int kVowels = 5;  // OO, OH, AH, EH, EE

    VoiceVowelSlot vowels[kVowels];
    juce::String name;
    float noiseFloorDb = -100.0f;
    float quietPeakDb = 0.0f;
    float loudPeakDb = 0.0f;
    bool haveLevels = false;
    float gateOnDb = 0.0f, gateOffDb = 0.0f;
    float loudFloorDb = 0.0f;
    float inputGainDb = 999.0f;  // 999: not set
    bool haveChain = false;
    float pitchLoNote = 0.0f, pitchHiNote = 0.0f;

    void moveAssign(VoiceProfile& other) noexcept;
    bool hasAllVowels() const noexcept;
};

// Profile slot order.
const char* vowelName(int index) noexcept;
// "as in b-OO-t" ...; the index is clamped to 0..4.
juce::String vowelExampleText(int index);

std::unique_ptr<juce::XmlElement> saveVoiceProfile(const VoiceProfile& profile);
// Reads into an existing profile: missing attributes read as the defaults, vowels and shape
// values the element does not give keep theirs.
void loadVoiceProfile(VoiceProfile& profile, const juce::XmlElement& element);

// Position of a between b and c on a log scale, 0..1.
float logRatio01(float a, float b, float c) noexcept;

}  // namespace tq
