#pragma once

// HOME and the XDG folders of this process pointed at a fresh scratch folder while it lives: the
// built plug-ins keep their own copy of our folders layer, which reads the environment, and must
// not touch the real ones.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace tq::test
{

class ScratchHome
{
public:
    explicit ScratchHome (const char* prefix) : folder (juce::File::createTempFile (prefix))
    {
        created = folder.createDirectory().wasOk();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" })
        {
            previous.emplace_back (name, juce::SystemStats::getEnvironmentVariable (name, {}));
            ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
        }
    }

    ~ScratchHome()
    {
        for (const auto& [name, value] : previous)
        {
            if (value.isEmpty())
                ::unsetenv (name);
            else
                ::setenv (name, value.toRawUTF8(), 1);
        }
        folder.deleteRecursively();
    }

    ScratchHome (const ScratchHome&) = delete;
    ScratchHome& operator= (const ScratchHome&) = delete;

    bool ok() const noexcept { return created; }

    const juce::File folder;

private:
    bool created = false;
    std::vector<std::pair<const char*, juce::String>> previous;
};

} // namespace tq::test
