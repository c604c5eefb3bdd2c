#!/usr/bin/python3
"""The Release standalone with a 20,000-note file of 16 channels and pitch bends on every channel:
the time Ctrl+A's redraw takes, the process's processor time in the 10 s after Quantize's Apply
and after fit-all (Z) (goal: under 5 % of a core within 1 s of the result showing), and the screen
during a drag of the whole selection (goal: the notes seen moving at least every 100 ms).

Each run starts the given standalone under its own Xvfb with openbox on a fresh home (the desk of
scripts/realwin_bench.py), imports the file made here through File > Import MIDI and its chooser,
and then, with the pointer resting on the roll:
  1. Ctrl+A: how long the screen goes on changing after the key;
  2. Shift+Q opens Quantize, Return applies it: the screen's last change after the key (the result
     showing), the share of a core in each half second of the 10 s after the key, and when it went
     under 5 % for good;
  3. the Select tool (E), every note selected (Ctrl+A), a press inside a selected note's body
     (a pixel Ctrl+A changes amid pixels bright without the selection too, nearest the middle;
     one that leaves the notes unselected is let go and the next place tried) and a drag of 60 steps 40 ms apart, back and forth over
     six grid steps (each step a beat and a bit: every step lands the notes somewhere else): the
     longest time between two changes of the screen while the pointer moves, the changes against
     the steps, how long a step takes to show (median and worst) and the screen's last change
     after the release;
  4. the Pencil again (V), every note still selected, and Z (fit all): as 2;
  5. in that view Ctrl+D, then Ctrl+A ("fitselect"): as 2;
  6. in that view, once the process is quiet, the drag of 3 ("fitdrag"), a step a bar;
  7. the same with the pointer a row or two lower or higher each step too ("fitrowdrag").
(The Pencil's press on these bent notes finds a pitch point or a curve segment, not a note's body:
its drag of the selection is measured in process, bench/roll_select_all_bench.)
Between the steps it waits for the screen to rest (no change for a second), and before a drag
also for the process (under 5 % of a core for a second, at most 40 s).
The screen (without the pointer) is read by ffmpeg's X grabber at 25 frames a second, each frame
dated by the grabber's own stamp; before the program starts, a window moved in and out of the
grabbed area at known times gives the grabber's own delay (0-40 ms from the frame interval alone). With two programs (old and new)
each run of the one is followed by the same run of the other. Builds nothing.

With --perf DIR the first program's first run is recorded by perf in each measured phase
(DIR/select.data, apply.data, drag.data, fit.data, fitselect.data, fitdrag.data, fitrowdrag.data;
call graphs through the unwind tables, which a Release build without debug information keeps). With TQ_DENSE_GDB=FILE set, the stacks of the
framework's repaint calls over 15 s at rest after the drag are written to FILE by gdb (none: the
window rests). With TQ_DENSE_CHANGES set, each drag's step and screen-change times are printed.

Usage: dense_sketch_cpu.py [--rounds N] [--keep DIR] [--perf DIR] PROGRAM [PROGRAM2]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import mido
import numpy as np

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "scripts"))
sys.path.insert(0, str(HERE))
import realwin_bench as desk_tools  # noqa: E402
import quantize_idle_cpu as idle  # noqa: E402

FPS = 25
QUIET = 5.0  # % of a core
DRAG_STEPS = 60
DRAG_REACH = 6     # steps out before the drag turns back
DRAG_STEP_PX = 48  # a beat is 42 px in the view the import gives: a step moves the notes a beat
FIT_DRAG_STEP_PX = 24  # the fit view's grid is a bar of 17 px: a step moves the notes a bar
FIT_ROW_PX = 9  # a row or two of the fit view a step


def write_bent_midi(path: Path):
    """1,250 sixteenths of 16 notes, one per channel, each channel's bend moving every 32nd."""
    midi = mido.MidiFile(ticks_per_beat=480)
    track = mido.MidiTrack()
    midi.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    events = []
    step = 120  # a sixteenth
    for ch in range(16):
        for s in range(1250):
            t = s * step
            key = 36 + ((ch + 1) * 3 + s % 12) % 60
            events.append((t, 2, mido.Message("note_on", channel=ch, note=key, velocity=90)))
            events.append((t + step * 9 // 10, 0, mido.Message("note_off", channel=ch, note=key, velocity=0)))
            for k in range(4):
                v = np.sin((s * 4 + k) * 0.37 + ch + 1)
                events.append((t + k * step // 4, 1, mido.Message("pitchwheel", channel=ch, pitch=int(v * 4000.0))))
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for at, _, message in events:
        track.append(message.copy(time=at - now))
        now = at
    midi.save(str(path))


class Grabber:
    """The window's area read at FPS frames a second, in grey, while it runs. Each frame keeps the
    wall-clock time the grabber stamped it with when it read the screen (x11grab's own stamp, kept
    by -copyts and passed through unchanged): dating frames from when the first one reached the file
    put every frame some 90 ms late, as ffmpeg reads a few frames before it writes one."""

    def __init__(self, desk, area, out: Path):
        self.x, self.y, self.w, self.h = area
        self.w -= self.w % 2
        self.h -= self.h % 2
        self.out = out
        self.stamps = out.with_suffix(".stamps")
        self.p = subprocess.Popen(["ffmpeg", "-loglevel", "error", "-y", "-probesize", "32", "-analyzeduration", "0",
                                   "-f", "x11grab", "-draw_mouse", "0", "-framerate", str(FPS),
                                   "-video_size", "%dx%d" % (self.w, self.h), "-i", "%s+%d,%d" % (desk.display, self.x, self.y),
                                   "-copyts", "-vsync", "passthrough",
                                   "-map", "0", "-f", "rawvideo", "-pix_fmt", "gray", str(out),
                                   "-map", "0", "-f", "framemd5", str(self.stamps)], env=desk.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        frame = self.w * self.h
        end = time.monotonic() + 20.0
        while not (out.exists() and out.stat().st_size >= frame):
            if time.monotonic() > end:
                raise RuntimeError("timed out waiting for the first grabbed frame")
            time.sleep(0.005)

    def stop(self):
        self.p.send_signal(signal.SIGINT)
        try:
            self.p.wait(20)
        except subprocess.TimeoutExpired:
            self.p.kill()
        data = np.fromfile(str(self.out), dtype=np.uint8)
        self.times = read_stamps(self.stamps)
        n = min(data.size // (self.w * self.h), len(self.times))
        self.frames = data[:n * self.w * self.h].reshape(n, self.h, self.w)
        self.times = self.times[:n]
        self.out.unlink()
        self.stamps.unlink()
        return self

    def changes(self, since: float, threshold: int = 30):
        """The times (s after `since`, a time.time()) of the frames that differ from the one before them."""
        out = []
        for i in range(1, len(self.frames)):
            d = np.abs(self.frames[i].astype(np.int16) - self.frames[i - 1].astype(np.int16))
            if int((d > 24).sum()) > threshold:
                out.append(self.times[i] - since)
        return out


def read_stamps(path: Path):
    """The frames' times in seconds from ffmpeg's framemd5 list (its time base on a "#tb" line)."""
    base, times = 1e-6, []
    for line in path.read_text().splitlines():
        if line.startswith("#tb"):
            num, den = line.split(":", 1)[1].strip().split("/")
            base = int(num) / int(den)
        elif line and not line.startswith("#"):
            times.append(int(line.split(",")[1]) * base)
    return times


def grabber_lag(desk, root: Path, moves: int = 24):
    """How long after an instant change the grabber shows it: a small window moved in and out of the
    grabbed area at known times (median and worst, ms). The frame interval alone gives 0-40 ms."""
    shown = []
    note = desk.start(["xmessage", "-geometry", "200x120+1500+40", "grabber"], env=desk.env,
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wid = None
        end = time.monotonic() + 10.0
        while wid is None and time.monotonic() < end:
            wid = desk.xdotool("search", "--class", "xmessage")
            time.sleep(0.1)
        if wid is None:
            return None
        wid = wid.split()[0]
        # once in and out first: the window's first showing in the area draws its text anew
        for place in ("300", "1500"):
            desk.xdotool("windowmove", wid, place, "40")
            time.sleep(0.5)
        g = Grabber(desk, (0, 0, 1400, 400), root / "lag.raw")
        at = []
        for k in range(moves):
            at.append(time.time())
            desk.xdotool("windowmove", wid, "300" if k % 2 == 0 else "1500", "40")
            time.sleep(0.137)  # not a whole number of frames: the moves fall all over the frame interval
        changes = g.stop().changes(0.0)
        for t in at:
            later = [c for c in changes if c > t]
            if later:
                shown.append(1000.0 * (later[0] - t))
        if os.environ.get("TQ_DENSE_CHANGES"):
            print("grabber lag", " ".join("%.0f" % v for v in shown), file=sys.stderr, flush=True)
    finally:
        desk.stop(note)
    return (float(np.median(shown)), max(shown)) if shown else None


def cpu_trace(pid: int, seconds: float, step: float = 0.5):
    """The process's % of a core in each `step` over `seconds`."""
    out = []
    last, t_last = idle.cpu_seconds(pid), time.monotonic()
    end = t_last + seconds
    while t_last < end:
        time.sleep(step)
        now, t = idle.cpu_seconds(pid), time.monotonic()
        out.append(100.0 * (now - last) / (t - t_last))
        last, t_last = now, t
    return out


def quiet_after(trace, step: float = 0.5):
    """Seconds after the start from which every sample is under QUIET (None: never)."""
    for i in range(len(trace)):
        if all(v < QUIET for v in trace[i:]):
            return i * step
    return None


class Recorder:
    """perf recording the process into a file while it runs (nothing without a file)."""

    def __init__(self, pid: int, out):
        self.p = None
        if out is not None:
            self.p = subprocess.Popen(["perf", "record", "-q", "-F", "149", "--call-graph", "dwarf,8192", "-o", str(out), "-p", str(pid)],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)

    def stop(self):
        if self.p is not None:
            self.p.send_signal(signal.SIGINT)
            self.p.wait(60)


def run_once(program: str, midi: Path, keep, perf=None):
    root = Path(tempfile.mkdtemp(prefix="tq-dense-cpu-"))
    home, runtime, tmp = desk_tools.user_folders(root)
    idle.write_home(home)
    desk = desk_tools.Desk(root)
    result = {}
    try:
        result["grabber_lag_ms"] = grabber_lag(desk, root)
        app = desk_tools.start_program(desk, program, root, home, runtime, tmp)

        windows = idle.ProgramWindows(desk, app, root)
        _, (x, y, w, h) = idle.open_and_import(desk, windows, midi, settle=6.0)

        # The roll: below the header, left of the right strip, above the lanes.
        roll = (x + 60, y + 120, w - 200, h - 320)
        desk.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        time.sleep(0.5)

        def settle(longest=20.0):
            """Until the screen has not changed for a second."""
            end = time.monotonic() + longest
            while time.monotonic() < end:
                g = Grabber(desk, roll, root / "still.raw")
                time.sleep(1.0)
                if not g.stop().changes(0.0):
                    return

        def keyed(key, seconds, phase):
            grab = Grabber(desk, roll, root / "grab.raw")
            recorder = Recorder(app.pid, perf / (phase + ".data") if perf else None)
            t = time.time()
            desk.xdotool("key", key)
            trace = cpu_trace(app.pid, seconds)
            recorder.stop()
            changes = grab.stop().changes(t)
            return changes, trace

        def measured(key, phase):
            """A key whose result is timed: when the screen last changed, the CPU, when it went quiet."""
            changes, trace = keyed(key, 10.0, phase)
            result[phase + "_shown_s"] = changes[-1] if changes else None
            result[phase + "_cpu"] = trace
            result[phase + "_quiet_s"] = quiet_after(trace)

        changes, _ = keyed("ctrl+a", 6.0, "select")
        result["select_all_s"] = changes[-1] if changes else None

        settle()
        desk.xdotool("key", "shift+q")
        time.sleep(3.0)
        measured("Return", "apply")
        if keep is not None:
            desk.picture(keep / ("%s-applied.png" % Path(program).parent.parent.name))
        settle()

        def quiet(longest=40.0):
            """Until the process has used under QUIET % of a core for a second."""
            end = time.monotonic() + longest
            while time.monotonic() < end and cpu_trace(app.pid, 1.0, 1.0)[0] >= QUIET:
                pass

        # A pixel of a selected note: one that Ctrl+D and Ctrl+A change.
        def frame():
            g = Grabber(desk, roll, root / "one.raw")
            time.sleep(0.2)
            return g.stop().frames[-1].astype(np.int16)

        def drag_selection(phase, step_px, row_px=0):
            """The Select tool's drag of the whole selection (its press on a selected note moves
            the selection; the Pencil's press on a pitch point moves that point of every note);
            `row_px`: a step also moves the pointer down or up by that much."""
            desk.xdotool("key", "e")
            desk.xdotool("key", "ctrl+a")
            settle()
            quiet()
            selected = frame()
            desk.xdotool("key", "ctrl+d")
            settle()
            quiet()
            plain = frame()
            desk.xdotool("key", "ctrl+a")
            settle()
            quiet()
            # Inside a note's body: a pixel that Ctrl+A changes, with its 5 x 5 neighbours bright
            # without the selection too (the LFO tags and the markers of selected notes are not
            # there then: a press on them is not one on the note).
            diff = np.abs(selected - plain) > 24
            bright = plain > 70
            near = np.zeros(diff.shape, dtype=np.int32)
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    near += np.roll(np.roll(bright, dy, axis=0), dx, axis=1)
            ys, xs = np.nonzero(diff & (near >= 25))
            if len(xs) == 0:
                result[phase + "_missed"] = True  # nothing to press on: the selection is not drawn yet
                return
            middle = (slice(None), slice(selected.shape[1] // 3, 2 * selected.shape[1] // 3))

            def looks_selected():
                now = frame()[middle].mean()
                return abs(now - selected[middle].mean()) < abs(now - plain[middle].mean())

            # Nearest the middle first; a press the roll took for one beside the notes (it starts a
            # marquee, which drops the selection) is let go, the selection made again and the next
            # place, a few pixels away, tried.
            cy0, cx0 = diff.shape[0] / 2, diff.shape[1] / 3
            order = np.argsort((ys - cy0) ** 2 + (xs - cx0) ** 2)
            tried = []
            took = False
            for i in order:
                px, py = int(xs[i]), int(ys[i])
                if any(abs(px - a) < 4 and abs(py - b) < 4 for a, b in tried):
                    continue
                if len(tried) == 8:
                    break
                tried.append((px, py))
                nx, ny = roll[0] + px, roll[1] + py
                desk.xdotool("mousemove", str(nx), str(ny))
                time.sleep(0.5)
                desk.xdotool("mousedown", "1")
                time.sleep(0.5)
                settle()
                took = looks_selected()
                if took:
                    break
                desk.xdotool("mouseup", "1")
                desk.xdotool("key", "ctrl+a")
                settle()
                quiet()
            result[phase + "_presses"] = len(tried)
            if not took:
                result[phase + "_missed"] = True
                return

            grab = Grabber(desk, roll, root / "grab.raw")
            recorder = Recorder(app.pid, perf / (phase + ".data") if perf else None)
            t_move = time.monotonic()
            wall_move = time.time()
            moves = []
            at = 0
            way = 1
            for k in range(DRAG_STEPS):
                at += way
                if abs(at) >= DRAG_REACH:
                    way = -way
                moves.append(time.time() - wall_move)
                desk.xdotool("mousemove", str(nx + step_px * at), str(ny + row_px * at))
                delay = t_move + (k + 1) * 0.04 - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
            t_up = time.time()
            desk.xdotool("mouseup", "1")
            time.sleep(3.0)
            recorder.stop()
            changes = grab.stop().changes(wall_move)
            up = t_up - wall_move
            during = [0.0] + [c for c in changes if 0.0 <= c <= up] + [up]
            result[phase + "_worst_gap_ms"] = 1000.0 * max(b - a for a, b in zip(during, during[1:]))
            result[phase + "_changes"] = len(during) - 2
            result[phase + "_steps"] = len(moves)
            # a step shows with the first change of the screen after it
            shown = []
            for m in moves:
                later = [c for c in changes if c > m]
                if later:
                    shown.append(later[0] - m)
            if os.environ.get("TQ_DENSE_CHANGES"):
                print(phase, "steps at", " ".join("%.0f" % (1000 * m) for m in moves), file=sys.stderr)
                print(phase, "changes at", " ".join("%.0f" % (1000 * c) for c in changes), file=sys.stderr)
                print(phase, "steps shown after", " ".join("%.0f" % (1000 * v) for v in shown), file=sys.stderr, flush=True)
            result[phase + "_step_shown_ms"] = (1000.0 * float(np.median(shown)), 1000.0 * max(shown)) if shown else None
            after = [c - up for c in changes if c > up]
            result[phase + "_lands_s"] = after[-1] if after else 0.0
            result[phase + "_at"] = (nx - x, ny - y)
            # the press took the selection: the notes still look selected (brighter), not plain
            result[phase + "_kept"] = looks_selected()
            if keep is not None:
                desk.picture(keep / ("%s-after-%s.png" % (Path(program).parent.parent.name, phase)))

        drag_selection("drag", DRAG_STEP_PX)
        # fit-all with the Pencil, the tool a sketch opens with (it shows every selected note's points)
        desk.xdotool("key", "v")
        settle()
        measured("z", "fit")
        # Ctrl+A again in the fit view, every note in it, as on a file just imported
        settle()
        desk.xdotool("key", "ctrl+d")
        settle()
        measured("ctrl+a", "fitselect")
        # the drag again with every note in view, once the process is quiet
        settle()
        quiet()
        drag_selection("fitdrag", FIT_DRAG_STEP_PX)
        # the same with a row more each step
        settle()
        quiet()
        drag_selection("fitrowdrag", FIT_DRAG_STEP_PX, row_px=FIT_ROW_PX)
        if keep is not None:
            desk.picture(keep / ("%s-dragged.png" % Path(program).parent.parent.name))
            shutil.copy(root / "program.out", keep / ("%s-program.out" % Path(program).parent.parent.name))
        if os.environ.get("TQ_DENSE_GDB"):
            # who asks for the repaints at rest (last: the breakpoints stay in the program)
            script = root / "gdb.cmd"
            script.write_text("set pagination off\nset confirm off\n" + "".join(
                "break %s\n" % fn for fn in ("juce::Component::repaint()", "juce::Component::repaint(juce::Rectangle<int>)",
                                             "juce::Component::repaint(int, int, int, int)"))
                + "commands 1-3\nsilent\nbt 12\ncontinue\nend\ncontinue\n")
            g = subprocess.Popen(["gdb", "-q", "-p", str(app.pid), "-x", str(script)], stdout=open(os.environ["TQ_DENSE_GDB"], "w"),
                                 stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            time.sleep(15.0)
            os.kill(app.pid, signal.SIGSTOP)
            g.kill()
            g.wait()
            os.kill(app.pid, signal.SIGCONT)
        return result
    except BaseException:
        if keep is not None:
            desk.picture(keep / "failed.png")
        raise
    finally:
        desk.close()
        shutil.rmtree(root, ignore_errors=True)


def fmt(v, unit="s"):
    return "-" if v is None else ("%.2f %s" % (v, unit))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--keep", type=Path, help="folder for screens and program output")
    parser.add_argument("--perf", type=Path, help="folder for perf records of the first program's first run")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    desk_tools.stop_desks_at_exit()
    if args.keep is not None:
        args.keep.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="tq-dense-midi-"))
    try:
        midi = work / "bent20k.mid"
        write_bent_midi(midi)
        names = ["old", "new"] if len(args.programs) == 2 else ["program"]
        for r in range(args.rounds):
            for name, program in zip(names, args.programs):
                load = desk_tools.load()
                perf = args.perf if args.perf is not None and r == 0 and program == args.programs[0] else None
                if perf is not None:
                    perf.mkdir(parents=True, exist_ok=True)
                res = run_once(program, midi, args.keep, perf)
                print("round %d %s (%s), load %s -> %s" % (r + 1, name, program, load, desk_tools.load()))
                lag = res["grabber_lag_ms"]
                print("  the grabber shows an instant change after %s" % ("-" if lag is None else "%.0f ms (median), %.0f ms (worst)" % lag))
                print("  Ctrl+A redrawn after %s" % fmt(res["select_all_s"]))
                for what in ("apply", "fit", "fitselect"):
                    print("  %-9s shown after %s, under %.0f %% of a core from %s; %% a half second: %s"
                          % (what, fmt(res[what + "_shown_s"]), QUIET, fmt(res[what + "_quiet_s"]),
                             " ".join("%.0f" % v for v in res[what + "_cpu"])))
                for what in ("drag", "fitdrag", "fitrowdrag"):
                    if res.get(what + "_missed"):
                        print("  %-13s not measured: no press on the screen took the selection (%s tried)"
                              % (what, res.get(what + "_presses", 0)), flush=True)
                        continue
                    shown = res[what + "_step_shown_ms"]
                    print("  %-13s longest still screen while moving %.0f ms (%d changes for %d steps; a step shown after %s), "
                          "lands %s after the release" % (what, res[what + "_worst_gap_ms"], res[what + "_changes"], res[what + "_steps"],
                                                          "-" if shown is None else "%.0f ms (median), %.0f ms (worst)" % shown,
                                                          fmt(res[what + "_lands_s"])), "at", res[what + "_at"],
                          "(press %d)" % res[what + "_presses"],
                          "" if res[what + "_kept"] else "(the press did not take the selection: the notes look unselected after it)",
                          flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
