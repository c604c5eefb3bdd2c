// Detaching the hosted editor into its floating window and docking it again, and the window
// following a plug-in that resizes itself.

#include "editor/hosted/HostedPluginEditor.h"

#include "app/AppSettings.h"
#include "app/WindowDisplays.h"
#include "hosting/PluginBreadcrumbs.h"
#include "platform/PluginWindowHooks.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq
{
namespace
{

// The second text replaces the plain "NO" where a log line needs softer or more exact wording,
// such as "no (child)".
const char* yesNo (bool b, const char* no = "NO") { return b ? "yes" : no; }

juce::String sizeText (int w, int h) { return juce::String (w) + "x" + juce::String (h); }

// A component that is not an AudioProcessorEditor counts as fixed in size.
bool resizableByHost (juce::Component& c)
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&c))
        return editor->isResizable();
    return false;
}

// The constrainer still belongs to the editor, so the pointer holds only while that editor lives.
// Other components give null.
juce::ComponentBoundsConstrainer* ownConstrainer (juce::Component& c)
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (&c))
        return editor->getConstrainer();
    return nullptr;
}

} // namespace

// Switches between docked and floating by letting the current editor go and asking createEditor()
// for a new one, in both directions. The new editor is made in the callback handed to
// afterReleasedEditorFreed(), so code after this call must not count on hostedEditor being set.
void HostedPluginEditor::setDetached (bool detach)
{
    // A repeated request ends here, so two queued re-docks save the settings and call
    // onDetachedChanged only once.
    if (detach == detached)
        return;
    auto& settings = AppSettings::getInstance();
    const float s = settings.getUiScale();

    if (detach)
    {
        detached = true;
        settings.synthOpensDetached = true;
        settings.saveSettings();
        // Each detach starts with 12 log lines for window follows and a fresh follow guard;
        // followEditorResize() uses up both.
        breadcrumbBudget = 12;
        follow.reset();

        // The size and the resize flag are read now because the editor is given up a few lines
        // below. Without an editor the size stays empty and floatWindowSize() has to choose one.
        std::optional<juce::Point<int>> editorSize;
        bool r = false;
        if (hostedEditor != nullptr)
        {
            editorSize = juce::Point<int> (hostedEditor->getWidth(), hostedEditor->getHeight());
            r = resizableByHost (*hostedEditor);
        }
        const auto wanted = floatWindowSize (editorSize, r, s);

        // The name is carried across clearHostedEditor(), since the window title, the placeholder
        // text and opensInOwnWindow() all use it afterwards.
        const auto name = caption;
        clearHostedEditor();
        caption = name;

        floatContent.reset();
        // The SafePointer is tested when the queued message runs, so the request lapses if this
        // view was deleted in between.
        floatWindow = std::make_unique<DetachedSynthWindow> (caption, [safe = juce::Component::SafePointer<HostedPluginEditor> (this)]
        {
            // Deferred: the window is deleted by the re-dock, never inside its own handler.
            juce::MessageManager::callAsync ([safe] { if (auto* v = safe.getComponent()) v->setDetached (false); });
        });

        const auto displays = windowDisplays();
        // The display under this view comes first, then the primary one; with neither, the area
        // stays empty.
        std::optional<juce::Rectangle<int>> panelArea;
        if (const auto d = windowDisplayForRect (getScreenBounds()))
            panelArea = d->userArea;
        else if (const auto primary = primaryWindowDisplay())
            panelArea = primary->userArea;
        const auto bounds = placeFloatWindow (wanted, rememberedFloatBounds, panelArea, [&displays] (juce::Point<int> p) -> std::optional<juce::Rectangle<int>>
        {
            // The test uses the whole display but the answer is its user area, so a point under a
            // task bar still finds its display.
            for (const auto& d : displays)
                if (d.totalArea.contains (p))
                    return d.userArea;
            return std::nullopt;
        });
        floatWindow->setBounds (bounds);
        floatWindow->setVisible (true);
        auto* peer = floatWindow->getPeer();
        // One rendering engine on this platform: "useSoftwareRenderer" has nothing to switch.
        logHostBreadcrumb (juce::String ("detach: float window shown, peer=") + yesNo (peer != nullptr));

        // The user may have docked again before this runs, so the state is tested anew. If
        // createEditor() gives nothing, the window stays open without an editor.
        afterReleasedEditorFreed ([] (HostedPluginEditor& v)
        {
            if (v.detached && v.floatWindow != nullptr && v.createEditor)
                if (auto editor = v.createEditor())
                    v.hostInFloatWindow (std::move (editor));
        });
    }
    else
    {
        // Cleared first, so a detach callback that is still waiting finds the flag false and hosts
        // nothing.
        detached = false;
        settings.synthOpensDetached = false;
        settings.saveSettings();
        if (floatWindow != nullptr)
        {
            // Read while the window still exists; the next detach passes these bounds to
            // placeFloatWindow().
            rememberedFloatBounds = floatWindow->getBounds();
            if (hostedEditor != nullptr)
                logHostBreadcrumb ("redock: window " + sizeText (floatWindow->getWidth(), floatWindow->getHeight()) + ", float editor "
                                   + sizeText (hostedEditor->getWidth(), hostedEditor->getHeight()));
        }
        // The order matters: the hook is removed while its window still exists, and the
        // constrainer goes after the window, which holds only a plain pointer to it.
        releaseHostedEditor();
        floatContent.reset();
        if (hookedWindow != 0)
        {
            platform::removeHookedPluginWindow (hookedWindow);
            hookedWindow = 0;
        }
        floatWindow.reset();
        floatConstrainer.reset();
        afterReleasedEditorFreed ([] (HostedPluginEditor& v)
        {
            if (v.detached || ! v.createEditor)
                return;
            if (auto editor = v.createEditor())
            {
                // The size is read before std::move leaves this pointer empty.
                const int w = editor->getWidth(), h = editor->getHeight();
                v.setHostedEditor (std::move (editor), v.caption);
                logHostBreadcrumb ("redock: docked editor " + sizeText (w, h)
                                   + " (the plugin's own current size - a synth that zoomed itself stays zoomed)");
            }
        });
    }
    repaint();
    // Called last, when the flag and the saved setting already agree with the new state.
    if (onDetachedChanged)
        onDetachedChanged (detach);
}

