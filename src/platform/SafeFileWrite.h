#pragma once

// Putting a finished file in place through a temporary sibling, so that a reader never sees a
// half-written target and a failed write leaves the old target as it was. POSIX calls: every
// write is checked, the data is flushed to disk before the move, and the temporary file is
// removed on failure.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace tq::platform
{

// A new file of our own in the target's folder, opened for writing with O_EXCL and without
// following links. Closing or abandoning it removes it unless it was moved onto a target. The
// file is locked (flock) from its creation until it is moved or removed, so a file of this kind
// that nobody holds locked was left by a writer that died.
class TempSibling
{
public:
    TempSibling() = default;
    ~TempSibling();
    TempSibling(const TempSibling&) = delete;
    TempSibling& operator=(const TempSibling&) = delete;

    // Creates `folder`/`name` with the permission bits `mode` (less the umask); false when that
    // fails (the name is taken or the folder is not writable).
    bool create(const juce::File& folder, const juce::String& name, unsigned mode = 0600);

    bool write(const void* data, std::size_t size);
    // Writes at the offset without moving the position `write` continues at; the bytes may
    // overlap what is written already.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Sets the file's permission bits exactly (no umask).
    bool setMode(unsigned mode);
    // Copies the whole of `source`; false when it cannot be read or a write fails.
    bool copyFrom(const juce::File& source);
    // fsync; false when it fails. The file stays open (and locked) until it is moved.
    bool finish();
    // Moves the finished file onto the target (replacing it when allowed); see
    // replaceFileAtomically. On success the file is no longer ours to remove.
    bool moveOnto(const juce::File& target, bool replaceAllowed, juce::String& error);
    // Closes and removes the file now.
    void discard();

    const juce::File& file() const noexcept { return path; }
    // The errno of the last call that failed (0 when none did).
    int lastError() const noexcept { return failure; }

private:
    bool failed();

    juce::File path;
    int fd = -1;
    int failure = 0;
    bool owned = false;
    bool finished = false;
};

// Removes the temporary siblings "<target name>.tmp-<32 hex digits>" beside `target` that no
// writer holds, in this process or any other: what a killed or crashed save left behind.
// Returns how many were removed.
int removeAbandonedTempSiblings(const juce::File& target);
// The same for every temporary file "<target name>.tmp-<32 hex digits>" in `folder` whose target
// name `acceptTarget` accepts (all of them when it is empty).
int removeAbandonedTempFiles(const juce::File& folder, const std::function<bool(const juce::String& targetName)>& acceptTarget);

// Moves the temporary file onto the target, replacing an existing target only when allowed.
// False with "exists" when the target exists and may not be replaced, else with the failure.
bool replaceFileAtomically(const juce::File& temporary, const juce::File& target, bool replaceAllowed,
                           juce::String& error);

// The file a path names once symbolic links are followed (the path itself when it is no link).
juce::File resolveLinkTarget(const juce::File& target);

// Whether a process of `user` may follow a link owned by `linkOwner` that lies in a folder of
// `folderOwner` with the bits `folderMode`, by the kernel's rule for sticky folders: in a folder
// that is sticky and writable by all, only a link of the user's own or of the folder's owner.
bool mayFollowLink(uid_t user, uid_t linkOwner, uid_t folderOwner, unsigned folderMode);

// Where a write to a path goes once its links are followed as the kernel would follow them.
struct LinkFollow
{
    juce::File target;         // the file written (the path itself when it is no link)
    juce::File refusedLink;    // the first link that may not be followed; empty when none
    juce::File refusedTarget;  // where that link points
};
LinkFollow followLinksForWrite(const juce::File& path);

// The reason a write to the path is refused because of a link someone else made; empty when the
// path leads to a file that may be written.
juce::String linkRefusal(const juce::File& path);
// The reason a write to the path is refused before anything is asked: such a link, a pipe, a
// device or a socket where the path leads, or a file of another user in a shared folder (sticky
// and open to all); empty when the path may be written (a folder fails in the writer).
juce::String writeRefusal(const juce::File& path);

// Puts a copy of `source` at `target` through the sibling "<target name>.tmp-<32 hex digits>",
// creating the target's folder when missing. A target that is a symbolic link is written where
// it points when the link may be followed (followLinksForWrite), and nothing is written where
// writeRefusal refuses; a replaced file keeps its permission bits. No retries. False (the target untouched, no temporary file
// left) when the source cannot be read or any step fails. The source stays where it was. After
// a write the target's abandoned temporary siblings are removed.
bool writeViaTempFile(const juce::File& source, const juce::File& target);
// The same for bytes in memory.
bool writeBytesViaTempFile(const void* data, std::size_t size, const juce::File& target);
// The same for bytes that `fill` writes into the temporary file.
bool writeThroughTempFile(const juce::File& target, const std::function<bool(TempSibling&)>& fill);

// The same, with the reason the system gave for a failure ("No space left on device"; empty
// when no call failed, e.g. the source or `fill` had nothing to give).
bool writeViaTempFile(const juce::File& source, const juce::File& target, juce::String& reason);
bool writeThroughTempFile(const juce::File& target, const std::function<bool(TempSibling&)>& fill, juce::String& reason);

// The system's text for an errno value ("Read-only file system"); empty for 0.
juce::String systemErrorText(int error);

}  // namespace tq::platform
