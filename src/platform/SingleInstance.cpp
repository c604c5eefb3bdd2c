/*
 * Lets one instance hold a lock for a name and folder, and lets others send it text, such as files
 * to open, through a Unix socket in that folder. The lock has to be taken before
 * HandOverListener::start(), which deletes any socket already at its path. A sender connects,
 * writes its bytes and shuts down its writing side; the listener thread reads up to that end and
 * passes the whole text to the callback. makeOpenFilesMessage() and filesFromOpenFilesMessage()
 * are the two ends of one quoted format. Sender and listener meet only if they use the same name
 * and folder.
 */
#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"
#include "platform/PrivateFolder.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tq::platform
{

namespace
{

bool isOwnFolder (const juce::String& path)
{
    struct stat info {};
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid();
}

// Something is there, links followed: a file, or a folder, pipe or device the opener refuses
// with its reason.
bool existsAtPath (const juce::String& path)
{
    struct stat info {};
    return ::stat (path.toRawUTF8(), &info) == 0;
}

// The bytes as they are, also when they are no UTF-8 (names on Linux are bytes): the framework's
// decoding would turn such a byte into another character.
juce::String rawText (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

std::string rawBytes (const juce::String& text)
{
    return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// The path must leave room for its terminating zero, which the memset has already put there: with
// the 108 bytes of sun_path on Linux, 107 is the longest path that fits. An empty path is refused
// as well.
bool makeSocketAddress (const juce::File& file, sockaddr_un& address)
{
    const std::string path = file.getFullPathName().toStdString();
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size());
    return true;
}

// The limit holds for each single socket call, not for the whole exchange.
void setTimeout (int fd, int option, int seconds)
{
    timeval tv {};
    tv.tv_sec = seconds;
    ::setsockopt (fd, SOL_SOCKET, option, &tv, sizeof (tv));
}

// No folder gives an empty file, which makeSocketAddress() then refuses.
juce::File socketFileFor (const juce::String& name, const juce::File& folder)
{
    return folder == juce::File() ? juce::File() : folder.getChildFile (name + ".socket");
}

} // namespace

// Tries XDG_RUNTIME_DIR first. If that is unset, relative, not a folder of this user, or has no
// usable private folder in it, the choice falls to the temporary folder, with the configuration
// folder as the alternative.
juce::File getRuntimeFolder()
{
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"))
    {
        const juce::String base = juce::String::fromUTF8 (runtime);
        if (base.startsWithChar ('/') && isOwnFolder (base))
        {
            const auto folder = juce::File (base).getChildFile ("tonquill");
            if (ensurePrivateFolder (folder))
                return folder;
        }
    }

    // Made in the user's configuration folder once the shared temporary folder's name was found
    // taken (by someone else, or by something that is no folder), and used from then on: a
    // later start must not pick the temporary folder again when its taker has let it go.
    juce::String temp = "/tmp";
    // A relative TMPDIR is ignored: it would mean a different folder for each working directory,
    // and instances would miss each other.
    if (const char* tmpdir = std::getenv ("TMPDIR"))
        if (tmpdir[0] == '/')
            temp = juce::String::fromUTF8 (tmpdir);

    const auto app = getApplicationDataFolder();
    return choosePrivateFolder (juce::File (temp).getChildFile ("tonquill-" + juce::String ((juce::int64) ::geteuid())),
                                app == juce::File() ? juce::File() : app.getChildFile ("Runtime"));
}

// Takes a whole command line as one string. For "/a b" -v /c the tokens are "/a b" with its
// quotes, -v and /c; the quotes are then stripped, -v is dropped, and the two paths are kept if
// something exists there.
juce::Array<juce::File> parseFileArguments (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " ", "\"");

    juce::Array<juce::File> files;
    for (auto token : tokens)
    {
        token = token.trim();
        if (token.startsWithChar ('"') || token.startsWithChar ('\''))
        {
            const auto quote = token[0];
            token = token.substring (1);
            if (token.endsWithChar (quote))
                token = token.dropLastCharacters (1);
        }

        if (token.isEmpty() || ! token.startsWithChar ('/'))
            continue;

        const juce::File file (token);
        if (existsAtPath (file.getFullPathName()))
            files.add (file);
    }
    return files;
}

// Takes arguments that are already split, so quotes are part of the name. Relative ones are joined
// to the folder: "a" with "/home" gives "/home/a". They are dropped when the folder is empty.
// Whether a file exists is not checked here.
juce::Array<juce::File> filesFromArguments (const juce::StringArray& arguments, const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& argument : arguments)
    {
        if (argument.isEmpty() || argument.startsWithChar ('-'))
            continue;
        if (argument.startsWithChar ('/'))
            files.add (juce::File (argument));
        else if (const auto base = folder.getFullPathName(); base.startsWithChar ('/'))
            // Joined as text: the framework's child lookup would take a leading "~" for the home.
            files.add (juce::File (base + (base.endsWithChar ('/') ? "" : "/") + argument));
    }
    return files;
}

