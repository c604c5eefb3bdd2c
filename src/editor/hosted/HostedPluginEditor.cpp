// The hosted plug-in view: showing and clearing the hosted editor, own native windows, the
// docked position, the timer, and the mouse on the chrome and the placeholder.

#include "editor/hosted/HostedPluginEditor.h"

#include "app/AppSettings.h"
#include "app/NativeWindowStacking.h"
#include "editor/core/SmartZOrderListener.h"
#include "hosting/HostedTeardown.h"
#include "hosting/PluginScanner.h"
#include "platform/PluginWindowHooks.h"

namespace tq
{

// Keeps one hosted editor component and moves it between a child of this view, a native window of
// its own and a floating window, with the browser shown when there is no editor. setHostedEditor
// first clears the old editor, then attaches the new one; releaseHostedEditor undoes every link to
// it before handing it off for deletion. The timer, resized, moved and the component listener all
// call the same two positioning methods, whose guards on detached and inOwnWindow let at most one
// of them act. hiddenByApp stops the timer and visibility changes from showing an editor that was
// hidden on purpose.
HostedPluginEditor::HostedPluginEditor()
{
    setOpaque (true);
}

HostedPluginEditor::~HostedPluginEditor()
{
    stopTimer();
    // The scanner is not owned here, so its callback is emptied before the view goes away.
    if (scanner != nullptr)
        scanner->setOnListChanged ({});
    destroyFloatWindow();
    clearHostedEditor();
}

// Returns 0 while the view is on no native window; callers take that as nothing to hook or follow
// yet.
platform::NativeWindowHandle HostedPluginEditor::topLevelHandle() const
{
    auto* peer = getPeer();
    if (peer == nullptr)
        if (auto* top = getTopLevelComponent())
            peer = top->getPeer();
    return peer != nullptr ? reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle()) : 0;
}

std::uintptr_t HostedPluginEditor::getFloatWindowHandle() const
{
    auto* peer = floatWindow != nullptr ? floatWindow->getPeer() : nullptr;
    return peer != nullptr ? reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()) : 0;
}

