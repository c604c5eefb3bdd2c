/*
 * Turns one hit diagnosis into text for the panel and appends lines to the trigger logs. The
 * summary and the explanation both clamp the same reason code and look the pad up by index, so a
 * stale or unset index still gives readable text. The log path functions return an empty file when
 * there is no application-data folder, and the append function answers that with false instead of
 * writing elsewhere.
 */
#include "voice/triggers/TriggerReadouts.h"

#include "platform/AppFolders.h"

namespace tq
{
namespace
{
// The diagnosis carries the code as a float; the cast drops the fraction and the clamp keeps it a
// valid case, so 12.0 becomes 10.
int clampedReason (float reason) { return juce::jlimit (0, 10, static_cast<int> (reason)); }

// Null when the diagnosis names no pad in this list, for example index 5 with three pads. The
// pointer goes into the vector, so it must not outlive a change to the list.
const PercussiveTrigger* padOf (const VoiceTracker::KitDiagnosis& d, const std::vector<PercussiveTrigger>& pads)
{
    const int p = static_cast<int> (d.pad);
    return p >= 0 && p < static_cast<int> (pads.size()) ? &pads[static_cast<size_t> (p)] : nullptr;
}

juce::String d2 (float v) { return juce::String (v, 2); }

juce::File inAppData (const char* name)
{
    const auto folder = platform::getApplicationDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile (name);
}
} // namespace

juce::String triggerReasonName (int reason)
{
    // The position is the reason code, so the order must stay in step with the switch in
    // triggerHitExplanation.
    static const char* const names[11] = { "no template", "FIRED", "shape too far", "ambiguous", "too quiet", "voiced",
                                           "wrong tone", "guarded", "wrong balance", "died too fast", "background" };
    return names[juce::jlimit (0, 10, reason)];
}

juce::String triggerHitSummary (const VoiceTracker::KitDiagnosis& d, const std::vector<PercussiveTrigger>& pads)
{
    const auto* pad = padOf (d, pads);
    // Levels are cut toward zero, so -37.8 prints as -37. The floor is shown 20 dB below the
    // stored value: -30 prints as -50.
    return triggerReasonName (clampedReason (d.reason)) + "   score " + d2 (d.score) + " / bar " + d2 (d.bar) + "   "
           + juce::String (static_cast<int> (d.levelDb)) + " dB (floor " + juce::String (static_cast<int> (d.floorDb - 20.0f))
           + ")   clar " + d2 (d.clarity) + "   br " + d2 (d.tone) + " bal " + d2 (d.balance) + "   "
           + (pad != nullptr ? pad->name : juce::String ("?"));
}

juce::String triggerHitExplanation (const VoiceTracker::KitDiagnosis& d, const std::vector<PercussiveTrigger>& pads)
{
    const auto* padRecord = padOf (d, pads);
    const juce::String pad = padRecord != nullptr ? padRecord->name : juce::String ("pad");
    switch (clampedReason (d.reason))
    {
        case 2:
            // Within 0.1 of the bar counts as close: with a bar of 0.60, a score of 0.53 names the
            // pad and 0.45 does not.
            return d.score > d.bar - 0.1f ? "Close to " + pad + " but under its bar. If that WAS it, click a chip to reteach one take."
                                          : juce::String ("Not close to anything taught.");
        case 3: return "Two pads both matched. Set TYPE on both, or re-teach them with more contrast.";
        case 4: return "Too quiet for " + pad + ": hit harder, or CLEAR and teach softer takes.";
        case 5: return "Read as SINGING (too pitched). Shorter, breathier hit - or TYPE Kick loosens the veto.";
        case 6:
        {
            const auto range = " (tone " + d2 (d.tone) + " vs " + d2 (d.padToneMin) + "-" + d2 (d.padToneMax) + ").";
            return d.tone < d.padToneMin ? "Came DARKER than " + pad + "'s takes" + range + " Brighten it - or add dark takes."
                                         : "Came BRIGHTER than " + pad + "'s takes" + range + " Darken it - or add bright takes.";
        }
        case 7: return "Inside " + pad + "'s GUARD window. Real roll? Right-click GUARD and set it from your two fastest hits.";
        case 8:
            return d.balance < d.padBalanceMin ? "Thinner (less low-end body) than " + pad + "'s takes. If it was real, add it as a take."
                                               : "Boomier (more low-end body) than " + pad + "'s takes. If it was real, add it as a take.";
        case 9: return "Over before the decision - a click, not frication. If it WAS your hat, hold the tss a touch longer.";
        case 10: return "Matched your Reject pad - silent on purpose.";
        default: return {};
    }
}

bool appendTriggerLogLine (const juce::File& file, const juce::String& line, juce::int64 cap)
{
    if (file == juce::File())
        return false;
    // A full log is not a failure, hence true. The size is tested before writing, so the last line
    // may carry the file past the cap; a cap of 0 means no limit.
    if (cap > 0 && file.existsAsFile() && file.getSize() >= cap)
        return true;
    if (! file.getParentDirectory().createDirectory())
        return false;
    // JUCE opens an existing file positioned at its end, which makes this an append.
    juce::FileOutputStream out (file, 16384);
    if (! out.openedOk())
        return false;
    const auto text = juce::Time::getCurrentTime().formatted ("%H:%M:%S  ") + line + "\r\n";
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The stream buffers up to 16384 bytes, so a write error may not show in the status until the
    // flush.
    out.flush();
    return out.getStatus().wasOk();
}

juce::File triggerTeachLogFile() { return inAppData ("trig_teach.log"); }
juce::File triggerDiagLogFile() { return inAppData ("trig_diag.log"); }

} // namespace tq
