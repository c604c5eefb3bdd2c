#pragma once

// The video sync trace: one record per sync tick in a fixed ring of 8192, kept on the message
// thread, and the CSV text the export writes.

#include <juce_core/juce_core.h>

#include <array>
#include <limits>
#include <vector>

namespace tq
{

constexpr int kVideoResultNotIssued = 2147483647;

struct VideoSyncTraceRecord
{
    enum State { step = 0, notLoaded = 1, failed = 2, notReady = 3, hold = 4, externalSeek = 5 };

    double tickEntry = 0, beatRead = 0, syncCall = 0;
    int state = 0, origin = 0, clock = 0;
    double beat = 0, bpm = 0;
    bool playing = false;
    double target = 0, enginePos = 0;
    bool enginePlaying = false, paused = false, ended = false, seeking = false;
    int readyState = -1;
    double drift = 0, driftTol = 0, discResidual = 0, discTol = 0;
    bool discontinuity = false;
    double cooldownLeft = 0;
    int reason = 0, edge = 0;
    bool cmdSeek = false;
    double seekTo = 0;
    int hrSeek = kVideoResultNotIssued;
    bool cmdPlay = false;
    int hrPlay = kVideoResultNotIssued;
    bool cmdPause = false;
    int hrPause = kVideoResultNotIssued;
    float queryCostMs = 0;
    std::array<int, 10> events {};
    double statAge = -1;
    int statHr = kVideoResultNotIssued, statVt = -1;
    double framesRendered = 0, framesDropped = 0, jitter = 0, frameDelay = 0;
};

// The engine statistics cached between queries (NaN when unsupported or not queried).
struct VideoTraceStats
{
    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    double framesRendered = nan, framesDropped = nan, jitter = nan, frameDelay = nan;
    int resultCode = kVideoResultNotIssued, variantType = -1;
    double queryTime = -1.0;
};

class VideoSyncTrace
{
public:
    static constexpr int kCapacity = 8192;

    bool enabled = false;
    double tickEntry = 0.0, beatRead = 0.0;
    VideoTraceStats stats;
    std::array<int, 9> seekCounts {};  // by reason 0..7, then external seeks
    double lastDrift = 0.0;

    // Switching on (re)creates and empties the ring and the counts; switching off keeps them.
    void setEnabled (bool on);
    // A fresh record in the next slot (oldest overwritten when full).
    VideoSyncTraceRecord& appendRecord();
    int count() const { return used; }
    // The records, oldest first.
    std::vector<VideoSyncTraceRecord> copyRecords() const;
    // "trace N | drift D ms | seeks ... | dropped X".
    juce::String summary() const;

private:
    std::vector<VideoSyncTraceRecord> ring;
    int writeIndex = 0, used = 0;
};

// The clock code of a clock label: "" 0, "playlist" 1, "DAW cursor" 2, "roll marker..." 3, else 4.
int videoClockCode (const juce::String& label);

// The CSV text: "# " header lines, the legend, the column line and one line per record.
juce::String videoSyncTraceCsv (const juce::StringArray& headerLines, const std::vector<VideoSyncTraceRecord>& records);
juce::String videoSyncTraceRow (const VideoSyncTraceRecord& r);
extern const char* const kVideoSyncTraceColumns;

} // namespace tq
