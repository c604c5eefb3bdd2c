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
    // Kept reachable (the pointer is never read): a program that never shuts the framework down
    // (a benchmark) still ends with the stopper listed, not leaked.
    [[maybe_unused]] static OnlineStopper* stopper = nullptr;
    static std::once_flag once;
    std::call_once (once, [] { stopper = new OnlineStopper(); });
}

} // namespace tq
