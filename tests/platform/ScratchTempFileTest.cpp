// Scratch paths for tests in processes started in the same moment.

#include "support/ScratchTempFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tq::test
{
namespace
{

// Children forked together share every generator's state, as processes seeded in the same moment
// do: each makes a scratch path, waits until all have, then creates it exclusively and sends the
// path back.
TEST (ScratchTempFile, ProcessesStartedTogetherGetPathsOfTheirOwn)
{
    constexpr int kChildren = 8;
    int go[2];
    ASSERT_EQ (::pipe (go), 0);
    std::vector<int> reads;
    std::vector<pid_t> children;
    for (int i = 0; i < kChildren; ++i)
    {
        int fds[2];
        ASSERT_EQ (::pipe (fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE (pid, 0);
        if (pid == 0)
        {
            ::close (fds[0]);
            ::close (go[1]);
            int status = 1;
            {
                const ScratchTempFile scratch (".txt");
                char none = 0;
                while (::read (go[0], &none, 1) > 0)
                {
                }
                const auto path = scratch.getFile().getFullPathName().toStdString();
                const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                if (fd >= 0 && ::write (fds[1], path.data(), path.size()) == static_cast<ssize_t> (path.size()))
                    status = 0;
                if (fd >= 0)
                    ::close (fd);
                ::close (fds[1]);
                // Held until every child has made its file, so no folder is removed and made again.
                ::usleep (200 * 1000);
            }
            ::_exit (status);
        }
        ::close (fds[1]);
        reads.push_back (fds[0]);
        children.push_back (pid);
    }
    // Every child has its path once the children are forked; closing the pipe lets them go on.
    ::usleep (100 * 1000);
    ::close (go[0]);
    ::close (go[1]);

    std::set<std::string> paths;
    for (const int fd : reads)
    {
        std::string path;
        char buffer[512];
        for (ssize_t n; (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
            path.append (buffer, static_cast<std::size_t> (n));
        ::close (fd);
        EXPECT_FALSE (path.empty());
        paths.insert (path);
    }
    for (const pid_t pid : children)
    {
        int status = -1;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }
    EXPECT_EQ (paths.size(), static_cast<std::size_t> (kChildren));
    for (const auto& path : paths)
        EXPECT_FALSE (juce::File (juce::String (path)).getParentDirectory().exists()) << path;
}

TEST (ScratchTempFile, NothingIsAtThePathAndItsFolderGoesWithIt)
{
    juce::File folder;
    {
        const ScratchTempFile scratch;
        ASSERT_FALSE (scratch.getFile().exists());
        ASSERT_TRUE (scratch.getFile().createDirectory().wasOk());
        ASSERT_TRUE (scratch.getFile().getChildFile ("left.txt").replaceWithText ("x"));
        folder = scratch.getFile().getParentDirectory();
        EXPECT_TRUE (folder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
    }
    EXPECT_FALSE (folder.exists());
}

} // namespace
} // namespace tq::test
