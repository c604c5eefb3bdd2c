#pragma once

// A test environment for programs that load our built plug-ins or start our programs: those keep
// their own copy of the folders layer, which reads the environment, so HOME and the XDG folders
// point into a private temporary folder for the whole run (and this process's folders with them).

#include "support/RedirectedUserFolders.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace tq::test
{

class PrivateHome : public RedirectedUserFolders
{
public:
    explicit PrivateHome (const juce::String& prefix) : RedirectedUserFolders (prefix) {}

    void SetUp() override
    {
        RedirectedUserFolders::SetUp();
        for (const char* name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        {
            const char* was = std::getenv (name);
            saved.emplace_back (name, was != nullptr ? std::make_pair (true, std::string (was)) : std::make_pair (false, std::string()));
        }
        const auto home = child ("home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", child ("config").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
        {
            if (value.first)
                ::setenv (name.c_str(), value.second.c_str(), 1);
            else
                ::unsetenv (name.c_str());
        }
        saved.clear();
        RedirectedUserFolders::TearDown();
    }

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

} // namespace tq::test
