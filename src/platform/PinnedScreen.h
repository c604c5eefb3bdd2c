#pragma once

// The screen that the UI scale's defaults are fitted to and that windows are kept on. Tests pin
// it so that the X screen they run on does not change the scale and sizes they measure;
// unpinned, the desktop's displays count.

#include <optional>

namespace tq::platform
{

struct PinnedScreen
{
    int width = 1600, height = 1000;        // the user area in logical pixels (main display and the one under the mouse)
    double widthMm = 0.0, heightMm = 0.0;   // the physical size; 0 when unknown
};

// The pinned screen; none unless a ScopedPinnedScreen exists.
std::optional<PinnedScreen> getPinnedScreen();

// Pins the screen for the life of the object (tests only). Pins nest; std::nullopt unpins.
class ScopedPinnedScreen
{
public:
    explicit ScopedPinnedScreen (std::optional<PinnedScreen> screen);
    ~ScopedPinnedScreen();

    ScopedPinnedScreen (const ScopedPinnedScreen&) = delete;
    ScopedPinnedScreen& operator= (const ScopedPinnedScreen&) = delete;

private:
    std::optional<PinnedScreen> previous;
};

} // namespace tq::platform
