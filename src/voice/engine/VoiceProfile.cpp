/*
 * Copies a VoiceProfile, saves it to XML and loads it back, and supplies the vowel names and texts
 * that the calibration shows. Saving and loading walk the same two tables of member pointers, so a
 * row added to a table is both written and read. Vowels are matched by their order in the XML;
 * their name attribute is written but not read back.
 */
#include "voice/engine/VoiceProfile.h"

#include "voice/engine/VoiceXmlNumbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tq
{

// The name is swapped and the rest is copied, so other keeps its numbers and receives the old
// name. A field added to the profile needs a line here too, or VoiceCalibration::reset() would
// leave its previous value in place.
void VoiceProfile::moveAssign(VoiceProfile& other) noexcept
{
    for (int i = 0; i < kVowels; ++i)
        vowels[i] = other.vowels[i];
    name.swapWith(other.name);
    noiseFloorDb = other.noiseFloorDb;
    quietPeakDb = other.quietPeakDb;
    loudPeakDb = other.loudPeakDb;
    haveLevels = other.haveLevels;
    gateOnDb = other.gateOnDb;
    gateOffDb = other.gateOffDb;
    loudFloorDb = other.loudFloorDb;
    inputGainDb = other.inputGainDb;
    haveChain = other.haveChain;
    pitchLoNote = other.pitchLoNote;
    pitchHiNote = other.pitchHiNote;
}

bool VoiceProfile::hasAllVowels() const noexcept
{
    return std::all_of(std::begin(vowels), std::end(vowels), [](const VoiceVowelSlot& v) { return v.isMeasured(); });
}

const char* vowelName(int index) noexcept
{
    // The order is that of the profile's vowel slots. Indexes outside it are clamped, so -1 gives
    // OO and 7 gives EE.
    static const char* const names[] = { "OO", "OH", "AH", "EH", "EE" };
    return names[std::clamp(index, 0, 4)];
}

juce::String vowelExampleText(int index)
{
    static const char* const examples[] = { "as in b-OO-t", "as in b-OA-t", "as in f-A-ther", "as in b-E-d", "as in b-EE-t" };
    return examples[std::clamp(index, 0, 4)];
}

float logRatio01(float a, float b, float c) noexcept
{
    if (!(a > 0.0f && b > 0.0f))
        return 0.0f;
    // Where a lies between b (0) and c (1) on a log scale: a = 400, b = 200, c = 800 gives log 2 /
    // log 4 = 0.5. The 1.01 floor keeps the divisor above zero when c is not above b.
    const float v = std::log(a / b) / std::log(std::max(c / b, 1.01f));
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

namespace
{
const char* boolText(bool b)
{
    return b ? "1" : "0";
}

// The profile's attributes after "name", in the order they are written; a missing number reads
// as `missing`, a missing flag as false.
struct ProfileField
{
    const char* name;
    // Each row sets exactly one of number and flag; saving and loading test number and otherwise
    // follow flag, so a row with neither would dereference null.
    float VoiceProfile::*number;
    bool VoiceProfile::*flag;
    float missing;
};
const ProfileField kProfileFields[] = {
    { "noiseFloorDb", &VoiceProfile::noiseFloorDb, nullptr, -100.0f },
    { "quietPeakDb", &VoiceProfile::quietPeakDb, nullptr, 0.0f },
    { "loudPeakDb", &VoiceProfile::loudPeakDb, nullptr, 0.0f },
    { "haveLevels", nullptr, &VoiceProfile::haveLevels, 0.0f },
    { "gateOnDb", &VoiceProfile::gateOnDb, nullptr, 0.0f },
    { "gateOffDb", &VoiceProfile::gateOffDb, nullptr, 0.0f },
    { "loudFloorDb", &VoiceProfile::loudFloorDb, nullptr, 0.0f },
    { "inputGainDb", &VoiceProfile::inputGainDb, nullptr, 999.0f },
    { "haveChain", nullptr, &VoiceProfile::haveChain, 0.0f },
    { "pitchLoNote", &VoiceProfile::pitchLoNote, nullptr, 0.0f },
    { "pitchHiNote", &VoiceProfile::pitchHiNote, nullptr, 0.0f },
};

struct VowelField
{
    const char* name;
    float VoiceVowelSlot::*number;
};
const VowelField kVowelFields[] = { { "f1", &VoiceVowelSlot::f1 },
                                    { "f2", &VoiceVowelSlot::f2 },
                                    { "f1Spread", &VoiceVowelSlot::f1Spread },
                                    { "f2Spread", &VoiceVowelSlot::f2Spread },
                                    { "brightness", &VoiceVowelSlot::brightness },
                                    { "reso", &VoiceVowelSlot::reso },
                                    { "f0", &VoiceVowelSlot::f0 } };

// Three outcomes: an absent attribute sets `missing`, a readable one sets its value, and an
// unreadable one leaves the field as it was. readInt and readBool follow the same pattern.
void readFloat(const juce::XmlElement& e, const char* name, float& field, float missing)
{
    if (!e.hasAttribute(name))
        field = missing;
    else if (const auto v = readVoiceFloat(e, name))
        field = *v;
}

void readInt(const juce::XmlElement& e, const char* name, std::int32_t& field, std::int32_t missing)
{
    if (!e.hasAttribute(name))
        field = missing;
    else if (const auto v = readVoiceInt(e, name))
        field = *v;
}

void readBool(const juce::XmlElement& e, const char* name, bool& field)
{
    if (!e.hasAttribute(name))
        field = false;
    else if (const auto v = readVoiceInt(e, name))
        field = *v != 0;
}
}  // namespace

std::unique_ptr<juce::XmlElement> saveVoiceProfile(const VoiceProfile& p)
{
    auto e = std::make_unique<juce::XmlElement>("VoiceProfile");
    e->setAttribute("name", p.name);
    for (const auto& f : kProfileFields)
        e->setAttribute(f.name, f.number != nullptr ? formatVoiceFloat(p.*f.number) : juce::String(boolText(p.*f.flag)));
    for (int i = 0; i < VoiceProfile::kVowels; ++i)
    {
        const auto& v = p.vowels[i];
        auto* ve = e->createNewChildElement("Vowel");
        ve->setAttribute("name", vowelName(i));
        for (const auto& f : kVowelFields)
            ve->setAttribute(f.name, formatVoiceFloat(v.*f.number));
        ve->setAttribute("reps", juce::String(v.reps));
        for (int g = 0; g < 2; ++g)
        {
            const auto& r = v.registers[g];
            // Registers without a hold or a pitch are left out; the negated test also catches a
            // NaN f0.
            if (r.reps <= 0 || !(r.f0 > 0.0f))
                continue;
            auto* se = ve->createNewChildElement("Shape");
            se->setAttribute("reg", g);
            se->setAttribute("f0", formatVoiceFloat(r.f0));
            se->setAttribute("reps", juce::String(r.reps));
            juce::StringArray values;
            for (const float x : r.shape)
                values.add(formatVoiceFloat(x));
            se->setAttribute("v", values.joinIntoString(" "));
        }
    }
    return e;
}

// Writes over p in place. Vowel slots and registers that have no element in the XML keep what p
// held, so pass a fresh profile when nothing old should remain.
void loadVoiceProfile(VoiceProfile& p, const juce::XmlElement& e)
{
    p.name = e.getStringAttribute("name");
    for (const auto& f : kProfileFields)
    {
        if (f.number != nullptr)
            readFloat(e, f.name, p.*f.number, f.missing);
        else
            readBool(e, f.name, p.*f.flag);
    }

    int slot = 0;
    for (auto* ve : e.getChildWithTagNameIterator("Vowel"))
    {
        // Further Vowel elements are ignored once the slots are full.
        if (slot >= VoiceProfile::kVowels)
            break;
        auto& v = p.vowels[slot++];
        for (const auto& f : kVowelFields)
            readFloat(*ve, f.name, v.*f.number, 0.0f);
        readInt(*ve, "reps", v.reps, 0);
        for (auto* se : ve->getChildWithTagNameIterator("Shape"))
        {
            std::int32_t reg = 0;
            readInt(*se, "reg", reg, 0);
            // A missing reg counts as 0 and a value such as 5 becomes 1, so the index stays inside
            // the two registers.
            auto& r = v.registers[std::clamp(reg, 0, 1)];
            readFloat(*se, "f0", r.f0, 0.0f);
            readInt(*se, "reps", r.reps, 0);
            juce::StringArray values;
            values.addTokens(se->getStringAttribute("v"), " ", "");
            // Doubled spaces would otherwise yield empty tokens and shift the later values to
            // wrong positions.
            values.removeEmptyStrings();
            for (int k = 0; k < std::min(values.size(), 16); ++k)
            {
                // An unreadable value keeps the old entry at k without moving the ones after it; a
                // list shorter than 16 leaves the tail unchanged.
                if (const auto x = parseVoiceFloat(values[k]))
                    r.shape[k] = *x;
            }
        }
    }
}

}  // namespace tq
