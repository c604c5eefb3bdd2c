/*
 * Builds plug-in editors and hands each one between a docked frame and a floating window by moving
 * one unique_ptr, so floating or redocking never creates a second editor. Frames and windows are
 * held per slot index, and their callbacks carry that index, so exchanging two slots means binding
 * the callbacks again. A static registry keyed by the chain's address links all installed objects
 * of one chain, and a release reaches each of them. The generator's editor takes a separate path:
 * this class owns it and the window only shows it.
 */
#include "editor/fx/FxSlotEditors.h"

#include "app/AppSettings.h"
#include "editor/fx/FxDockPlacement.h"
#include "hosting/HostedTeardown.h"

#include <algorithm>
#include <map>
#include <vector>

namespace tq
{

namespace
{

// Every FxSlotEditors of a chain (a host may open two editor windows on one processor): the
// release callbacks reach all of them, and are cleared when the last one goes.
std::vector<FxSlotEditors*>& editorsOf (const FxChain& chain)
{
    // Indexing creates an empty list on first use, and an emptied list stays in the map. There is
    // no lock, so only the message thread may come here.
    static std::map<const FxChain*, std::vector<FxSlotEditors*>> registry;
    return registry[&chain];
}

} // namespace

FxSlotEditors::FxSlotEditors (FxChain& c, MidiGeneratorSlot& g) : chain (c), generator (g) {}

FxSlotEditors::~FxSlotEditors()
{
    // An object that never installed is not in the registry and must leave the callbacks alone,
    // since another object of the chain may rely on them.
    if (installed)
    {
        auto& all = editorsOf (chain);
        all.erase (std::remove (all.begin(), all.end(), this), all.end());
        if (all.empty())
        {
            chain.onSlotWillChange = nullptr;
            generator.onWillChange = nullptr;
        }
    }
    // Left to member destruction, generatorEditor would be deleted directly instead of going
    // through retireHostedEditor.
    closeGenerator();
    for (auto& w : windows)
        w.reset();
    for (auto& f : frames)
        f.reset();
}

void FxSlotEditors::installReleaseCallbacks()
{
    if (installed)
        return;
    installed = true;
    auto& all = editorsOf (chain);
    all.push_back (this);
    // The first object's callbacks walk the registry, so a later object only has to be listed
    // there.
    if (all.size() > 1)
        return;
    // The lambdas hold the chain's address, not this: the object that set them may be destroyed
    // while others of the same chain still need them.
    const FxChain* key = &chain;
    chain.onSlotWillChange = [key] (int slot)
    {
        // This walks the live list, so nothing called from releaseSlotEditors may create, install
        // or destroy an FxSlotEditors of this chain.
        for (auto* e : editorsOf (*key))
            e->releaseSlotEditors (slot);
    };
    generator.onWillChange = [key]
    {
        for (auto* e : editorsOf (*key))
            e->releaseGeneratorEditor();
    };
}

template <typename Action>
void FxSlotEditors::post (int slot, Action action)
{
    // By the time the message runs, this object may be gone, which the weak reference catches, or
    // the slot may have changed, so each posted action checks its slot again.
    juce::MessageManager::callAsync ([safe = juce::WeakReference<FxSlotEditors> (this), slot, action]
    {
        if (auto* self = safe.get())
            (self->*action) (slot);
    });
}

bool FxSlotEditors::isSlotLoaded (int slot) const
{
    return validSlot (slot) && chain.slots[static_cast<size_t> (slot)].instance != nullptr;
}

bool FxSlotEditors::isMidiOn (int slot) const
{
    return isSlotLoaded (slot) && chain.slots[static_cast<size_t> (slot)].recvMidi.load();
}

void FxSlotEditors::setMidiOn (int slot, bool on)
{
    if (isSlotLoaded (slot))
        chain.slots[static_cast<size_t> (slot)].recvMidi.exchange (on);
}

FxEditorFrame* FxSlotEditors::getDockedFrame (int slot) const
{
    return validSlot (slot) ? frames[static_cast<size_t> (slot)].get() : nullptr;
}

FxEditorWindow* FxSlotEditors::getFloatWindow (int slot) const
{
    return validSlot (slot) ? windows[static_cast<size_t> (slot)].get() : nullptr;
}

std::unique_ptr<juce::Component> FxSlotEditors::makePluginEditor (juce::AudioProcessor& plugin)
{
    // createEditorIfNeeded returns the active editor when there is one. That editor already has an
    // owner, so wrapping it in a second unique_ptr would delete it twice.
    if (plugin.getActiveEditor() != nullptr || ! plugin.hasEditor())
        return nullptr;
    return std::unique_ptr<juce::Component> (plugin.createEditorIfNeeded());
}

void FxSlotEditors::openSlotEditor (int slot)
{
    if (! isSlotLoaded (slot))
        return;
    const auto i = static_cast<size_t> (slot);
    // Passing false raises the window without taking keyboard focus.
    if (windows[i] != nullptr)
    {
        windows[i]->toFront (false);
        return;
    }
    if (frames[i] != nullptr)
    {
        frames[i]->toFront (false);
        return;
    }
    // Null when the plug-in has no editor or when another FxSlotEditors of this chain already
    // shows it; then nothing opens here.
    if (auto editor = makePluginEditor (*chain.slots[i].instance))
        dockSlotEditor (slot, std::move (editor));
}

void FxSlotEditors::dockSlotEditor (int slot, std::unique_ptr<juce::Component> editor)
{
    auto* host = dockHost != nullptr && dockHost->isVisible() ? dockHost : fallbackHost;
    if (host == nullptr || ! isSlotLoaded (slot))
    {
        retireHostedEditor (std::move (editor));  // while its plug-in still exists
        return;
    }

    const auto i = static_cast<size_t> (slot);
    auto frame = std::make_unique<FxEditorFrame> (chain.slots[i].name, std::move (editor),
                                                  [this, slot] { post (slot, &FxSlotEditors::closeDockedEditor); },
                                                  [this, slot] { post (slot, &FxSlotEditors::floatSlotEditor); });
    frame->isMidiOn = [this, slot] { return isMidiOn (slot); };
    frame->setMidiOn = [this, slot] (bool on) { setMidiOn (slot, on); };

    std::vector<juce::Rectangle<int>> obstacles;
    // Only visible children of at least 160 x 120 are kept clear of: a 150 x 400 strip is ignored,
    // another slot's large frame counts. The slot's own old frame is skipped because it is about
    // to be replaced.
    for (auto* child : host->getChildren())
        if (child->isVisible() && child != frames[i].get() && child->getWidth() >= 160 && child->getHeight() >= 120)
            obstacles.push_back (child->getBounds());
    const auto at = chooseDockPosition (slot, { host->getWidth(), host->getHeight() }, { frame->getWidth(), frame->getHeight() },
                                        AppSettings::getInstance().getUiScale(), obstacles);

    frames[i].reset();
    // Position and visibility are set before the frame joins the host, so it first appears in its
    // final place. addChildComponent leaves the visible flag as it is.
    frame->setTopLeftPosition (at);
    frame->setVisible (true);
    host->addChildComponent (*frame);
    frame->toFront (false);
    frames[i] = std::move (frame);
}

void FxSlotEditors::floatSlotEditor (int slot)
{
    // Runs from a posted message, so the frame or the plug-in may have gone since the click.
    if (! validSlot (slot) || frames[static_cast<size_t> (slot)] == nullptr || ! isSlotLoaded (slot))
        return;
    const auto i = static_cast<size_t> (slot);
    // The editor has to leave the frame before the reset, or it would go down with it.
    auto editor = frames[i]->takeEditor();
    frames[i].reset();

    windows[i].reset();
    auto window = std::make_unique<FxEditorWindow> (chain.slots[i].name, std::move (editor),
                                                    [this, slot] { closeFloatWindow (slot); });
    auto& host = window->getHost();
    host.onRedock = [this, slot] { post (slot, &FxSlotEditors::redockSlotEditor); };
    host.isMidiOn = [this, slot] { return isMidiOn (slot); };
    host.setMidiOn = [this, slot] (bool on) { setMidiOn (slot, on); };
    windows[i] = std::move (window);
}

void FxSlotEditors::closeFloatWindow (int slot)
{
    if (validSlot (slot))
        windows[static_cast<size_t> (slot)].reset();
}

void FxSlotEditors::redockSlotEditor (int slot)
{
    if (! validSlot (slot) || windows[static_cast<size_t> (slot)] == nullptr)
        return;
    const auto i = static_cast<size_t> (slot);
    auto editor = windows[i]->takeEditor();
    windows[i].reset();
    if (isSlotLoaded (slot))
        dockSlotEditor (slot, std::move (editor));
}

void FxSlotEditors::closeDockedEditor (int slot)
{
    if (validSlot (slot))
        frames[static_cast<size_t> (slot)].reset();
}

void FxSlotEditors::releaseSlotEditors (int slot)
{
    if (! validSlot (slot))
        return;
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    // Done at once rather than posted, because the caller frees the plug-in as soon as the
    // callback returns.
    windows[static_cast<size_t> (slot)].reset();
    frames[static_cast<size_t> (slot)].reset();
}

void FxSlotEditors::swapSlotEditors (int a, int b)
{
    if (! validSlot (a) || ! validSlot (b) || a == b)
        return;
    // Whole frames and windows change places, either of which may be null. After swapping 0 and 2,
    // the frame from 0 sits at index 2, yet its close button would still act on slot 0 until it is
    // bound again below.
    std::swap (frames[static_cast<size_t> (a)], frames[static_cast<size_t> (b)]);
    std::swap (windows[static_cast<size_t> (a)], windows[static_cast<size_t> (b)]);
    // The buttons were bound to the old slot numbers.
    for (const int slot : { a, b })
    {
        const auto i = static_cast<size_t> (slot);
        if (auto* f = frames[i].get())
        {
            f->onClose = [this, slot] { post (slot, &FxSlotEditors::closeDockedEditor); };
            f->onFloat = [this, slot] { post (slot, &FxSlotEditors::floatSlotEditor); };
            f->isMidiOn = [this, slot] { return isMidiOn (slot); };
            f->setMidiOn = [this, slot] (bool on) { setMidiOn (slot, on); };
        }
        if (auto* w = windows[i].get())
        {
            w->onClose = [this, slot] { closeFloatWindow (slot); };
            w->getHost().onRedock = [this, slot] { post (slot, &FxSlotEditors::redockSlotEditor); };
            w->getHost().isMidiOn = [this, slot] { return isMidiOn (slot); };
            w->getHost().setMidiOn = [this, slot] (bool on) { setMidiOn (slot, on); };
        }
    }
}

void FxSlotEditors::openGeneratorEditor()
{
    if (generator.instance == nullptr)
        return;
    if (generatorWindow != nullptr)
    {
        generatorWindow->toFront (false);
        return;
    }
    // Made before the window, so a plug-in without an editor leaves no empty window behind.
    auto editor = makePluginEditor (*generator.instance);
    if (editor == nullptr)
        return;
    // Must come before generatorEditor is assigned: makeGeneratorWindow starts with
    // closeGenerator, which would retire the new editor.
    makeGeneratorWindow (generator.name);
    // Read while the local pointer still holds the editor. A 180 x 300 editor gives a 220 x 300
    // window.
    const int w = std::max (220, editor->getWidth()), h = std::max (120, editor->getHeight());
    generatorEditor = std::move (editor);
    // Non-owned, so that closeGenerator can still pass the editor to retireHostedEditor after the
    // window lets go of it.
    generatorWindow->setContentNonOwned (generatorEditor.get(), true);
    generatorWindow->centreWithSize (w, h);
    generatorWindow->setVisible (true);
}

void FxSlotEditors::makeGeneratorWindow (const juce::String& name)
{
    closeGenerator();
    generatorWindow = std::make_unique<GenFloatWindow> (
        name, [safe = juce::WeakReference<FxSlotEditors> (this)]
        {
            // The close request comes from the window itself; deferring it lets that handler
            // return before the window is deleted.
            juce::MessageManager::callAsync ([safe]
            {
                if (auto* self = safe.get())
                    self->closeGeneratorWindow();
            });
        });
    generatorWindow->setBackgroundColour (juce::Colour (0xff0a0e1au));
}

void FxSlotEditors::closeGeneratorWindow() { closeGenerator(); }

void FxSlotEditors::releaseGeneratorEditor()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    closeGenerator();
}

void FxSlotEditors::closeGenerator()
{
    // Detach first, so the window no longer refers to the editor when it is retired.
    if (generatorWindow != nullptr)
        generatorWindow->clearContentComponent();
    retireHostedEditor (std::move (generatorEditor));
    generatorWindow.reset();
}

} // namespace tq
