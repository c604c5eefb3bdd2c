/*
 * Turns calibration results and input-device facts into the short lines shown to the user. Card
 * summaries prefer what the session has recorded and fall back on the profile, so an earlier
 * calibration still reads as measured. The advice line reports one problem at a time, in a fixed
 * order of priority.
 */
#include "voice/calibration/CalibrationTexts.h"

#include <algorithm>

namespace tq
{

namespace
{
juce::String levelsText (float room, float quiet, float loud)
{
    return "room " + juce::String (room, 1) + "   quiet " + juce::String (quiet, 1) + "   loud " + juce::String (loud, 1)
           + " dB";
}

juce::String rangeText (float low, float high)
{
    // Rounding to whole notes comes first so that the frequencies, names and semitone span agree.
    // A low of 45.4 becomes note 45 and shows as 110 Hz.
    const int lo = juce::roundToInt (low), hi = juce::roundToInt (high);
    return juce::String (juce::roundToInt (noteFrequency (lo))) + "-" + juce::String (juce::roundToInt (noteFrequency (hi)))
           + " Hz   " + calibrationNoteName (lo) + "-" + calibrationNoteName (hi) + "   " + juce::String (hi - lo) + " st";
}
} // namespace

juce::String describeCalibrationCard (const CalibrationSession& session, int card)
{
    const auto& s = session.state;
    const auto& p = session.profile();
    if (card == 0)
    {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += s.takes[0][static_cast<size_t> (i)].done ? 1 : 0;
        // The profile's levels appear only while no take is done; after the first take the line
        // switches to progress.
        if (n == 0)
            return p.haveLevels ? levelsText (p.noiseFloorDb, p.quietPeakDb, p.loudPeakDb) : juce::String ("Not measured");
        if (n == 3)
            return levelsText (s.takes[0][0].levelDb, s.takes[0][1].levelDb, s.takes[0][2].levelDb);
        return juce::String (n) + " of 3 takes";
    }
    if (card == 1)
    {
        if (s.hasPickedRange())
            return rangeText (s.pickedLow, s.pickedHigh);
        // The profile's range must exceed one semitone: 59 to 60 still reads as not measured.
        if (p.pitchHiNote > p.pitchLoNote + 1.0f)
            return rangeText (p.pitchLoNote, p.pitchHiNote);
        return "Not measured";
    }
    if (card == 2)
    {
        // Counts done holds, and looks at the profile's stored shapes only when there are none.
        int a = s.doneHolds();
        if (a == 0)
            a = session.countCapturedVowelShapes();
        return a > 0 ? juce::String (a) + " of 10 holds" : juce::String ("Not measured");
    }
    return {};
}

LatencyAdvice describeLatencyAdvice (bool sourceIsFile, bool standalone, const VoiceInputDeviceFacts& device,
                                     bool busLive, int busIndex)
{
    // The file check comes first because device and bus facts do not matter while a file is the
    // source.
    if (sourceIsFile)
        return { "Measuring the loaded FILE, not your mic - the room step needs your room. Switch to MIC above.", 0xffeab308 };
    if (standalone)
    {
        if (! device.open)
            return { "No input device. Choose your mic with the button above before measuring.", 0xffef4444 };
        // A buffer of exactly 256 passes without advice.
        if (device.bufferSize > 256)
        {
            const auto name = device.inputName.isNotEmpty() ? device.inputName : device.deviceName;
            return { "Measuring " + name + ". A buffer of 128-256 samples gives the lowest delay - change it above.",
                     0xffeab308 };
        }
        return {};
    }
    if (busLive)
        return {};
    // Clamping keeps the letter within A to H, so index 9 is shown as H.
    const auto letter = static_cast<juce::juce_wchar> ('A' + std::clamp (busIndex, 0, 7));
    return { "No audio yet - put Tonquill Audio Send on your mic track and set it to bus " + juce::String::charToString (letter)
                 + ".",
             0xffef4444 };
}

} // namespace tq
