/*
 * Puts a hosted editor inside a strip host and shows both as one native window. The window owns
 * the editor and the host separately, and the editor leaves either through takeEditor or through
 * the destructor, which retires it.
 */
#include "editor/fx/FxEditorWindow.h"

#include "app/AppSettings.h"
#include "hosting/HostedTeardown.h"

namespace tq
{

FxEditorWindow::FxEditorWindow (const juce::String& title, std::unique_ptr<juce::Component> e, std::function<void()> close)
    : FloatingPanelWindow (title, juce::DocumentWindow::closeButton, true, std::move (close)),
      editor (std::move (e)),
      host (std::make_unique<FxFloatHost>())
{
    setBackgroundColour (juce::Colour (0xff0a0e18u));
    const float s = AppSettings::getInstance().getUiScale();
    const int ew = editor != nullptr ? editor->getWidth() : 0;
    const int eh = editor != nullptr ? editor->getHeight() : 0;
    // At scale 1 an editor 180 wide still gets a host 220 wide, and a null editor leaves just the
    // strip.
    host->setSize (std::max (static_cast<int> (220.0f * s), ew), eh + host->stripHeight());
    host->setEditor (editor.get());
    host->onPinChanged = [this] (bool pinned) { setFloatWindowKeepAbove (*this, pinned); };
    setContentNonOwned (host.get(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    toFront (false);
}

FxEditorWindow::~FxEditorWindow()
{
    // The host must forget the editor before ownership moves on, so that the resized call lays out
    // the buttons alone.
    host->setEditor (nullptr);
    host->resized();
    retireHostedEditor (std::move (editor));
    onClose = nullptr;
    clearContentComponent();
    host.reset();
}

void FxEditorWindow::closeButtonPressed()
{
    if (auto close = onClose)
        close();
}

std::unique_ptr<juce::Component> FxEditorWindow::takeEditor()
{
    if (editor != nullptr)
        host->removeChildComponent (editor.get());
    host->setEditor (nullptr);
    return std::move (editor);
}

} // namespace tq
