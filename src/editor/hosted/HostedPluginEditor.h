#pragma once

// The editor window's synth view: the synth browser, a loading screen, the hosted instrument's
// own editor docked in a framed chrome (as a child component or on a native window of its own),
// or a placeholder while that editor lives in a floating window. The view never loads a
// plug-in: its buttons call the callbacks the editor window assigns.

#include "hosting/FloatWindows.h"
#include "hosting/HostedEditorLayout.h"
#include "editor/seams/HostedView.h"
#include "editor/seams/SynthBrowserCard.h"
#include "platform/NativeWindows.h"
#include "ui/TimerWhileShowing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tq
{

class PluginScanner;

class HostedPluginEditor : public juce::Component,
                           public HostedView,
                           private juce::Timer,
                           private juce::ComponentListener
{
public:
    HostedPluginEditor();
    ~HostedPluginEditor() override;

    // ---- callbacks (an empty one is not called) ---------------------------------------------
    std::function<void()> onBrowse, onSettings, onBuiltInSynthChosen, onSamplerChosen, onHelp, onResetSize;
    std::function<void (const juce::File&)> onPluginChosen;
    std::function<std::unique_ptr<juce::Component>()> createEditor;
    std::function<void()> onCloseEditor, onRatingBadge, onCheckMpe, onSpaceLockToggled;
    std::function<void (bool)> onDetachedChanged;

    // ---- entry points ---------------------------------------------------------------------------
    void setHostedEditor (std::unique_ptr<juce::Component> editor, const juce::String& name) override;
    void clearHostedEditor() override;
    // Runs `then` once the editor released last is freed (a plug-in makes its next editor only
    // then), unless an editor was set or released again before.
    void afterReleasedEditorFreed (std::function<void (HostedPluginEditor&)> then);
    void setLoadingState (bool isLoading, const juce::String& name) override;
    void setCaption (const juce::String& name) { caption = name; }
    bool hasHostedEditor() const override { return hostedEditor != nullptr; }
    juce::Component* getHostedEditor() const { return hostedEditor.get(); }
    DetachedSynthWindow* getFloatWindow() const { return floatWindow.get(); }
    FloatContentHost* getFloatContent() const { return floatContent.get(); }
    void initFromEditor (const juce::StringArray& paths);
    void setBrowserControlsVisible (bool visible) override;
    void hideFloatWindow();
    void showFloatWindow();
    void dropFloatTopmost();
    void setDetached (bool detach) override;
    void destroyFloatWindow() override;
    void startQuickScan (bool force);
    void confirmDeepScan() override;
    // The browser card (the view owns it); none until the browser feature provides one.
    void setBrowser (std::unique_ptr<SynthBrowserCard> card);
    SynthBrowserCard* getBrowser() const { return browser.get(); }

    // ---- HostedView ---------------------------------------------------------------------------
    juce::Component& getComponent() override { return *this; }
    bool hasFloatWindow() const override { return floatWindow != nullptr; }
    std::uintptr_t getFloatWindowHandle() const override;
    bool isDetached() const override { return detached; }
    juce::Component* getFloatingWindow() const override { return floatWindow.get(); }
    bool isRestacked() const override { return droppedBehind; }
    void setRestacked (bool r) override { droppedBehind = r; }
    void raiseFloatTopmost() override { dropFloatTopmost(); }

    // ---- state the editor window reads and writes ---------------------------------------------
    int mpeRating = 3;
    PluginScanner* scanner = nullptr;
    bool droppedBehind = false;
    juce::String caption, loadingName;
    juce::StringArray recentPaths;
    bool loading = false;
    bool detached = false, inOwnWindow = false, hiddenByApp = false;
    bool browserControlsVisible = true;
    DockedPlacement placement;
    juce::Rectangle<int> rememberedFloatBounds;
    FollowGuard follow;
    int breadcrumbBudget = 12;
    platform::NativeWindowHandle hostWindow = 0, hookedWindow = 0;
    // Hit rectangles paint computes.
    ChromeLayout chrome;
    juce::Rectangle<float> redockButton, showSynthButton, pinBox;
    bool hoverDetach = false, hoverClose = false, hoverRedock = false, hoverShowSynth = false, hoverPin = false;
    int hoverPill = -1;
    bool dragging = false;
    juce::Point<int> dragAnchor;
    bool lastNativeFocus = false;
    // Replaceable for tests: whether a modal component is active.
    std::function<bool()> modalActive;

    // Which of the five things the view shows.
    enum class Shows
    {
        browser,
        loading,
        dockedChild,
        dockedOwnWindow,
        detached
    };
    Shows shows() const;

    static bool opensInOwnWindow (const juce::String& name);
    // The loading screen's line and the placeholder's second line.
    juce::String loadingText() const;
    juce::String placeholderText() const;
    juce::Rectangle<int> computeEditorBounds();
    void positionDockedEditor();
    void positionOwnWindowEditor();
    // Recomputes the chrome's rectangles (paint does this too).
    void layoutChromeNow();
    // The timer's work, callable by tests.
    void tick();

    // ---- Component ----------------------------------------------------------------------------
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;

private:
    void timerCallback() override { tick(); }
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& c) override;

    void attachToOwnWindow();
    void populateBrowser();
    void releaseHostedEditor();  // unhooks and deletes the hosted editor
    void followEditorResize();   // the floating window follows a plug-in that resized itself
    void hostInFloatWindow (std::unique_ptr<juce::Component> editor);
    void togglePinned();
    bool isModalActive() const;
    void addMouseListenerDeep (juce::Component& c);
    void removeMouseListenerDeep (juce::Component& c);
    platform::NativeWindowHandle topLevelHandle() const;

    void paintBackground (juce::Graphics& g);
    void paintChrome (juce::Graphics& g);
    void paintPlaceholder (juce::Graphics& g);
    void paintLoading (juce::Graphics& g);
    void paintChromePill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool active, bool hovered);
    void layoutPlaceholder();

    std::unique_ptr<juce::Component> hostedEditor;
    std::uint64_t editorChanges = 0;  // counts releases, so a late continuation sees it was overtaken
    std::unique_ptr<SynthBrowserCard> browser;
    std::unique_ptr<DetachedSynthWindow> floatWindow;
    std::unique_ptr<FloatContentHost> floatContent;
    std::unique_ptr<FloatEditorConstrainer> floatConstrainer;
    bool hugGuard = false;
    TimerWhileShowing showingTimer { *this, *this, 33, [this] { tick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPluginEditor)
};

} // namespace tq
