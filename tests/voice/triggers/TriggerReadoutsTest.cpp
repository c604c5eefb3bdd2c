// The last hit's summary and explanation for every reason, and the diagnosis log.

#include "voice/triggers/TriggerReadouts.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

// The defaults carry more decimals than the summary prints, which makes its rounding visible:
// score 0.634 shows as 0.63 and clarity 0.126 as 0.13, but level -23.7 is cut to -23. The tone
// 0.41 lies below the pad's range of 0.45 to 0.60, while the balance -0.08 lies inside its range.
VoiceTracker::KitDiagnosis diag (float reason, float pad = 0.0f)
{
    VoiceTracker::KitDiagnosis d;
    d.score = 0.634f;
    d.bar = 0.7f;
    d.levelDb = -23.7f;
    d.floorDb = -31.2f;
    d.clarity = 0.126f;
    d.reason = reason;
    d.tone = 0.41f;
    d.balance = -0.08f;
    d.pad = pad;
    d.padToneMin = 0.45f;
    d.padToneMax = 0.6f;
    d.padBalanceMin = -0.2f;
    d.padBalanceMax = 0.1f;
    return d;
}

// A default pad is already named "Kick", so index 0 is the kick and index 1 the hat. Any other
// index is outside the bank.
std::vector<PercussiveTrigger> kickAndHat()
{
    PercussiveTrigger hat;
    hat.name = "Hat";
    return { PercussiveTrigger(), hat };
}

TEST (TriggerReadouts, SummaryLine)
{
    // The floor in the line is not floorDb as stored: -31.2 shows as -51.
    EXPECT_EQ (triggerHitSummary (diag (2.0f), kickAndHat()),
               "shape too far   score 0.63 / bar 0.70   -23 dB (floor -51)   clar 0.13   br 0.41 bal -0.08   Kick");
    EXPECT_EQ (triggerHitSummary (diag (12.0f, 1.0f), kickAndHat()).upToFirstOccurrenceOf ("   ", false, false), "background");
    EXPECT_TRUE (triggerHitSummary (diag (-3.0f), kickAndHat()).startsWith ("no template   "));
    // The pad index arrives as a float and may lie outside the bank on either side. Both 5 and -1
    // must give "?" instead of reading a pad that does not exist.
    EXPECT_TRUE (triggerHitSummary (diag (1.0f, 5.0f), kickAndHat()).endsWith ("   ?"));
    EXPECT_TRUE (triggerHitSummary (diag (1.0f, -1.0f), kickAndHat()).endsWith ("   ?"));
    EXPECT_TRUE (triggerHitSummary (diag (1.9f), kickAndHat()).startsWith ("FIRED   ")) << "truncated toward zero";
}

