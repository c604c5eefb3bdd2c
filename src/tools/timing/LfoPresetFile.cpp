/*
 * Saves LFO presets as JSON files and loads them back into the dialog through LfoPresetTarget. A
 * save runs from the file chooser through the replace question to the write, each step started by
 * the callback of the one before. A load parses the whole file into a plain struct before it
 * touches the target. The property names written by lfoPresetToVar must match those looked up in
 * readObject, where missing values get defaults.
 */
#include "tools/timing/LfoPresetFile.h"

#include "tools/generators/EngineHelpers.h"
#include "tools/timing/CurvePointJson.h"
#include "tools/timing/LibraryFile.h"

#include <algorithm>

namespace tq
{

juce::File getLfoPresetsFolder()
{
    return getLibraryFolder ("LFO Presets");
}

CCPointList flatLfoEnvelope()
{
    // Two points at value 1, the flat curve that also stands in for an envelope a preset lacks.
    return { engine::ccPointAt (0.0, 1.0), engine::ccPointAt (1.0, 1.0) };
}

juce::var lfoPresetToVar (const LfoPresetValues& values)
{
    // The returned var shares ownership of this object by reference count, so it is not deleted
    // here.
    auto* o = new juce::DynamicObject();
    o->setProperty ("version", 2);
    o->setProperty ("cycles", values.cycles);
    o->setProperty ("depth", values.depth);
    o->setProperty ("noteBeats", values.noteBeats);
    o->setProperty ("tiedEndpoints", values.tiedEndpoints);
    o->setProperty ("perpMode", values.perpMode);
    o->setProperty ("speedAnchor", values.speedAnchor);
    o->setProperty ("shape", curvePointsToVar (values.shape));
    o->setProperty ("depthEnv", curvePointsToVar (values.depthEnv));
    o->setProperty ("speedEnv", curvePointsToVar (values.speedEnv));
    return juce::var (o);
}

namespace
{

std::optional<LfoPresetRead> readObject (const juce::DynamicObject::Ptr& object)
{
    // A null object means the file or text gave no JSON object; both readers pass that on as an
    // empty optional.
    if (object == nullptr)
        return std::nullopt;
    const auto& o = *object;
    LfoPresetRead read;
    read.cycles = libraryNumber (o, "cycles", 4.0);
    read.depth = libraryNumber (o, "depth", 2.0);
    read.tiedEndpoints = libraryBool (o, "tiedEndpoints", true);
    read.perpMode = libraryBool (o, "perpMode", false);
    // Out-of-range anchors are pulled in rather than refused: 7 becomes 2 and -1 becomes 0.
    read.speedAnchor = std::clamp (libraryInt (o, "speedAnchor", 0), 0, 2);
    read.shape = varToCurvePoints (o.getProperty ("shape"));
    read.depthEnv = varToCurvePoints (o.getProperty ("depthEnv"));
    read.speedEnv = varToCurvePoints (o.getProperty ("speedEnv"));
    // Empty envelopes become flat ones, but an empty shape is left empty so that loadLfoPresetFile
    // can tell there is none and keep the current shape.
    if (read.depthEnv.empty())
        read.depthEnv = flatLfoEnvelope();
    if (read.speedEnv.empty())
        read.speedEnv = flatLfoEnvelope();
    return read;
}

} // namespace

std::optional<LfoPresetRead> readLfoPresetFile (const juce::File& file)
{
    return readObject (readLibraryFile (file));
}

std::optional<LfoPresetRead> parseLfoPreset (const juce::String& text)
{
    return readObject (parseLibraryText (text));
}

std::vector<LfoPresetItem> assignLfoPresetIds (const juce::Array<juce::File>& files)
{
    std::vector<LfoPresetItem> items;
    int next = firstLfoPresetId;
    for (const auto& f : files)
    {
        // The id is taken before the name is tested, so a skipped file still uses one up. An id
        // minus firstLfoPresetId is therefore always the file's index in the array, which would
        // break if the numbers were closed up.
        const int id = next++;
        const auto text = libraryDisplayName (f);
        if (text.isNotEmpty())
            items.push_back ({ id, text });
    }
    return items;
}

juce::Array<juce::File> listLfoPresetFiles (const juce::File& folder)
{
    return listLibraryFiles (folder, juce::String ("*") + lfoPresetExtension, false);
}

juce::File lfoPresetFileFor (const juce::String& itemText)
{
    const auto folder = getLfoPresetsFolder();
    // Without a presets folder the result is an empty File, not a path made from the name alone.
    return folder == juce::File() ? juce::File() : folder.getChildFile (itemText + lfoPresetExtension);
}

bool loadLfoPresetFile (LfoPresetTarget& target, const juce::File& file)
{
    const auto read = readLfoPresetFile (file);
    // Returning before the first setter means a file that cannot be read leaves the dialog as it
    // was.
    if (! read)
        return false;
    target.setCyclesFromPreset (read->cycles);
    target.setDepthFromPreset (read->depth);
    target.setTiedEndpoints (read->tiedEndpoints);
    target.setPerpMode (read->perpMode);
    // A stored anchor is dropped to 0 once the dialog has switched anchors off.
    target.setSpeedAnchor (target.isSpeedAnchorAllowed() ? read->speedAnchor : 0);
    if (! read->shape.empty())
        target.setCurvePoints (LfoCurveTab::shape, read->shape);
    target.setCurvePoints (LfoCurveTab::depth, read->depthEnv);
    target.setCurvePoints (LfoCurveTab::speed, read->speedEnv);
    // Comes after every setter so that the preview is drawn from the complete preset.
    target.refreshPreview();
    return true;
}

// The target is passed as a function because the prompts are asynchronous: it is asked for only
// when the file is about to be written, and may return null if the dialog has gone by then. The
// prompts object is captured by reference and must outlive the whole exchange.
void promptSaveLfoPreset (LibraryPrompts& prompts, std::function<LfoPresetTarget*()> target)
{
    FileChooserRequest request { "Save LFO Preset", getLfoPresetsFolder(), juce::String ("*") + lfoPresetExtension, true };
    prompts.chooseFile (request, [&prompts, target = std::move (target)] (const juce::File& chosen)
                        {
                            if (chosen == juce::File())
                                return;
                            // The extension is settled before the question, so the name shown and
                            // the file checked are the ones meant for writing.
                            const auto file = withLibraryExtension (chosen, lfoPresetExtension);
                            const auto message = "An LFO preset named \"" + libraryDisplayName (file) + "\" already exists. Replace it?";
                            confirmLibraryWriteThen (prompts, file, "Couldn't save preset", "Replace preset?", message,
                                                     [&prompts, target, file]
                                                     { writeLfoPresetFile (prompts, target ? target() : nullptr, file); });
                        });
}

juce::File writeLfoPresetFile (LibraryPrompts& prompts, LfoPresetTarget* target, const juce::File& chosen)
{
    // Covers a dialog that closed while a prompt was open, and does so before the target is used.
    if (target == nullptr || chosen == juce::File())
        return {};
    const auto file = withLibraryExtension (chosen, lfoPresetExtension);
    const bool written = writeLibraryFile (file, lfoPresetToVar (target->getPresetValues()));
    if (! written)
        prompts.showWarning ("Couldn't save preset", libraryWriteFailureMessage (file));
    // Runs after a failed write too, so the list follows the folder either way. Callers recognise
    // the failure by the empty File.
    target->refreshPresetList();
    return written ? file : juce::File();
}

} // namespace tq
