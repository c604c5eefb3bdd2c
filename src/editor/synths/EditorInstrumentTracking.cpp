// The timer's instrument steps: following the hosted instrument (tab label, hosted editor,
// window size), switching to a built-in instrument, and fitting a plug-in editor into the
// host's window.

#include "editor/core/TonquillAudioProcessorEditor.h"

#include "app/AppSettings.h"
#include "editor/core/EditorSizing.h"
#include "platform/HostWindowArea.h"
#include "processor/core/TonquillAudioProcessor.h"
#include "processor/plugins/PluginWrapper.h"

#include <algorithm>

namespace tq
{
namespace
{

// Creates the plug-in's editor and installs it in the hosted view; false when there is none.
bool installHostedEditor (SynthHost& host, HostedView& view)
{
    auto editor = host.createPluginEditor();
    if (editor == nullptr)
        return false;
    view.setHostedEditor (std::move (editor), host.getPluginName());
    return true;
}

} // namespace

juce::Rectangle<int> getHostFreeClientArea (juce::Component& editor)
{
    // An empty rectangle means the free area is unknown, which happens without a native window, a
    // platform answer or a usable size.
    auto* top = editor.getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    if (peer == nullptr || peer->getNativeHandle() == nullptr)
        return {};
    const auto area = platform::queryHostClientArea (reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()));
    if (! area.has_value())
        return {};
    const auto size = hostFreeSize (area->clientWidth, area->clientHeight, area->editorX, area->editorY,
                                    peer->getPlatformScaleFactor());
    if (! size.has_value())
        return {};
    // The free size is measured in the top-level component's units; the conversion accounts for
    // scaling between it and the editor. Only the extent is kept, with the origin at 0.
    const auto local = editor.getLocalArea (top, juce::Rectangle<int> (0, 0, size->x, size->y));
    return { 0, 0, local.getWidth(), local.getHeight() };
}

// Compares the loaded flag and load generation with those of the previous tick and acts on a
// difference. The generation catches a plug-in swapped between two ticks: loaded is true both
// times, but the counter has moved, say from 4 to 5.
void TonquillAudioProcessorEditor::trackHostedInstrument()
{
    auto& host = processor->synthHost;
    auto& t = tracking;
    const bool loaded = host.isPluginLoaded();
    const auto generation = host.loadGeneration.load();

    // The first tick has nothing to compare with, so it adopts the present state. An instrument
    // loaded before the editor opened gets its label and, if the view has none, its editor,
    // without the window being resized.
    if (! t.hostedTrackingStarted)
    {
        t.hostedTrackingStarted = true;
        t.hostedWasLoaded = loaded;
        t.hostedLoadGeneration = generation;
        if (loaded && hostedView != nullptr && ! hostedView->hasHostedEditor())
            installHostedEditor (host, *hostedView);
        if (loaded)
        {
            synthTabButton.setLabel (host.getPluginName());
            if (mappingStrip != nullptr)
                mappingStrip->refreshParamNames();
        }
        return;
    }

    // A load this editor started attaches the new editor itself once its completion arrives;
    // one made here first would still be alive then, and the plug-in gives no second one.
    if (synthLoading)
        return;

    if (loaded && (! t.hostedWasLoaded || generation != t.hostedLoadGeneration))
    {
        synthTabButton.setLabel (host.getPluginName());
        if (mappingStrip != nullptr)
            mappingStrip->refreshParamNames();
        if (hostedView != nullptr)
        {
            // The old editor and its floating window go before the new editor is requested, so
            // that two are never alive together.
            hostedView->destroyFloatWindow();
            hostedView->clearHostedEditor();
            auto editor = host.createPluginEditor();
            // The size is read now because the move below leaves editor empty.
            const int compW = editor != nullptr ? editor->getWidth() : 0;
            const int compH = editor != nullptr ? editor->getHeight() : 0;
            if (editor != nullptr)
            {
                hostedView->setHostedEditor (std::move (editor), host.getPluginName());
                if (AppSettings::getInstance().synthOpensDetached)
                    hostedView->setDetached (true);
                // Checked after the detach setting has been applied: an editor in its own floating
                // window needs no room in this one.
                if (! hostedView->hasFloatWindow())
                    growWindowForHostedEditor (compW, compH);
            }
        }
    }
    else if (! loaded && t.hostedWasLoaded)
    {
        if (hostedView != nullptr)
        {
            hostedView->destroyFloatWindow();
            hostedView->clearHostedEditor();
        }
        synthTabButton.setLabel ("Synth");
    }
    t.hostedWasLoaded = loaded;
    t.hostedLoadGeneration = generation;
}

