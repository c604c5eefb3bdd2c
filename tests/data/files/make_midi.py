#!/usr/bin/env python3
"""Writes the MIDI files the import tests read: make_midi.py CASE OUT.mid"""
import sys
import mido

TPB = 480


def track(events):
    """events: (tick, message) pairs in any order -> a track with delta times."""
    t = mido.MidiTrack()
    now = 0
    for tick, msg in sorted(events, key=lambda e: e[0]):
        t.append(msg.copy(time=tick - now))
        now = tick
    return t


def rpn(ch, value):
    return [mido.Message('control_change', channel=ch, control=101, value=0),
            mido.Message('control_change', channel=ch, control=100, value=0),
            mido.Message('control_change', channel=ch, control=6, value=value),
            mido.Message('control_change', channel=ch, control=38, value=0),
            mido.Message('control_change', channel=ch, control=101, value=127),
            mido.Message('control_change', channel=ch, control=100, value=127)]


def on(ch, key, vel, tick):
    return (tick, mido.Message('note_on', channel=ch, note=key, velocity=vel))


def off(ch, key, tick, zero_velocity_on=False):
    if zero_velocity_on:
        return (tick, mido.Message('note_on', channel=ch, note=key, velocity=0))
    return (tick, mido.Message('note_off', channel=ch, note=key, velocity=99))


def bend(ch, value14, tick):
    return (tick, mido.Message('pitchwheel', channel=ch, pitch=value14 - 8192))


def mpe():
    # 100 BPM; member channels 2 and 3 (mido channels 1 and 2) with their own bend ranges.
    ev = [(0, mido.MetaMessage('set_tempo', tempo=600000))]
    ev += [(0, m) for m in rpn(1, 48)] + [(4 * TPB, m) for m in rpn(2, 24)]  # ch 3: after its notes
    ev.append(bend(2, 12288, 0))                          # half up, before its note
    ev.append((0, mido.Message('program_change', channel=1, program=5)))
    ev.append(on(1, 60, 90, 0))
    ev.append(on(2, 64, 70, TPB))
    for k in range(1, 8):                                 # per-note bend ramp on ch 2
        ev.append(bend(1, 8192 + 512 * k, k * TPB // 4))
    ev.append(bend(0, 0, TPB))                            # master channel: reaches no note
    ev.append((TPB // 2, mido.Message('aftertouch', channel=1, value=64)))
    ev.append((TPB, mido.Message('aftertouch', channel=1, value=127)))
    ev.append((TPB // 2, mido.Message('control_change', channel=1, control=74, value=0)))
    ev.append((TPB // 2, mido.Message('control_change', channel=1, control=10, value=3)))
    ev.append((TPB * 2, mido.Message('polytouch', channel=2, note=64, value=127)))
    ev.append((TPB * 2, mido.Message('polytouch', channel=2, note=65, value=10)))  # no such note
    ev.append(off(1, 60, 2 * TPB))
    ev.append(off(2, 64, 3 * TPB, zero_velocity_on=True))
    ev.append(on(3, 70, 100, 3 * TPB))                    # never ends
    return [track(ev)]


def one_channel():
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000))]
    ev += [on(0, 62, 100, 0), bend(0, 16383, TPB), off(0, 62, 2 * TPB)]
    ev += [on(0, 64, 0, 2 * TPB)]                          # velocity 0 is a note-off
    ev += [on(0, 65, 127, 2 * TPB), off(0, 65, 2 * TPB + 1)]   # very short
    return [track(ev)]


def overlap_tracks():
    t1 = track([(0, mido.MetaMessage('set_tempo', tempo=500000)), on(0, 60, 80, 0), off(0, 60, 2 * TPB)])
    t2 = track([on(0, 60, 81, TPB), (3 * TPB // 2, mido.Message('polytouch', channel=0, note=60, value=127)),
                off(0, 60, 3 * TPB)])
    return [t1, t2]


def tempo_second_track():
    t1 = track([on(0, 60, 100, TPB), off(0, 60, 2 * TPB)])
    t2 = track([(0, mido.MetaMessage('set_tempo', tempo=1000000))])
    return [t1, t2]


def tempo_change():
    # 120 BPM, then 60 BPM from beat 1: the note at beat 2 starts 1.5 seconds in.
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000)), (TPB, mido.MetaMessage('set_tempo', tempo=1000000)),
          on(0, 60, 100, 2 * TPB), off(0, 60, 3 * TPB)]
    return [track(ev)]


def dense_bends():
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000)), on(0, 60, 100, 0), off(0, 60, 4 * TPB)]
    # one bend a tick over beats 0..2, rising by 1 per tick; then a held value and a last jump.
    for tick in range(1, 2 * TPB):
        ev.append(bend(0, 8192 + tick, tick))
    ev.append(bend(0, 8192 + 4096, 3 * TPB))
    return [track(ev)]


