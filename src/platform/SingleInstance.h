#pragma once

// Single-instance hand-over of the standalone program: one running instance holds a per-user
// lock and listens for "open these files" messages; a later instance started with files
// sends them there and quits, whether they exist or not.
//
// Both live in a private runtime folder of the user, mode 0700: $XDG_RUNTIME_DIR/tonquill, else
// <application data>/Tonquill/Runtime when it exists (made once <temp>/tonquill-<uid> was found
// taken), else <temp>/tonquill-<uid>: the lock is an flock on "<name>.lock" (released by the
// kernel when its holder ends, however it ends), the messages go over the Unix-domain socket
// "<name>.socket". The listener accepts only senders of its own user.

#include <juce_core/juce_core.h>

#include <functional>
#include <sys/types.h>

namespace tq::platform
{

inline constexpr const char* instanceLockName = "TonquillStandaloneOpen";
inline constexpr const char* openFilesPrefix = "TonquillOpenFiles/";

// The user's private runtime folder, created when missing. An existing one owned by someone
// else is refused and the next place tried; empty when none can be had.
juce::File getRuntimeFolder();

// Files named in a command line or hand-over text: tokens split at spaces with double quotes
// grouping, one surrounding quote pair removed, kept when absolute and naming something that
// exists (links followed): a folder, a pipe or a device is kept too, for the opener to refuse
// with its reason. Options and everything else are dropped. Order is kept.
juce::Array<juce::File> parseFileArguments (const juce::String& text);

// The files the program's arguments name, in order: every argument but the options (those
// that start with "-"), a relative one taken in `folder` (the process's working folder by
// default), a missing one kept for the opener to say so. Any name the system allows, quotes,
// spaces and bytes that are no UTF-8 included.
juce::Array<juce::File> filesFromArguments (const juce::StringArray& arguments,
                                            const juce::File& folder = juce::File::getCurrentWorkingDirectory());

// openFilesPrefix followed by each full path in double quotes, joined by single spaces; a double
// quote or backslash inside a path is preceded by a backslash. A path's bytes are carried as
// they are.
juce::String makeOpenFilesMessage (const juce::Array<juce::File>& files);

// The files of a hand-over message: its absolute paths, missing ones included (the opener says
// so); empty when the text does not start with openFilesPrefix.
juce::Array<juce::File> filesFromOpenFilesMessage (const juce::String& message);

// A named lock shared by all processes of the user. Released on destruction.
class InstanceLock
{
public:
    enum class Result
    {
        acquired,      // this object holds the lock
        heldElsewhere, // another open lock holds it
        unavailable    // no runtime folder or lock file could be had
    };

    explicit InstanceLock (const juce::String& name, const juce::File& folder = getRuntimeFolder());
    ~InstanceLock();

    InstanceLock (const InstanceLock&) = delete;
    InstanceLock& operator= (const InstanceLock&) = delete;

    // Takes the lock without waiting.
    Result tryEnter();
    bool isHeld() const noexcept { return fd >= 0; }

private:
    juce::File lockFile;
    int fd = -1;
};

// Receives hand-over messages on a background thread and passes each complete message to
// the callback on that thread. Messages from other users are dropped without a reply.
class HandOverListener : private juce::Thread
{
public:
    using Callback = std::function<void (const juce::String& message)>;

    HandOverListener (const juce::String& name, Callback onMessage,
                      const juce::File& folder = getRuntimeFolder());
    // Accepts only senders with this user id (the default is the process's own).
    HandOverListener (const juce::String& name, Callback onMessage, const juce::File& folder,
                      uid_t acceptedUser);
    ~HandOverListener() override;

    // Binds the socket (replacing a stale one; call it only while holding the instance lock)
    // and starts the thread. False when the socket cannot be made.
    bool start();
    void stop();

    // Longest message taken; a longer one is dropped.
    static constexpr size_t maxMessageBytes = 1 << 20;

private:
    void run() override;
    void serve (int connection);

    juce::File socketFile;
    Callback callback;
    uid_t acceptedUser;
    int listenFd = -1;
    int wakeFd = -1;  // written by stop() to end the thread's wait
};

// Sends one message to the listener of that name; true when it was delivered to a socket.
// Fire and forget: no reply is awaited.
bool sendHandOver (const juce::String& name, const juce::String& message,
                   const juce::File& folder = getRuntimeFolder());

} // namespace tq::platform