// Kind 1 is the sampler, 2 the SoundFont player and any other value the synth. Without
// unloadHosted the hosted plug-in stays loaded, and the shell and hosted view keep their
// visibility.
void TonquillAudioProcessorEditor::selectBuiltInInstrument (int kind, bool unloadHosted)
{
    auto& p = *processor;
    if (unloadHosted)
    {
        // A plug-in's editor refers to its processor and must be destroyed before it, so the view
        // is emptied ahead of unloadPlugin.
        if (hostedView != nullptr)
        {
            hostedView->destroyFloatWindow();
            hostedView->clearHostedEditor();
        }
        p.synthHost.unloadPlugin();
    }
    p.setBuiltInKind (kind == 1 ? BuiltInInstrumentType::sampler
                                : kind == 2 ? BuiltInInstrumentType::soundFont : BuiltInInstrumentType::synth);
    // Runs before the strip refreshes its names, so the strip reads the mappings after the reset.
    if (kind != 1 && kind != 2)
        p.resetParameterMappings();
    if (mappingStrip != nullptr)
        mappingStrip->refreshParamNames();
    if (builtInShell != nullptr)
    {
        if (kind == 1)
            builtInShell->showSamplerTab();
        else if (kind == 2)
            builtInShell->showSoundFontTab();
        else
            builtInShell->showSynthTab();
    }
    if (unloadHosted)
    {
        // placeBuiltInShell reads this flag to decide visibility, so it has to be set first.
        builtInSynthShown = builtInShell != nullptr;
        if (builtInShell != nullptr && hostedView != nullptr)
            builtInShell->getComponent().setBounds (hostedView->getComponent().getBounds());
        placeBuiltInShell();
        if (hostedView != nullptr)
            hostedView->getComponent().setVisible (false);
        if (mappingStrip != nullptr)
            mappingStrip->getComponent().setVisible (false);
        synthTabButton.setLabel ("Piano Roll");
        synthTabButton.repaint();
    }
    if (mappingStrip != nullptr)
        mappingStrip->setSynthInfo (kind == 1 ? "Tonquill Sampler" : kind == 2 ? "Tonquill SF Loader" : "Tonquill Synth",
                                    "Fully MPE compatible out of the box", 0);
    if (onUpdateMixerPanelPlacement)
        onUpdateMixerPanelPlacement();
    repaint();
}

// Passes through the minimum size with resizing switched off, then returns to the original bounds,
// so the editor ends where it began. An editor that has no constrainer or is not resizable is left
// alone.
void lowerHostSizeFloor (juce::AudioProcessorEditor& editor)
{
    const auto* limits = editor.getConstrainer();
    if (limits == nullptr || ! editor.isResizable())
        return;
    const auto own = editor.getBounds();
    // setResizable takes the corner flag on each call, so the present state is looked up first;
    // otherwise the two calls could add or remove the resize corner.
    const auto corner = std::any_of (editor.getChildren().begin(), editor.getChildren().end(),
                                     [] (auto* c) { return dynamic_cast<juce::ResizableCornerComponent*> (c) != nullptr; });
    editor.setResizable (false, corner);
    editor.setSize (limits->getMinimumWidth(), limits->getMinimumHeight());
    editor.setResizable (true, corner);
    editor.setBounds (own);
}

void TonquillAudioProcessorEditor::checkHostWindowFit()
{
    if (! tracking.hostFloorLowered && getPeer() != nullptr && wrapperKindOf (*processor) == WrapperKind::vst3
        && hostKeepsOpeningSize())
    {
        // Set before the call because the size changes inside it can lead back here; the flag
        // keeps the step to once per editor.
        tracking.hostFloorLowered = true;
        lowerHostSizeFloor (*this);
    }

    HostFitInputs in;
    in.nowMs = clock->millisecondCounter();
    in.openedMs = openTimeMs;
    in.mouseDown = clock->isAnyMouseButtonDown();
    in.editorW = getWidth();
    in.editorH = getHeight();
    if (auto* parent = getParentComponent())
    {
        in.hasParent = true;
        // Converted into the editor's own coordinates, so it can be compared with the width and
        // height above even when the parent applies a scale.
        in.parentArea = getLocalArea (parent, parent->getLocalBounds());
    }
    // Passed as a function, so the native window is queried only if checkHostFit asks for it.
    in.hostFreeArea = [this] { return getHostFreeClientArea (*this); };
    if (auto* c = getConstrainer())
    {
        in.hasLimits = true;
        in.minW = c->getMinimumWidth();
        in.minH = c->getMinimumHeight();
        in.maxW = c->getMaximumWidth();
        in.maxH = c->getMaximumHeight();
    }
    const auto r = checkHostFit (tracking, in);
    if (! r.shrink)
        return;
    // Limits go first: a size below the old minimum would conflict with the constraints still in
    // force.
    if (r.newLimits)
        setResizeLimits (r.minW, r.minH, r.maxW, r.maxH);
    setBounds (getX(), getY(), r.width, r.height);
}

} // namespace tq
