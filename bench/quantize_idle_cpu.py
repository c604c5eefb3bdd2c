#!/usr/bin/python3
"""The Release standalone's processor time at rest with a 20,000-note sketch, with and without
the Quantize dialog open over every note (goal: under 5 % of a core with the dialog open).

Each run starts the given standalone under its own Xvfb with openbox on a fresh home (the
real-window benchmark's desk, scripts/realwin_bench.py), imports a 20,000-note MIDI file made
here (16 channels, one note every 16th) through File > Import MIDI and its chooser, points at
the roll, presses Ctrl+A and reads the process's user and system time from /proc over 10 s; then
Shift+Q opens the Quantize dialog and, after a wait, the same is read again. With two programs
(old and new) each run of the one is followed by the same run of the other. Builds nothing.

Usage: quantize_idle_cpu.py [--rounds N] [--seconds S] [--keep DIR] [--perf FILE] PROGRAM [PROGRAM2]
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import mido

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
import realwin_bench as desk_tools  # noqa: E402

NOTES = 20000
FILE_MENU_FROM_GEAR = 222  # the File button lies this far left of the gear, on its row
IMPORT_MIDI_ITEM_Y = 231   # File menu: items 22 pixels apart, separators 10
TICKS = os.sysconf("SC_CLK_TCK")


def write_midi(path: Path, count: int = NOTES):
    """`count` notes one 16th apart on keys 40..87, spread over the 16 channels."""
    midi = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    midi.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    events = []
    for i in range(count):
        on, channel, key = i * 120, i % 16, 40 + (i * 7) % 48
        events.append((on, 1, mido.Message("note_on", channel=channel, note=key, velocity=90)))
        events.append((on + 100, 0, mido.Message("note_off", channel=channel, note=key, velocity=0)))
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for at, _, message in events:
        track.append(message.copy(time=at - now))
        now = at
    midi.save(str(path))


def write_home(home: Path):
    config = home / ".config" / "Tonquill"
    config.mkdir(parents=True)
    settings = {"showQuickStartOnOpen": 0, "showWhatsNewOnStartup": 0, "pillCalloutDismissed": 1, "uiScale": 100,
                "uiScaleChosen": 1, "autosaveEnabled": 0, "mixerPanelOpen": 0, "showModeOnboarding": 0,
                "showSynthQuickStart": 0}
    (config / "settings.json").write_text(json.dumps(settings))


def cpu_seconds(pid: int) -> float:
    fields = Path("/proc/%d/stat" % pid).read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def busy_threads(pid: int, seconds: float):
    """(name, % of a core) of the threads that ran over `seconds`, and the whole process's %."""
    def per_thread():
        out = {}
        for task in Path("/proc/%d/task" % pid).iterdir():
            try:
                name = (task / "comm").read_text().strip()
                fields = (task / "stat").read_text().rsplit(")", 1)[1].split()
                out[task.name] = (name, int(fields[11]) + int(fields[12]))
            except OSError:
                pass
        return out
    before, total0, t0 = per_thread(), cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    after, total1, t1 = per_thread(), cpu_seconds(pid), time.monotonic()
    wall = t1 - t0
    threads = []
    for tid, (name, ticks) in after.items():
        used = ticks - before.get(tid, (name, 0))[1]
        if used > 0:
            threads.append((name, 100.0 * used / TICKS / wall))
    threads.sort(key=lambda t: -t[1])
    return 100.0 * (total1 - total0) / wall, threads



class ProgramWindows:
    """A started program's visible windows, placed as xwininfo gives them (xdotool counts the
    frame's offset twice under openbox)."""

    def __init__(self, desk, app, root: Path):
        self.desk, self.app, self.root = desk, app, root

    def _search(self, *args):
        ids = self.desk.xdotool("search", "--onlyvisible", "--pid", str(self.app.pid), *args) or ""
        if self.app.poll() is not None:
            raise RuntimeError("the program ended (%s)" % (self.root / "program.out"))
        return ids.split()

    def all(self):
        return self._search()

    def main(self):
        ids = self._search("--name", "Tonquill")
        return ids[0] if ids else None

    def geometry(self, window):
        info = subprocess.run(["xwininfo", "-id", window], env=self.desk.env, capture_output=True, text=True).stdout
        g = {}
        for line in info.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                g[k.strip()] = v.strip()
        return (int(g["Absolute upper-left X"]), int(g["Absolute upper-left Y"]), int(g["Width"]),
                int(g["Height"]))

    def other(self, main, min_w, min_h):
        for w in self.all():
            if w != main:
                _, _, ww, hh = self.geometry(w)
                if ww >= min_w and hh >= min_h:
                    return w
        return None


