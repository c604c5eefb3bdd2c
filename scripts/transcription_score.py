#!/usr/bin/env python3
"""Notes from sound, scored: the scan and the voice print on audio made on the spot.

Makes the material (sustained espeak-ng vowels of a monotone voice variant at two registers;
fluidsynth renders of python3-mido melodies, legato and detached, in GM Voice Oohs, flute and
clarinet; a flute melody of steps and leaps), then runs each build's tq_transcription_score
(bench/transcription_score.cpp) on every file under its own Xvfb and home: File > Scan Audio
with the modal's defaults + EXTRACT (native) + Accept, and the voice panel's FILE + PRINT with
OUT at its default (MPE) and on "Plain notes - no bends". aubionotes runs on the same files.

Scoring: a found note matches a played note when its onset lies within 50 ms of the played
onset and its key equals the played key (the rounded truth pitch); each note matches at most
once, the closest onsets first. Precision = matched / found, recall = matched / played. A held
note split into same-key pieces: a played note with more than one found note of its key that
starts from 50 ms before its onset to 50 ms before its end ("splits" counts the extra pieces).
MPE prints of the first build are compared note for note (key, onset, length, velocity, bends)
with the other builds'.

A build folder without the program (an older one) gets it compiled and linked from this
checkout's bench/transcription_score.cpp with that build's own flags and libraries, into the
output folder; the build folder is only read.

Usage: transcription_score.py [--out DIR] [--jobs N] [--only SUBSTRING] [--set main|other] BUILD [BUILD...]
       (names: BUILD=NAME, e.g. /work/relold-build=old)
"""

import argparse
import concurrent.futures
import json
import math
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

RATE = 48000
TOLERANCE = 0.05
ROOT = Path(__file__).resolve().parent.parent
PYTHON = "/usr/bin/python3"  # Debian's, with python3-mido
FLUID_GM = "/usr/share/sounds/sf2/FluidR3_GM.sf2"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def hz_of(midi):
    return 440.0 * 2.0 ** ((midi - 69.0) / 12.0)


# ---- material ------------------------------------------------------------------------------

def read_wav(path):
    """Mono float samples of an audio file at the material's rate."""
    import array
    raw = subprocess.run(["sox", "-V1", str(path), "-t", "f32", "-c", "1", "-r", str(RATE), "-"],
                         check=True, capture_output=True).stdout
    a = array.array("f")
    a.frombytes(raw)
    return a


def write_wav(path, samples):
    import array
    a = array.array("f", samples)
    subprocess.run(["sox", "-V1", "-t", "f32", "-c", "1", "-r", str(RATE), "-", "-b", "24", str(path)],
                   input=a.tobytes(), check=True, capture_output=True)


def monotone_voice(work, hz):
    """An espeak-ng data folder of links to the installed one whose variant tqmono speaks a
    monotone at hz (pitch F F: no range; flutter 0: no wobble)."""
    version = run(["espeak-ng", "--version"])
    installed = Path(version.split("Data at:")[1].strip())
    root = work / ("espeak-%d" % hz)
    data = root / "espeak-ng-data"
    variants = data / "voices" / "!v"
    if not variants.is_dir():
        variants.mkdir(parents=True)
        for f in installed.iterdir():
            if f.name != "voices":
                (data / f.name).symlink_to(f)
        for f in (installed / "voices").iterdir():
            if f.name != "!v":
                (data / "voices" / f.name).symlink_to(f)
    (variants / "tqmono").write_text("name tqmono\ngender male\npitch %d %d\nflutter 0\n" % (hz, hz))
    return root


def aubio_median(wav, lo, hi, trimmed):
    """aubiopitch's (yin) median MIDI pitch between lo and hi seconds of the trimmed sound."""
    values = []
    for line in run(["aubiopitch", "-i", str(wav), "-p", "yin", "-u", "midi"]).splitlines():
        f = line.split()
        if len(f) >= 2:
            t = float(f[0]) - trimmed
            if float(f[1]) > 20.0 and lo < t < hi:
                values.append(float(f[1]))
    return statistics.median(values) if values else 0.0


