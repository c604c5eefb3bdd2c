/*
 * Keeps one optional screen behind a mutex; each scope object puts its own value in and restores
 * the one it found, so nested scopes must end in reverse order.
 */
#include "platform/PinnedScreen.h"

#include <mutex>

namespace tq::platform
{
namespace
{

struct Pin
{
    std::mutex lock;
    std::optional<PinnedScreen> screen;
};

Pin& pin()
{
    static Pin p;
    return p;
}

} // namespace

std::optional<PinnedScreen> getPinnedScreen()
{
    auto& p = pin();
    const std::lock_guard<std::mutex> guard (p.lock);
    // The copy is made before the guard lets go.
    return p.screen;
}

ScopedPinnedScreen::ScopedPinnedScreen (std::optional<PinnedScreen> screen)
{
    auto& p = pin();
    const std::lock_guard<std::mutex> guard (p.lock);
    previous = p.screen;
    p.screen = screen;
}

ScopedPinnedScreen::~ScopedPinnedScreen()
{
    auto& p = pin();
    const std::lock_guard<std::mutex> guard (p.lock);
    p.screen = previous;
}

} // namespace tq::platform