TEST (TriggerReadouts, ExplanationForEveryReason)
{
    struct Case
    {
        float reason;
        float pad;
        const char* text;
    };
    // Reason 7 with pad 9 finds no name and falls back to the word "pad". Codes past the listed
    // ones read like 10, and negative ones give no text.
    const Case cases[] = {
        { 0, 0, "" },
        { 1, 0, "" },
        { 2, 0, "Close to Kick but under its bar. If that WAS it, click a chip to reteach one take." },
        { 3, 0, "Two pads both matched. Set TYPE on both, or re-teach them with more contrast." },
        { 4, 1, "Too quiet for Hat: hit harder, or CLEAR and teach softer takes." },
        { 5, 0, "Read as SINGING (too pitched). Shorter, breathier hit - or TYPE Kick loosens the veto." },
        { 6, 0, "Came DARKER than Kick's takes (tone 0.41 vs 0.45-0.60). Brighten it - or add dark takes." },
        { 7, 9, "Inside pad's GUARD window. Real roll? Right-click GUARD and set it from your two fastest hits." },
        { 8, 0, "Boomier (more low-end body) than Kick's takes. If it was real, add it as a take." },
        { 9, 0, "Over before the decision - a click, not frication. If it WAS your hat, hold the tss a touch longer." },
        { 10, 0, "Matched your Reject pad - silent on purpose." },
        { 25, 0, "Matched your Reject pad - silent on purpose." },
        { -4, 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (triggerHitExplanation (diag (c.reason, c.pad), kickAndHat()), c.text) << c.reason;

    // The same reason has two texts, chosen by the score: 0.634 against a bar of 0.7 counts as
    // close, 0.5 does not.
    auto far = diag (2.0f);
    far.score = 0.5f;
    EXPECT_EQ (triggerHitExplanation (far, kickAndHat()), "Not close to anything taught.");
    // Reason 6 picks its wording by the side on which the tone left the pad's range: 0.41 is under
    // 0.45 and darker, 0.75 is over 0.60 and brighter.
    auto bright = diag (6.0f, 1.0f);
    bright.tone = 0.75f;
    EXPECT_EQ (triggerHitExplanation (bright, kickAndHat()),
               "Came BRIGHTER than Hat's takes (tone 0.75 vs 0.45-0.60). Darken it - or add bright takes.");
    // A balance of -0.3 is under the pad's minimum of -0.2, which turns the text to "Thinner". The
    // default -0.08 is not under it and keeps "Boomier".
    auto thin = diag (8.0f);
    thin.balance = -0.3f;
    EXPECT_EQ (triggerHitExplanation (thin, kickAndHat()),
               "Thinner (less low-end body) than Kick's takes. If it was real, add it as a take.");
}

TEST (TriggerReadouts, LogLinesEndInCrLfAndStopAtTheCap)
{
    test::TempFolder dir;
    const auto log = dir.child ("sub").getChildFile ("trig_diag.log");
    ASSERT_TRUE (appendTriggerLogLine (log, "FIRED   score", kTriggerDiagLogCap));
    ASSERT_TRUE (appendTriggerLogLine (log, "ambiguous   | Two pads", kTriggerDiagLogCap));
    const auto text = log.loadFileAsString();
    juce::StringArray lines;
    // Splitting at the line feed leaves the carriage return on each line, which is what the next
    // checks look for. The text ends in a line feed, so an empty third token follows.
    lines.addTokens (text, "\n", {});
    ASSERT_EQ (lines.size(), 3);  // two lines and the empty rest
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (lines[i].endsWith ("\r")) << lines[i];
        // A line opens with a time whose colons sit at 2 and 5, then two spaces, so the message
        // starts at character 10.
        EXPECT_EQ (lines[i][2], ':');
        EXPECT_EQ (lines[i][5], ':');
        EXPECT_EQ (lines[i].substring (8, 10), "  ");
    }
    EXPECT_EQ (lines[1].substring (10).trimEnd(), "ambiguous   | Two pads");

    // At exactly the cap nothing more is appended.
    juce::MemoryBlock filler (static_cast<size_t> (kTriggerDiagLogCap), true);
    ASSERT_TRUE (log.replaceWithData (filler.getData(), filler.getSize()));
    // A full log still reports success, so true does not mean that the line was written.
    EXPECT_TRUE (appendTriggerLogLine (log, "more", kTriggerDiagLogCap));
    EXPECT_EQ (log.getSize(), kTriggerDiagLogCap);
    // The size is compared before writing and the line is not shortened to fit. One byte under the
    // cap therefore lets a whole line in, and the file ends up larger than the cap.
    ASSERT_TRUE (log.replaceWithData (filler.getData(), filler.getSize() - 1));
    EXPECT_TRUE (appendTriggerLogLine (log, "more", kTriggerDiagLogCap));
    EXPECT_GT (log.getSize(), kTriggerDiagLogCap);

    EXPECT_FALSE (appendTriggerLogLine (juce::File(), "x", 0)) << "no folder: skipped";
}

} // namespace
} // namespace tq