bool HostedPluginEditor::isModalActive() const
{
    return modalActive ? modalActive() : juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

HostedPluginEditor::Shows HostedPluginEditor::shows() const
{
    // The order decides when several flags are set: detached wins over a hosted editor, and a
    // hosted editor wins over loading. With detached and loading both true the result is
    // Shows::detached.
    if (detached)
        return Shows::detached;
    if (hostedEditor != nullptr)
        return inOwnWindow ? Shows::dockedOwnWindow : Shows::dockedChild;
    return loading ? Shows::loading : Shows::browser;
}

bool HostedPluginEditor::opensInOwnWindow (const juce::String& name)
{
    return opensInOwnWindowFor (AppSettings::getInstance().pluginHostingMode, name);
}

// The true also delivers mouse events from nested children of the editor, so handlers here must
// check e.eventComponent.
void HostedPluginEditor::addMouseListenerDeep (juce::Component& c) { c.addMouseListener (this, true); }
void HostedPluginEditor::removeMouseListenerDeep (juce::Component& c) { c.removeMouseListener (this); }

// ---- showing and clearing ------------------------------------------------------------------------

void HostedPluginEditor::setHostedEditor (std::unique_ptr<juce::Component> editor, const juce::String& name)
{
    clearHostedEditor();
    // Must follow the clear above, which empties the caption. With a null editor the name stays
    // set and the browser stays visible.
    caption = name;
    if (editor == nullptr)
        return;
    hostedEditor = std::move (editor);
    hostedEditor->addComponentListener (this);
    // attachToOwnWindow returns early when this is true, so it is reset before the choice below.
    inOwnWindow = false;
    placement.autoCentred = false;
    placement.userMoved = false;
    setBrowserControlsVisible (false);

    if (opensInOwnWindow (caption))
    {
        // Without a native window yet this does nothing, and the editor waits without a parent
        // until parentHierarchyChanged tries again. The early return also skips the mouse listener
        // and the window hook, which are for the child case.
        attachToOwnWindow();
        return;
    }
    addAndMakeVisible (*hostedEditor);
    if (! detached)
        hostedEditor->setTopLeftPosition (computeEditorBounds().getPosition());
    addMouseListenerDeep (*hostedEditor);
    if (const auto handle = topLevelHandle(); handle != 0)
    {
        platform::addHookedPluginWindow (handle);
        // Remembered so that clearHostedEditor unhooks this same window, even if the view has
        // since moved to another one.
        hookedWindow = handle;
    }
}

void HostedPluginEditor::releaseHostedEditor()
{
    // Counted before the null check, so even a release with nothing hosted overtakes a waiting
    // continuation. setHostedEditor passes through here too, by way of clearHostedEditor.
    ++editorChanges;
    if (hostedEditor == nullptr)
        return;
    // The floating window, its constrainer and its content may all still refer to the editor, so
    // each lets go before the editor is handed off.
    if (floatWindow != nullptr)
        floatWindow->setConstrainer (nullptr);
    if (floatConstrainer != nullptr)
        floatConstrainer->inner = nullptr;
    if (floatContent != nullptr && floatContent->getContent() == hostedEditor.get())
        floatContent->setContent (nullptr, false);
    removeMouseListenerDeep (*hostedEditor);
    // Done before the editor is unparented, so its later moves, resizes and deletion no longer
    // call back into this view.
    hostedEditor->removeComponentListener (this);
    // An own-window editor sits on the desktop with no parent component, so it is taken down
    // differently from a child.
    if (inOwnWindow)
        hostedEditor->removeFromDesktop();
    else if (auto* parent = hostedEditor->getParentComponent())
        parent->removeChildComponent (hostedEditor.get());
    // Ownership leaves the view here. Freeing may come later, which is why a follow-up editor goes
    // through afterReleasedEditorFreed.
    retireHostedEditor (std::move (hostedEditor));
    inOwnWindow = false;
}

void HostedPluginEditor::afterReleasedEditorFreed (std::function<void (HostedPluginEditor&)> then)
{
    // The safe pointer covers a view deleted in the meantime, and the copied count covers a newer
    // editor. If the count was 5 here and setHostedEditor raises it to 6, the continuation is
    // dropped.
    afterHostedTeardown ([safe = juce::Component::SafePointer<HostedPluginEditor> (this), changes = editorChanges, then = std::move (then)]
    {
        if (auto* v = safe.getComponent(); v != nullptr && v->editorChanges == changes)
            then (*v);
    });
}

void HostedPluginEditor::clearHostedEditor()
{
    releaseHostedEditor();
    if (hookedWindow != 0)
    {
        platform::removeHookedPluginWindow (hookedWindow);
        hookedWindow = 0;
    }
    caption = {};
    setBrowserControlsVisible (true);
    populateBrowser();
}

void HostedPluginEditor::populateBrowser()
{
    // A filled list is left alone, so the repeated calls from clearing, deletion and visibility
    // changes do not rebuild it.
    if (scanner == nullptr || browser == nullptr || ! browser->isMpeColumnEmpty())
        return;
    // The cache is read only when the scanner holds no results; a quick scan starts only when both
    // come up empty.
    if (scanner->hasResults() || scanner->loadScanResultsCache())
        browser->rebuildSynthList();
    else
    {
        browser->rebuildSynthList();
        startQuickScan (false);
    }
}

void HostedPluginEditor::startQuickScan (bool force)
{
    if (scanner != nullptr && browser != nullptr)
        browser->startQuickScan (force);
}

void HostedPluginEditor::confirmDeepScan()
{
    if (scanner != nullptr && browser != nullptr)
        browser->confirmDeepScan();
}

void HostedPluginEditor::setBrowser (std::unique_ptr<SynthBrowserCard> card)
{
    // The old card's component is detached before the assignment below destroys the card. A null
    // card just removes the old one.
    if (browser != nullptr)
        removeChildComponent (&browser->getComponent());
    browser = std::move (card);
    if (browser != nullptr)
    {
        addChildComponent (browser->getComponent());
        browser->getComponent().setBounds (getLocalBounds());
        browser->getComponent().setVisible (browserControlsVisible);
        browser->setControlsVisible (browserControlsVisible);
        // Keeps the card behind a docked editor that is already a child of this view.
        browser->getComponent().toBack();
    }
}

void HostedPluginEditor::setLoadingState (bool isLoading, const juce::String& name)
{
    loading = isLoading;
    loadingName = name;
    setBrowserControlsVisible (! isLoading);
    repaint();
}

void HostedPluginEditor::initFromEditor (const juce::StringArray& paths)
{
    recentPaths = paths;
    if (hostedEditor == nullptr)
        repaint();
}

void HostedPluginEditor::setBrowserControlsVisible (bool visible)
{
    browserControlsVisible = visible;
    if (browser != nullptr)
    {
        browser->getComponent().setVisible (visible);
        browser->setControlsVisible (visible);
    }
    if (visible)
        resized();
}

// ---- own native window ------------------------------------------------------------------------------

void HostedPluginEditor::attachToOwnWindow()
{
    if (hostedEditor == nullptr || inOwnWindow)
        return;
    auto* top = getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    if (peer == nullptr)
        return;
    if (hostedEditor->getParentComponent() != nullptr)
        hostedEditor->getParentComponent()->removeChildComponent (hostedEditor.get());
    // No style flags gives a bare window without a title bar, created inside the native window of
    // the top-level component.
    hostedEditor->addToDesktop (0, peer->getNativeHandle());
    // A desktop component does not follow this view's visibility as a child would, so it is set
    // explicitly here, in tick and in visibilityChanged.
    hostedEditor->setVisible (isShowing());
    inOwnWindow = true;
    // Records which native window the editor is attached to; tick compares against it to notice a
    // change.
    hostWindow = reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle());
    if (! detached)
        positionOwnWindowEditor();
}