// Takes ownership of the editor and puts it into the existing float window, which the caller must
// have checked. Plug-ins named by opensInOwnWindow() get a native window inside the float window;
// the others become a child of the content host and get a constrainer that knows the title height.
void HostedPluginEditor::hostInFloatWindow (std::unique_ptr<juce::Component> editor)
{
    auto& settings = AppSettings::getInstance();
    const float s = settings.getUiScale();
    const int t = scaledFloatTitleHeight(), m = floatMinWidthFor (s);
    releaseHostedEditor();
    hostedEditor = std::move (editor);
    hostedEditor->addComponentListener (this);
    // Becomes true only once the editor really is on the desktop, because destroyFloatWindow()
    // relies on it to take the editor off again.
    inOwnWindow = false;
    auto& E = *hostedEditor;
    auto* peer = floatWindow->getPeer();

    floatContent = makeFloatContentHost();
    // Re-docking destroys the content host whose callback is running here, so the work waits for
    // the next message.
    floatContent->onRedock = [this] { juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<HostedPluginEditor> (this)] { if (auto* v = safe.getComponent()) v->setDetached (false); }); };
    floatContent->onSpaceToggled = [this] { if (onSpaceLockToggled) onSpaceLockToggled(); };
    floatContent->onPinToggled = [this] { togglePinned(); };
    // The window does not own the content host, floatContent does. The false keeps the window at
    // its size instead of fitting it to the content.
    floatWindow->setContentNonOwned (floatContent.get(), false);

    if (opensInOwnWindow (caption))
    {
        floatContent->setContent (nullptr, false);
        // The limits cover the title strip too: with t = 40 the height may run from 240 to 2200.
        floatWindow->setResizeLimits (std::max (300, m), t + 200, 3840, t + 2160);
        if (peer != nullptr)
        {
            auto* content = floatWindow->getContentComponent();
            auto* contentPeer = content != nullptr ? content->getPeer() : peer;
            // The native handle makes the float window the parent of the editor's window, and the
            // style value 0 asks for no title bar or border of its own.
            E.addToDesktop (0, contentPeer->getNativeHandle());
            // The editor starts at y = t, just below the title strip.
            E.setBounds (1, t, E.getWidth(), E.getHeight());
            E.setVisible (true);
            inOwnWindow = true;
            hostWindow = reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle());
            platform::addHookedPluginWindow (hostWindow);
            // Remembered so that docking can remove exactly this hook.
            hookedWindow = hostWindow;
        }
    }
    else
    {
        const bool r = resizableByHost (E);
        logHostBreadcrumb (juce::String ("detach: content host in window, peer=") + yesNo (floatContent->getPeer() != nullptr));
        floatContent->setContent (&E, r);
        logHostBreadcrumb ("detach: editor hosted " + sizeText (E.getWidth(), E.getHeight()) + ", editor peer="
                           + yesNo (E.isOnDesktop(), "no (child)") + ", showing=" + yesNo (E.isShowing()) + ", resizable="
                           + yesNo (r, "no") + ", constrainer=" + yesNo (ownConstrainer (E) != nullptr, "no") + ", window="
                           + sizeText (floatWindow->getWidth(), floatWindow->getHeight()));
        addMouseListenerDeep (E);
        floatConstrainer = std::make_unique<FloatEditorConstrainer>();
        const int minW = std::max (300, m), minH = t + 200;
        // The maximum is never below the minimum: if m were 4000, both widths would be 4000
        // instead of 4000 and 3840.
        floatConstrainer->setSizeLimits (minW, minH, std::max (3840, minW), std::max (t + 2160, minH));
        floatConstrainer->titleHeight = t;
        // The plug-in's own size rule counts only when the host may resize the editor.
        floatConstrainer->inner = r ? ownConstrainer (E) : nullptr;
        floatWindow->setConstrainer (floatConstrainer.get());
        if (peer != nullptr)
        {
            const auto handle = reinterpret_cast<platform::NativeWindowHandle> (peer->getNativeHandle());
            platform::addHookedPluginWindow (handle);
            hookedWindow = handle;
        }
    }
    setBrowserControlsVisible (false);
}

