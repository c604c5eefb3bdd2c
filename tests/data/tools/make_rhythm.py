"""Writes a MIDI file with mido for the rhythm reader's tests.

Usage: make_rhythm.py OUT TICKS_PER_BEAT EVENT...
Events, at absolute ticks: "track" starts the next track (the first one starts by itself),
"tempo:<tick>:<microseconds per beat>", "on:<tick>:<key>[:<velocity>[:<channel 1..16>]]",
"off:<tick>:<key>[:<channel 1..16>]".
"""
import sys

import mido


def main(out, ticks, events):
    midi = mido.MidiFile(type=1, ticks_per_beat=int(ticks))
    tracks = [[]]
    for event in events:
        if event == "track":
            tracks.append([])
            continue
        parts = event.split(":")
        kind, tick = parts[0], int(parts[1])
        if kind == "tempo":
            msg = mido.MetaMessage("set_tempo", tempo=int(parts[2]))
        elif kind == "on":
            velocity = int(parts[3]) if len(parts) > 3 else 100
            channel = int(parts[4]) - 1 if len(parts) > 4 else 0
            msg = mido.Message("note_on", note=int(parts[2]), velocity=velocity, channel=channel)
        else:
            channel = int(parts[3]) - 1 if len(parts) > 3 else 0
            msg = mido.Message("note_off", note=int(parts[2]), velocity=0, channel=channel)
        tracks[-1].append((tick, msg))
    for events_of_track in tracks:
        track = mido.MidiTrack()
        now = 0
        for tick, msg in sorted(events_of_track, key=lambda e: e[0]):
            track.append(msg.copy(time=tick - now))
            now = tick
        midi.tracks.append(track)
    midi.save(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