void HostedPluginEditor::parentHierarchyChanged()
{
    // Picks up an editor that setHostedEditor could not attach because the view had no native
    // window at the time.
    if (hostedEditor != nullptr && ! inOwnWindow && ! detached && opensInOwnWindow (caption))
        attachToOwnWindow();
}

// ---- docked position ------------------------------------------------------------------------------

juce::Rectangle<int> HostedPluginEditor::computeEditorBounds()
{
    if (hostedEditor == nullptr)
        return { 5, 32, getWidth(), getHeight() };
    return computeDockedEditorBounds (placement, getWidth(), getHeight(), hostedEditor->getWidth(), hostedEditor->getHeight());
}

void HostedPluginEditor::positionDockedEditor()
{
    if (hostedEditor == nullptr || detached || inOwnWindow)
        return;
    const auto pos = computeEditorBounds().getPosition();
    // Moving the editor triggers componentMovedOrResized, which calls back here; the second pass
    // finds the position unchanged and stops.
    if (hostedEditor->getPosition() != pos)
        hostedEditor->setTopLeftPosition (pos);
}

void HostedPluginEditor::positionOwnWindowEditor()
{
    if (hostedEditor == nullptr || detached || ! inOwnWindow)
        return;
    auto* top = getTopLevelComponent();
    // The own window is placed relative to the top-level component, so the view's origin there is
    // added. With the view at (0, 60) and a docked position of (5, 32), the editor goes to (5,
    // 92).
    const auto origin = top != nullptr && top != this ? top->getLocalPoint (this, juce::Point<int>()) : juce::Point<int>();
    const auto pos = origin + computeEditorBounds().getPosition();
    if (hostedEditor->getPosition() != pos)
        hostedEditor->setTopLeftPosition (pos);
}

// ---- timer and component events ------------------------------------------------------------------

void HostedPluginEditor::tick()
{
    if (hostedEditor == nullptr || detached)
        return;
    if (! inOwnWindow)
    {
        const bool focus = hasNativeKeyboardFocus (*hostedEditor);
        // Acts only on the tick where focus arrives; raising the editor on every tick while it has
        // focus would keep reordering the windows.
        if (focus && ! lastNativeFocus)
        {
            hostedEditor->toFront (false);
            bringNativeWindowToTop (*hostedEditor);
        }
        lastNativeFocus = focus;
        if (isVisible())
            positionDockedEditor();
        return;
    }
    const auto handle = topLevelHandle();
    // The view has moved to another native window, so the editor is attached again there. Storing
    // the new handle below makes this run once per change.
    if (handle != 0 && handle != hostWindow)
    {
        hostedEditor->addToDesktop (0, reinterpret_cast<void*> (handle));
        if (! hiddenByApp)
            hostedEditor->setVisible (isShowing());
        hostWindow = handle;
    }
    if (isVisible())
    {
        positionOwnWindowEditor();
        // isVisible is the view's own flag, while isShowing also depends on its parents, so this
        // catches a hidden parent that visibilityChanged does not report.
        if (! hiddenByApp && hostedEditor->isVisible() != isShowing())
            hostedEditor->setVisible (isShowing());
    }
}

