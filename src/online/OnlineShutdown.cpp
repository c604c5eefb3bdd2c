#include "online/OnlineShutdown.h"

#include "online/UpdateCheck.h"
#include "online/UsagePing.h"
#include "online/WhatsNewStore.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace tq
{

namespace
{
struct OnlineStopper : juce::DeletedAtShutdown
{
    ~OnlineStopper() override
    {
        getUsagePinger().stop();
        getUpdateInfo().stop();
        getWhatsNewStore().stop();
    }
};
} // namespace

void stopOnlineWorkersAtShutdown()
{
    // The framework's shutdown list owns the stopper: a program that never shuts the framework
    // down (a benchmark) still ends with it listed, not leaked.
    static std::once_flag once;
    std::call_once (once, [] { new OnlineStopper(); });
}

} // namespace tq