def stepped_bend():
    # C4 for two beats, bent up a quarter of the wheel once, half way through.
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000)), on(0, 60, 100, 0), bend(0, 8192 + 4096, TPB),
          off(0, 60, 2 * TPB)]
    return [track(ev)]


def general_midi():
    # Parts on channels 1, 2 and 10 with bends set before their notes and no bend-range message:
    # a quarter of the wheel up (+1 semitone at the MIDI default of 2) and the full wheel up.
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000)),
          (0, mido.Message('program_change', channel=0, program=0)),
          (0, mido.Message('program_change', channel=1, program=33))]
    ev += [bend(0, 8192 + 4096, 0), on(0, 60, 100, 1), off(0, 60, TPB)]
    ev += [bend(1, 16383, 0), on(1, 43, 100, 1), off(1, 43, TPB)]
    ev += [on(9, 36, 100, 1), off(9, 36, TPB // 4)]
    return [track(ev)]


def two_parts():
    # Two parts on channels 3 and 12 and nothing on channel 1, no bend-range message: a chord on
    # channel 3 bent a quarter of the wheel up, a line on channel 12.
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000))]
    ev += [bend(2, 8192 + 4096, 0), on(2, 60, 100, 1), on(2, 64, 100, 1), off(2, 60, TPB), off(2, 64, TPB)]
    ev += [on(11, 72, 100, 1), off(11, 72, TPB // 2), on(11, 74, 100, TPB // 2), off(11, 74, TPB)]
    return [track(ev)]


def gm_song():
    # A General MIDI song: parts on channels 2 to 9, each a track of its own, drums on 10.
    tracks = [track([(0, mido.MetaMessage('set_tempo', tempo=500000))])]
    for part in range(1, 9):
        ev = [(0, mido.Message('program_change', channel=part, program=8 * part))]
        if part == 1:
            ev.append(bend(part, 8192 + 4096, 0))
        ev += [on(part, 40 + part, 100, 1), off(part, 40 + part, 2 * TPB)]
        tracks.append(track(ev))
    tracks.append(track([on(9, 36, 100, 1), off(9, 36, TPB // 4), on(9, 38, 100, TPB), off(9, 38, TPB + TPB // 4)]))
    return tracks


def sixteen_channels():
    # A note on each of the 16 channels, all sounding together.
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000))]
    for ch in range(16):
        ev += [on(ch, 48 + ch, 100, 0), off(ch, 48 + ch, 2 * TPB)]
    return [track(ev)]


def mpe_rotated():
    # An MPE take without its configuration message or a bend range: each note on the next of
    # member channels 2 to 4, one note at a time on each, the first bent a quarter of the wheel up.
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000))]
    for i, key in enumerate([60, 62, 64, 65, 67, 69]):
        ch, start = 1 + i % 3, i * TPB // 2
        if i == 0:
            ev.append(bend(ch, 8192 + 4096, start))
        ev += [on(ch, key, 100, start), off(ch, key, start + TPB)]
        if i == 0:
            ev.append(bend(ch, 8192, start + TPB + TPB // 4))
    return [track(ev)]


def mpe_configured():
    # One member channel only, but the file opens with the MPE configuration message (RPN 6).
    mcm = [mido.Message('control_change', channel=0, control=101, value=0),
           mido.Message('control_change', channel=0, control=100, value=6),
           mido.Message('control_change', channel=0, control=6, value=15)]
    ev = [(0, mido.MetaMessage('set_tempo', tempo=500000))] + [(0, m) for m in mcm]
    ev += [bend(1, 8192 + 4096, 0), on(1, 60, 100, 1), off(1, 60, TPB)]
    return [track(ev)]


CASES = {'general_midi': general_midi, 'two_parts': two_parts, 'gm_song': gm_song, 'mpe_rotated': mpe_rotated,
         'sixteen_channels': sixteen_channels,
         'mpe_configured': mpe_configured,
         'mpe': mpe, 'stepped_bend': stepped_bend, 'one_channel': one_channel, 'overlap_tracks': overlap_tracks,
         'tempo_second_track': tempo_second_track, 'tempo_change': tempo_change, 'dense_bends': dense_bends}

if __name__ == '__main__':
    f = mido.MidiFile(type=1, ticks_per_beat=TPB)
    f.tracks.extend(CASES[sys.argv[1]]())
    f.save(sys.argv[2])
