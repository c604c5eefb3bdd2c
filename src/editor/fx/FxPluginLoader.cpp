/*
 * Offers scanned plug-ins in a picker or a file chooser and loads the choice into an effect slot
 * or the MIDI generator. Both routes meet in loadEffectFile() or loadGeneratorFile(), whose
 * completion callbacks open the editor or set a status text. A negative slot stands for the
 * generator. Pickers, loads and posted notices can finish after this object is gone, so their
 * callbacks hold weak references and check them first. The chain, generator, formats and editors
 * are held by reference and must outlive the loader.
 */
#include "editor/fx/FxPluginLoader.h"

#include "editor/fx/FxSlotEditors.h"
#include "processor/plugins/FxChain.h"
#include "processor/plugins/MidiGeneratorSlot.h"

#include <algorithm>

namespace tq
{

// Lists tier 2 first and then tier 3, leaving out other tiers. Tier 3 rows are flagged as
// uncategorised, which the popup marks with "?".
std::vector<FxPickerPopup::Entry> effectPickerEntries (const PluginScanner::EntryList& catalogue)
{
    std::vector<FxPickerPopup::Entry> rows;
    for (const int column : { 2, 3 })
        for (const auto& e : catalogue)
            if (e.tier == column)
                rows.push_back ({ e.name, e.file.getFullPathName(), column == 2 });
    return rows;
}

const juce::StringArray& generatorNameFragments()
{
    // Fragments must be lower case, because they are searched for in lower-cased names.
    static const juce::StringArray fragments { "chord sketch", "scaler", "cthulhu", "ripchord", "instachord",
                                               "instacomposer", "chordjam", "riffer", "chordpotion", "phrasebox",
                                               "orb producer", "captain chords", "rapidcomposer", "harvest", "chord prism" };
    return fragments;
}

// Recognises generators by name alone, whatever their tier: "Scaler 2" matches through "scaler".
// Each path is listed once, and files no longer on disk are left out. Every row counts as
// categorised, so catalogue order is kept.
std::vector<FxPickerPopup::Entry> generatorPickerEntries (const PluginScanner::EntryList& catalogue)
{
    std::vector<FxPickerPopup::Entry> rows;
    juce::StringArray taken;
    for (const auto& e : catalogue)
    {
        const auto lower = e.name.toLowerCase();
        bool matches = false;
        for (const auto& fragment : generatorNameFragments())
            if (lower.contains (fragment))
            {
                matches = true;
                break;
            }
        const auto path = e.file.getFullPathName();
        // The order of the tests means the disk is only asked about entries whose name has
        // matched.
        if (! matches || path.isEmpty() || ! e.file.exists() || taken.contains (path))
            continue;
        taken.add (path);
        rows.push_back ({ e.name, path, true });
    }
    return rows;
}

juce::String missingEffectNotice (int slot, const juce::String& name)
{
    // Slots count from 0 in code and from 1 in the text: slot 0 without a name gives "Slot 1:
    // effect not found - kept, will re-save".
    return "Slot " + juce::String (slot + 1) + ": " + (name.isNotEmpty() ? name : juce::String ("effect"))
           + " not found - kept, will re-save";
}

FxPluginLoader::FxPluginLoader (FxChain& c, MidiGeneratorSlot& g, juce::AudioPluginFormatManager& f, FxSlotEditors& e)
    : chain (c), generator (g), formats (f), editors (e)
{
    // A default that can be replaced, like launchChooser below. The call-out box takes ownership
    // of the picker, and the null parent means the area is in screen coordinates.
    showPicker = [] (std::unique_ptr<FxPickerPopup> picker, juce::Rectangle<int> area)
    {
        juce::CallOutBox::launchAsynchronously (std::move (picker), area, nullptr);
    };
    launchChooser = [this] (const juce::String& title, const juce::String& pattern, std::function<void (const juce::File&)> done)
    {
        // Plug-in bundles are folders: both may be chosen.
        chooser = std::make_unique<tq::ScaledFileChooser> (title, juce::File(), pattern);
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::canSelectDirectories,
                              [done] (const juce::FileChooser& fc) { done (fc.getResult()); });
    };
}

FxPluginLoader::~FxPluginLoader()
{
    // The handler is cleared only if this loader installed one, so a handler set by other code
    // stays in place.
    if (noticeInstalled)
        chain.onSlotMissing = nullptr;
    chooser.reset();
}

void FxPluginLoader::installMissingNotice()
{
    // May run on a restoring thread: only posts.
    chain.onSlotMissing = [safe = juce::WeakReference<FxPluginLoader> (this)] (int slot, const juce::String& name)
    {
        // Slot and name are copied into the message, and the weak reference is resolved only when
        // it runs on the message thread. If the loader has been destroyed by then, the notice is
        // dropped.
        juce::MessageManager::callAsync ([safe, slot, name]
        {
            if (auto* self = safe.get())
                self->showMissingEffectNotice (slot, name);
        });
    };
    noticeInstalled = true;
}

void FxPluginLoader::setStatus (const juce::String& text)
{
    // Text and stamp are stored before the hooks run, so a hook that reads them sees the new
    // status. Both hooks are optional.
    statusText = text;
    statusStampMs = juce::Time::getMillisecondCounter();
    if (showStatus)
        showStatus (text);
    if (repaintPanel)
        repaintPanel();
}

void FxPluginLoader::showMissingEffectNotice (int slot, const juce::String& name)
{
    setStatus (missingEffectNotice (slot, name));
}

