/*
 * Turns voice panel values into short display texts, and picks the colours and segment rectangles
 * that go with them. The functions keep no state, so the same arguments give the same result.
 * Values without a usable reading become "--", and indices outside a table or letter range are
 * clamped. The status line takes the flags gathered by the panel's tick, which compares the result
 * with the previous one to decide on a repaint.
 */
#include "voice/panel/VoicePanelText.h"

#include "model/NoteSpelling.h"
#include "voice/panel/VoicePanelWidgets.h"

#include <cmath>

namespace tq
{

juce::String formatMinutesSeconds (double seconds)
{
    // Rounding to tenths before splitting lets the carry reach the minutes: 119.97 s is 1200
    // tenths, so "2:00.0" and not "1:60.0". Negative times count as 0.
    const auto tenths = static_cast<long long> (std::llround (juce::jmax (0.0, seconds) * 10.0));
    const long long minutes = tenths / 600;
    const double rest = static_cast<double> (tenths - minutes * 600) / 10.0;
    return juce::String (minutes) + ":" + juce::String (rest, 1).paddedLeft ('0', 4);
}

juce::String formatMilliseconds (double ms) { return juce::String (ms, 1) + " ms"; }

juce::String voiceNoteName (int note) { return sharpNoteName (note); }

juce::String pitchHeaderText (float outputPitch, float targetPitch)
{
    // A NaN output pitch fails this comparison and falls back to the target; an infinite one
    // passes it and ends as "--" below.
    const float pitch = outputPitch > 0.0f ? outputPitch : targetPitch;
    if (! (pitch > 0.0f) || ! std::isfinite (pitch))
        return "--";
    const int note = juce::roundToInt (pitch);
    auto text = voiceNoteName (note);
    // The nearest note keeps the offset within 50 cents either way: 68.9 gives note 69 and "-10c".
    // An offset that rounds to 0 gets no suffix.
    const int cents = juce::roundToInt ((pitch - static_cast<float> (note)) * 100.0f);
    if (cents != 0)
        text << " " << (cents > 0 ? "+" : "") << cents << "c";
    return text;
}

juce::String audioLevelText (float rms, bool attached)
{
    // The floor of 1.0e-5 equals -100 dB and keeps zero out of the logarithm. An rms of 0.07 gives
    // -23.1, shown as "-23 dB".
    const double db = rms > 1.0e-5f ? juce::jmax (-100.0, 20.0 * std::log10 (static_cast<double> (rms))) : -100.0;
    if (! attached || db <= -99.0)
        return "--";
    return juce::String (juce::roundToInt (db)) + " dB";
}

juce::juce_wchar voiceBusLetterFor (int busIndex)
{
    return static_cast<juce::juce_wchar> ('A' + juce::jlimit (0, 7, busIndex));
}

VoiceStatusLine voiceStatusLine (const VoiceInputFeed& feed, bool feedbackSuppressed, int busIndex,
                                 double hostSampleRate, const juce::String& routingHint)
{
    const juce::Colour green (0xff22c55e), yellow (0xffeab308), red (0xffef4444);
    VoiceStatusLine line;
    // The dot tells whether audio arrives, whatever the message says: a rate mismatch while
    // receiving shows a green dot beside yellow text.
    line.dot = feed.busReceiving || feed.sidechainActive ? green : yellow;
    line.text = line.dot;
    // Bus faults matter only while the bus is the input, or would be with the side-chain idle.
    const bool viaBus = feed.busReceiving || (feed.busWriterLive && ! feed.sidechainActive);
    const juce::String letter = juce::String::charToString (voiceBusLetterFor (busIndex));
    auto set = [&line] (juce::Colour c, const juce::String& m) { line.text = c; line.message = m; };

    if (feedbackSuppressed)
        set (red, "Feedback suppressed - pause singing to reset");
    else if (feed.sidechainActive)
        set (green, "Receiving from the DAW's side-chain");
    else if (viaBus && feed.busVersionMismatch)
        set (red, "Reinstall Tonquill - Audio Send version mismatch (the installer updates both)");
    else if (viaBus && feed.busSharedByTwoReaders)
        set (red, "Two Tonquills reading bus " + letter + " - each gets half the audio. Use one bus per instance");
    else if (viaBus && feed.busRateMismatch)
        set (yellow, "FX at " + juce::String (feed.busSampleRate / 1000.0, 1) + "k, host at "
                         + juce::String (hostSampleRate / 1000.0, 1) + "k - pitch and timing will be wrong");
    else if (feed.busReceiving)
        set (line.dot, "Receiving from Tonquill Audio Send");
    else if (feed.busWriterLive)
        set (line.dot, "Audio Send is live on bus " + letter + " - waiting for the DAW input to go quiet");
    else if (feed.dawInputSilent)
        set (yellow, "DAW input connected, no signal yet - " + routingHint);
    else
        set (line.dot, routingHint);
    return line;
}

juce::Rectangle<int> segmentArea (juce::Rectangle<int> area, int index, int count)
{
    const int n = juce::jmax (count, 1);
    // A width of 100 in 3 segments gives 33, 33 and 34. When the width is below the count, w is 0
    // and the last segment gets it all.
    const int w = juce::jmax (0, area.getWidth() / n);
    const int last = juce::jmax (0, area.getWidth() - w * (n - 1));
    return { area.getX() + w * index, area.getY(), index == n - 1 ? last : w, area.getHeight() };
}

juce::String captureStateText (bool monitor, bool record)
{
    if (monitor && record)
        return "Both";
    if (monitor)
        return "Monitor";
    return record ? "Record" : "Off";
}

juce::String routeKindName (int kind)
{
    static const char* const names[] = { "LOUD", "OPEN", "JAW", "TONGUE", "NOISE", "PITCH",
                                         "GROWL", "RESO", "BEND", "CLIP", "PUNCH" };
    // The upper limit must stay the last index of the table when names are added or removed.
    return names[juce::jlimit (0, 10, kind)];
}


} // namespace tq
