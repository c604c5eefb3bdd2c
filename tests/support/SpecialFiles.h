#pragma once

// What a file a user names can be besides a file: a link to a device that never ends
// (/dev/zero) and a named pipe that no one writes to. A reader that waits on the pipe is let go
// by `PipeRelease`, so that it fails a check instead of hanging the test.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tq::test
{

// A symbolic link to /dev/zero; none when it cannot be made.
inline juce::File makeLinkToZeroDevice (const juce::File& folder, const juce::String& name)
{
    const auto link = folder.getChildFile (name);
    link.deleteFile();
    return ::symlink ("/dev/zero", link.getFullPathName().toRawUTF8()) == 0 ? link : juce::File();
}

// A symbolic link to `target`; none when it cannot be made.
inline juce::File makeLinkTo (const juce::File& folder, const juce::String& name, const char* target)
{
    const auto link = folder.getChildFile (name);
    link.deleteFile();
    return ::symlink (target, link.getFullPathName().toRawUTF8()) == 0 ? link : juce::File();
}

// A link to a regular file that cannot be opened for reading even by the superuser (a kernel
// setting that is write-only: "Permission denied"); none where there is no such file.
inline juce::File makeLinkToUnreadableFile (const juce::File& folder, const juce::String& name)
{
    constexpr const char* writeOnly = "/proc/sys/vm/drop_caches";
    struct stat st {};
    if (::stat (writeOnly, &st) != 0 || ! S_ISREG (st.st_mode))
        return {};
    const int fd = ::open (writeOnly, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
    {
        ::close (fd);
        return {};
    }
    return makeLinkTo (folder, name, writeOnly);
}

// A sparse file of `bytes` zeros; none when it cannot be made.
inline juce::File makeSparseFile (const juce::File& folder, const juce::String& name, juce::int64 bytes)
{
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    return file.create().wasOk() && ::truncate (file.getFullPathName().toRawUTF8(), bytes) == 0 ? file : juce::File();
}

// A named pipe; none when it cannot be made.
inline juce::File makeNamedPipe (const juce::File& folder, const juce::String& name)
{
    const auto pipe = folder.getChildFile (name);
    pipe.deleteFile();
    return ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) == 0 ? pipe : juce::File();
}

// What a writer of a chosen file refuses before it asks anything, with the reason it gives: a
// named pipe "pipe-<name>" and a link "zero-<name>" to /dev/zero in `folder` and, where a file
// can be given to another user, that user's file "their-<name>" in `shared` (by default
// `folder`/shared), made a sticky folder open to all.
struct RefusedWrite
{
    juce::File file;
    juce::String reason;
};
inline std::vector<RefusedWrite> makeRefusedWrites (const juce::File& folder, const juce::String& name,
                                                    juce::File shared = {})
{
    if (shared == juce::File())
        shared = folder.getChildFile ("shared");
    std::vector<RefusedWrite> cases;
    const auto pipe = makeNamedPipe (folder, "pipe-" + name);
    if (pipe != juce::File())
        cases.push_back ({ pipe, pipe.getFullPathName() + " is not a regular file; Tonquill does not write over it." });
    const auto device = makeLinkToZeroDevice (folder, "zero-" + name);
    if (device != juce::File())
        cases.push_back ({ device, "/dev/zero is not a regular file; Tonquill does not write over it." });
    if (shared.createDirectory().wasOk() && ::chmod (shared.getFullPathName().toRawUTF8(), 01777) == 0)
    {
        const auto theirs = shared.getChildFile ("their-" + name);
        if (theirs.replaceWithText ("their file")
            && ::chown (theirs.getFullPathName().toRawUTF8(), ::geteuid() + 4242, static_cast<gid_t> (-1)) == 0)
            cases.push_back ({ theirs, theirs.getFullPathName() + " belongs to another user in a shared folder; Tonquill does not replace it." });
    }
    return cases;
}

// Whether a refused file is as it was: the pipe still a pipe, the link still a link, their file
// still theirs.
inline bool leftAsItWas (const RefusedWrite& c)
{
    struct stat st {};
    if (::lstat (c.file.getFullPathName().toRawUTF8(), &st) != 0)
        return false;
    if (S_ISFIFO (st.st_mode) || S_ISLNK (st.st_mode))
        return true;
    return c.file.loadFileAsString() == "their file";
}

// Opens the pipe as a writer now and then once `afterSeconds` have passed, until it is
// destroyed: a reader blocked in its open then returns and reads the end of the pipe. `released`
// tells whether one was let go (or may have been).
class PipeRelease
{
public:
    PipeRelease (const juce::File& pipe, int afterSeconds)
        : path (pipe.getFullPathName().toStdString()),
          worker ([this, afterSeconds]
                  {
                      const auto start = std::chrono::steady_clock::now();
                      while (! stopping.load())
                      {
                          std::this_thread::sleep_for (std::chrono::milliseconds (100));
                          if (std::chrono::steady_clock::now() - start < std::chrono::seconds (afterSeconds))
                              continue;
                          released = true;
                          const int fd = ::open (path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                          if (fd >= 0)
                              ::close (fd);
                      }
                  })
    {
    }

    ~PipeRelease()
    {
        stopping = true;
        worker.join();
    }

    std::atomic<bool> released { false };

private:
    std::string path;
    std::atomic<bool> stopping { false };
    std::thread worker;
};

} // namespace tq::test
