/*
 * Supplies the small shared pieces of the calibration page: a bounded level history for each take,
 * the fixed wording of cards and steps, and conversions between notes, frequencies and decibels.
 * The text lookups return an entry for every index instead of failing, so callers need no range
 * check of their own.
 */
#include "voice/calibration/CalibrationState.h"
#include "model/NoteSpelling.h"

#include <algorithm>
#include <cmath>

namespace tq
{

// Fills from the front until 110 levels are held, then drops the oldest for each new one. The
// first count entries therefore stay in arrival order and count stops at 110.
void CalibrationTake::append (float level) noexcept
{
    if (count < calibrationLevelWindow)
    {
        levels[static_cast<size_t> (count++)] = level;
        return;
    }
    // Rotating by one carries the oldest level to the back, where the next line overwrites it.
    // Nothing is allocated, which suits the noexcept.
    std::rotate (levels.begin(), levels.begin() + 1, levels.end());
    levels.back() = level;
}

void CalibrationTake::clear()
{
    levels.fill (0.0f);
    count = 0;
    done = false;
    text.clear();
    levelDb = 0.0f;
}

int CalibrationState::doneHolds() const noexcept
{
    return static_cast<int> (std::count_if (holds.begin(), holds.end(), [] (const VowelHold& h) { return h.done; }));
}

const CalibrationCardInfo& calibrationCardInfo (int card) noexcept
{
    static const CalibrationCardInfo cards[numCalibrationCards] = {
        { "VOLUME", "Your room, your quietest real note and your loudest. Sets both gates and the Loudness Range.", 3 },
        { "PITCH", "Two short recordings: your lowest note, then your highest. Sets the range the tracker trusts.", 2 },
        { "VOWELS", "One pass through all five vowels, low then high. Sets your own F1/F2 span so the vowel map is "
                    "yours rather than a population average.", 1 },
    };
    // The table is static, so the returned reference stays valid for as long as the program runs.
    return cards[std::clamp (card, 0, numCalibrationCards - 1)];
}

namespace
{
struct StepText
{
    const char* title;
    const char* prompt;
};

const StepText kVolumeSteps[] = {
    { "Record your room", "Silence, a few seconds." },
    { "Your quietest real note", "The quietest sound you still want turned into notes - sing, hum or play it. Anything "
                                 "softer gets ignored." },
    { "Your loudest note", "As loud as you'd actually record - no louder. This becomes the top of Loudness Range." },
};
const StepText kPitchSteps[] = {
    { "Your LOWEST note", "Five seconds. Sing as low as you can and keep pushing lower - the bar shows how low you are "
                          "getting and marks your best. Only the note you HOLD counts." },
    { "Your HIGHEST note", "Five seconds. Sing as high as you can cleanly. Same again: push, and the bar marks your best." },
};
const StepText kVowelStep { "Ten short holds - click a circle to start",
                            "Hold each vowel ~2 s - it fills and the next arms itself. Breathe between takes. REDO "
                            "redoes this one; click a circle to jump." };
const StepText kOtherStep { "Record the same hit at different volumes",
                            "Play the same sound over and over - soft, medium, hard. Each hit lands as its own take. "
                            "The spread is what teaches velocity." };

// Steps are clamped but cards are not: card 1 with step 5 gives the highest-note text, while card
// -1 or 3 falls through to kOtherStep.
const StepText& stepText (int card, int step)
{
    if (card == 0)
        return kVolumeSteps[std::clamp (step, 0, 2)];
    if (card == 1)
        return kPitchSteps[std::clamp (step, 0, 1)];
    if (card == 2)
        return kVowelStep;
    return kOtherStep;
}
} // namespace

juce::String calibrationStepTitle (int card, int step) { return stepText (card, step).title; }

juce::String calibrationStepPrompt (int card, int step) { return stepText (card, step).prompt; }

juce::String calibrationNoteName (int note)
{
    if (note < 0 || note > 127)
        return {};
    return sharpNoteName (note);
}

// Takes fractional notes; 57 is twelve semitones below 69 and gives 220 Hz.
double noteFrequency (double note) noexcept { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

float takeDb (float linear) noexcept
{
    // The inner floor keeps log10 away from zero and negative input. It alone would give -120 dB,
    // so the outer limit lifts silence to -90.
    return std::max (-90.0f, 20.0f * std::log10 (std::max (linear, 1e-6f)));
}

} // namespace tq
