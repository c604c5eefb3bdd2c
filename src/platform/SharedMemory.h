#pragma once

// Named shared memory between processes of the same user. Windows named file mappings become
// POSIX shared memory objects here:
//   - the system name carries the user's id, so users never meet on one object;
//   - a new object is created owner-only (0600);
//   - an existing object is mapped only when it belongs to the user, is a regular object
//     and has exactly the expected size;
//   - like a page-file-backed mapping, the object is discarded when its last user closes it,
//     so the next open creates a fresh, zeroed one.
// Every holder keeps a shared lock on the object; the holder that closes it and can then take
// the lock exclusively was the last and removes the name.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tq::platform
{

class SharedMemory
{
public:
    SharedMemory() = default;
    ~SharedMemory();

    SharedMemory (const SharedMemory&) = delete;
    SharedMemory& operator= (const SharedMemory&) = delete;

    // Creates or opens the object of that name with exactly `bytes` bytes and maps it for
    // reading and writing. A new object reads as zeros. Closes whatever was open first.
    // Returns false (and stays closed) when the object cannot be created, is not the user's,
    // has another size or cannot be mapped.
    bool open (const juce::String& name, size_t bytes);

    // Unmaps and closes; removes the object when no other holder is left.
    void close();

    bool isOpen() const noexcept { return address != nullptr; }
    void* getData() const noexcept { return address; }
    size_t getSize() const noexcept { return size; }
    // Whether the object existed before the last successful open.
    bool existedBefore() const noexcept { return existed; }

    // The per-user system name of an object: "/" + name + "." + the user's id. Characters
    // other than letters, digits, '_' and '-' in the name are replaced by '_'.
    static juce::String systemName (const juce::String& name);

    // Removes the object's name at once, whoever still holds it (tests and clean-up).
    static void remove (const juce::String& name);

private:
    int fd = -1;
    void* address = nullptr;
    size_t size = 0;
    bool existed = false;
    juce::String path;
};

} // namespace tq::platform
