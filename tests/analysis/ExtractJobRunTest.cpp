// One native extraction request run whole: every failure status and message, cancellation,
// beat placement, and the timings of a found result.

#include "analysis/ExtractJob.h"
#include "analysis/ExtractSignals.h"

#include <gtest/gtest.h>

namespace tq
{
namespace
{

using namespace testextract;

// Builds a context that owns the samples and leaves the tempo and beat fields at their defaults.
std::shared_ptr<const SpectralSourceContext> sourceOf (std::vector<float> samples, double rate)
{
    auto s = std::make_shared<SpectralSourceContext>();
    // Counted before the next line moves the vector away, since a moved-from vector would count as
    // empty.
    s->sampleCount = static_cast<int> (samples.size());
    s->samples = std::make_shared<const std::vector<float>> (std::move (samples));
    s->sampleRate = rate;
    return s;
}

// Selects the whole source from the default start. A missing source or missing samples give a
// count of 0 instead of a null dereference.
ExtractRequest requestFor (std::shared_ptr<const SpectralSourceContext> source)
{
    ExtractRequest q;
    q.source = source;
    q.sampleCount = source != nullptr && source->samples != nullptr ? static_cast<std::int64_t> (source->samples->size()) : 0;
    return q;
}

// Each case takes a fresh request for 0.1 s of silence (4800 samples at 48 kHz) and spoils one
// aspect of it, so the message tells which check stopped it.
TEST (ExtractJobRun, BadRequestsFailWithTheirMessage)
{
    const auto source = sourceOf (std::vector<float> (4800, 0.0f), 48000);
    auto noSamples = std::make_shared<SpectralSourceContext>();
    // The copy shares the sample vector with the first context, so the zero rate is its only
    // difference.
    auto noRate = std::make_shared<SpectralSourceContext> (*source);
    noRate->sampleRate = 0.0;
    struct Case
    {
        const char* name;
        std::function<void (ExtractRequest&)> change;
        const char* message;
    };
    // The changes run after the count was set, so the source cases still ask for 4800 samples and
    // must fail on the source itself. Starting at 1 with that count ends at 4801, one sample past
    // the end. The equal and NaN bands matter because a plain test for min above max would let
    // both through.
    const Case cases[] = {
        { "backend native", [] (ExtractRequest& q) { q.backend = "native"; }, "backend not available in this build: native" },
        { "backend other", [] (ExtractRequest& q) { q.backend = "crepe-full/1"; }, "backend not available in this build: crepe-full/1" },
        { "no source", [] (ExtractRequest& q) { q.source = nullptr; }, "no frozen source" },
        { "no samples", [&] (ExtractRequest& q) { q.source = noSamples; }, "no frozen source" },
        { "no rate", [&] (ExtractRequest& q) { q.source = noRate; }, "no frozen source" },
        { "empty selection", [] (ExtractRequest& q) { q.sampleCount = 0; }, "selection outside the source" },
        { "negative start", [] (ExtractRequest& q) { q.startSample = -1; }, "selection outside the source" },
        { "past the end", [] (ExtractRequest& q) { q.startSample = 1; }, "selection outside the source" },
        { "band reversed", [] (ExtractRequest& q) { q.minHz = 500; q.maxHz = 400; }, "invalid pitch band" },
        { "band empty", [] (ExtractRequest& q) { q.minHz = 440; q.maxHz = 440; }, "invalid pitch band" },
        { "band at zero", [] (ExtractRequest& q) { q.minHz = 0; }, "invalid pitch band" },
        { "band NaN", [] (ExtractRequest& q) { q.maxHz = NAN; }, "invalid pitch band" },
    };
    const std::atomic<bool> cancel { false };
    for (const auto& c : cases)
    {
        auto q = requestFor (source);
        c.change (q);
        const auto r = ExtractJob::run (q, cancel);
        EXPECT_EQ (r.status, ExtractStatus::failed) << c.name;
        EXPECT_EQ (r.message, c.message) << c.name;
        EXPECT_TRUE (r.notes.empty()) << c.name;
        // The backend asked for is named even when nothing was analysed.
        EXPECT_EQ (r.analyserId, q.backend) << c.name;
    }
}

TEST (ExtractJobRun, SelectionsUpToTwentyMinutesAtFortyEightKilohertzAreAccepted)
{
    // One sample longer than the limit, so that the second selection still lies inside the source
    // and is not refused for that. Twenty minutes at 48 kHz are 20 x 60 x 48000 = 57,600,000
    // samples.
    const auto source = sourceOf (std::vector<float> (static_cast<size_t> (kExtractMaxSamples) + 1, 0.0f), 48000);
    const std::atomic<bool> cancel { false };
    auto q = requestFor (source);
    q.minHz = q.maxHz = 100.0;  // stops right after the length check
    q.sampleCount = kExtractMaxSamples;
    // Reaching the band check shows that the longest allowed selection passed the length check.
    EXPECT_EQ (ExtractJob::run (q, cancel).message, "invalid pitch band");
    q.sampleCount = kExtractMaxSamples + 1;
    // The band is still invalid here, so this message also pins the order of the two checks:
    // length comes first.
    EXPECT_EQ (ExtractJob::run (q, cancel).message, "selection longer than the supported maximum (20 minutes at 48 kHz)");
}

TEST (ExtractJobRun, FindsNotesPlacedOnTheSourcesBeats)
{
    auto samples = silence (44100, 0.5);
    append (samples, curveTone (44100, 0.5, [] (double) { return 64.0; }));
    append (samples, silence (44100, 0.5));
    // sourceOf returns a const context, so the beat fields are set on a copy that shares the
    // samples.
    auto context = std::make_shared<SpectralSourceContext> (*sourceOf (samples, 44100));
    context->projectTempo = 120.0;
    context->originBeat = 8.0;
    context->audioOffsetBeats = 1.0;
    context->mp3DelayBeats = 0.5;
    const std::atomic<bool> cancel { false };
    auto q = requestFor (context);
    q.backend = "native-yin/2";
    // The skipped quarter second is half a beat at this tempo: a start counted from the selection
    // would come out at 9.0, outside the 0.08 beat (40 ms) allowed around 9.5.
    q.startSample = 11025;  // a quarter second in
    // Shortened by the same amount, from 66150 to 55125 samples, so the selection ends with the
    // source and not past it.
    q.sampleCount -= 11025;
    const auto r = ExtractJob::run (q, cancel);
    ASSERT_EQ (r.status, ExtractStatus::notesFound) << r.message;
    EXPECT_EQ (r.analyserId, "native-yin/2");
    EXPECT_EQ (r.requestedBackend, "native-yin/2");
    ASSERT_EQ (r.notes.size(), 1u);
    EXPECT_EQ (r.notes[0].pitch, 64);
    // base beat 8 + 1 - 0.5, the tone one beat after the file start
    EXPECT_NEAR (r.notes[0].startBeat, 9.5, 0.08);
    EXPECT_GT (r.analysisMs, 0.0);
    EXPECT_GE (r.noteBuildingMs, 0.0);
    EXPECT_TRUE (r.warnings.empty());
}

// Both inputs make valid requests: NaN samples are not refused as a bad source but end, like
// silence, in a result without notes.
TEST (ExtractJobRun, SilenceAndNonFiniteAudioFindNoNotes)
{
    std::vector<float> broken (44100, NAN);
    const std::atomic<bool> cancel { false };
    for (auto samples : { std::vector<float> (44100, 0.0f), broken })
    {
        const auto r = ExtractJob::run (requestFor (sourceOf (samples, 44100)), cancel);
        EXPECT_EQ (r.status, ExtractStatus::noNotes);
        EXPECT_TRUE (r.notes.empty());
    }
}

// The flag is set before the run starts. Silence would otherwise give noNotes, so the status shows
// that the flag was honoured. Unlike a failure it carries no message.
TEST (ExtractJobRun, ACancelledRequestReportsCancelled)
{
    const std::atomic<bool> cancel { true };
    const auto r = ExtractJob::run (requestFor (sourceOf (std::vector<float> (4800, 0.0f), 48000)), cancel);
    EXPECT_EQ (r.status, ExtractStatus::cancelled);
    EXPECT_TRUE (r.message.empty());
}

} // namespace
} // namespace tq