std::unique_ptr<FxPickerPopup> FxPluginLoader::makeEffectPicker (int slot)
{
    PluginScanner::EntryList catalogue;
    if (scanner != nullptr)
    {
        catalogue = scanner->copyAllEntries();
        const bool suitable = std::any_of (catalogue.begin(), catalogue.end(), [] (const auto& e) { return e.tier == 2 || e.tier == 3; });
        // Loads the cached scan results when no entry has tier 2 or 3, even if the catalogue holds
        // other plug-ins, since the effect list would otherwise be empty. Without a scanner the
        // picker still opens, with no entries.
        if (! suitable)
        {
            scanner->loadScanResultsCache();
            catalogue = scanner->copyAllEntries();
        }
    }
    auto picker = std::make_unique<FxPickerPopup> (effectPickerEntries (catalogue), scanner != nullptr && scanner->hasFullScan());
    auto safe = juce::WeakReference<FxPluginLoader> (this);
    picker->onPick = [safe, slot] (const juce::String& file)
    {
        if (auto* self = safe.get())
            self->loadEffectFile (slot, file);
    };
    picker->onBrowse = [safe, slot]
    {
        if (auto* self = safe.get())
            self->loadEffectFromChooser (slot);
    };
    return picker;
}

std::unique_ptr<FxPickerPopup> FxPluginLoader::makeGeneratorPicker()
{
    PluginScanner::EntryList catalogue;
    if (scanner != nullptr)
    {
        catalogue = scanner->copyAllEntries();
        // Generators may come from any tier, so only a completely empty catalogue triggers the
        // cache here.
        if (catalogue.empty())
        {
            scanner->loadScanResultsCache();
            catalogue = scanner->copyAllEntries();
        }
    }
    auto picker = std::make_unique<FxPickerPopup> (generatorPickerEntries (catalogue), scanner != nullptr && scanner->hasFullScan());
    picker->noun = "MIDI generators";
    auto safe = juce::WeakReference<FxPluginLoader> (this);
    picker->onPick = [safe] (const juce::String& file)
    {
        if (auto* self = safe.get())
            self->loadGeneratorFile (file);
    };
    picker->onBrowse = [safe]
    {
        if (auto* self = safe.get())
            self->loadGeneratorFromChooser();
    };
    return picker;
}

void FxPluginLoader::openEffectPicker (int slot)
{
    auto picker = makeEffectPicker (slot);
    // The clamp affects only where the box points; the picker's callbacks keep the slot as given.
    // Without rowScreenArea the box gets an empty rectangle.
    const auto area = rowScreenArea ? rowScreenArea (juce::jlimit (0, FxChain::kNumSlots - 1, slot)) : juce::Rectangle<int>();
    if (showPicker)
        showPicker (std::move (picker), area);
}

void FxPluginLoader::openGeneratorPicker()
{
    auto picker = makeGeneratorPicker();
    // Row -1 asks for the generator's row, matching the slot value that openChooser() uses.
    const auto area = rowScreenArea ? rowScreenArea (-1) : juce::Rectangle<int>();
    if (showPicker)
        showPicker (std::move (picker), area);
}

void FxPluginLoader::openChooser (int slot, const juce::String& title)
{
    if (! launchChooser)
        return;
    launchChooser (title, "*.vst3;*.clap", [safe = juce::WeakReference<FxPluginLoader> (this), slot] (const juce::File& chosen)
    {
        if (auto* self = safe.get())
            self->chooserFinished (slot, chosen);
    });
}

void FxPluginLoader::loadEffectFromChooser (int slot) { openChooser (slot, "Load Effect"); }

void FxPluginLoader::loadGeneratorFromChooser() { openChooser (-1, "Load MIDI Generator"); }

void FxPluginLoader::chooserFinished (int slot, const juce::File& chosen)
{
    const auto path = chosen.getFullPathName();
    // A cancelled dialog yields an empty file, which ends here without changing the status.
    if (path.isEmpty())
        return;
    if (slot < 0)
        loadGeneratorFile (path);
    else
        loadEffectFile (slot, path);
}

// Starts the load and handles its result in the callback, where the loader may no longer exist.
// Latency is reported again on success and on failure, before the outcome is examined; only a
// successful load opens the slot's editor.
void FxPluginLoader::loadEffectFile (int slot, const juce::String& path)
{
    chain.loadSlot (slot, path, formats, [safe = juce::WeakReference<FxPluginLoader> (this), slot] (bool ok, const juce::String& message)
    {
        auto* self = safe.get();
        if (self == nullptr)
            return;
        if (self->updateReportedLatency)
            self->updateReportedLatency();
        if (ok)
        {
            if (self->repaintPanel)
                self->repaintPanel();
            self->editors.openSlotEditor (slot);
        }
        else
        {
            // Not silently ignored: a chosen .clap or a broken bundle says why.
            self->setStatus ("FX: " + message);
        }
    });
}

// Differs from the effect path: latency is not reported here, and a failure shows a fixed text
// because the loader's message is ignored. setStatus() asks for a repaint itself, so only the
// success branch does so directly.
void FxPluginLoader::loadGeneratorFile (const juce::String& path)
{
    generator.loadPlugin (path, formats, [safe = juce::WeakReference<FxPluginLoader> (this)] (bool ok, const juce::String&)
    {
        auto* self = safe.get();
        if (self == nullptr)
            return;
        if (ok)
        {
            self->editors.openGeneratorEditor();
            if (self->repaintPanel)
                self->repaintPanel();
        }
        else
        {
            self->setStatus ("MIDI GEN: could not load that plugin");
        }
    });
}

} // namespace tq