def monotone_vowels(work, name, vowels_and_keys):
    """Sustained vowels of the monotone variant ("[[a:a:a:a:]]" lasts about 1.2 s), one key
    each, between silences. The variant's pitch F gives a voice near F - 9 Hz; the truth pitch is
    aubiopitch's median over the vowel's middle, the truth onset where the sound passes 1 % of
    its peak."""
    samples = [0.0] * int(0.25 * RATE)
    notes = []
    for k, (phonemes, key) in enumerate(vowels_and_keys):
        hz = int(round(hz_of(key) + 9.0))
        data = monotone_voice(work, hz)
        raw = work / ("%s-%d.wav" % (name, k))
        run(["espeak-ng", "--path=" + str(data), "-v", "en+tqmono", "-w", str(raw), "-s", "60", phonemes])
        at48 = work / ("%s-%d-48k.wav" % (name, k))
        run(["sox", "-V1", str(raw), "-r", str(RATE), "-b", "24", str(at48)])
        part = read_wav(at48)
        peak = max(abs(x) for x in part)
        a, b = 0, len(part)
        while a < b and abs(part[a]) < 0.01 * peak:
            a += 1
        while b > a and abs(part[b - 1]) < 0.01 * peak:
            b -= 1
        onset = len(samples) / RATE
        samples.extend(part[a:b])
        length = (b - a) / RATE
        pitch = aubio_median(at48, 0.3 * length, 0.7 * length, a / RATE)
        notes.append({"onset": onset, "pitch": pitch, "length": length})
        samples.extend([0.0] * int(0.35 * RATE))
    wav = work / (name + ".wav")
    write_wav(wav, samples)
    return {"name": name, "kind": "vowels", "wav": wav, "notes": notes}


def fluid_melody(work, name, program, tune, legato, share=0.7, lead=0.25, font=FLUID_GM):
    """A melody (key, seconds from one note-on to the next) written as a MIDI file by
    python3-mido and rendered by fluidsynth with Debian's GM SoundFont at gain 0.6, mixed
    to mono: legato (each note-off at the next note-on) or detached (`share` of the step)."""
    mid = work / (name + ".mid")
    script = (
        "import mido, sys, json\n"
        "tune = json.loads(sys.argv[2]); legato = sys.argv[3] == '1'; share = float(sys.argv[4])\n"
        "lead = float(sys.argv[5])\n"
        "m = mido.MidiFile(ticks_per_beat=480); t = mido.MidiTrack(); m.tracks.append(t)\n"
        "t.append(mido.MetaMessage('set_tempo', tempo=500000))\n"
        "t.append(mido.Message('program_change', program=%d, time=0))\n"
        "tick = lambda s: int(round(s * 960))\n"
        "events = []; at = lead\n"
        "for key, step in tune:\n"
        "    events.append((tick(at), 1, key))\n"
        "    events.append((tick(at + (step if legato else step * share)), 0, key))\n"
        "    at += step\n"
        "events.sort()\n"
        "now = 0\n"
        "for when, on, key in events:\n"
        "    t.append(mido.Message('note_on' if on else 'note_off', note=key, velocity=90 if on else 0, time=when - now))\n"
        "    now = when\n"
        "t.append(mido.MetaMessage('end_of_track', time=960))\n"
        "m.save(sys.argv[1])\n" % program)
    run([PYTHON, "-c", script, str(mid), json.dumps(tune), "1" if legato else "0", str(share), str(lead)])
    stereo = work / (name + "-stereo.wav")
    run(["fluidsynth", "-ni", "-g", "0.6", "-r", str(RATE), "-F", str(stereo), font, str(mid)])
    wav = work / (name + ".wav")
    run(["sox", "-V1", str(stereo), "-b", "24", str(wav), "remix", "-"])
    notes, at = [], lead
    for key, step in tune:
        notes.append({"onset": at, "pitch": float(key), "length": step if legato else step * share})
        at += step
    return {"name": name, "kind": "legato" if legato else "detached", "wav": wav, "notes": notes}


