#pragma once

// The update check: one request per run for the latest version and its download page, kept in
// the process-wide UpdateInfo that the banner and the release-notes view read.

#include "online/HttpFetch.h"
#include "online/OnlineLinks.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace tq
{

class AppSettings;

// major, minor, patch, build; missing pieces 0, later pieces ignored, values saturate.
using VersionNumber = std::array<int, 4>;
VersionNumber parseVersion (const juce::String& text);
inline bool isNewerVersion (const juce::String& candidate, const juce::String& running)
{
    return parseVersion (running) < parseVersion (candidate);
}

struct UpdateConfig
{
    juce::String address;         // empty: no check runs
    juce::String downloadPage;    // the page opened while no answer named one
    OnlineDomains domains;
    juce::String runningVersion;
    bool allowPlainHttp = false;  // tests against a loopback server only
};

UpdateConfig updateConfigFromSettings (const AppSettings& settings, const juce::String& runningVersion);

class UpdateInfo
{
public:
    ~UpdateInfo();

    // The answer of the update service, applied as a check does (tests call it directly).
    void applyAnswer (const juce::String& text, const UpdateConfig& config);
    // One blocking check.
    void checkForUpdates (const UpdateConfig& config);
    // The first call keeps the default page and starts one check on a worker (none without an
    // address); later calls do nothing.
    void startCheckOnce (const UpdateConfig& config);
    bool hasStartedCheck() const noexcept { return started.load(); }
    // Cancels a running check and joins its worker.
    void stop();

    juce::String getDownloadUrl() const;
    juce::String getLatestVersion() const;
    bool isUpdateAvailable() const noexcept { return updateAvailable.load(); }

private:
    mutable std::mutex lock;
    juce::String latestVersion, downloadUrl, defaultPage;
    std::atomic<bool> updateAvailable { false }, started { false };
    std::thread worker;
    StreamGate gate;
};

UpdateInfo& getUpdateInfo();

} // namespace tq
