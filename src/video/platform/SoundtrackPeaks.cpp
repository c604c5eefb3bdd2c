/*
 * Reduces a video file's audio to a fixed number of peak values and reads a video stream's average
 * frame rate, both through FFmpeg. Input owns the demuxer while Decoder owns the codec, resampler,
 * frame and packet, so the early returns need no cleanup of their own. The peak reader picks a
 * stream, opens a decoder and settles a duration before it reads any packet. It then either seeks
 * to n evenly spaced points or reads from start to end, and both ways pull their packets through
 * the same decodeNext lambda.
 */
#include "video/platform/SoundtrackPeaks.h"

#include "video/core/VideoFiles.h"

// FFmpeg's headers declare C functions without a C++ guard; outside this block the linker would
// look for mangled names.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace tq
{

namespace
{
// Opens the file with the MP4 / MOV demuxer from the local file system only, so a file cannot
// make the library follow a playlist or read other files.
struct Input
{
    AVFormatContext* fmt = nullptr;
    explicit Input (const juce::File& file)
    {
        // A refused path leaves fmt null, so firstStream answers -1 and both public functions stop
        // there.
        if (! isOpenableVideoFile (file.getFullPathName()))
            return;
        AVDictionary* opts = nullptr;
        av_dict_set (&opts, "protocol_whitelist", "file", 0);
        const AVInputFormat* mov = av_find_input_format ("mov");
        if (avformat_open_input (&fmt, file.getFullPathName().toRawUTF8(), mov, &opts) < 0)
            fmt = nullptr;
        // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
        // after success and failure alike.
        av_dict_free (&opts);
        // Closing also sets fmt back to null, which keeps the destructor from closing it a second
        // time.
        if (fmt != nullptr && avformat_find_stream_info (fmt, nullptr) < 0)
            avformat_close_input (&fmt);
    }
    ~Input()
    {
        if (fmt != nullptr)
            avformat_close_input (&fmt);
    }
    int firstStream (AVMediaType type) const
    {
        for (unsigned i = 0; fmt != nullptr && i < fmt->nb_streams; ++i)
            if (fmt->streams[i]->codecpar->codec_type == type)
                return static_cast<int> (i);
        return -1;
    }
};

struct Decoder
{
    AVCodecContext* ctx = nullptr;
    SwrContext* swr = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::vector<std::int16_t> pcm;
    int channels = 1;

    // May fail with ctx or swr already allocated; the destructor frees whatever exists, since
    // these free functions accept null.
    bool open (const AVStream* st)
    {
        const AVCodec* codec = avcodec_find_decoder (st->codecpar->codec_id);
        if (codec == nullptr || frame == nullptr || packet == nullptr)
            return false;
        ctx = avcodec_alloc_context3 (codec);
        if (ctx == nullptr || avcodec_parameters_to_context (ctx, st->codecpar) < 0 || avcodec_open2 (ctx, codec, nullptr) < 0)
            return false;
        channels = std::max (1, ctx->ch_layout.nb_channels);
        // Layout and rate are the same on both sides, so only the sample format changes: planar or
        // float input comes out as interleaved 16-bit.
        return swr_alloc_set_opts2 (&swr, &ctx->ch_layout, AV_SAMPLE_FMT_S16, ctx->sample_rate, &ctx->ch_layout,
                                    ctx->sample_fmt, ctx->sample_rate, 0, nullptr) >= 0
            && swr_init (swr) >= 0;
    }
    ~Decoder()
    {
        swr_free (&swr);
        avcodec_free_context (&ctx);
        av_frame_free (&frame);
        av_packet_free (&packet);
    }
    // The decoded frame as interleaved 16-bit samples; its frame count.
    int convert()
    {
        const int frames = frame->nb_samples;
        pcm.resize (static_cast<size_t> (frames * channels));
        auto* out = reinterpret_cast<std::uint8_t*> (pcm.data());
        const int got = swr_convert (swr, &out, frames, const_cast<const std::uint8_t**> (frame->extended_data), frames);
        // swr_convert reports errors as negative numbers; as 0 frames they make the callers'
        // sample loops do nothing.
        return std::max (0, got);
    }
    float peakOf (int frameIndex) const
    {
        // Widening to int before abs lets -32768 become 32768, which gives exactly 1.0; a sample
        // of 16384 gives 0.5.
        int m = 0;
        for (int c = 0; c < channels; ++c)
            m = std::max (m, std::abs (static_cast<int> (pcm[static_cast<size_t> (frameIndex * channels + c)])));
        return static_cast<float> (m) / 32768.0f;
    }
};
} // namespace

std::vector<float> decodeSoundtrackPeaks (const juce::File& file, int n, double& durationOut,
                                          const std::atomic<bool>& cancel)
{
    durationOut = 0.0;
    Input in (file);
    const int si = in.firstStream (AVMEDIA_TYPE_AUDIO);
    if (si < 0 || n <= 0)
        return {};
    AVStream* st = in.fmt->streams[si];
    for (unsigned i = 0; i < in.fmt->nb_streams; ++i)
        in.fmt->streams[i]->discard = static_cast<int> (i) == si ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    Decoder dec;
    if (! dec.open (st))
        return {};
    // The container's duration counts in AV_TIME_BASE units, so 90500000 is 90.5 s; the stream's
    // own duration, in time_base units, is the fallback.
    double duration = in.fmt->duration > 0 ? static_cast<double> (in.fmt->duration) / AV_TIME_BASE : 0.0;
    if (duration <= 0.0 && st->duration > 0)
        duration = static_cast<double> (st->duration) * av_q2d (st->time_base);
    if (duration <= 0.0)
        return {};
    durationOut = duration;
    std::vector<float> peaks (static_cast<size_t> (n), 0.0f);
    const double tb = av_q2d (st->time_base);

    // Decodes one packet; calls onFrame for every decoded frame. False on a read failure or end.
    auto decodeNext = [&] (auto&& onFrame)
    {
        if (av_read_frame (in.fmt, dec.packet) < 0)
            return false;
        // One packet may yield no frame or several, so the decoder is drained until it returns a
        // negative code. A packet it refuses is passed over and reading goes on.
        if (dec.packet->stream_index == si && avcodec_send_packet (dec.ctx, dec.packet) >= 0)
            while (avcodec_receive_frame (dec.ctx, dec.frame) >= 0)
                onFrame();
        av_packet_unref (dec.packet);
        return true;
    };

    if (duration > 180.0)
    {
        for (int i = 0; i < n; ++i)
        {
            if (cancel.load())
                return {};
            // Point i lies at i / n of the film, turned into stream ticks: with n = 100, 200 s and
            // a time base of 1/48000, point 25 is 50 s, about tick 2400000.
            const auto ts = static_cast<std::int64_t> (i / static_cast<double> (n) * duration / tb);
            if (av_seek_frame (in.fmt, si, ts, AVSEEK_FLAG_BACKWARD) < 0)
                break;
            // Must follow the seek: the decoder still holds data from the previous position, which
            // would otherwise count towards this point.
            avcodec_flush_buffers (dec.ctx);
            // The first frame after a flush lacks its overlap (pre-roll) and is skipped.
            int decoded = -1;
            // Counting starts at -1, so the skipped frame brings it to 0 and three measured frames
            // end the loop. The limit of 64 reads ends a point that yields too few frames.
            for (int reads = 0; decoded < 3 && reads < 64; ++reads)
            {
                if (cancel.load())
                    return {};
                if (! decodeNext ([&]
                                  {
                                      const int frames = dec.convert();
                                      if (decoded++ < 0)
                                          return;
                                      for (int j = 0; j < frames; ++j)
                                          peaks[static_cast<size_t> (i)] = std::max (peaks[static_cast<size_t> (i)], dec.peakOf (j));
                                  }))
                    break;
            }
        }
    }
    else
    {
        for (int reads = 0; reads < 2000000; ++reads)
        {
            if (cancel.load())
                return {};
            const bool more = decodeNext ([&]
            {
                const int frames = dec.convert();
                const auto pts = dec.frame->best_effort_timestamp;
                const double t0 = pts != AV_NOPTS_VALUE ? static_cast<double> (pts) * tb : 0.0;
                const double length = dec.ctx->sample_rate > 0 ? static_cast<double> (frames) / dec.ctx->sample_rate : 0.0;
                for (int j = 0; j < frames; ++j)
                {
                    const double t = frames > 1 ? t0 + j * length / frames : t0;
                    // With 60 s and n = 10, a sample at 13.5 s gives 2.25 and lands in bin 2. The
                    // clamp keeps negative timestamps and samples at or past the stated duration
                    // inside the vector.
                    const int b = std::clamp (static_cast<int> (std::floor (t / duration * n)), 0, n - 1);
                    peaks[static_cast<size_t> (b)] = std::max (peaks[static_cast<size_t> (b)], dec.peakOf (j));
                }
            });
            if (! more)
                break;
        }
    }
    // The threshold equals about 16.4 sample steps, so a film whose largest sample is 16 counts as
    // silent and one that reaches 17 does not.
    if (std::none_of (peaks.begin(), peaks.end(), [] (float v) { return v > 0.0005f; }))
        return {};
    return peaks;
}

double probeVideoStreamFps (const juce::File& file)
{
    Input in (file);
    const int si = in.firstStream (AVMEDIA_TYPE_VIDEO);
    if (si < 0)
        return 0.0;
    const auto r = in.fmt->streams[si]->avg_frame_rate;
    // A rate with a zero denominator is unknown and must not be divided; 30000/1001 gives about
    // 29.97.
    const double fps = r.den != 0 ? av_q2d (r) : 0.0;
    return fps > 1.0 && fps < 1000.0 ? fps : 0.0;
}

} // namespace tq
