// The live take records cross from the audio thread to the message thread: a copy made while
// they are rewritten is always one whole published table. Runs under ThreadSanitizer as well.

#include "processor/recording/LiveTakeTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tq
{
namespace
{

// Every field of a take written in round r carries r, so a copy mixing two rounds shows.
void fillRound(LiveRecordingTable& table, int round)
{
    for (size_t i = 0; i < table.size(); ++i)
    {
        auto& t = table[i];
        t.active = (round + static_cast<int>(i)) % 5 != 0;
        t.note = round;
        t.velocity = round;
        t.startBeat = round;
        t.currentBeat = round + 1.0;
        t.pitchCount = 1 + (round + static_cast<int>(i)) % LiveRecordingNote::kMaxPoints;
        t.pressureCount = t.pitchCount / 2;
        t.slideCount = 3;
        for (auto* points : { &t.pitch, &t.pressure, &t.slide })
            for (auto& p : *points)
                p = { static_cast<float>(round), static_cast<float>(-round) };
    }
}

// The round a copied take came from, or -1 when its fields disagree.
int roundOf(const LiveRecordingNote& t)
{
    const int r = t.note;
    bool whole = t.velocity == r && t.startBeat == r && t.currentBeat == r + 1.0
                 && t.pressureCount == t.pitchCount / 2 && t.slideCount == 3;
    const auto check = [&](const std::array<LiveRecordingNote::Point, LiveRecordingNote::kMaxPoints>& points, int n) {
        for (int k = 0; k < n; ++k)
            whole = whole && points[static_cast<size_t>(k)].first == static_cast<float>(r)
                    && points[static_cast<size_t>(k)].second == static_cast<float>(-r);
    };
    check(t.pitch, t.pitchCount);
    check(t.pressure, t.pressureCount);
    check(t.slide, t.slideCount);
    return whole ? r : -1;
}

TEST(LiveTakeConcurrency, CopiesWhileTheAudioThreadWritesAreNeverTorn)
{
    auto shared = std::make_unique<LiveRecordingTable>();
    std::atomic<std::int32_t> counter{ 0 };
    std::atomic<bool> done{ false };
    std::atomic<int> published{ 0 };

    // The writer publishes prepared rounds back to back, so that most copies overlap a write.
    std::thread audio([&] {
        constexpr int kRounds = 6;
        std::vector<std::unique_ptr<LiveRecordingTable>> rounds;
        for (int r = 1; r <= kRounds; ++r)
        {
            rounds.push_back(std::make_unique<LiveRecordingTable>());
            fillRound(*rounds.back(), r);
        }
        for (int n = 0; !done.load(); ++n)
        {
            publishLiveTakes(*shared, counter, *rounds[static_cast<size_t>(n % kRounds)]);
            published.store(n + 1);
            std::this_thread::yield();
        }
    });

    auto copy = std::make_unique<LiveRecordingTable>();
    int copies = 0, torn = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((copies < 2000 || published.load() < 2000) && std::chrono::steady_clock::now() < deadline)
    {
        if (!copyLiveTakes(*shared, counter, *copy))
            continue;
        ++copies;
        // Every active take of one copy is whole and comes from the same round.
        int round = -2;
        for (const auto& t : *copy)
        {
            if (!t.active)
                continue;
            const int r = roundOf(t);
            if (r < 0 || (round != -2 && r != round))
                ++torn;
            round = r;
        }
    }
    done.store(true);
    audio.join();

    EXPECT_GT(copies, 100);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(counter.load() % 2, 0);
}

TEST(LiveTakeConcurrency, AReaderGivesUpWhileAWriteNeverEnds)
{
    LiveRecordingTable shared{}, copy{};
    fillRound(shared, 7);
    std::atomic<std::int32_t> counter{ 1 };  // a writer stopped half-way
    copy[0].active = true;
    EXPECT_FALSE(copyLiveTakes(shared, counter, copy, 4));
    for (const auto& t : copy)
        EXPECT_FALSE(t.active);

    counter.store(2);
    ASSERT_TRUE(copyLiveTakes(shared, counter, copy));
    EXPECT_EQ(roundOf(copy[1]), 7);
}

}  // namespace
}  // namespace tq