# A melody in steps of 0.3 s, and one with repeated keys in steps of 0.45 s (played detached).
RUN = [60, 62, 67, 64, 72, 69, 65, 67, 60, 71, 62, 74, 70, 65]
REPEATS = [64, 64, 67, 69, 69, 65, 62, 62, 60, 67, 67, 64]
# A tune in beats of 0.5 s, and the flute's steps and leaps (up to an octave).
TUNE = [(60, 1), (64, 1), (67, 1), (72, 2), (69, 1), (65, 1), (62, 1), (71, 1), (67, 1), (57, 1), (64, 1), (60, 2)]
STEPS_AND_LEAPS = [(67, 1), (69, 0.5), (71, 0.5), (72, 1), (76, 2), (74, 1), (72, 1), (67, 1), (69, 1), (71, 1),
                   (79, 2), (77, 1), (76, 1), (74, 1), (69, 1), (71, 1), (72, 1), (64, 1), (76, 2)]
INSTRUMENTS = [("voice-oohs", 53), ("flute", 73), ("clarinet", 71)]


# A second set of other melodies, instruments (oboe, alto sax, choir aahs; the smaller GM
# SoundFont's Voice Oohs), vowels and registers, to check a change against material it was not
# made on (--set other).
OTHER_MELODY = [(62, 0.25), (65, 0.25), (69, 0.5), (67, 0.25), (64, 0.25), (60, 0.5), (62, 0.25), (57, 0.25), (59, 0.5),
                (64, 0.25), (67, 0.25), (71, 0.5), (72, 0.75), (69, 0.25), (65, 0.5), (62, 1.0)]
OTHER_REPEATS = [(67, 0.4), (67, 0.4), (64, 0.4), (64, 0.4), (62, 0.4), (65, 0.4), (65, 0.4), (69, 0.8), (60, 0.4), (60, 0.4)]
OTHER_INSTRUMENTS = [("oboe", 68, FLUID_GM), ("altosax", 65, FLUID_GM), ("choir-aahs", 52, FLUID_GM),
                     ("tim-voice-oohs", 53, "/usr/share/sounds/sf2/TimGM6mb.sf2")]


def make_other_material(work):
    work.mkdir(parents=True, exist_ok=True)
    pieces = [
        monotone_vowels(work, "vowels-mid", [("[[o:o:o:o:]]", 50), ("[[a:a:a:a:]]", 53), ("[[E:E:E:E:]]", 57),
                                             ("[[i:i:i:i:]]", 60), ("[[u:u:u:u:]]", 62)]),
        monotone_vowels(work, "vowels-top", [("[[u:u:u:u:]]", 69), ("[[o:o:o:o:]]", 72), ("[[a:a:a:a:]]", 76),
                                             ("[[i:i:i:i:]]", 79)]),
    ]
    for name, program, font in OTHER_INSTRUMENTS:
        pieces.append(fluid_melody(work, name + "-melody-legato", program, OTHER_MELODY, True, font=font))
        pieces.append(fluid_melody(work, name + "-melody-detached", program, OTHER_MELODY, False, share=0.75, font=font))
        pieces.append(fluid_melody(work, name + "-repeats-detached", program, OTHER_REPEATS, False, share=0.65, font=font))
    return pieces