// Takes the window down without making a docked editor and without touching the settings, so
// synthOpensDetached keeps its value. The hosted editor itself is not deleted here.
void HostedPluginEditor::destroyFloatWindow()
{
    if (floatWindow != nullptr)
    {
        // A window without an editor leaves the remembered bounds as they were.
        if (hostedEditor != nullptr)
            rememberedFloatBounds = floatWindow->getBounds();
        // The child is taken out first, so the content host does not go while still holding it.
        if (floatContent != nullptr && floatContent->getContent() == hostedEditor.get())
            floatContent->setContent (nullptr, false);
        if (hostedEditor != nullptr && inOwnWindow && detached)
        {
            // The own-window editor hangs from the window that goes now.
            hostedEditor->removeFromDesktop();
            inOwnWindow = false;
        }
        floatContent.reset();
        floatWindow.reset();
        floatConstrainer.reset();
    }
    detached = false;
}

// Fits the float window to an editor that changed its own size, by adding the difference to the
// window's size. With t = 40 and a content of 800x640, the editor's area is 800x600; an editor of
// 1000x700 makes the window 200 wider and 100 higher.
void HostedPluginEditor::followEditorResize()
{
    if (! hugGuard && floatWindow != nullptr && hostedEditor != nullptr)
    {
        const int t = scaledFloatTitleHeight(), m = floatMinWidthFor (AppSettings::getInstance().getUiScale());
        const int cw = floatContent->getWidth(), ch = floatContent->getHeight();
        const int dw = hostedEditor->getWidth() - cw, dh = hostedEditor->getHeight() - (ch - t);
        // Differences of up to 4 pixels in both directions are tolerated and move nothing.
        if (std::abs (dw) > 4 || std::abs (dh) > 4)
        {
            const auto now = juce::Time::getMillisecondCounter();
            const auto description = "editor " + sizeText (hostedEditor->getWidth(), hostedEditor->getHeight()) + ", area "
                                     + sizeText (cw, ch - t);
            // Any verdict other than these two leaves the window as it is, which ends a resize
            // loop between window and plug-in.
            const auto verdict = follow.next (now);
            if (verdict == FollowGuard::Verdict::stormStarted)
                logHostBreadcrumb ("float hug STORM: more than 20 window follows in a second (" + description
                                   + ") - paused 2s. The window's size rule and the plugin's disagree; see FloatEditorConstrainer.");
            else if (verdict == FollowGuard::Verdict::follow)
            {
                const int newW = std::max (m, floatWindow->getWidth() + dw), newH = std::max (120, floatWindow->getHeight() + dh);
                // Only the logging stops when the budget is spent; the window goes on following.
                if (breadcrumbBudget > 0)
                {
                    logHostBreadcrumb ("float hug: " + description + " -> window " + sizeText (newW, newH));
                    if (--breadcrumbBudget == 0)
                        logHostBreadcrumb ("float: breadcrumb budget for this detach spent");
                }
                // Setting the bounds can resize the editor and lead back here; the flag stops that
                // nested call from moving the window again.
                hugGuard = true;
                floatWindow->setBounds (floatWindow->getX(), floatWindow->getY(), newW, newH);
                hugGuard = false;
            }
        }
    }
    // Runs even if the window did not move, so the content host lays itself out for the editor's
    // new size.
    if (floatContent != nullptr)
        floatContent->resized();
    repaint();
}

} // namespace tq