namespace
{
// A path that is not absolute would be resolved against this process's working folder, not the
// sender's, so it is left out.
juce::Array<juce::File> absolutePaths (const juce::StringArray& paths)
{
    juce::Array<juce::File> files;
    for (const auto& path : paths)
        if (path.startsWithChar ('/'))
            files.add (juce::File (path));
    return files;
}
} // namespace

juce::String makeOpenFilesMessage (const juce::Array<juce::File>& files)
{
    std::string message (openFilesPrefix);
    for (int i = 0; i < files.size(); ++i)
    {
        if (i > 0)
            message += ' ';
        message += '"';
        for (const char c : rawBytes (files[i].getFullPathName()))
        {
            // Both characters are escaped so that the reader can tell a closing quote from one in
            // a name: /a"b is sent as "/a\"b". Working on bytes is sound here, as no multi-byte
            // UTF-8 sequence contains either of them.
            if (c == '"' || c == '\\')
                message += '\\';
            message += c;
        }
        message += '"';
    }
    return rawText (message);
}

juce::Array<juce::File> filesFromOpenFilesMessage (const juce::String& message)
{
    if (! message.startsWith (openFilesPrefix))
        return {};

    // Quoted paths, a backslash taking the next byte as it is; the rest is dropped. Read as
    // bytes, so that a name that is no UTF-8 comes out as it went in.
    const auto bytes = rawBytes (message);
    juce::StringArray paths;
    for (size_t i = std::strlen (openFilesPrefix); i < bytes.size(); ++i)
    {
        // Skips what lies between quoted paths. The inner loop moves the same index and stops on
        // the closing quote, so the outer step continues just behind it.
        if (bytes[i] != '"')
            continue;
        std::string path;
        bool closed = false;
        for (++i; i < bytes.size(); ++i)
        {
            char c = bytes[i];
            if (c == '"')
            {
                closed = true;
                break;
            }
            if (c == '\\' && i + 1 < bytes.size())
                c = bytes[++i];
            path += c;
        }
        // A path whose closing quote never came may be cut short, so it is dropped.
        if (closed)
            paths.add (rawText (path));
    }
    return absolutePaths (paths);
}

// ---- InstanceLock ----------------------------------------------------------------------------

InstanceLock::InstanceLock (const juce::String& name, const juce::File& folder)
    : lockFile (folder == juce::File() ? juce::File() : folder.getChildFile (name + ".lock"))
{
}

// The lock file itself stays: if it were deleted, two instances could each lock a different file
// under the same name.
InstanceLock::~InstanceLock()
{
    if (fd >= 0)
        ::close (fd); // closing the only descriptor releases the flock
}

// May be called again: once acquired it keeps answering so. A second InstanceLock on the same file
// gets heldElsewhere even within one process, since each open has its own flock.
InstanceLock::Result InstanceLock::tryEnter()
{
    if (fd >= 0)
        return Result::acquired;
    if (lockFile == juce::File())
        return Result::unavailable;

    // O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
    // it held after this instance had ended.
    const int file = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0)
        return Result::unavailable;

    if (::flock (file, LOCK_EX | LOCK_NB) == 0)
    {
        fd = file;
        return Result::acquired;
    }

    // Saved first, because close() may change errno. Only EWOULDBLOCK shows that another holder
    // exists; other errors say nothing about one.
    const int error = errno;
    ::close (file);
    return error == EWOULDBLOCK ? Result::heldElsewhere : Result::unavailable;
}

// ---- HandOverListener ------------------------------------------------------------------------

HandOverListener::HandOverListener (const juce::String& name, Callback onMessage, const juce::File& folder)
    : HandOverListener (name, std::move (onMessage), folder, ::geteuid())
{
}

// serve() reads only from connections of this one user id; the other constructor passes the
// process's effective user.
HandOverListener::HandOverListener (const juce::String& name, Callback onMessage, const juce::File& folder,
                                    uid_t user)
    : juce::Thread ("Hand-over listener"),
      socketFile (socketFileFor (name, folder)),
      callback (std::move (onMessage)),
      acceptedUser (user)
{
}

// Stops the thread while the members that run() uses still exist.
HandOverListener::~HandOverListener()
{
    stop();
}