def make_material(work):
    work.mkdir(parents=True, exist_ok=True)
    pieces = [
        monotone_vowels(work, "vowels-low", [("[[a:a:a:a:]]", 45), ("[[i:i:i:i:]]", 48), ("[[u:u:u:u:]]", 52),
                                             ("[[E:E:E:E:]]", 55), ("[[o:o:o:o:]]", 59)]),
        monotone_vowels(work, "vowels-high", [("[[a:a:a:a:]]", 64), ("[[i:i:i:i:]]", 67), ("[[u:u:u:u:]]", 71),
                                              ("[[E:E:E:E:]]", 74), ("[[o:o:o:o:]]", 77)]),
    ]
    for name, program in INSTRUMENTS:
        pieces.append(fluid_melody(work, name + "-tune-legato", program, [(k, b * 0.5) for k, b in TUNE], True))
        pieces.append(fluid_melody(work, name + "-tune-detached", program, [(k, b * 0.5) for k, b in TUNE], False))
        pieces.append(fluid_melody(work, name + "-run-legato", program, [(k, 0.3) for k in RUN], True))
        pieces.append(fluid_melody(work, name + "-repeats-detached", program, [(k, 0.45) for k in REPEATS], False,
                                   share=0.6))
    for legato in (True, False):
        pieces.append(fluid_melody(work, "flute-leaps-" + ("legato" if legato else "detached"), 73,
                                   [(k, b * 0.5) for k, b in STEPS_AND_LEAPS], legato))
    return pieces


# ---- scoring -------------------------------------------------------------------------------

def score(played, found):
    pairs = []
    for p, a in enumerate(played):
        for f, b in enumerate(found):
            d = abs(b["onset"] - a["onset"])
            if d <= TOLERANCE and b["key"] == round(a["pitch"]):
                pairs.append((d, p, f))
    pairs.sort(key=lambda x: x[0])
    used_p, used_f, matched = set(), set(), 0
    for _, p, f in pairs:
        if p not in used_p and f not in used_f:
            used_p.add(p)
            used_f.add(f)
            matched += 1
    splits = held_split = 0
    for a in played:
        key = round(a["pitch"])
        pieces = [b for b in found if b["key"] == key and a["onset"] - TOLERANCE <= b["onset"] < a["onset"] + a["length"] - TOLERANCE]
        if len(pieces) > 1:
            held_split += 1
            splits += len(pieces) - 1
    return {"played": len(played), "found": len(found), "matched": matched, "splits": splits, "split_notes": held_split}


def pooled(scores):
    out = {"played": 0, "found": 0, "matched": 0, "splits": 0, "split_notes": 0}
    for s in scores:
        for k in out:
            out[k] += s[k]
    return out


def precision(s):
    return s["matched"] / s["found"] if s["found"] else (1.0 if s["played"] == 0 else 0.0)


def recall(s):
    return s["matched"] / s["played"] if s["played"] else 1.0


def aubio_notes(wav):
    out = []
    for line in run(["aubionotes", "-i", str(wav)]).splitlines():
        f = line.split()
        if len(f) == 3:
            out.append({"onset": float(f[1]), "key": int(round(float(f[0]))), "length": float(f[2]) - float(f[1])})
    return out


def notes_text(notes):
    return " ".join("%d@%.3f" % (n["key"], n["onset"]) for n in notes)


# ---- the builds' program -------------------------------------------------------------------

def harness_of(build, out):
    """The build's tq_transcription_score, or one compiled here with the build's flags and
    linked against its libraries."""
    own = build / "bench" / "tq_transcription_score"
    if own.exists():
        return own
    made = out / ("tq_transcription_score-" + re.sub(r"[^A-Za-z0-9]+", "-", str(build)).strip("-"))
    source = ROOT / "bench" / "transcription_score.cpp"
    if made.exists() and made.stat().st_mtime > source.stat().st_mtime:
        return made
    commands = json.loads((build / "compile_commands.json").read_text())
    donor = next(c for c in commands if c["file"].endswith("bench/editor_take_bench.cpp"))
    args = shlex.split(donor["command"])
    compile_args = []
    skip = 0
    for i, a in enumerate(args):
        if skip:
            skip -= 1
            continue
        if a in ("-o", "-c", "-include"):
            skip = 1
            continue
        if a == "-Winvalid-pch":
            continue
        compile_args.append(a)
    obj = made.with_suffix(".o")
    subprocess.run(compile_args + ["-o", str(obj), "-c", str(source)], check=True, cwd=donor["directory"])
    ninja = (build / "build.ninja").read_text()
    block = ninja.split("build bench/editor_take_bench:", 1)[1]
    libraries = re.search(r"^\s*LINK_LIBRARIES = (.*)$", block, re.M).group(1)
    flags = re.search(r"^\s*LINK_FLAGS = (.*)$", block, re.M)
    link = [compile_args[0], "-O3"] + (shlex.split(flags.group(1)) if flags else []) + [str(obj), "-o", str(made)]
    for lib in shlex.split(libraries):
        if "benchmark" in lib:
            continue
        link.append(str(build / lib) if lib.endswith(".a") and not lib.startswith("/") else lib)
    subprocess.run(link, check=True)
    return made


