/*
 * Keeps sync records in a ring and turns records into CSV text and a one-line summary.
 * appendRecord hands out the next slot for the caller to fill; writeIndex marks the slot written
 * next and used counts the valid ones, and copyRecords needs both to restore time order. The CSV
 * part does not touch the ring: videoSyncTraceCsv takes a list of records and formats each with
 * videoSyncTraceRow. Nothing here locks, so the ring has to stay on one thread.
 */
#include "video/core/VideoSyncTrace.h"

#include <cmath>

namespace tq
{

void VideoSyncTrace::setEnabled (bool on)
{
    if (on)
    {
        if (ring.empty())
            ring.resize (kCapacity);
        // Old records stay in memory but no longer count; each slot is cleared when appendRecord
        // hands it out again.
        writeIndex = used = 0;
        stats.queryTime = -1.0;
        seekCounts.fill (0);
    }
    enabled = on;
}

VideoSyncTraceRecord& VideoSyncTrace::appendRecord()
{
    // Lets a record be added before tracing was ever switched on. The ring keeps its size
    // afterwards, so a returned reference stays valid, though its slot is reused after 8192 more
    // records.
    if (ring.empty())
        ring.resize (kCapacity);
    auto& r = ring[static_cast<size_t> (writeIndex)];
    r = VideoSyncTraceRecord {};
    writeIndex = (writeIndex + 1) % kCapacity;
    used = std::min (used + 1, kCapacity);
    return r;
}

std::vector<VideoSyncTraceRecord> VideoSyncTrace::copyRecords() const
{
    std::vector<VideoSyncTraceRecord> out;
    out.reserve (static_cast<size_t> (used));
    // A full ring has its oldest record at writeIndex: with writeIndex 3 the copy runs from 3 to
    // 8191, then from 0 to 2.
    const int first = used < kCapacity ? 0 : writeIndex;
    for (int i = 0; i < used; ++i)
        out.push_back (ring[static_cast<size_t> ((first + i) % kCapacity)]);
    return out;
}

juce::String VideoSyncTrace::summary() const
{
    juce::String s = "trace " + juce::String (used) + " | drift " + juce::String::formatted ("%.0f", lastDrift * 1000.0) + " ms | seeks";
    // In the order of VideoSyncCommand::Reason 1 to 5, hence the index reason - 1 below.
    static const char* const names[] = { " start ", " scrub ", " jump ", " drift ", " edge " };
    bool any = false;
    for (int reason = 1; reason <= 5; ++reason)
        if (seekCounts[static_cast<size_t> (reason)] > 0)
        {
            s << names[reason - 1] << seekCounts[static_cast<size_t> (reason)];
            any = true;
        }
    // Slot 8 counts external seeks, which lie outside the policy's own reasons.
    if (seekCounts[8] > 0)
    {
        s << " ext " << seekCounts[8];
        any = true;
    }
    if (! any)
        s << " 0";
    if (std::isnan (stats.framesDropped))
        s << " | dropped ?";
    else
        s << " | dropped " << juce::String::formatted ("%.0f", stats.framesDropped);
    return s;
}

int videoClockCode (const juce::String& label)
{
    if (label.isEmpty())
        return 0;
    if (label == "playlist")
        return 1;
    if (label == "DAW cursor")
        return 2;
    // A prefix match, so the label may carry more text after these words.
    if (label.startsWith ("roll marker"))
        return 3;
    return 4;
}

// The names must keep the order and number of the values written by videoSyncTraceRow, 49 in all,
// since position alone ties a value to its column.
const char* const kVideoSyncTraceColumns =
    "tick_entry,beat_read,sync_call,state,origin,clock,beat,bpm,playing,target,engine_pos,engine_playing,paused,ended,"
    "seeking,ready_state,drift,drift_tol,disc_residual,disc_tol,discontinuity,cooldown_left,reason,edge,cmd_seek,"
    "seek_to,hr_seek,cmd_play,hr_play,cmd_pause,hr_pause,query_cost_ms,ev_metadata,ev_canplay,ev_playing,ev_waiting,"
    "ev_seeking,ev_seeked,ev_error,ev_ratechange,ev_stalled,ev_ended,stat_age,stat_hr,stat_vt,frames_rendered,"
    "frames_dropped,jitter,frame_delay";

namespace
{
struct Row
{
    juce::String text;
    void fixed (double v, int decimals)
    {
        sep();
        // Spelled out because the text printf gives for NaN differs between platforms.
        if (std::isnan (v))
            text << "NaN";
        else
            text << juce::String::formatted ("%.*f", decimals, v);
    }
    void integer (long long v)
    {
        sep();
        text << juce::String (v);
    }
    void flag (bool v) { integer (v ? 1 : 0); }
    void sep()
    {
        // The comma goes in before a value, not after it, so a row has no trailing one.
        if (text.isNotEmpty())
            text << ",";
    }
};
} // namespace

juce::String videoSyncTraceRow (const VideoSyncTraceRecord& r)
{
    Row w;
    w.text.preallocateBytes (512);
    w.fixed (r.tickEntry, 6);
    w.fixed (r.beatRead, 6);
    w.fixed (r.syncCall, 6);
    w.integer (r.state);
    w.integer (r.origin);
    w.integer (r.clock);
    w.fixed (r.beat, 6);
    w.fixed (r.bpm, 3);
    w.flag (r.playing);
    w.fixed (r.target, 6);
    w.fixed (r.enginePos, 6);
    w.flag (r.enginePlaying);
    w.flag (r.paused);
    w.flag (r.ended);
    w.flag (r.seeking);
    w.integer (r.readyState);
    w.fixed (r.drift, 6);
    w.fixed (r.driftTol, 6);
    w.fixed (r.discResidual, 6);
    w.fixed (r.discTol, 6);
    w.flag (r.discontinuity);
    w.fixed (r.cooldownLeft, 4);
    w.integer (r.reason);
    w.integer (r.edge);
    w.flag (r.cmdSeek);
    w.fixed (r.seekTo, 6);
    w.integer (r.hrSeek);
    w.flag (r.cmdPlay);
    w.integer (r.hrPlay);
    w.flag (r.cmdPause);
    w.integer (r.hrPause);
    w.fixed (r.queryCostMs, 3);
    // Ten columns, with the ev_ names in the order of VideoEngine::Event.
    for (int e : r.events)
        w.integer (e);
    w.fixed (r.statAge, 3);
    w.integer (r.statHr);
    w.integer (r.statVt);
    w.fixed (r.framesRendered, 0);
    w.fixed (r.framesDropped, 0);
    w.fixed (r.jitter, 6);
    w.fixed (r.frameDelay, 6);
    return w.text;
}

juce::String videoSyncTraceCsv (const juce::StringArray& headerLines, const std::vector<VideoSyncTraceRecord>& records)
{
    juce::String out;
    // Room for about 320 bytes a row plus the header lines, to cut down on regrowing the string
    // when the ring is full.
    out.preallocateBytes (records.size() * 320 + 4096);
    for (const auto& line : headerLines)
        out << "# " << line << "\n";
    out << "# state: 0 step, 1 not_loaded, 2 failed, 3 not_ready, 4 hold, 5 external_seek | origin: 0 policy, 1 fit\n"
        << "# reason: 0 none, 1 start, 2 scrub, 3 discontinuity, 4 drift, 5 boundary | edge: 0 inside, 1 before_start, 2 past_end\n"
        << "# clock: 0 roll/local, 1 playlist, 2 daw cursor, 3 roll marker, 4 other | hr: 2147483647 = not issued | stat NaN = unsupported\n"
        << "# ev_*: cumulative libmpv event counts (16-bit, wraps); overlapping seeks cannot be matched to one request\n"
        << kVideoSyncTraceColumns << "\n";
    for (const auto& r : records)
        out << videoSyncTraceRow (r) << "\n";
    return out;
}

} // namespace tq
