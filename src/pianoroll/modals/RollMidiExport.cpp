// The roll's side of the MIDI export: the effective mode, the settings from the preferences,
// the processor and the roll, and the file built from them.

#include "pianoroll/core/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "model/NoteSequence.h"
#include "pianoroll/modals/RollDragOut.h"
#include "pianoroll/modals/RollLoopRegion.h"
#include "processor/core/TonquillAudioProcessor.h"

#include <tuple>

namespace tq
{

// Gathers the settings for an export without writing anything. Values that have no source here
// keep the defaults of MidiExportSettings.
MidiExportSettings PianoRollEditor::getMidiExportSettings() const
{
    const auto& prefs = AppSettings::getInstance();
    MidiExportSettings s;
    s.mode = resolveExportMidiFormat();
    s.bendRange = prefs.exportBendRange;
    s.includePressure = prefs.exportIncludePressure;
    s.includeSlide = prefs.exportIncludeSlide;
    s.includePan = prefs.exportIncludePan;
    s.oneTrackPerChannel = prefs.exportOneTrackPerChannel;
    // Without a processor the tempo, the channel range and the track name stay at their defaults.
    if (processor != nullptr)
    {
        s.bpm = processor->tempoBpm.load();
        s.channelLow = processor->multiChLo.load();
        s.channelHigh = processor->multiChHi.load();
        const auto sketch = processor->getSketchFile();
        s.trackName = (sketch == juce::File() ? juce::String ("Tonquill") : sketch.getFileNameWithoutExtension()).toStdString();
    }
    s.numerator = timeSigNumerator;
    s.denominator = timeSigDenominator;

    const int range = prefs.exportMidiRange;
    // A range that is not available leaves the start and end beats at their defaults, as does a
    // selection for which no time span is found.
    if (isExportRangeAvailable (range))
    {
        if (range == kExportLoop)
            std::tie (s.rangeStartBeat, s.rangeEndBeat) = exportLoopRange (*this);
        else if (range == kExportSelection)
        {
            double start = 0.0, end = 0.0;
            if (getSelectedNotesTimeSpan (start, end))
                s.rangeStartBeat = start, s.rangeEndBeat = end;
        }
    }
    return s;
}

// Returns an empty File when no target can be had or the writing fails, so callers must test the
// result. Without a sequence the notes are exported with no controller lanes.
juce::File PianoRollEditor::buildMidiExportFile (const MidiExportSettings& settings, const NoteList& notes,
                                                 const juce::String& namePrefix) const
{
    CCLaneList lanes;
    if (sequence != nullptr)
        sequence->copyCCLanesInto (lanes);
    const auto target = deleteOldExportTempFiles (namePrefix);
    if (target == juce::File() || ! writeMidiExportFile (settings, notes, lanes, target))
        return {};
    return target;
}

juce::String buildRollExportFile (PianoRollEditor& roll, const MidiExportRequest& request)
{
    auto settings = roll.getMidiExportSettings();
    // The requested format replaces the mode from the preferences and is held to 0..4, so 7
    // becomes 4. A failed export comes back as an empty path.
    settings.mode = juce::jlimit (0, 4, request.format);
    return roll.buildMidiExportFile (settings, request.notes, request.baseName).getFullPathName();
}

} // namespace tq
