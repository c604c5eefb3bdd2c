// The hooks of the built-in shell, its panels, the mapping strip and the hosted view that move
// the instrument between docked and floating, go back to the synth browser and size the window.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/core/EditorDeferred.h"
#include "editor/core/EditorDisplayUnder.h"
#include "editor/core/EditorSizing.h"
#include "editor/hosted/HostedPluginEditor.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <algorithm>

namespace tq
{

// Works out the editor size that lets a hosted editor of a x b pixels show whole in its panel. The
// current size grows by what the panel lacks plus a fixed margin, and shrinks only when the user
// area is smaller. Example: a 1000 x 700 hosted editor, an 880 x 560 panel and a 900 x 700 window
// give widen 146 and grow 193, so the result is 1046 x 893. A width or height of 0 or less gives
// no result.
std::optional<HostedFitSize> fitEditorToHostedEditor (int a, int b, int editorW, int editorH, int panelW, int panelH,
                                                      double displayScale, std::optional<juce::Rectangle<int>> userArea,
                                                      juce::Rectangle<int> allDisplaysUnion)
{
    if (a <= 0 || b <= 0)
        return std::nullopt;
    // The display scale is taken out only when one side is large, and then from both sides: 2000 x
    // 1200 at scale 2.0 becomes 1000 x 600, while 1300 x 800 at the same scale stays as it is.
    if (displayScale > 1.0 && (a > 1400 || b > 900))
    {
        a = static_cast<int> (a / displayScale);
        b = static_cast<int> (b / displayScale);
    }
    HostedFitSize r;
    const int grow = b - panelH + 53, widen = a - panelW + 26;
    r.height = std::max (400, editorH + std::max (0, grow));
    r.width = std::max (900, editorW + std::max (0, widen));
    // The cap comes after the 900 x 400 minimum, so on a smaller user area the area wins. Without
    // a user area nothing is cut.
    if (userArea.has_value())
    {
        r.width = std::min (r.width, userArea->getWidth());
        r.height = std::min (r.height, userArea->getHeight());
    }
    const bool none = allDisplaysUnion.isEmpty();
    // Both maxima stay at least 200 px above the fitted size, so the fitted window lies inside its
    // own limits and can still be enlarged.
    r.maxWidth = std::max (r.width + 200, std::max (2000, allDisplaysUnion.getWidth() + 64));
    r.maxHeight = std::max (r.height + 200, none ? 1200 : std::max (1200, allDisplaysUnion.getHeight() + 64));
    return r;
}

namespace
{

// A hook that runs the body on the editor while it exists.
template <typename Body>
std::function<void()> whileAlive (juce::Component::SafePointer<TonquillAudioProcessorEditor> safe, Body body)
{
    // The pointer and the body are captured by copy, so the hook may outlive the call that made
    // it. The pointer turns null when the editor is deleted, and the hook then does nothing.
    return [safe, body]
    {
        if (auto* e = safe.getComponent())
            body (*e);
    };
}

} // namespace

BuiltInShellHooks TonquillAudioProcessorEditor::makeBuiltInShellHooks()
{
    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (this);
    const auto call = [safe] (auto body) { return whileAlive (safe, body); };
    BuiltInShellHooks h;
    h.onDetach = call ([] (TonquillAudioProcessorEditor& e) { e.openDetachedSynthWindow(); });
    h.onRedock = call ([] (TonquillAudioProcessorEditor& e) { e.dockFloatingSynthContent(); });
    h.onParametersChanged = call ([] (TonquillAudioProcessorEditor& e)
    {
        if (e.mappingStrip != nullptr)
            e.mappingStrip->refreshParamNames();
        if (e.synthViews.floatingHost != nullptr)
            e.synthViews.floatingHost->repaint();
    });
    h.onBackToBrowser = call ([] (TonquillAudioProcessorEditor& e) { e.backToSynthBrowser(); });
    // This hook takes an argument, which the hooks from whileAlive do not, so it tests the pointer
    // itself.
    h.onChooseInstrument = [safe] (int kind)
    {
        if (auto* e = safe.getComponent())
            e->selectBuiltInInstrument (kind, false);
    };
    h.onMidiSettings = call ([] (TonquillAudioProcessorEditor& e)
    {
        // Tested when the hook runs, not when it is made, so the action may be set later.
        if (e.headerActions.showMidiSettings)
            e.headerActions.showMidiSettings (kMidiOutTab);
    });
    return h;
}

void TonquillAudioProcessorEditor::connectBuiltInShell()
{
    if (builtInShell != nullptr)
        builtInShell->setHooks (makeBuiltInShellHooks());
}

// The visibility changes come before resized(), so the layout pass works with the views as they
// will be shown.
void TonquillAudioProcessorEditor::backToSynthBrowser()
{
    hideBuiltInSynthShell();  // docks floating content first
    updateMixerPanelPlacement();
    if (hostedView != nullptr)
        hostedView->getComponent().setVisible (true);
    if (mappingStrip != nullptr)
        mappingStrip->getComponent().setVisible (false);
    resized();
    repaint();
}

// The built-in synth goes first: it is meant when its shell shows one of the tabs 0 to 2, or when
// its window floats, whichever tab is selected. Otherwise the hosted view is toggled, if there is
// one.
void TonquillAudioProcessorEditor::detachOrRedockSynth()
{
    const bool builtInTab = builtInSynthShown && builtInShell != nullptr
                            && builtInShell->getSelectedTab() >= 0 && builtInShell->getSelectedTab() <= 2;
    if (builtInTab || synthViews.floatingWindow != nullptr)
    {
        // An existing floating host decides the direction: with one the content docks, without one
        // a window opens.
        if (synthViews.floatingHost != nullptr)
            dockFloatingSynthContent();
        else
            openDetachedSynthWindow();
        return;
    }
    if (hostedView == nullptr)
        return;
    hostedView->setDetached (! hostedView->isDetached());
    if (! juce::Process::isForegroundProcess())
        hostedView->raiseFloatTopmost();
}

void TonquillAudioProcessorEditor::restoreEditorSize()
{
    auto* current = getConstrainer();
    // The limits are reset only while the editor has no constrainer or its own. A constrainer set
    // by someone else is left alone, and just the size changes.
    if (current == nullptr || current == synthViews.ownConstrainer)
    {
        setResizable (true, true);
        // Attaches the own constrainer when none is, updates the corner and constrains the bounds.
        setResizeLimits (600, 400, 2000, 1200);
    }
    setSize (900, 700);
}

void TonquillAudioProcessorEditor::onHostedDetachedChanged (bool detached)
{
    if (mappingStrip != nullptr)
    {
        mappingStrip->setDetachedFlag (detached);
        mappingStrip->getComponent().resized();
        mappingStrip->getComponent().repaint();
    }
    resized();
    repaint();
    // Only docking needs a fit, because a floating hosted editor takes no room in the panel. The
    // fit is deferred, so this layout pass ends first and the panel sizes it reads are the docked
    // ones.
    if (! detached)
        callAsyncIfAlive (*this, [] (TonquillAudioProcessorEditor& e) { e.fitWindowToHostedEditor(); });
}

void TonquillAudioProcessorEditor::fitWindowToHostedEditor()
{
    auto* view = hostedPluginEditor.get();
    // The fit compares the hosted editor with its panel, which says nothing useful while the
    // editor is full screen or the hosted editor floats.
    if (fullscreen || view == nullptr || view->hasFloatWindow())
        return;
    const auto* hosted = view->getHostedEditor();
    if (hosted == nullptr)
        return;
    const auto display = displayUnder (*this);
    const auto fit = fitEditorToHostedEditor (hosted->getWidth(), hosted->getHeight(), getWidth(), getHeight(), view->getWidth(),
                                              view->getHeight(), display.scale, display.userArea, getDisplayUnion());
    if (! fit.has_value())
        return;
    // The limits are widened before the size is set, since the fitted size may lie beyond the old
    // maximum.
    setResizeLimits (600, 400, fit->maxWidth, fit->maxHeight);
    if (fit->width != getWidth() || fit->height != getHeight())
        setSize (fit->width, fit->height);
    // setSize is skipped when the size already matches, so the children are laid out here in
    // either case.
    resized();
}

// Fills the stored hooks even when there is no strip yet; a strip that exists then receives them.
// Like the shell's hooks, they do nothing once the editor is gone.
void TonquillAudioProcessorEditor::connectMappingStrip()
{
    auto& h = synthViews.stripHooks;
    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (this);
    const auto call = [safe] (auto body) { return whileAlive (safe, body); };
    h.onNewSynth = call ([] (TonquillAudioProcessorEditor& e) { e.askSwitchSynth(); });
    h.onAutomationGuide = call ([] (TonquillAudioProcessorEditor& e) { e.showAutomationGuide(); });
    h.onMpeGuide = [safe] (const juce::String& title, const juce::String& text)
    {
        if (auto* e = safe.getComponent())
            e->showGuideDialog (title, text);
    };
    h.onMpeCheck = call ([] (TonquillAudioProcessorEditor& e)
    {
        if (e.onCheckMpe)
            e.onCheckMpe();
    });
    h.onRatingChanged = [safe] (int rating)
    {
        if (auto* e = safe.getComponent())
            e->onMappingRatingChanged (rating);
    };
    h.onMidiSettings = call ([] (TonquillAudioProcessorEditor& e)
    {
        if (e.headerActions.showMidiSettings)
            e.headerActions.showMidiSettings (kMidiOutTab);
    });
    // The setting is read at the click, so the toggle starts from the current state.
    h.onMixerToggle = call ([] (TonquillAudioProcessorEditor& e) { e.setMixerPanelOpen (! AppSettings::getInstance().mixerPanelOpen); });
    h.onDetachOrRedock = call ([] (TonquillAudioProcessorEditor& e) { e.detachOrRedockSynth(); });
    h.onRestoreEditorSize = call ([] (TonquillAudioProcessorEditor& e)
    {
        if (e.hostedPluginEditor != nullptr && e.hostedPluginEditor->onResetSize)
            e.hostedPluginEditor->onResetSize();
    });
    h.onSpaceLockChanged = [safe] (bool)
    {
        if (auto* e = safe.getComponent(); e != nullptr && e->hostedPluginEditor != nullptr)
            e->hostedPluginEditor->repaint();
    };
    if (mappingStrip != nullptr)
        mappingStrip->setHooks (h);
}

void TonquillAudioProcessorEditor::connectSidePanel()
{
    auto* side = synthViews.sidePanel;
    if (side == nullptr)
        return;
    const juce::Component::SafePointer<TonquillAudioProcessorEditor> safe (this);
    // With the editor gone the glow callback returns -1 instead of a level, and the layout
    // callback does nothing.
    side->setHooks ([safe] { return safe != nullptr ? safe->learnGlow() : -1.0f; },
                    [safe]
                    {
                        if (safe != nullptr)
                            safe->resized();
                    });
}

} // namespace tq