def run_harness(program, wav, work):
    """Every path on one file under an Xvfb and a home of its own."""
    home = Path(tempfile.mkdtemp(prefix="tq-score-home-", dir=work))
    try:
        (home / "tmp").mkdir()
        (home / "run").mkdir(mode=0o700)
        env = dict(os.environ, HOME=str(home), TMPDIR=str(home / "tmp"), XDG_RUNTIME_DIR=str(home / "run"),
                   XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"))
        p = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", str(program), "--rate", str(RATE),
                            str(wav)], capture_output=True, text=True, env=env, timeout=1800)
        results = {}
        for line in p.stdout.splitlines():
            if line.startswith("{"):
                r = json.loads(line)
                results[r["path"]] = r
        if not results:
            results["error"] = {"error": "exit %d: %s" % (p.returncode, p.stderr[-2000:])}
        return results
    finally:
        shutil.rmtree(home, ignore_errors=True)


def same_print(a, b):
    if len(a) != len(b):
        return False
    for x, y in zip(a, b):
        if x["key"] != y["key"] or x["velocity"] != y["velocity"] or abs(x["onset"] - y["onset"]) > 1e-6 \
                or abs(x["length"] - y["length"]) > 1e-6 or len(x["bends"]) != len(y["bends"]):
            return False
        for p, q in zip(x["bends"], y["bends"]):
            if abs(p[0] - q[0]) > 1e-6 or abs(p[1] - q[1]) > 1e-6:
                return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--out", default=None)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", default=None, help="score only the material whose name contains this")
    parser.add_argument("--set", choices=("main", "other"), default="main",
                        help="the material: the main set, or a second one of other melodies, instruments and vowels")
    a = parser.parse_args()

    out = Path(a.out) if a.out else Path(tempfile.mkdtemp(prefix="tq-transcription-score-"))
    out.mkdir(parents=True, exist_ok=True)
    builds = []
    for b in a.builds:
        path, _, name = b.partition("=")
        builds.append((name or Path(path).name, Path(path).resolve()))

    material = out / "material"
    print("material in", material, file=sys.stderr)
    pieces = make_material(material) if a.set == "main" else make_other_material(material)
    if a.only:
        pieces = [p for p in pieces if a.only in p["name"]]
    programs = {name: harness_of(path, out) for name, path in builds}

    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        for p in pieces:
            jobs[(p["name"], "aubionotes")] = pool.submit(aubio_notes, p["wav"])
            for name, program in programs.items():
                jobs[(p["name"], name)] = pool.submit(run_harness, program, p["wav"], out)
    raw = {k: v.result() for k, v in jobs.items()}

    # per material, per path: old, new, ..., aubionotes
    report = {"tolerance": TOLERANCE, "material": {}}
    names = [n for n, _ in builds]
    lines = []
    header = "| material | path | " + " | ".join("%s P / R / splits" % n for n in names) + " | aubionotes P / R / splits |"
    lines.append(header)
    lines.append("|" + "---|" * (3 + len(names)))
    pools = {}
    mpe_same = {n: [0, 0] for n in names[1:]}
    details = []
    for p in pieces:
        aubio = score(p["notes"], raw[(p["name"], "aubionotes")])
        report["material"][p["name"]] = {"truth": p["notes"], "aubionotes": raw[(p["name"], "aubionotes")]}
        for path in ("scan", "mpe", "plain"):
            if path == "plain" and p["kind"] == "vowels":
                continue
            cells = []
            for n in names:
                r = raw[(p["name"], n)].get(path)
                if r is None or "error" in r:
                    err = (r or raw[(p["name"], n)].get("error", {})).get("error", "missing")
                    cells.append("error")
                    details.append("%s %s %s: %s" % (p["name"], path, n, err))
                    continue
                s = score(p["notes"], r["notes"])
                pools.setdefault((path, n, p["kind"]), []).append(s)
                cells.append("%.2f / %.2f / %d" % (precision(s), recall(s), s["splits"]))
                report["material"][p["name"]].setdefault(path, {})[n] = r["notes"]
                if precision(s) < 1.0 or recall(s) < 1.0:
                    details.append("%s %s %s: played %s\n    found %s" % (p["name"], path, n, notes_text(
                        [{"key": round(x["pitch"]), "onset": x["onset"]} for x in p["notes"]]), notes_text(r["notes"])))
            if path == "scan":
                pools.setdefault((path, "aubionotes", p["kind"]), []).append(aubio)
            cells.append("%.2f / %.2f / %d" % (precision(aubio), recall(aubio), aubio["splits"]) if path == "scan" else "")
            lines.append("| %s | %s | %s |" % (p["name"], path, " | ".join(cells)))
            if path == "mpe":
                first = raw[(p["name"], names[0])].get("mpe")
                for n in names[1:]:
                    other = raw[(p["name"], n)].get("mpe")
                    if first and other and "notes" in first and "notes" in other:
                        mpe_same[n][1] += 1
                        mpe_same[n][0] += same_print(first["notes"], other["notes"])

    lines.append("")
    lines.append("Pooled (matched / played / found, precision, recall, same-key pieces over held notes split):")
    lines.append("")
    lines.append("| path | material | " + " | ".join(names) + " | aubionotes |")
    lines.append("|" + "---|" * (3 + len(names)))
    groups = [("scan", ("vowels", "legato", "detached"), "all monophonic"), ("scan", ("vowels",), "vowels"),
              ("scan", ("legato",), "legato renders"), ("scan", ("detached",), "detached renders"),
              ("plain", ("legato", "detached"), "legato + detached renders"), ("plain", ("legato",), "legato renders"),
              ("plain", ("detached",), "detached renders"), ("mpe", ("vowels", "legato", "detached"), "all")]
    for path, kinds, label in groups:
        cells = []
        for n in names + ["aubionotes"]:
            if n == "aubionotes" and path != "scan":
                cells.append("")
                continue
            s = pooled([x for k in kinds for x in pools.get((path, n, k), [])])
            cells.append("%d/%d/%d P %.3f R %.3f, %d pieces over %d notes" % (
                s["matched"], s["played"], s["found"], precision(s), recall(s), s["splits"], s["split_notes"]))
        lines.append("| %s | %s | %s |" % (path, label, " | ".join(cells)))
    if len(names) > 1:
        lines.append("")
        for n, (same, total) in mpe_same.items():
            lines.append("MPE prints of %s equal to %s's (keys, onsets, lengths, velocities, bends): %d of %d files"
                         % (n, names[0], same, total))
    table = "\n".join(lines)
    print(table)
    print("\n".join(["", "Notes that did not all match:"] + details), file=sys.stderr)
    (out / "table.md").write_text(table + "\n")
    (out / "details.txt").write_text("\n".join(details) + "\n")
    (out / "results.json").write_text(json.dumps(report, default=str, indent=1))
    print("written", out / "table.md", file=sys.stderr)


if __name__ == "__main__":
    main()
