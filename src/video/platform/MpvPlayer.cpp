/*
 * Plays a film through libmpv and draws its frames in software into the caller's pixels. load
 * builds a new mpv handle, a render context and an event thread, then queues the file; from there
 * readEvents turns mpv's events into the state flags and counts that the query methods return.
 * Commands and property reads go straight to the handle from the calling thread, while the flags
 * and counters carry news from mpv's side. stop takes it all down in the reverse order, and both
 * load and the destructor go through it.
 */
#include "video/platform/MpvPlayer.h"

#include "video/core/VideoFiles.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <cmath>
#include <cstring>

namespace tq
{

namespace
{
// Given to mpv with each observed property and handed back in reply_userdata, which is how
// readEvents tells them apart. Numbering starts at 1 because 0 is what events without a request
// carry.
enum Observed : std::uint64_t { obsPause = 1, obsEof, obsSeeking, obsCache, obsSpeed };

// A property that is unavailable arrives without the flag format, so it reads as false here.
bool eventFlag (const mpv_event_property* p)
{
    return p != nullptr && p->format == MPV_FORMAT_FLAG && p->data != nullptr && *static_cast<int*> (p->data) != 0;
}
} // namespace

MpvPlayer::MpvPlayer() : MpvPlayer (Options {}) {}

MpvPlayer::MpvPlayer (Options o) : options (std::move (o)) {}

// The event thread uses this object and must be joined before the members go; destroying a
// joinable std::thread would end the process.
MpvPlayer::~MpvPlayer() { stop(); }

// Folds mpv's errors into the codes videoMediaErrorText knows: MPV_ERROR_UNKNOWN_FORMAT becomes 4,
// for example. An error that fits no group keeps its negative mpv number.
int MpvPlayer::errorCodeFor (int mpvError)
{
    switch (mpvError)
    {
        case 0: return 1;
        case MPV_ERROR_LOADING_FAILED: return 2;
        case MPV_ERROR_NOTHING_TO_PLAY:
        case MPV_ERROR_VO_INIT_FAILED:
        case MPV_ERROR_AO_INIT_FAILED: return 3;
        case MPV_ERROR_UNKNOWN_FORMAT:
        case MPV_ERROR_UNSUPPORTED: return 4;
        default: return mpvError;
    }
}

// Returns an error text when mpv, its renderer or the load command fails at once. Trouble with the
// film itself shows up through the media error flag and code, possibly after this call has
// returned.
juce::String MpvPlayer::load (const juce::File& file)
{
    stop();
    creationError.clear();
    ready = mediaError = frameDecoded = frameWaiting = seekPending = false;
    errorCodeValue = 0;

    handle = mpv_create();
    if (handle == nullptr)
    {
        creationError = "Video needs libmpv (the mpv client library), which could not be started.";
        return creationError;
    }
    // Only our own settings: no user configuration, scripts, key bindings or downloaders; the
    // file is read by the MP4 / MOV demuxer from the local file system only.
    const std::pair<const char*, const char*> settings[] = {
        { "config", "no" }, { "terminal", "no" }, { "load-scripts", "no" }, { "ytdl", "no" }, { "osc", "no" },
        { "input-default-bindings", "no" }, { "input-vo-keyboard", "no" }, { "load-auto-profiles", "no" },
        { "vo", "libmpv" }, { "hwdec", "no" }, { "hr-seek", "yes" }, { "keep-open", "yes" }, { "pause", "yes" },
        { "idle", "yes" }, { "sub-auto", "no" }, { "audio-file-auto", "no" }, { "cover-art-auto", "no" },
        { "audio-display", "no" }, { "demuxer", "lavf" }, { "demuxer-lavf-format", "mov" },
        { "demuxer-lavf-o", "protocol_whitelist=file" }, { "load-unsafe-playlists", "no" },
    };
    // These go in before mpv_initialize, which already acts on settings such as config and
    // load-scripts. keep-open holds the last frame and raises eof-reached, on which isEnded
    // relies; pause makes a loaded film wait for play().
    for (const auto& [name, value] : settings)
        mpv_set_option_string (handle, name, value);
    if (options.audioOutput.isNotEmpty())
        mpv_set_option_string (handle, "ao", options.audioOutput.toRawUTF8());
    // Carries over a mute chosen before this handle existed, as setMuted may be called without a
    // film.
    mpv_set_option_string (handle, "mute", muted ? "yes" : "no");

    if (const int r = mpv_initialize (handle); r < 0)
    {
        creationError = "could not start libmpv (" + juce::String (mpv_error_string (r)) + ")";
        // A null handle is how the other methods know there is no player, so each failure path
        // destroys it and clears the pointer.
        mpv_terminate_destroy (handle);
        handle = nullptr;
        return creationError;
    }
    // The render context is created before loadfile, so that the libmpv video output finds it when
    // the film opens.
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = { { MPV_RENDER_PARAM_API_TYPE, apiType }, { MPV_RENDER_PARAM_INVALID, nullptr } };
    if (const int r = mpv_render_context_create (&render, handle, params); r < 0)
    {
        creationError = "could not create the libmpv software renderer (" + juce::String (mpv_error_string (r)) + ")";
        render = nullptr;
        mpv_terminate_destroy (handle);
        handle = nullptr;
        return creationError;
    }
    // mpv may call this from its own threads, where calling back into the mpv API is not allowed;
    // it therefore just raises a flag for takeFrameUpdate. The pointer to this object must stay
    // valid until stop removes the callback.
    mpv_render_context_set_update_callback (
        render, [] (void* self) { static_cast<MpvPlayer*> (self)->frameWaiting.store (true); }, this);

    // mpv reports each observed property once at the start. The starting values in readEvents
    // match a paused, idle player, so these first reports are not counted as changes.
    mpv_observe_property (handle, obsPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property (handle, obsEof, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property (handle, obsSeeking, "seeking", MPV_FORMAT_FLAG);
    mpv_observe_property (handle, obsCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property (handle, obsSpeed, "speed", MPV_FORMAT_DOUBLE);
    // Cleared before the thread starts: stop left it set, and the new loop would end at once.
    quit = false;
    eventThread = std::thread ([this] { readEvents(); });

    // The player itself did start, so the text stays empty and the refusal is reported as media
    // error 2, like a file that could not be read.
    if (! isOpenableVideoFile (file.getFullPathName()))
    {
        mediaError = true;
        errorCodeValue = 2;
        return {};
    }
    // The array form: the path is one argument and never parsed as a command or an option.
    const auto path = file.getFullPathName();
    // path is a named local because toRawUTF8 points into it and the pointer has to last through
    // the command. Success means that loading has begun; readEvents learns the outcome.
    const char* cmd[] = { "loadfile", path.toRawUTF8(), "replace", nullptr };
    if (const int r = mpv_command (handle, cmd); r < 0)
        return "loadfile failed (" + juce::String (mpv_error_string (r)) + ")";
    return {};
}

// Runs on eventThread until stop sets quit or mpv shuts down. Properties arrive as current values,
// so the locals remember the previous one and a count rises on a change in the wanted direction.
void MpvPlayer::readEvents()
{
    bool seekedSinceLoad = false;
    bool paused = true, eof = false, seeking = false, cache = false;
    double speed = 1.0;
    while (! quit.load())
    {
        // The negative timeout waits without limit, so stop must wake it with mpv_wakeup; quit is
        // tested again before the event is used. The event's data is valid until the next wait.
        const mpv_event* e = mpv_wait_event (handle, -1.0);
        if (quit.load() || e->event_id == MPV_EVENT_SHUTDOWN)
            break;
        switch (e->event_id)
        {
            case MPV_EVENT_FILE_LOADED:
                count (metadata);
                // From here on seekTo, play, position and duration talk to mpv instead of
                // returning their defaults.
                ready = true;
                break;
            case MPV_EVENT_SEEK:
                count (Event::seeking);
                seekPending = true;
                seekedSinceLoad = true;
                break;
            case MPV_EVENT_PLAYBACK_RESTART:
                // mpv sends this event after a load and after a seek. A pending seek makes it a
                // seeked; with no seek since the load it is canPlay. Two quick seeks that end in
                // one restart give two seeking counts and one seeked.
                if (seekPending.exchange (false))
                    count (seeked);
                else if (! seekedSinceLoad)
                    count (canPlay);
                frameDecoded = true;
                break;
            case MPV_EVENT_VIDEO_RECONFIG:
                frameDecoded = true;
                break;
            case MPV_EVENT_END_FILE:
            {
                const auto* end = static_cast<const mpv_event_end_file*> (e->data);
                // The event also comes when a film is stopped or replaced, which is no error.
                if (end != nullptr && end->reason == MPV_END_FILE_REASON_ERROR)
                {
                    count (error);
                    errorCodeValue = errorCodeFor (end->error);
                    mediaError = true;
                }
                break;
            }
            case MPV_EVENT_PROPERTY_CHANGE:
            {
                const auto* p = static_cast<const mpv_event_property*> (e->data);
                const bool on = eventFlag (p);
                switch (e->reply_userdata)
                {
                    case obsPause:
                        // paused starts as true, like the pause option in load, so the first real
                        // start counts as playing.
                        if (paused && ! on)
                            count (playing);
                        paused = on;
                        break;
                    case obsEof:
                        if (! eof && on)
                            count (ended);
                        eof = on;
                        break;
                    case obsSeeking:
                        // The seeking property feeds the waiting count; the seeking count itself
                        // comes from MPV_EVENT_SEEK.
                        if (! seeking && on)
                            count (waiting);
                        seeking = on;
                        break;
                    case obsCache:
                        if (! cache && on)
                            count (stalled);
                        cache = on;
                        break;
                    case obsSpeed:
                        if (p != nullptr && p->format == MPV_FORMAT_DOUBLE && p->data != nullptr)
                        {
                            const double s = *static_cast<double*> (p->data);
                            if (s != speed)
                                count (rateChange);
                            speed = s;
                        }
                        break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
}

// The order matters: the event thread is joined while the handle still exists, and the render
// context is freed before the handle, as libmpv requires. A second call finds a null handle and
// does nothing. It must not run on the event thread, which cannot join itself.
void MpvPlayer::stop()
{
    if (handle == nullptr)
        return;
    quit = true;
    mpv_wakeup (handle);
    if (eventThread.joinable())
        eventThread.join();
    if (render != nullptr)
    {
        // Removed first, so that no late update reaches this object while the context is being
        // freed.
        mpv_render_context_set_update_callback (render, nullptr, nullptr);
        mpv_render_context_free (render);
        render = nullptr;
    }
    mpv_terminate_destroy (handle);
    handle = nullptr;
    ready = mediaError = frameDecoded = frameWaiting = seekPending = false;
}

// False stands for a property that is off, one that cannot be read and a missing player alike.
bool MpvPlayer::flagProperty (const char* name) const
{
    int v = 0;
    return handle != nullptr && mpv_get_property (handle, name, MPV_FORMAT_FLAG, &v) >= 0 && v != 0;
}

// Gives NaN on failure, so callers test with std::isfinite; result, when asked for, holds mpv's
// code, negative for an error.
double MpvPlayer::doubleProperty (const char* name, int* result) const
{
    double v = std::numeric_limits<double>::quiet_NaN();
    const int r = handle != nullptr ? mpv_get_property (handle, name, MPV_FORMAT_DOUBLE, &v) : MPV_ERROR_UNINITIALIZED;
    if (result != nullptr)
        *result = r;
    return r >= 0 ? v : std::numeric_limits<double>::quiet_NaN();
}

// Without a player this answers true, whereas isEnded and isSeeking answer false.
bool MpvPlayer::isPaused() const { return handle == nullptr || flagProperty ("pause"); }
bool MpvPlayer::isEnded() const { return flagProperty ("eof-reached"); }
bool MpvPlayer::isSeeking() const { return flagProperty ("seeking"); }

int MpvPlayer::readyState() const
{
    if (handle == nullptr)
        return -1;
    return frameDecoded.load() ? 2 : (ready.load() ? 1 : 0);
}

int MpvPlayer::seekTo (double seconds)
{
    if (handle == nullptr || ! ready.load())
        return lastSeekResult = kVideoResultNotIssued;
    // mpv's exact seek shows the first frame at or after its target (within 5 ms); the frame on
    // screen at a time is the one that started before it, so aim just after the previous frame.
    double t = std::max (0.0, seconds);
    // At 25 fps a request for 2.01 becomes 2.01 - 0.04 + 0.006 = 1.976; the first frame from there
    // is the one at 2.00, which is on screen at 2.01. An unknown or implausible rate leaves the
    // time as it is.
    if (const double fps = doubleProperty ("container-fps"); std::isfinite (fps) && fps > 1.0 && fps < 1000.0)
        t = std::max (0.0, t - 1.0 / fps + 0.006);
    const auto target = juce::String (t, 6);
    const char* cmd[] = { "seek", target.toRawUTF8(), "absolute+exact", nullptr };
    return lastSeekResult = mpv_command (handle, cmd);
}

int MpvPlayer::play()
{
    if (handle == nullptr || ! ready.load())
        return lastPlayResult = kVideoResultNotIssued;
    // Set before the pause is lifted, so playback does not begin at another speed.
    double speed = 1.0;
    mpv_set_property (handle, "speed", MPV_FORMAT_DOUBLE, &speed);
    int no = 0;
    return lastPlayResult = mpv_set_property (handle, "pause", MPV_FORMAT_FLAG, &no);
}

int MpvPlayer::pause()
{
    // Unlike play and seekTo this does not ask for ready, so a film that is still loading can be
    // told to stay paused.
    if (handle == nullptr)
        return lastPauseResult = kVideoResultNotIssued;
    int yes = 1;
    return lastPauseResult = mpv_set_property (handle, "pause", MPV_FORMAT_FLAG, &yes);
}

void MpvPlayer::setMuted (bool m)
{
    // Kept in the member as well, because the next load creates a new handle and applies it there.
    muted = m;
    if (handle != nullptr)
    {
        int v = m ? 1 : 0;
        mpv_set_property (handle, "mute", MPV_FORMAT_FLAG, &v);
    }
}

double MpvPlayer::position() const
{
    if (handle == nullptr || ! ready.load())
        return 0.0;
    const double t = doubleProperty ("time-pos");
    // mpv may have no position yet even when the file is loaded; 0 keeps NaN out of the caller's
    // sums.
    return std::isfinite (t) ? t : 0.0;
}

double MpvPlayer::duration() const
{
    if (handle == nullptr || ! ready.load())
        return 0.0;
    const double d = doubleProperty ("duration");
    // VideoSyncPolicy reads a duration of 0 as unknown and then sets no end limit.
    return std::isfinite (d) && d > 0.0 ? d : 0.0;
}

bool MpvPlayer::nativeSize (int& width, int& height) const
{
    // The display size once the video output knows it, else the coded size of the track.
    auto read = [this] (const char* wName, const char* hName, std::int64_t& w, std::int64_t& h)
    {
        return mpv_get_property (handle, wName, MPV_FORMAT_INT64, &w) >= 0
            && mpv_get_property (handle, hName, MPV_FORMAT_INT64, &h) >= 0 && w > 0 && h > 0;
    };
    std::int64_t w = 0, h = 0;
    // The handle is tested before read, which uses it unchecked. When neither pair gives two
    // positive numbers, width and height keep the caller's values.
    if (handle == nullptr || ! ready.load() || ! (read ("dwidth", "dheight", w, h) || read ("width", "height", w, h)))
        return false;
    width = static_cast<int> (w);
    height = static_cast<int> (h);
    return true;
}

double MpvPlayer::statistic (Stat which, int* resultOut, int* typeOut) const
{
    // mpv has no count of rendered frames; dropped and delayed frames and the display jitter exist.
    const char* name = which == framesDropped ? "frame-drop-count"
                     : which == jitter        ? "vsync-jitter"
                     : which == frameDelay    ? "vo-delayed-frame-count"
                                              : nullptr;
    // Stays in place for framesRendered, which has no property name: the result is then NaN, this
    // error and type -1.
    int result = MPV_ERROR_PROPERTY_UNAVAILABLE;
    const double v = name != nullptr ? doubleProperty (name, &result) : std::numeric_limits<double>::quiet_NaN();
    if (resultOut != nullptr)
        *resultOut = result;
    if (typeOut != nullptr)
        *typeOut = result >= 0 ? static_cast<int> (MPV_FORMAT_DOUBLE) : -1;
    return v;
}

// The counters are read one after another while the event thread may be raising them, so they need
// not stem from one moment. Neither load nor stop clears them.
std::array<int, VideoEngine::numEvents> MpvPlayer::eventCounts() const
{
    std::array<int, numEvents> out {};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = counters[i].load();
    return out;
}

bool MpvPlayer::takeFrameUpdate()
{
    // The flag is cleared before mpv is asked, so an update that arrives meanwhile raises it again
    // and is seen on the next call.
    if (render == nullptr || ! frameWaiting.exchange (false))
        return false;
    // An update can also announce something other than a new frame, hence the test of the bit.
    return (mpv_render_context_update (render) & MPV_RENDER_UPDATE_FRAME) != 0;
}

bool MpvPlayer::renderFrame (void* pixels, int width, int height, int strideBytes)
{
    // A row needs 4 bytes a pixel, so 640 pixels ask for a stride of at least 2560; less would
    // make rows overlap.
    if (render == nullptr || pixels == nullptr || width <= 0 || height <= 0 || strideBytes < width * 4)
        return false;
    int size[2] = { width, height };
    char format[] = "bgr0";
    size_t stride = static_cast<size_t> (strideBytes);
    // 0 tells mpv not to wait for the frame's display time, which would hold up the calling
    // thread.
    int block = 0;
    mpv_render_param params[] = { { MPV_RENDER_PARAM_SW_SIZE, size },
                                  { MPV_RENDER_PARAM_SW_FORMAT, format },
                                  { MPV_RENDER_PARAM_SW_STRIDE, &stride },
                                  { MPV_RENDER_PARAM_SW_POINTER, pixels },
                                  { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
                                  { MPV_RENDER_PARAM_INVALID, nullptr } };
    if (mpv_render_context_render (render, params) < 0)
        return false;
    // The fourth byte is left undefined: make every pixel opaque.
    for (int y = 0; y < height; ++y)
    {
        // Rows are found by stride, not width, so padding at the end of a row is left alone.
        auto* row = static_cast<std::uint8_t*> (pixels) + static_cast<size_t> (y) * stride;
        for (int x = 0; x < width; ++x)
            row[x * 4 + 3] = 0xff;
    }
    return true;
}

} // namespace tq
