#!/usr/bin/env python3
"""The real window's frame: zoom and scroll of two 2,000-note sketches in the Release standalone.

Each run starts the given standalone under its own Xvfb with openbox, on a fresh home (its own
HOME, TMPDIR and XDG_RUNTIME_DIR) whose session is the sketch, turns the performance trace on
(F10), zooms (six Ctrl+wheel steps in, six out) and scrolls (six wheel steps down, six up) twice
over 18 s with xdotool, and reads the per-second worst paint and frame gap from perf-trace.txt.
Every sketch runs at 100 % and 125 % UI scale; with two programs (old and new) each run of the
one is followed by the same run of the other. Builds nothing: the sketches come from
tq_realwin_sketches (bench/realwin_sketches.cpp) of a build with the benchmarks.

Usage: realwin_bench.py [--sketches TOOL] [--rounds N] PROGRAM [PROGRAM2]
"""

import argparse
import atexit
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SCRIPT_SECONDS = 18.0
STEPS = 6


def juce_base64(data: bytes) -> str:
    """The framework's MemoryBlock::toBase64Encoding: the size, a dot, 6-bit groups taken from
    the lowest bit up."""
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    num_chars = (len(data) * 8 + 5) // 6
    out = []
    padded = data + b"\0\0\0"
    for i in range(0, len(data), 3):
        v = int.from_bytes(padded[i:i + 3], "little")
        out.append(table[v & 63] + table[(v >> 6) & 63] + table[(v >> 12) & 63] + table[(v >> 18) & 63])
    return str(len(data)) + "." + "".join(out)[:num_chars]


def write_home(home: Path, scale: int, sketch: bytes):
    config = home / ".config" / "Tonquill"
    config.mkdir(parents=True)
    settings = {"showQuickStartOnOpen": 0, "showWhatsNewOnStartup": 0, "pillCalloutDismissed": 1,
                "uiScale": scale, "uiScaleChosen": 1, "autosaveEnabled": 0, "mixerPanelOpen": 0}
    (config / "settings.json").write_text(json.dumps(settings))
    state = home / ".Tonquill"
    state.mkdir()
    (state / "Tonquill.settings").write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>\n'
        % juce_base64(sketch))


def wait_until(condition, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


class Desk:
    """An X server with openbox on a display no other server holds, and the programs started on it."""

    def __init__(self, root: Path):
        self.root = root
        self.xvfb = self.wm = None
        self.programs = []  # stopped before the window manager and the server
        try:
            self.display = self.start_server(root)
            self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display}
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(self.env, HOME=str(root)),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_until(lambda: self.xdotool("search", "--class", "openbox") is not None or self.wm_ready(), 30, "openbox")
        except BaseException:
            self.close()
            raise

    def start_server(self, root: Path):
        # Not -displayfd: it takes the lowest free number, :0 on most desks.
        # TQ_DESK_DISPLAYS="81,82": only those display numbers, for a machine shared with others.
        pinned = [int(v) for v in os.environ.get("TQ_DESK_DISPLAYS", "").split(",") if v.strip()]
        for k in range(len(pinned) if pinned else 20):
            n = pinned[k] if pinned else random.randrange(400, 900)
            if Path("/tmp/.X%d-lock" % n).exists() or Path("/tmp/.X11-unix/X%d" % n).exists():
                continue
            log = open(root / "xvfb.log", "w")
            self.xvfb = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                         stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
            RUNNING.add(self)
            end = time.monotonic() + 10
            while time.monotonic() < end and self.xvfb.poll() is None and not Path("/tmp/.X11-unix/X%d" % n).exists():
                time.sleep(0.1)
            if self.xvfb.poll() is None and Path("/tmp/.X11-unix/X%d" % n).exists():
                return ":%d" % n
            self.stop(self.xvfb)
            self.xvfb = None
        raise RuntimeError("could not start Xvfb")

    def wm_ready(self):
        r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True, text=True)
        return "window id" in r.stdout

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 and r.stdout.strip() else None

    def picture(self, file: Path):
        """The screen as a PNG file (for a look after a failure)."""
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1920x1080", "-i", self.display,
                        "-frames:v", "1", str(file)], env=self.env, capture_output=True)

    def start(self, command, **kwargs):
        p = subprocess.Popen(command, **kwargs)
        self.programs.append(p)
        return p

    @staticmethod
    def stop(p, wait=10):
        if p is None or p.poll() is not None:
            return
        p.terminate()
        try:
            p.wait(wait)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()

    def close(self):
        for p in reversed(self.programs):
            self.stop(p, 30)
        self.stop(self.wm)
        self.stop(self.xvfb)
        RUNNING.discard(self)


