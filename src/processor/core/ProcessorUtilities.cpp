/*
 * Gathers file and display helpers that keep no state of their own. The display queries accept a
 * pinned screen in place of the real ones.
 */
#include "processor/core/ProcessorUtilities.h"
#include "processor/core/FittingUiScale.h"

#include "files/AudioRenderFiles.h"
#include "platform/PinnedScreen.h"

namespace tq
{

juce::File getTempFolder()
{
    return getScanRenderFolder();
}

int cleanupScanRenderFiles(const juce::File& folder, juce::Time now)
{
    if (folder == juce::File() || !folder.isDirectory())
        return 0;
    constexpr juce::int64 maxAgeMs = 172800000;  // 48 hours
    int deleted = 0;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "scan-render-*.wav", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto written = file.getLastModificationTime();
        // A file exactly 48 hours old stays, as does one dated in the future, whose age is
        // negative. A file that cannot be deleted is not counted.
        if (now.toMilliseconds() - written.toMilliseconds() > maxAgeMs && file.deleteFile())
            ++deleted;
    }
    return deleted;
}

int displayFitScale(int width, int height) noexcept
{
    // Tried from the largest down, so the first match wins. For 1920 x 1040, 150 needs a width of
    // 1920 against 1640 available, while 125 needs 1600 x 800 and fits.
    for (int n : { 200, 175, 150, 125, 100 })
        if (12.8 * n <= width - 280 && 6.4 * n <= height - 200)
            return n;
    return 75;
}

juce::Rectangle<int> findDisplayAreaUnderMouse()
{
    if (const auto pinned = platform::getPinnedScreen())
        return { pinned->width, pinned->height };
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return {};
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto mouse = juce::Desktop::getMousePosition();
    // The test uses the total area, so a mouse over a task bar still finds its display.
    for (const auto& d : displays.displays)
        if (d.totalArea.contains(mouse))
            return d.userArea;
    for (const auto& d : displays.displays)
        if (d.isMain)
            return d.userArea;
    return {};
}

int computeFittingUiScale()
{
    return queryFittingUiScale();
}

}  // namespace tq
