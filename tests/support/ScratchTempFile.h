#pragma once

// Scratch files and folders for tests. Tests run in many processes at once, and the names
// juce::TemporaryFile draws repeat in processes started in the same moment (its generator is
// seeded before main), so here the system makes each name: a folder of its own from mkdtemp,
// with the scratch path inside it.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace tq::test
{

// A new folder of its own under the system's temporary folder (or `parent`), or an empty File if
// none could be made.
inline juce::File makeUniqueTempFolder (const juce::String& prefix,
                                        const juce::File& parent = juce::File::getSpecialLocation (juce::File::tempDirectory))
{
    std::string pattern = parent.getChildFile (prefix + "XXXXXX")
                              .getFullPathName()
                              .toStdString();
    const char* made = ::mkdtemp (pattern.data());
    return made != nullptr ? juce::File (juce::String (made)) : juce::File();
}

// A path no other process is given, for a file or a folder the test makes there (nothing
// exists at it at first). Its folder is removed with whatever the test left in it.
class ScratchTempFile
{
public:
    explicit ScratchTempFile (const juce::String& suffix = {})
        : folder (makeUniqueTempFolder ("tq-scratch-")),
          file (folder.getChildFile ("scratch" + suffix))
    {
    }

    ~ScratchTempFile() { folder.deleteRecursively(); }

    ScratchTempFile (const ScratchTempFile&) = delete;
    ScratchTempFile& operator= (const ScratchTempFile&) = delete;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File folder;
    juce::File file;
};

} // namespace tq::test