def open_and_import(desk, windows: ProgramWindows, midi: Path, before_import=None, settle: float = 4.0):
    """Waits for the main window, answers a new user's output mode question (its MPE card), calls
    before_import, then imports `midi` through File > Import MIDI, the path typed into the
    chooser. Returns the main window and its place."""
    main = desk_tools.wait_until(windows.main, 120, "the main window")
    time.sleep(3.0)
    x, y, w, h = windows.geometry(main)
    desk.xdotool("windowactivate", "--sync", main)
    pw, ph = min(w - 32, 720), min(h - 32, 520)
    px, py = x + (w - pw) // 2, y + (h - ph) // 2
    desk.xdotool("mousemove", str(px + 30 + (pw - 76) // 4), str(py + 110 + (ph - 130) // 2), "click", "1")
    time.sleep(2.0)
    if before_import is not None:
        before_import()

    gear = (x + w - 56, y + 24)
    menu = None
    for _ in range(3):
        desk.xdotool("mousemove", str(gear[0] - FILE_MENU_FROM_GEAR), str(gear[1]), "click", "1")
        try:
            menu = desk_tools.wait_until(lambda: windows.other(main, 1, 100), 5, "the File menu")
            break
        except RuntimeError:
            pass
    if menu is None:
        raise RuntimeError("no File menu")
    time.sleep(0.3)
    mx, my, _, _ = windows.geometry(menu)
    desk.xdotool("mousemove", str(mx + 60), str(my + IMPORT_MIDI_ITEM_Y), "click", "1")
    chooser = desk_tools.wait_until(lambda: windows.other(main, 200, 200), 30, "the import chooser")
    time.sleep(0.5)
    cx, cy, cw, ch = windows.geometry(chooser)
    desk.xdotool("mousemove", str(cx + cw // 2), str(cy + ch - 61), "click", "1")
    desk.xdotool("type", "--delay", "5", str(midi))
    for _ in range(3):
        if windows.other(main, 200, 200) is None:
            break
        desk.xdotool("key", "Return")
        time.sleep(1.0)
    desk_tools.wait_until(lambda: windows.other(main, 200, 200) is None, 30, "the chooser to close")
    time.sleep(settle)  # the import and its first paints
    return main, (x, y, w, h)


def run_once(program: str, midi: Path, seconds: float, keep: Path, perf: str = ""):
    root = Path(tempfile.mkdtemp(prefix="tq-quantize-idle-"))
    home, runtime, tmp = desk_tools.user_folders(root)
    write_home(home)
    desk = desk_tools.Desk(root)
    try:
        app = desk_tools.start_program(desk, program, root, home, runtime, tmp)

        windows = ProgramWindows(desk, app, root)
        empty = None

        def measure_empty():
            nonlocal empty
            empty, _ = busy_threads(app.pid, seconds)

        main, (x, y, w, h) = open_and_import(desk, windows, midi, measure_empty)

        # every note selected, the pointer resting on the roll
        desk.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        time.sleep(0.3)
        desk.xdotool("key", "ctrl+a")
        time.sleep(3.0)
        desk.picture(root / "1-selected.png")
        rest, rest_threads = busy_threads(app.pid, seconds)

        desk.xdotool("key", "shift+q")
        time.sleep(4.0)
        desk.picture(root / "2-quantize.png")
        recorder = None
        if perf:
            recorder = subprocess.Popen(["perf", "record", "-g", "-o", perf, "-p", str(app.pid)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        dialog, dialog_threads = busy_threads(app.pid, seconds)
        if recorder is not None:
            recorder.send_signal(signal.SIGINT)
            recorder.wait(30)
        if keep is not None:
            for f in ("1-selected.png", "2-quantize.png", "program.out"):
                if (root / f).exists():
                    shutil.copy(root / f, keep / ("%s-%s" % (Path(program).parent.name, f)))
        return empty, rest, dialog, rest_threads[:3], dialog_threads[:3]
    except BaseException:
        if keep is not None:
            desk.picture(keep / "failed.png")
            print([(w, windows.geometry(w)) for w in windows.all()], file=sys.stderr)
        raise
    finally:
        desk.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--keep", type=Path, help="folder for the screens and program output")
    parser.add_argument("--perf", default="", help="a perf record file of the first program's last run with the dialog open")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    desk_tools.stop_desks_at_exit()
    if args.keep is not None:
        args.keep.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="tq-quantize-midi-"))
    try:
        midi = work / "notes20k.mid"
        write_midi(midi)
        print("load %s" % desk_tools.load())
        for r in range(args.rounds):
            for program in args.programs:
                perf = args.perf if program == args.programs[0] and r == args.rounds - 1 else ""
                empty, rest, dialog, rt, dt = run_once(program, midi, args.seconds, args.keep, perf)
                print("round %d  %-50s  empty %5.1f %%  20k selected %5.1f %%  Quantize open %5.1f %%   (%s | %s)"
                      % (r + 1, program, empty, rest, dialog,
                         ", ".join("%s %.1f" % t for t in rt), ", ".join("%s %.1f" % t for t in dt)), flush=True)
        print("load %s" % desk_tools.load())
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
