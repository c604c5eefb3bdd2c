"""Prints what a chop rhythm file holds, read with mido.

Output lines: "format <type>", "ticks <ticks per beat>", "tracks <count>", then per event of
the tracks in order: "tempo <tick> <microseconds per beat>", "on <tick> <channel 1..16>
<note> <velocity>" or "off <tick> <channel 1..16> <note> <velocity>".
"""
import sys

import mido


def main(path):
    midi = mido.MidiFile(path)
    print("format", midi.type)
    print("ticks", midi.ticks_per_beat)
    print("tracks", len(midi.tracks))
    for track in midi.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            if msg.type == "set_tempo":
                print("tempo", tick, msg.tempo)
            elif msg.type == "note_on" and msg.velocity > 0:
                print("on", tick, msg.channel + 1, msg.note, msg.velocity)
            elif msg.type in ("note_on", "note_off"):
                print("off", tick, msg.channel + 1, msg.note, msg.velocity)


if __name__ == "__main__":
    main(sys.argv[1])