bool HandOverListener::start()
{
    if (listenFd >= 0)
        return true;

    sockaddr_un address {};
    if (! makeSocketAddress (socketFile, address))
        return false;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    // A socket left by an instance that ended without cleaning up; only the lock holder
    // gets here.
    ::unlink (address.sun_path);

    // The mode is set between bind and listen: until listen() a connection is refused, so nobody
    // gets in under the wider mode the umask may have left.
    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::chmod (address.sun_path, 0600) != 0
        || ::listen (fd, 16) != 0)
    {
        ::close (fd);
        return false;
    }

    // Set before the thread starts, as run() reads it and stop() does nothing without it. A failed
    // eventfd leaves wakeFd at -1, which both handle.
    listenFd = fd;
    wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (! startThread())
    {
        stop();
        return false;
    }
    return true;
}

// Must not run on the listener thread, which it waits for. The exit flag is set before the
// wake-up, so that the woken loop sees it, and the descriptors are closed only after the wait for
// the thread.
void HandOverListener::stop()
{
    if (listenFd < 0)
        return;

    signalThreadShouldExit();
    if (wakeFd >= 0)
    {
        // The counter is never read back, so the descriptor stays readable: the wake-up also works
        // when it comes between the loop's test of the flag and its poll().
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    }
    // Longer than the 2 seconds for which a silent sender can hold one recv() in serve().
    stopThread (5000);
    ::close (listenFd);
    listenFd = -1;
    if (wakeFd >= 0)
        ::close (wakeFd);
    wakeFd = -1;
    ::unlink (socketFile.getFullPathName().toRawUTF8());
}

void HandOverListener::run()
{
    // Sleeps until a sender connects or stop() writes to the wake-up descriptor; without one,
    // looks for the stop every 100 ms.
    while (! threadShouldExit())
    {
        pollfd p[2] { { listenFd, POLLIN, 0 }, { wakeFd, POLLIN, 0 } };
        const bool woken = wakeFd >= 0;
        // Timeouts and interrupted calls both go back to the test of the exit flag.
        if (::poll (p, woken ? 2 : 1, woken ? -1 : 100) <= 0)
            continue;
        if ((p[0].revents & POLLIN) == 0)
        {
            // An error state makes poll() return at once each time; the pause keeps the loop from
            // spinning.
            if ((p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                wait (100);
            continue;
        }

        const int connection = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;

        // Senders are served one at a time; the next ones wait in the socket's queue.
        serve (connection);
        ::close (connection);
    }
}

void HandOverListener::serve (int connection)
{
    ucred peer {};
    socklen_t length = sizeof (peer);
    // The kernel supplies the peer's user id, not the sender; a connection from another user is
    // closed before a byte is read.
    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof (peer)
        || peer.uid != acceptedUser)
        return;

    // A sender that stops halfway must not hold up the listener for long.
    setTimeout (connection, SO_RCVTIMEO, 2);

    // A stream has no message borders: the message is everything up to the sender's shutdown,
    // however many pieces it arrives in.
    std::string data;
    char buffer[4096];
    for (;;)
    {
        const auto n = ::recv (connection, buffer, sizeof (buffer), 0);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            // Also reached when the receive timeout expires. The part read so far is dropped, so
            // the callback never sees a message cut short by an error.
            return;
        }
        data.append (buffer, static_cast<size_t> (n));
        if (data.size() > maxMessageBytes)
            return;
        if (threadShouldExit())
            return;
    }

    // The callback runs on the listener thread, and the next sender waits until it returns. A
    // connection that sent nothing is ignored.
    if (! data.empty() && callback)
        callback (rawText (data));
}

// ---- sender ----------------------------------------------------------------------------------

bool sendHandOver (const juce::String& name, const juce::String& message, const juce::File& folder)
{
    sockaddr_un address {};
    if (! makeSocketAddress (socketFileFor (name, folder), address))
        return false;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;

    // On Linux this limits connect() too, which can block while the listener's queue is full.
    setTimeout (fd, SO_SNDTIMEO, 2);

    // The result tells that the bytes were handed to the socket, not that the listener took them:
    // serve() may still refuse them, and no answer comes back.
    bool sent = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    if (sent)
    {
        const std::string bytes = message.toStdString();
        size_t done = 0;
        while (done < bytes.size())
        {
            // send() may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL
            // turns a closed connection into an error return instead of a SIGPIPE, which would by
            // default end the process.
            const auto n = ::send (fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
            {
                sent = false;
                break;
            }
            done += static_cast<size_t> (n);
        }
        ::shutdown (fd, SHUT_WR);
    }

    ::close (fd);
    return sent;
}

} // namespace tq::platform
