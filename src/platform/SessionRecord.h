#pragma once

// A running standalone instance's record of where its work is, so that the next start can take
// up what an instance that did not quit cleanly (killed, crashed, ended without saving its
// session) or a second instance left.
//
// One small file per instance in a folder of records: "<pid>-<32 hex>.session", locked (flock)
// by its instance for as long as it runs, so that a record nobody holds was left by an instance
// that has ended. It holds lines "role=primary" or "role=second", "work=<absolute path>" (the
// file that holds the instance's latest work: its last autosave, save or opened sketch),
// "sketch=<absolute path>" beside it (the sketch's own file, empty while it has none) and
// "quit=1" once a second instance kept its work at a clean quit.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tq::platform
{

class SessionRecord
{
public:
    enum class Role
    {
        primary,  // the instance whose session the program's state file holds
        second    // a further instance: its work is kept in files of its own
    };

    SessionRecord() = default;
    ~SessionRecord();
    SessionRecord (const SessionRecord&) = delete;
    SessionRecord& operator= (const SessionRecord&) = delete;

    // Creates the record in `folder` (made when missing) and locks it; false when that fails.
    bool open (const juce::File& folder, Role role);
    bool isOpen() const noexcept { return fd >= 0; }

    // Records the file that holds the work now and the sketch's own file (none while the
    // sketch has no file; the work itself after a save or an open, apart after an autosave).
    void setWork (const juce::File& work, const juce::File& sketch);
    const juce::File& getWork() const noexcept { return work; }
    // Records that the work was kept at a clean quit.
    void markQuit();
    // Removes the record (a clean quit whose work is in the program's state).
    void remove();
    // Lets go of the record and leaves it for the next start.
    void release();

    // A record that no running instance holds.
    struct Left
    {
        juce::File record;
        Role role = Role::primary;
        juce::File work;    // empty when none was recorded
        // The sketch's own file (empty: it had none); nothing when the record does not say.
        std::optional<juce::File> sketch;
        bool quit = false;  // the work was kept at a clean quit
    };

    // The left records in `folder`, newest first (by modification time). A record that cannot
    // be read is listed with no work.
    static std::vector<Left> findLeft (const juce::File& folder);

private:
    void write();

    juce::File path;
    int fd = -1;
    Role role = Role::primary;
    juce::File work, sketch;
    bool quit = false;
};

} // namespace tq::platform
