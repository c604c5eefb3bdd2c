// The computer keyboard played as a MIDI keyboard: three layouts, an octave shift, a channel
// of its own per held key, TRIGGER routing per key, and recording of the played notes.

#include "app/AppSettings.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "ui/ComputerKeyLayouts.h"
#include "platform/PhysicalKeys.h"
#include "processor/core/TonquillAudioProcessor.h"

namespace tq
{
namespace
{

// The true arguments make JUCE accept a note-on with velocity 0 in either role.
bool isNoteMessage (const juce::MidiMessage& m) { return m.isNoteOn (true) || m.isNoteOff (true); }

// The key's channel; without one, 1 for a key pressed in TRIGGER mode and 16 otherwise.
int channelOfKey (const RollComputerKeyboard& kb, int code)
{
    if (const auto it = kb.heldChannels.find (code); it != kb.heldChannels.end())
        return it->second;
    return kb.triggerKeys.count (code) != 0 ? 1 : 16;
}

// A key's state is spread over five containers that must be cleared together; a leftover entry
// would be taken for part of the key's next press.
void forgetKey (RollComputerKeyboard& kb, int code)
{
    kb.noteStarts.erase (code);
    kb.heldSinceMs.erase (code);
    kb.heldNotes.erase (code);
    kb.heldChannels.erase (code);
    kb.triggerKeys.erase (code);
}

void forgetAllKeys (RollComputerKeyboard& kb)
{
    kb.heldNotes.clear();
    kb.heldChannels.clear();
    kb.triggerKeys.clear();
    kb.noteStarts.clear();
    kb.heldSinceMs.clear();
}

} // namespace

// Gives -1 for a key outside the layout; octave 5 and semitone 0 give 60. The result may exceed
// 127, so the caller checks the range.
int PianoRollEditor::computerKeyToNote (int keyCode) const
{
    const int semitone = computerKeySemitone (AppSettings::getInstance().keyboardLayout, keyCode);
    return semitone < 0 ? -1 : keyboardOctave * 12 + semitone;
}

// Routes by the current playback mode, which suits a new press. In mode 1 only note messages pass,
// so pitch bends are dropped.
void PianoRollEditor::sendKeyboardMidi (const juce::MidiMessage& m)
{
    if (processor == nullptr)
        return;
    if (playbackMode != 1)
        sendRollMidi (m);
    else if (isNoteMessage (m))
        processor->postPerformedNote (m);
}

// Routes by the mode the key was pressed in, so its note-off follows its note-on even if the mode
// changes while it is held.
void PianoRollEditor::sendKeyboardMidiForKey (int keyCode, const juce::MidiMessage& m)
{
    if (processor == nullptr)
        return;
    if (computerKeyboard.triggerKeys.count (keyCode) == 0)
        sendRollMidi (m);
    else if (isNoteMessage (m))
        processor->postPerformedNote (m);
}

// Returns true when the key is consumed, which includes a repeat of a held key and an octave key
// at the end of its range.
bool PianoRollEditor::handleComputerKeyboardKey (const juce::KeyPress& key)
{
    if (! canvas.keyboardMidiActive || processor == nullptr || key.getModifiers().isCtrlDown())
        return false;

    auto& kb = computerKeyboard;
    const int code = key.getKeyCode();
    const bool minus = code == '-' || code == juce::KeyPress::numberPadSubtract;
    const bool plus = code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd;
    if (minus || plus)
    {
        if ((minus && keyboardOctave > 0) || (plus && keyboardOctave < 8))
        {
            // The note-offs need the channels and trigger marks, so they go out before
            // forgetAllKeys. A key still held can then start again in the new octave on its next
            // repeat.
            for (const auto& [held, note] : kb.heldNotes)
                sendKeyboardMidiForKey (held, juce::MidiMessage::noteOff (channelOfKey (kb, held), note,
                                                                          static_cast<juce::uint8> (0)));
            forgetAllKeys (kb);
            keyboardOctave += minus ? -1 : 1;
            repaint();
        }
        return true;
    }

    const int note = computerKeyToNote (code);
    if (note < 0 || note > 127)
        return false;
    // Key repeat: the note already sounds and must not be struck again.
    if (kb.heldNotes.count (code) != 0)
        return true;

    // Channels go round from 2 to 15 and back to 2, so with 14 keys held the next one shares a
    // channel.
    const int channel = kb.nextChannel;
    kb.nextChannel = kb.nextChannel + 1 > 15 ? 2 : kb.nextChannel + 1;
    kb.heldNotes[code] = note;
    kb.heldChannels[code] = channel;
    // Remembers the route for the release, which may come after a mode change.
    if (playbackMode == 1)
        kb.triggerKeys.insert (code);
    else
        kb.triggerKeys.erase (code);

    sendKeyboardMidi (juce::MidiMessage::pitchWheel (channel, 8192));
    sendKeyboardMidi (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (100)));

