// The roll's side of the MIDI export: the effective mode, the settings from the preferences,
// the processor and the roll, and the file built from them.

#include "pianoroll/PianoRollEditor.h"

#include "app/AppSettings.h"
#include "model/NoteSequence.h"
#include "processor/TonquillAudioProcessor.h"

namespace tq
{

// A stored format from 0 to 4 wins. Any other value is resolved from the processor: output mode 1
// gives 2 whatever the multi-channel flag says, otherwise the flag picks 4 or 3. Without a
// processor the answer is 3.
int PianoRollEditor::resolveExportMidiFormat() const
{
    const int stored = AppSettings::getInstance().exportMidiFormat;
    if (stored >= 0 && stored <= 4)
        return stored;
    if (processor == nullptr)
        return 3;
    if (processor->midiOutputMode.load() == 1)
        return 2;
    return processor->multiChannelOut.load() ? 4 : 3;
}

// Without a processor, the tempo, channel range and track name keep the defaults of
// MidiExportSettings.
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
    // A range that is unavailable, or is neither loop nor selection, leaves the start and end
    // beats at their defaults.
    if (isExportRangeAvailable (range))
    {
        if (range == kExportLoop)
        {
            s.rangeStartBeat = getBarStartBeat();
            s.rangeEndBeat = getPlaybackEndBeat();
        }
        else if (range == kExportSelection)
        {
            double start = 0.0, end = 0.0;
            // The beats are set only when the selection reports a span, so the zeros above never
            // reach the settings.
            if (getSelectedNotesTimeSpan (start, end))
                s.rangeStartBeat = start, s.rangeEndBeat = end;
        }
    }
    return s;
}

juce::File PianoRollEditor::buildMidiExportFile (const MidiExportSettings& settings, const NoteList& notes,
                                                 const juce::String& namePrefix) const
{
    // Stays empty when the roll has no sequence; the file is still built from the notes given.
    CCLaneList lanes;
    if (sequence != nullptr)
        sequence->copyCCLanesInto (lanes);
    return tq::buildMidiExportFile (settings, notes, lanes, namePrefix,
                                    juce::File::getSpecialLocation (juce::File::tempDirectory));
}

juce::File makeRollExportFile (PianoRollEditor& roll)
{
    const auto settings = roll.getMidiExportSettings();
    NoteList notes;
    // The song's notes need the preference, an available song range and the arrangement callback.
    // If one is lacking, the roll's own sequence is copied instead, and with no sequence the note
    // list stays empty.
    const bool song = AppSettings::getInstance().exportMidiRange == kExportSong && roll.isExportRangeAvailable (kExportSong);
    if (song && roll.exportModal.arrangementNotes)
        notes = roll.exportModal.arrangementNotes();
    else if (auto* seq = roll.getSequence())
        seq->copyNotesInto (notes);
    return roll.buildMidiExportFile (settings, notes, kExportFilePrefix);
}

} // namespace tq
