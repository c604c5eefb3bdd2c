/*
 * Installs the function that builds a VideoDocumentWindow as a VideoWindow, unless a factory is
 * already set.
 */
#include "video/VideoDocumentWindow.h"

namespace tq
{

void installVideoWindowFactory()
{
    if (! VideoWindow::factory)
        VideoWindow::factory = [] (const VideoSessionState& settings, VideoWindow::HostCallbacks hooks)
        { return std::unique_ptr<VideoWindow> (std::make_unique<VideoDocumentWindow> (settings, std::move (hooks))); };
}

} // namespace tq