    if (isRecordArmed())
    {
        kb.noteStarts[code] = getPlayheadBeat();
        kb.heldSinceMs[code] = clock->highResolutionMs();
    }
    repaint();
    if (inputHooks.repaintKeyboardMidiDialog)
        inputHooks.repaintKeyboardMidiDialog();
    return true;
}

// Asks the physical keyboard which held keys are up, ends their notes, records those that have a
// start beat, and returns how many were released.
int PianoRollEditor::releaseKeyboardKeysNowUp()
{
    auto& kb = computerKeyboard;
    std::vector<int> released;
    for (const auto& [code, note] : kb.heldNotes)
        if (! platform::physicalKeys().isKeyDown (code))
            released.push_back (code);

    // A separate list is walked because forgetKey erases from heldNotes, which would break a loop
    // over that map.
    for (const int code : released)
    {
        const int channel = channelOfKey (kb, code);
        const int note = kb.heldNotes[code];
        sendKeyboardMidiForKey (code, juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (0)));
        sendKeyboardMidiForKey (code, juce::MidiMessage::pitchWheel (channel, 8192));

        if (const auto start = kb.noteStarts.find (code); start != kb.noteStarts.end())
        {
            // The held time on a steady clock, so a note held across a loop wrap keeps its length.
            double tempo = tempoSource != nullptr && *tempoSource > 0.0 ? *tempoSource : 0.0;
            if (tempo <= 0.0 && processor != nullptr)
                tempo = processor->tempoBpm.load();
            // Written as a negated test so that a NaN tempo also falls back to 120.
            if (! (tempo > 0.0))
                tempo = 120.0;
            const double heldMs = clock->highResolutionMs() - kb.heldSinceMs[code];
            // Milliseconds to beats: 500 ms at 120 BPM is 1 beat. Shorter taps are raised to 1/32
            // beat, and lengths of 64 beats or more are not recorded.
            const double length = std::max (heldMs / 60000.0 * tempo, 1.0 / 32.0);
            if (length < 64.0 && processor != nullptr)
            {
                NoteData n;
                n.nn = note;
                n.start = start->second;
                n.len = length;
                n.vel = 100;
                processor->pushKeyboardRecordedNote (std::move (n));
            }
        }
        forgetKey (kb, code);
    }

    if (! released.empty())
    {
        repaint();
        if (inputHooks.repaintKeyboardMidiDialog)
            inputHooks.repaintKeyboardMidiDialog();
    }
    return static_cast<int> (released.size());
}

// Silences the held keys without recording them, and forgets them even when there is no processor.
void PianoRollEditor::releaseComputerKeyboardNotes()
{
    auto& kb = computerKeyboard;
    if (processor != nullptr)
    {
        for (const auto& [code, note] : kb.heldNotes)
        {
            const int channel = channelOfKey (kb, code);
            sendKeyboardMidiForKey (code, juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (0)));
            sendKeyboardMidiForKey (code, juce::MidiMessage::pitchWheel (channel, 8192));
        }
    }
    forgetAllKeys (kb);
}

// Maps semitones to a 14-bit bend around 8192. With a range of 48, an offset of 1 gives 171 + 8192
// = 8363; an offset of 48 would reach 16384 and is cut to 16383.
int PianoRollEditor::noteBendValueAt (const NoteData& note, double t) const
{
    double offset = note.mp;
    if (! note.PP.empty())
        offset += noteCurveValueAt (note, std::clamp (t, 0.0, 1.0));
    const double range = processor != nullptr ? std::clamp (processor->mpePitchBendRange.load(), 1, 96) : 48;
    const auto value = static_cast<int> (std::lround (8192.0 / range * offset)) + 8192;
    return std::clamp (value, 0, 16383);
}

} // namespace tq