void HostedPluginEditor::resized()
{
    if (browser != nullptr)
        browser->getComponent().setBounds (getLocalBounds());
    positionDockedEditor();
    positionOwnWindowEditor();
}

void HostedPluginEditor::moved()
{
    positionDockedEditor();
    positionOwnWindowEditor();
    repaint();
}

void HostedPluginEditor::visibilityChanged()
{
    if (hostedEditor != nullptr && inOwnWindow && ! hiddenByApp && ! detached)
        hostedEditor->setVisible (isShowing());
    if (isVisible() && hostedEditor == nullptr)
        populateBrowser();
}

void HostedPluginEditor::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (&c != hostedEditor.get())
        return;
    // In the floating window a plain move needs nothing; only a size change makes the window
    // follow.
    if (detached)
    {
        if (wasResized && floatContent != nullptr)
            followEditorResize();
        return;
    }
    positionDockedEditor();
    positionOwnWindowEditor();
    repaint();
}

// Runs when something other than this view deletes the editor. The pointer is released rather than
// reset, because the component is already being destroyed and a second delete would follow.
void HostedPluginEditor::componentBeingDeleted (juce::Component& c)
{
    if (&c != hostedEditor.get())
        return;
    if (floatContent != nullptr)
        floatContent->setContent (nullptr, false);
    if (floatWindow != nullptr)
        floatWindow->setConstrainer (nullptr);
    if (floatConstrainer != nullptr)
        floatConstrainer->inner = nullptr;
    c.removeMouseListener (this);
    (void) hostedEditor.release();
    inOwnWindow = false;
    hiddenByApp = false;
    setBrowserControlsVisible (true);
    populateBrowser();
    repaint();
}

// ---- hiding around modal dialogs -----------------------------------------------------------------

void HostedPluginEditor::hideFloatWindow()
{
    if (hostedEditor == nullptr)
        return;
    // An own-window editor is unmapped by the framework when its component is hidden.
    hostedEditor->setVisible (false);
    // Keeps tick and visibilityChanged from showing the editor again until showFloatWindow clears
    // the flag.
    hiddenByApp = true;
}

void HostedPluginEditor::showFloatWindow()
{
    // Shows only what hideFloatWindow hid, so an unmatched call changes nothing.
    if (! hiddenByApp || hostedEditor == nullptr)
        return;
    hiddenByApp = false;
    hostedEditor->setVisible (true);
}

void HostedPluginEditor::dropFloatTopmost()
{
    // droppedBehind stays set when a modal dialog blocks the raise, so a later call can still
    // perform it.
    if (floatWindow == nullptr || ! detached || ! droppedBehind || isModalActive() || floatWindow->getPeer() == nullptr)
        return;
    bringFloatingWindowToTop (*floatWindow);
    droppedBehind = false;
}

// ---- mouse -------------------------------------------------------------------------------------------

