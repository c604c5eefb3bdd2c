/*
 * Makes the test films by running command-line tools and keeps them by name in one temporary
 * folder, so that each is made once per process. makeClip reuses an existing file whatever its
 * arguments are. lumaClipValue and lumaClipFrameOf tie a shown grey to its frame number.
 */
#include "video/support/VideoTestClips.h"

#include <cmath>

namespace tq::videotest
{

namespace
{
struct ClipFolder
{
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("tq_video_clips_" + juce::String (juce::Time::currentTimeMillis()) + "_"
                                        + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    ClipFolder() { dir.createDirectory(); }
    ~ClipFolder() { dir.deleteRecursively(); }
};
} // namespace

juce::File clipFolder()
{
    // Created on the first call and deleted with its contents when the process exits normally.
    static const ClipFolder folder;
    return folder.dir;
}

juce::String runTool (const juce::StringArray& args, bool* ok)
{
    juce::ChildProcess p;
    bool good = p.start (args, juce::ChildProcess::wantStdOut);
    juce::String out;
    if (good)
    {
        out = p.readAllProcessOutput();
        good = p.waitForProcessToFinish (120000) && p.getExitCode() == 0;
    }
    if (ok != nullptr)
        *ok = good;
    return good ? out : juce::String();
}

juce::File makeClip (const juce::String& name, const juce::StringArray& ffmpegArgs)
{
    const auto f = clipFolder().getChildFile (name);
    if (f.existsAsFile())
        return f;
    juce::StringArray args { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    args.addArray (ffmpegArgs);
    args.add (f.getFullPathName());
    bool ok = false;
    runTool (args, &ok);
    return ok ? f : juce::File();
}

juce::File lumaClip()
{
    return makeClip ("luma25yuv.mp4", { "-f", "lavfi", "-i", "nullsrc=s=64x48:r=25:d=2,format=yuv420p,geq=lum='16+4*N':cb=128:cr=128",
                                     "-c:v", "libx264", "-qp", "0", "-g", "25", "-pix_fmt", "yuv420p" });
}

int lumaClipValue (int frame)
{
    // Frame 3 has luma 12 above black: 12 * 255 / 219 = 13.97, shown as 14.
    return juce::jlimit (0, 255, juce::roundToInt ((4.0 * frame) * 255.0 / 219.0));
}

int lumaClipFrameOf (int grey)
{
    const int n = juce::roundToInt (grey * 219.0 / 255.0 / 4.0);
    // Neighbouring frames lie about 4.7 grey steps apart, so a tolerance of 2 cannot confuse them;
    // 14 gives 3.006 and so frame 3.
    return std::abs (lumaClipValue (n) - grey) <= 2 ? n : -1;
}

} // namespace tq::videotest