# The desks and programs this run started: stopped on exit and on a signal.
RUNNING = set()


def stop_all():
    for thing in list(RUNNING):
        thing.close()


def on_signal(number, _frame):
    stop_all()
    sys.exit(128 + number)


def stop_desks_at_exit():
    """Every desk and program started is stopped when the script ends or is interrupted."""
    atexit.register(stop_all)
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, on_signal)


def parse_trace(text: str):
    """(clock, paint ms, gap ms) of each second's line."""
    rows = []
    for line in text.replace("\r", "").split("\n"):
        if " || gap " not in line:
            continue
        clock = line.split(" ", 1)[0]
        tail = line.split(" || gap ", 1)[1]
        gap = float(tail.split(" ms", 1)[0])
        paint = float(tail.split(" paint ", 1)[1].split(" ms", 1)[0])
        rows.append((clock, paint, gap))
    return rows


def user_folders(root: Path):
    """A user's own home, runtime and temporary folders under `root`."""
    home, runtime, tmp = root / "home", root / "runtime", root / "tmp"
    for d in (home, runtime, tmp):
        d.mkdir(mode=0o700)
    return home, runtime, tmp


def start_program(desk: Desk, program: str, root: Path, home: Path, runtime: Path, tmp: Path):
    """The program started on the desk as that user, its output in root/program.out."""
    env = dict(desk.env, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_RUNTIME_DIR=str(runtime),
               TMPDIR=str(tmp))
    out = open(root / "program.out", "w")
    return desk.start([program], env=env, stdout=out, stderr=subprocess.STDOUT)


