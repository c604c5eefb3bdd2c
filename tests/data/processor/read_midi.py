"""Prints the channel messages of a Standard MIDI File, one per line, read with mido.

Output lines: "<tick> <type> <channel 1..16> <a> <b>", where for note_on/note_off a is the
note and b the velocity, for control_change a is the controller and b the value, for
pitchwheel a is the 14-bit value (0..16383) and for aftertouch a is the pressure.
"""
import sys

import mido


def main(path):
    midi = mido.MidiFile(path)
    for track in midi.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.is_meta:
                continue
            ch = msg.channel + 1
            if msg.type in ("note_on", "note_off"):
                print(tick, msg.type, ch, msg.note, msg.velocity)
            elif msg.type == "control_change":
                print(tick, msg.type, ch, msg.control, msg.value)
            elif msg.type == "pitchwheel":
                print(tick, msg.type, ch, msg.pitch + 8192, 0)
            elif msg.type == "aftertouch":
                print(tick, msg.type, ch, msg.value, 0)


if __name__ == "__main__":
    main(sys.argv[1])
