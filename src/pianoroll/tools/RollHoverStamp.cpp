// The Stamp tool's chord preview: the chord under the ghost sounds on channels from 2 up and
// moves with the mouse and the wheel; every message leaves through sendRollMidi.

#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/RollChordFeature.h"

namespace tq
{

// Turns the selected chord into sounding notes and ends them again. soundStampChord appends each
// note and its channel to two parallel lists in hover.stamp, and releaseStampChord walks them to
// send the note-offs. Sounding does not silence an earlier chord; that takes a separate release.
std::vector<int> PianoRollEditor::currentStampIntervals() const
{
    if (stampChords == nullptr)
        return {};
    const auto& sel = chordSelection;
    return applyChordInversion (stampChords->chordIntervals (sel.chordFamilyIndex, sel.chordIndex), sel.chordInversion);
}

void PianoRollEditor::releaseStampChord (bool centreBends)
{
    auto& st = hover.stamp;
    for (size_t i = 0; i < st.auditionNotes.size(); ++i)
    {
        // The lists are matched by index, and a note without a stored channel falls back to 16.
        const int channel = juce::jlimit (1, 16, i < st.auditionChannels.size() ? st.auditionChannels[i] : 16);
        sendRollMidi (juce::MidiMessage::noteOff (channel, juce::jlimit (0, 127, st.auditionNotes[i])));
        if (centreBends)
            sendRollMidi (juce::MidiMessage::pitchWheel (channel, 8192));
    }
    st.auditionNotes.clear();
    st.auditionChannels.clear();
    st.auditionBass = { -1, -1 };
}

void PianoRollEditor::soundStampChord (int row)
{
    auto& st = hover.stamp;
    st.auditionRow = row;
    const auto intervals = currentStampIntervals();
    int root = row, bass = -1;
    splitChordBass (row, static_cast<int> (intervals.size()), &root, &bass);
    const auto sound = [this, &st] (int channel, int note)
    {
        // Bend and expression are reset before the note-on, so the note does not start with values
        // left on the channel.
        sendRollMidi (juce::MidiMessage::pitchWheel (channel, 8192));
        sendExpressionDefaultsPreview (channel);
        sendRollMidi (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (100)));
        st.auditionNotes.push_back (note);
        st.auditionChannels.push_back (channel);
    };
    int channel = 2;
    for (int interval : intervals)
    {
        sound (channel, snapNoteToScale (juce::jlimit (0, 127, root + interval)));
        // Channels stop at 15, so voices from the fourteenth on share it.
        channel = std::min (channel + 1, 15);
    }
    // A negative bass means the split produced none.
    if (bass >= 0)
    {
        const int c = std::min (channel, 15);
        sound (c, bass);
        st.auditionBass = { bass, c };
    }
}

} // namespace tq