def run_once(program: str, sketch: Path, scale: int, keep: Path, perf: str = ""):
    root = Path(tempfile.mkdtemp(prefix="tq-realwin-"))
    home, runtime, tmp = user_folders(root)
    write_home(home, scale, sketch.read_bytes())
    desk = Desk(root)
    try:
        app = start_program(desk, program, root, home, runtime, tmp)

        def main_window():
            ids = desk.xdotool("search", "--onlyvisible", "--pid", str(app.pid), "--name", "Tonquill")
            if app.poll() is not None:
                raise RuntimeError("the program ended (%s)" % (root / "program.out"))
            return ids.split()[0] if ids else None

        window = wait_until(main_window, 120, "the main window")
        time.sleep(3.0)  # the window settles and the sketch's first paints are done
        geometry = desk.xdotool("getwindowgeometry", "--shell", window) or ""
        g = dict(kv.split("=") for kv in geometry.split())
        x, y, w, h = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        desk.xdotool("windowactivate", "--sync", window)
        trace = home / ".config" / "Tonquill" / "perf-trace.txt"
        # The roll takes the keyboard focus from a click: on its keys (a short audition), else on
        # its lower right corner; the trace's key goes up from it to the editor.
        for px, py in ((x + 30 * scale // 100, y + h // 2), (x + w - 150, y + h - 60)):
            desk.xdotool("mousemove", str(px), str(py), "click", "1")
            time.sleep(0.5)
            desk.xdotool("key", "F10")
            try:
                wait_until(trace.exists, 10, "perf-trace.txt")
                break
            except RuntimeError:
                pass
        wait_until(trace.exists, 1, "perf-trace.txt")
        desk.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        time.sleep(1.5)
        start_clock = time.strftime("%H:%M:%S", time.localtime(time.time() + 1))
        recorder = None
        if perf:
            recorder = desk.start(["perf", "record", "-q", "-F", "500" if "graph" in perf else "2000", *(["--call-graph", "dwarf,16384"] if "graph" in perf else []),
                                         "-o", perf.split(",")[0], "-p", str(app.pid)], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        gap = SCRIPT_SECONDS / (2 * 4 * STEPS)
        t0 = time.monotonic()
        step = 0
        for _ in range(2):
            for keys, button in ((["ctrl"], "4"), (["ctrl"], "5"), ([], "5"), ([], "4")):
                for _ in range(STEPS):
                    for k in keys:
                        desk.xdotool("keydown", k)
                    desk.xdotool("click", button)
                    for k in keys:
                        desk.xdotool("keyup", k)
                    step += 1
                    delay = t0 + step * gap - time.monotonic()
                    if delay > 0:
                        time.sleep(delay)
        end_clock = time.strftime("%H:%M:%S")
        if recorder is not None:
            recorder.send_signal(signal.SIGINT)
            recorder.wait(60)
        time.sleep(1.5)
        rows = [r for r in parse_trace(trace.read_text(errors="replace")) if start_clock <= r[0] <= end_clock]
        if keep:
            shutil.copy(trace, keep)
            shutil.copy(root / "program.out", keep.with_suffix(".out"))
        return rows
    except Exception:
        if keep:
            desk.picture(keep.with_suffix(".png"))
            shutil.copy(root / "program.out", keep.with_suffix(".out"))
        raise
    finally:
        desk.close()
        shutil.rmtree(root, ignore_errors=True)


def load():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip().split("load average:")[-1].strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("programs", nargs="+", help="the standalone (old and new to compare)")
    parser.add_argument("--sketches", default=str(Path(__file__).resolve().parent.parent / "build/rel/bench/tq_realwin_sketches"),
                        help="the sketch maker of a build with the benchmarks")
    parser.add_argument("--rounds", type=int, default=1, help="runs of each program in each case")
    parser.add_argument("--scales", default="100,125")
    parser.add_argument("--only", default="", help="piano or jagged: one sketch only")
    parser.add_argument("--perf", default="", help="FILE[,graph]: records the program with perf during the script")
    parser.add_argument("--keep", default="", help="a folder to keep each run's perf-trace.txt in")
    args = parser.parse_args()
    stop_desks_at_exit()
    for tool in ("Xvfb", "openbox", "xdotool", "xprop"):
        if shutil.which(tool) is None:
            sys.exit("needs " + tool + " (scripts/setup.sh installs it)")
    work = Path(tempfile.mkdtemp(prefix="tq-realwin-sketches-"))
    try:
        subprocess.run([args.sketches, str(work)], check=True)
        sketches = [("piano", "item 1: a note every eighth of a beat, 2,048 notes"),
                    ("jagged", "item 2: 2,000 overlapping notes, 16-point jagged curves")]
        if args.only:
            sketches = [s for s in sketches if s[0] == args.only]
        names = ["old", "new"] if len(args.programs) == 2 else ["program"]
        print("programs: " + ", ".join("%s %s" % (n, p) for n, p in zip(names, args.programs)))
        summary = []
        for sketch, about in sketches:
            for scale in [int(s) for s in args.scales.split(",")]:
                for rnd in range(args.rounds):
                    for name, program in zip(names, args.programs):
                        before = load()
                        keep = None
                        if args.keep:
                            Path(args.keep).mkdir(parents=True, exist_ok=True)
                            keep = Path(args.keep) / ("%s-%d-%s-%d.txt" % (sketch, scale, name, rnd))
                        rows = run_once(program, work / (sketch + ".tq"), scale, keep, args.perf)
                        after = load()
                        paints = [r[1] for r in rows]
                        gaps = [r[2] for r in rows]
                        print("\n%s at %d %% (%s), %s, load %s -> %s" % (sketch, scale, about, name, before, after))
                        print("  paint ms per second: " + " ".join("%.1f" % p for p in paints))
                        print("  gap ms per second:   " + " ".join("%.0f" % g for g in gaps))
                        if rows:
                            line = ("%-6s %3d %% %-4s paint median %5.1f max %5.1f | gap median %4.0f max %4.0f | %d s | load %s"
                                    % (sketch, scale, name, statistics.median(paints), max(paints),
                                       statistics.median(gaps), max(gaps), len(rows), after))
                        else:
                            line = "%-6s %3d %% %-4s no trace lines | load %s" % (sketch, scale, name, after)
                        print("  " + line)
                        summary.append(line)
                        sys.stdout.flush()
        print("\nsummary (worst paint and frame gap of each second, ms):")
        for line in summary:
            print("  " + line)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
