// The built tonquill-extract program on outputs it must not replace (the sketch itself under
// any name, a device, a pipe, a folder) and the permission bits of what it writes.

#include "extract/SketchFixtures.h"
#include "extract/ToolRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

namespace tq::testextract
{
namespace
{

std::string str(const juce::String& s)
{
    return s.toStdString();
}

// The process umask for the scope (the tool inherits it).
class ScopedUmask
{
public:
    // One umask call sets the new mask and returns the old one. The mask belongs to the whole
    // process, so files the test itself creates within the scope are filtered by it too.
    explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous;
};

// Permission bits of the entry itself; a link is not followed. A failed lstat gives 0, which none
// of the expected modes equals, so a missing file fails the comparison.
unsigned modeOf(const juce::File& f)
{
    struct stat st {};
    return ::lstat(f.getFullPathName().toRawUTF8(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// Members are initialised in the order declared, and the later ones build on the earlier: folder
// and bytes, then the file, then its path and hash. Keep that order. scratch is destroyed last and
// takes along whatever the tests put in it.
class ExtractOutputTarget : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    juce::MemoryBlock sketchBytes = buildSketchBytes(twoPatternSketch());
    juce::File sketch = scratch.write("song.tq", sketchBytes);
    std::string path = str(sketch.getFullPathName());
    std::string sha = str(sha256Hex(sketchBytes.getData(), sketchBytes.getSize()));

    std::string at(const char* name) const { return str(scratch.child(name).getFullPathName()); }

    // The hash matches the sketch, so a refusal comes from the output path and not from the source
    // check.
    ToolRun extractTo(const std::string& out, bool overwrite) const
    {
        std::vector<std::string> args{"extract", path, "--source-sha256", sha, "--out", out};
        if (overwrite)
            args.push_back("--overwrite");
        return runTool(args);
    }

    // A failing ASSERT leaves this helper but not the calling test. lstat looks at the entry under
    // the sketch's own name, so a link put in its place fails the regular file check.
    void expectSketchUnchanged() const
    {
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(readWhole(sketch), std::string(static_cast<const char*>(sketchBytes.getData()), sketchBytes.getSize()));
    }

    // Counts temporary files left behind, subfolders included: names that start with a dot and
    // contain ".tmp-".
    int leftovers() const
    {
        return static_cast<int>(scratch.get().findChildFiles(juce::File::findFiles, true, ".*.tmp-*").size());
    }
};

// The target exists and may not be replaced.
void expectRefused(const ToolRun& run, const std::string& error)
{
    EXPECT_EQ(run.exitCode, 5) << run.out;
    EXPECT_EQ(run.json.getProperty("ok", true), juce::var(false)) << run.out;
    EXPECT_EQ(run.member("code"), "output_exists") << run.out;
    EXPECT_EQ(str(run.member("error")), error) << run.out;
    // The whole answer is these three members in this order, so an extra one fails here.
    EXPECT_EQ(run.names(), (std::vector<std::string>{"ok", "code", "error"}));
}

TEST_F(ExtractOutputTarget, TheSketchItselfIsRefusedUnderEveryName)
{
    // The folder must exist, or the system could not resolve sub/../song.tq.
    ASSERT_TRUE(scratch.child("sub").createDirectory().wasOk());
    ASSERT_EQ(::symlink(path.c_str(), at("link.tq").c_str()), 0);
    // A hard link resolves to its own path, so comparing resolved paths would miss it; what it
    // shares with the sketch is the device and inode number.
    ASSERT_EQ(::link(path.c_str(), at("hard.tq").c_str()), 0);
    ASSERT_EQ(::symlink(at("link.tq").c_str(), at("chain.tq").c_str()), 0);
    const std::string names[] = {
        path,
        at("sub") + "/../song.tq",
        scratch.get().getFullPathName().toStdString() + "/./song.tq",
        at("link.tq"),
        at("chain.tq"),
        at("hard.tq"),
    };
    for (const auto& out : names)
        for (const bool overwrite : {true, false})
        {
            SCOPED_TRACE(out + (overwrite ? " --overwrite" : ""));
            const ToolRun run = extractTo(out, overwrite);
            // juce::File tidies the dots away, so sub/../song.tq is reported as song.tq in the
            // scratch folder. Links are not resolved by it, so link.tq, chain.tq and hard.tq
            // appear under their own names.
            expectRefused(run, str(juce::File(out).getFullPathName()) + " is the sketch being read - choose another output");
            expectSketchUnchanged();
            EXPECT_EQ(leftovers(), 0);
        }
    struct stat st {};
    ASSERT_EQ(::lstat(at("link.tq").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
}

TEST_F(ExtractOutputTarget, WhatIsNotARegularFileIsLeftAsItIs)
{
    // Opening a pipe normally waits for its other end, so a tool that simply opened it would hang
    // here.
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0644), 0);
    ASSERT_TRUE(scratch.child("folder.tqnotes").createDirectory().wasOk());
    ASSERT_EQ(::symlink(at("pipe").c_str(), at("pipe-link").c_str()), 0);
    std::vector<std::string> targets{at("pipe"), at("folder.tqnotes"), at("pipe-link")};

    // A character device of our own with /dev/null's numbers (root only, as CI runs).
    struct stat null {};
    // stat has to succeed first, as mknod is fed from its result. With the node in the scratch
    // folder, a run that replaced its target would not touch the system's own device.
    const bool device = ::stat("/dev/null", &null) == 0
                        && ::mknod(at("device").c_str(), S_IFCHR | 0666, makedev(major(null.st_rdev), minor(null.st_rdev))) == 0;
    if (device)
        targets.push_back(at("device"));
    else
        std::cout << "no character device made (mknod needs root): the device case is not run" << std::endl;

    for (const auto& out : targets)
        for (const bool overwrite : {true, false})
        {
            SCOPED_TRACE(out + (overwrite ? " --overwrite" : ""));
            const ToolRun run = extractTo(out, overwrite);
            expectRefused(run, out + " is not a regular file");
            EXPECT_EQ(leftovers(), 0);
        }

    struct stat st {};
    ASSERT_EQ(::lstat(at("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(scratch.child("folder.tqnotes").isDirectory());
    EXPECT_EQ(scratch.child("folder.tqnotes").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    ASSERT_EQ(::lstat(at("pipe-link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (device)
    {
        ASSERT_EQ(::lstat(at("device").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
        EXPECT_EQ(st.st_rdev, null.st_rdev);
    }

    // A pipe as the cache file is refused too, without waiting on it.
    const juce::File clips = scratch.child("store/cache/clips");
    ASSERT_TRUE(clips.createDirectory().wasOk());
    // This run is needed for its clip_sha256, which names the cache file under store/cache/clips.
    // Only then can the pipe be put where the cached run wants to write.
    const ToolRun probe = runTool({"extract", path, "--source-sha256", sha, "--out", at("first.tqnotes")});
    ASSERT_EQ(probe.exitCode, 0) << probe.out;
    const juce::File cacheFile = clips.getChildFile(probe.member("clip_sha256") + ".tqnotes");
    ASSERT_EQ(::mkfifo(cacheFile.getFullPathName().toRawUTF8(), 0644), 0);
    const ToolRun cached = runTool({"extract", path, "--source-sha256", sha, "--cache-dir", at("store")});
    expectRefused(cached, str(cacheFile.getFullPathName()) + " is not a regular file");
    expectSketchUnchanged();
}

TEST_F(ExtractOutputTarget, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode)
{
    struct Case
    {
        mode_t mask;
        unsigned expected;
    };
    // The expected mode is 0666 without the bits of the mask: 022 leaves 0644. Traces and file
    // names show the mask in decimal, so 022 appears as 18.
    for (const auto& c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}})
    {
        SCOPED_TRACE(c.mask);
        const ScopedUmask umask(c.mask);
        const std::string out = at(("new-" + std::to_string(c.mask) + ".tqnotes").c_str());
        const ToolRun run = extractTo(out, false);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(modeOf(juce::File(out)), c.expected);

        const std::string root = at(("cache-" + std::to_string(c.mask)).c_str());
        const ToolRun stored = runTool({"extract", path, "--source-sha256", sha, "--cache-dir", root});
        ASSERT_EQ(stored.exitCode, 0) << stored.out;
        EXPECT_EQ(modeOf(juce::File(str(stored.member("out")))), c.expected);
    }

    // Under 077 a new file gets 0600. The modes below all grant something to group or others, so
    // they show up only if taken over from the replaced file.
    const ScopedUmask umask(077);
    for (const unsigned mode : {0644u, 0640u, 0604u})
    {
        SCOPED_TRACE(mode);
        const juce::File old = scratch.write("old.tqnotes", juce::MemoryBlock("old", 3));
        ASSERT_EQ(::chmod(old.getFullPathName().toRawUTF8(), mode), 0);
        const ToolRun run = extractTo(str(old.getFullPathName()), true);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        // Rules out a file that kept its mode because it was not rewritten.
        EXPECT_NE(readWhole(old), "old");
        EXPECT_EQ(modeOf(old), mode);
    }

    // A repaired cache file keeps its mode as well.
    const std::string root = at("cache-repair");
    const ToolRun first = runTool({"extract", path, "--source-sha256", sha, "--cache-dir", root});
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const juce::File clip(str(first.member("out")));
    // The mask 077 still holds, so the first run left the file at 0600; the chmod to 0644 makes a
    // kept mode differ from a fresh one. The second run replaces the changed text without
    // --overwrite.
    ASSERT_TRUE(clip.replaceWithText("tampered"));
    ASSERT_EQ(::chmod(clip.getFullPathName().toRawUTF8(), 0644), 0);
    const ToolRun repaired = runTool({"extract", path, "--source-sha256", sha, "--cache-dir", root});
    ASSERT_EQ(repaired.exitCode, 0) << repaired.out;
    EXPECT_EQ(repaired.json["repaired"], juce::var(true));
    EXPECT_EQ(modeOf(clip), 0644u);
    EXPECT_EQ(leftovers(), 0);
}

}  // namespace
}  // namespace tq::testextract
