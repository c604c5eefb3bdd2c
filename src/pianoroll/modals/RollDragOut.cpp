// The drag-out MIDI file: which notes and format, where the temporary file goes, clean-up of
// old ones and the write itself.

#include "pianoroll/modals/RollDragOut.h"

#include "app/AppSettings.h"
#include "files/MidiExport.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "platform/AppFolders.h"
#include "platform/PrivateFolder.h"
#include "platform/SafeFileWrite.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace tq
{
namespace
{

// A directory (not a link) of ours that nobody else may enter.
bool isPrivateFolder (const juce::File& folder)
{
    // lstat looks at the name itself rather than what a link points to, so a symbolic link to a
    // proper folder fails the S_ISDIR test below.
    struct stat info {};
    if (::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    // The mask 077 covers every right of group and others: mode 0700 leaves 0 and passes, mode
    // 0755 leaves 055 and is refused.
    return S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// A regular file (not a link) of ours, with its modification time.
bool isOwnRegularFile (const juce::File& file, juce::int64& modifiedMs)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    // Whole milliseconds, to compare with juce::Time: 12 s and 345678901 ns give 12345. It is set
    // before the checks, so the value counts only when the result is true.
    modifiedMs = static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return S_ISREG (info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

juce::File checkedPrivateFolder (const juce::File& folder, bool create)
{
    if (folder == juce::File())
        return {};
    // An existing name is no error here; the check below decides whether that entry will do.
    // Giving 0700 to mkdir itself means the folder never exists with wider rights.
    if (create && ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder (folder) ? folder : juce::File();
}

juce::File exportTempFolder()
{
    return platform::getOwnTempFolder();
}

juce::String exportTempFolderRefusal()
{
    if (exportTempFolder() != juce::File())
        return {};
    // Names the first-choice folder, with /tmp standing in when the user has no temporary folder,
    // so that the message can say which path was refused.
    auto temp = platform::getUserFolder (platform::UserFolder::temp);
    const auto folder = (temp == juce::File() ? juce::File ("/tmp") : temp).getChildFile (platform::ownTempFolderName());
    if (const auto refusal = platform::linkRefusal (folder); refusal.isNotEmpty())
        return refusal;
    return folder.getFullPathName() + " is not a folder of this user's alone; Tonquill does not write the export there.";
}

juce::String makeExportFileId()
{
    std::random_device device;
    std::array<juce::uint8, 16> bytes {};
    for (auto& b : bytes)
        b = static_cast<juce::uint8> (device() & 0xff);
    // The high half of byte 6 becomes 4 and the top two bits of byte 8 become 10: 0xab turns into
    // 0x4b and 0xff into 0xbf. The other 122 bits stay random.
    bytes[6] = static_cast<juce::uint8> ((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<juce::uint8> ((bytes[8] & 0x3f) | 0x80);
    // Group size 0 puts no spaces between the bytes, so 16 bytes give exactly 32 digits.
    return juce::String::toHexString (bytes.data(), static_cast<int> (bytes.size()), 0);
}

juce::File deleteOldExportTempFiles (const juce::String& baseName)
{
    return deleteOldExportTempFiles (baseName, exportTempFolder(), juce::Time::currentTimeMillis());
}

juce::File deleteOldExportTempFiles (const juce::String& baseName, const juce::File& folder, juce::int64 nowMs)
{
    if (folder == juce::File() || ! isPrivateFolder (folder))
        return {};
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "Tonquill_*export*.mid",
                                                            juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        juce::int64 modified = 0;
        // The owner and type check runs first because it also fills in the time. A file exactly at
        // the age limit stays, and a failed unlink is ignored.
        if (isOwnRegularFile (entry.getFile(), modified) && modified < nowMs - kExportTempMaxAgeMs)
            ::unlink (entry.getFile().getFullPathName().toRawUTF8());
    }
    return folder.getChildFile (baseName + "_" + makeExportFileId() + ".mid");
}

bool writeMidiStreamToFile (const juce::MidiFile& midiFile, const juce::File& file)
{
    // The stream is built in memory first, so a failure to encode it leaves no file on disk.
    juce::MemoryOutputStream bytes;
    if (! midiFile.writeTo (bytes, 1))
        return false;

    const auto path = file.getFullPathName();
    // O_EXCL makes the call fail when the name is already taken, even by a dangling link. An
    // existing file is therefore never overwritten, and the unlink below can only concern a file
    // created here.
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    constexpr size_t kChunk = 16384;
    const auto* data = static_cast<const char*> (bytes.getData());
    size_t done = 0;
    bool ok = true;
    // write may take fewer bytes than asked, so the loop goes on from what was taken: 40000 bytes
    // need at least three calls, of 16384, 16384 and 7232. An interrupted call is repeated; a
    // result of 0 ends the loop as a failure.
    while (ok && done < bytes.getDataSize())
    {
        const auto written = ::write (fd, data + done, std::min (kChunk, bytes.getDataSize() - done));
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += static_cast<size_t> (written);
    }
    ok = ok && ::fsync (fd) == 0;
    // close stands on the left so that it runs even after a failed write; with the operands
    // swapped, the descriptor would leak.
    ok = ::close (fd) == 0 && ok;
    if (! ok)
        ::unlink (path.toRawUTF8());
    return ok;
}

int PianoRollEditor::resolveExportMidiFormat() const
{
    // A setting from 0 to 4 is the user's own choice and wins. Any other value means automatic:
    // output mode 1 gives 2 (bend lane) even with multi-channel output on, which otherwise gives
    // 4; the rest, and a roll without a processor, give 3 (MPE).
    const int setting = AppSettings::getInstance().exportMidiFormat;
    if (setting >= 0 && setting <= 4)
        return setting;
    if (processor == nullptr)
        return 3;
    if (processor->midiOutputMode.load() == 1)
        return 2;
    return processor->multiChannelOut.load() ? 4 : 3;
}

namespace
{
// What the export takes: the song's notes for the range "Song", else the roll's.
MidiExportRequest exportRequestOf (PianoRollEditor& roll)
{
    MidiExportRequest request;
    request.format = roll.resolveExportMidiFormat();
    request.baseName = "Tonquill_export";
    // The hook is called last in the chain, and when it returns false the roll's own notes replace
    // whatever it left in the request.
    const bool arrangement = AppSettings::getInstance().exportMidiRange == 3 && roll.processor != nullptr
                             && roll.inputHooks.arrangementNotes && roll.inputHooks.arrangementNotes (request.notes);
    if (! arrangement)
        request.notes = roll.sequence->getNotes();
    return request;
}
} // namespace

juce::String PianoRollEditor::exportDragFile()
{
    const auto request = exportRequestOf (*this);
    return inputHooks.buildMidiExportFile ? inputHooks.buildMidiExportFile (request) : juce::String();
}

bool hasExportableNotes (PianoRollEditor& roll)
{
    // Starts from the same request as exportDragFile, so range and note source agree with what a
    // drag would take.
    return ! collectExportNotes (exportRequestOf (roll).notes, roll.getMidiExportSettings()).empty();
}

} // namespace tq