void HostedPluginEditor::mouseMove (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    const auto p = e.position;
    if (detached)
    {
        // The empty check comes first because growing an empty rectangle by 2 on each side would
        // give it a 4 by 4 hit area.
        const auto hit = [p] (juce::Rectangle<float> r) { return ! r.isEmpty() && r.expanded (2.0f).contains (p); };
        const bool r = hit (redockButton), s = hit (showSynthButton), b = hit (pinBox);
        if (r != hoverRedock || s != hoverShowSynth || b != hoverPin)
        {
            hoverRedock = r;
            hoverShowSynth = s;
            hoverPin = b;
            setMouseCursor (r || s || b ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
            repaint();
        }
        return;
    }
    if (hostedEditor == nullptr)
        return;
    const bool d = chrome.detach.contains (p), c = chrome.close.contains (p);
    // Pill numbers run 0 badge, 1 checkMpe, 2 space and 3 resetSize, with -1 for none.
    int pill = -1;
    if (chrome.badge.contains (p))
        pill = 0;
    else if (chrome.checkMpe.contains (p))
        pill = 1;
    else if (chrome.space.contains (p))
        pill = 2;
    else if (chrome.resetSize.contains (p))
        pill = 3;
    if (d != hoverDetach || c != hoverClose || pill != hoverPill)
    {
        hoverDetach = d;
        hoverClose = c;
        hoverPill = pill;
        repaint (chrome.titleBar.expanded (6.0f).getSmallestIntegerContainer());
    }
    setMouseCursor (d || c || pill >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void HostedPluginEditor::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;
    if (hoverDetach || hoverClose || hoverPill >= 0 || hoverRedock || hoverShowSynth || hoverPin)
    {
        hoverDetach = hoverClose = hoverRedock = hoverShowSynth = hoverPin = false;
        hoverPill = -1;
        repaint();
    }
}

void HostedPluginEditor::togglePinned()
{
    auto& settings = AppSettings::getInstance();
    settings.detachedSynthOnTop = ! settings.detachedSynthOnTop;
    settings.saveSettings();
    if (floatWindow != nullptr)
        setFloatWindowKeepAbove (*floatWindow, settings.detachedSynthOnTop);
    if (floatContent != nullptr)
        floatContent->repaint();
    repaint();
}

void HostedPluginEditor::mouseDown (const juce::MouseEvent& e)
{
    // Events from inside the editor arrive through the deep listener with positions relative to
    // another component, so they must not reach the hit tests below.
    if (e.eventComponent != this)
    {
        // A press on the docked child editor brings it to the front.
        if (hostedEditor != nullptr && ! detached && ! inOwnWindow)
        {
            hostedEditor->toFront (false);
            bringNativeWindowToTop (*hostedEditor);
        }
        return;
    }
    const auto p = e.position;
    if (detached)
    {
        // Recomputes the button rectangles so that the press is tested against the current size,
        // not the last paint.
        layoutPlaceholder();
        if (redockButton.contains (p))
            setDetached (false);
        else if (showSynthButton.contains (p))
        {
            if (floatWindow != nullptr)
                floatWindow->toFront (false);
        }
        else if (pinBox.contains (p))
            togglePinned();
        return;
    }
    if (hostedEditor == nullptr)
        return;
    layoutChromeNow();
    if (chrome.detach.contains (p))
        setDetached (true);
    else if (chrome.close.contains (p))
    {
        if (onCloseEditor)
            onCloseEditor();
    }
    else if (chrome.badge.contains (p))
    {
        if (onRatingBadge)
            onRatingBadge();
    }
    else if (chrome.checkMpe.contains (p))
    {
        if (onCheckMpe)
            onCheckMpe();
    }
    else if (chrome.space.contains (p))
    {
        auto& settings = AppSettings::getInstance();
        settings.synthSpaceLock = ! settings.synthSpaceLock;
        settings.saveSettings();
        if (onSpaceLockToggled)
            onSpaceLockToggled();
        repaint (chrome.titleBar.expanded (6.0f).getSmallestIntegerContainer());
    }
    else if (chrome.resetSize.contains (p))
    {
        if (onResetSize)
            onResetSize();
    }
    else if (chrome.titleBar.contains (p))
    {
        if (! inOwnWindow)
        {
            hostedEditor->toFront (false);
            bringNativeWindowToTop (*hostedEditor);
        }
        dragging = true;
        // Stores the press point minus the current offset, so the panel does not jump when the
        // drag starts. With offset (20, 0) and a press at (150, 10) the anchor is (130, 10);
        // dragging to (180, 25) gives offset (50, 15).
        dragAnchor = e.getPosition() - juce::Point<int> (placement.offsetX, placement.offsetY);
    }
}

void HostedPluginEditor::mouseDrag (const juce::MouseEvent& e)
{
    // The editor can disappear during a drag, so it is checked again on each move.
    if (e.eventComponent != this || ! dragging || hostedEditor == nullptr)
        return;
    const auto offset = e.getPosition() - dragAnchor;
    placement.offsetX = offset.x;
    placement.offsetY = offset.y;
    placement.userMoved = true;
    // An editor that has no width yet is clamped as if it were as wide as the view.
    clampDockedOffset (placement, getWidth(), getHeight(), hostedEditor->getWidth() > 0 ? hostedEditor->getWidth() : getWidth());
    positionDockedEditor();
    positionOwnWindowEditor();
    repaint();
}

void HostedPluginEditor::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        dragging = false;
}

void HostedPluginEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // X11 gives an own-window editor its own wheel events: nothing is posted to it.
    juce::Component::mouseWheelMove (e, wheel);
}

} // namespace tq
