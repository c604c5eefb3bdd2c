#!/usr/bin/python3
# The rounds of scripts/soak_hour.sh: starts the standalone on the desk that script set up and
# drives it with xdotool as a user would, step after step, until the time is up; after every step
# it looks for a fault (a sanitizer report, the program gone, the program no longer answering)
# and writes the step with its time to soak.log, the totals to summary.txt.

import argparse
import collections
import glob
import os
import re
import signal
import struct
import subprocess
import sys
import time

from PIL import Image, ImageChops

args = None
log_file = None
counts = collections.Counter()
faults = []
rounds_done = 0
pictures_kept = 0


def now():
    return time.strftime("%H:%M:%S", time.gmtime()) + ".%03d" % (int(time.time() * 1000) % 1000)


def log(text):
    line = "%s %s" % (now(), text)
    log_file.write(line + "\n")
    log_file.flush()


def run(cmd, timeout=20):
    try:
        r = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
        return r.returncode, r.stdout
    except subprocess.TimeoutExpired:
        return -1, ""


# ---- the screen ---------------------------------------------------------------------------


def xdo(*a, timeout=20):
    return run(["xdotool"] + [str(x) for x in a], timeout)


def click(x, y, button=1):
    xdo("mousemove", int(x), int(y))
    time.sleep(0.08)
    xdo("click", button)


def key(*names):
    for n in names:
        xdo("key", "--clearmodifiers", n)
        time.sleep(0.08)


def type_text(text):
    xdo("type", "--delay", 20, text)


def grab():
    """The whole screen as an RGB picture, or None."""
    try:
        data = subprocess.run(["xwd", "-root", "-silent", "-display", args.display], capture_output=True,
                              timeout=30).stdout
    except subprocess.TimeoutExpired:
        return None
    if len(data) < 100:
        return None
    h = struct.unpack(">25I", data[:100])
    header_size, width, height, bpl, ncolors = h[0], h[4], h[5], h[12], h[19]
    bits = h[11]
    if bits not in (24, 32) or bpl < width * bits // 8:
        return None
    offset = header_size + ncolors * 12
    raw = data[offset:offset + bpl * height]
    if len(raw) < bpl * height:
        return None
    # xwd writes 24-bit pixels packed, each row in a line of bytes_per_line bytes.
    return Image.frombytes("RGB", (width, height), raw, "raw", "BGR" if bits == 24 else "BGRX", bpl)


def keep_picture(name):
    global pictures_kept
    pic = grab()
    if pic is None:
        return ""
    folder = os.path.join(args.out, "pictures")
    os.makedirs(folder, exist_ok=True)
    pictures_kept += 1
    path = os.path.join(folder, "%04d-%s.png" % (pictures_kept, re.sub(r"[^A-Za-z0-9_-]+", "-", name)))
    pic.save(path)
    return path


def differs(a, b, box=None, threshold=200):
    """Whether two pictures differ in more than threshold pixels (inside box when given)."""
    if a is None or b is None:
        return False
    if box is not None:
        a, b = a.crop(box), b.crop(box)
    diff = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 24 else 0)
    return diff.histogram()[255] > threshold


# ---- the program --------------------------------------------------------------------------


class Program:
    """The standalone under test, restarted after a fault."""

    def __init__(self):
        self.proc = None
        self.starts = 0
        self.reports_seen = set()
        self.voice_file_start = 0  # the start in which the voice panel got its file

    def start(self):
        self.starts += 1
        env = dict(os.environ)
        reports = os.path.join(args.out, "sanitizer")
        os.makedirs(reports, exist_ok=True)
        env["ASAN_OPTIONS"] = "log_path=%s/asan:detect_leaks=0:halt_on_error=1:abort_on_error=1" % reports
        # UBSan reports and goes on (a report in the framework's own code would otherwise end
        # every round); each report is a fault all the same.
        env["UBSAN_OPTIONS"] = "log_path=%s/ubsan:print_stacktrace=1:halt_on_error=0" % reports
        self.output = os.path.join(args.out, "program-%d.out" % self.starts)
        self.output_read = 0
        out = open(self.output, "w")
        self.proc = subprocess.Popen([args.program], env=env, stdout=out, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL)
        log("start program #%d pid %d" % (self.starts, self.proc.pid))

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def pid(self):
        return self.proc.pid

    def new_reports(self):
        found = []
        for path in sorted(glob.glob(os.path.join(args.out, "sanitizer", "*"))):
            if path in self.reports_seen:
                continue
            try:
                text = open(path, errors="replace").read()
            except OSError:
                continue
            if not text.strip():
                continue
            self.reports_seen.add(path)
            first = next((l for l in text.splitlines() if "ERROR" in l or "runtime error" in l), text.splitlines()[0])
            found.append((path, first.strip()))
        # Reports written to the program's output instead.
        try:
            with open(self.output, errors="replace") as f:
                f.seek(self.output_read)
                text = f.read()
                self.output_read = f.tell()
        except OSError:
            text = ""
        for line in text.splitlines():
            if "runtime error:" in line or "ERROR: AddressSanitizer" in line or "ERROR: LeakSanitizer" in line:
                found.append((self.output, line.strip()))
        return found

    def stacks(self, name):
        if not self.alive():
            return ""
        path = os.path.join(args.out, "stacks-%s.txt" % name)
        try:
            with open(path, "w") as f:
                subprocess.run(["gdb", "-p", str(self.pid()), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                               stdout=f, stderr=subprocess.STDOUT, timeout=120)
        except (subprocess.TimeoutExpired, OSError):
            pass
        return path

    def stop(self):
        if self.alive():
            self.proc.send_signal(signal.SIGKILL)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                pass


program = Program()


class Window:
    def __init__(self, wid, name, x, y, w, h):
        self.id, self.name, self.x, self.y, self.w, self.h = wid, name, x, y, w, h

    def __repr__(self):
        return "%s '%s' %d,%d %dx%d" % (self.id, self.name, self.x, self.y, self.w, self.h)


def geometry(wid):
    """A window's place on the screen and size (xwininfo's absolute corner: xdotool's is one
    title bar off for a window the manager decorates)."""
    rc, text = run(["xwininfo", "-id", str(wid)])
    v = {}
    for line in text.splitlines():
        if ":" in line:
            k, _, val = line.partition(":")
            v[k.strip()] = val.strip()
    try:
        return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]), int(v["Width"]), int(v["Height"]))
    except (KeyError, ValueError):
        return None


def windows():
    """The program's visible windows, largest first."""
    if not program.alive():
        return []
    rc, text = xdo("search", "--onlyvisible", "--pid", program.pid())
    found = []
    for wid in text.split():
        g = geometry(wid)
        rc2, name = xdo("getwindowname", wid)
        if g is None:
            continue
        found.append(Window(wid, name.strip(), *g))
    found.sort(key=lambda w: -w.w * w.h)
    return found


def find_main_window():
    """The largest of the program's windows (its title follows the sketch's name), or None."""
    found = [w for w in windows() if w.name != "menu" and w.w >= 800]
    return found[0] if found else None


def main_window():
    """The main window; waits for it a while (the window can be made anew), then gives up on
    the round."""
    m = find_main_window()
    if m is None:
        m = wait_for(find_main_window, 30)
    if m is None:
        check_faults("looking for the main window")
        raise Fault("no main window for 30 s")
    return m


def titled(prefix):
    for w in windows():
        if w.name.startswith(prefix):
            return w
    return None


def menu_window():
    for w in windows():
        if w.name == "menu" or (w.name == "" and w.h > 60):
            return w
    return None


def wait_for(condition, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if not program.alive():
            return condition()
        v = condition()
        if v:
            return v
        time.sleep(0.25)
    return condition()


# ---- faults -------------------------------------------------------------------------------


class Fault(Exception):
    pass


def record_fault(kind, text, step):
    picture = keep_picture("fault-" + kind)
    faults.append({"kind": kind, "text": text, "step": step, "time": now(), "picture": picture})
    counts["fault:" + kind] += 1
    log("FAULT %s during %s: %s %s" % (kind, step, text, picture))


def check_faults(step):
    """Raises Fault after recording what went wrong: a sanitizer report, the program gone."""
    bad = False
    for path, first in program.new_reports():
        record_fault("sanitizer", "%s (%s)" % (first, path), step)
        # A report that ended the program ends the round; one it went on after is kept only.
        bad = bad or not program.alive() or "AddressSanitizer" in first
    if not program.alive():
        code = program.proc.poll()
        record_fault("died", "exit code %s" % code, step)
        bad = True
    if bad:
        raise Fault(step)


def answers(step, timeout=60):
    ok = answered(step, timeout)
    log("  answers after %s" % step)
    return ok


def answered(step, timeout):
    """Whether the program answers: its File menu opens from the header. Closes what covers it
    first (Escape to the dialogs, the menu). A hang is recorded (with every thread's stack) when
    the menu does not open within the time."""
    end = time.time() + timeout
    attempt = 0
    while time.time() < end:
        check_faults(step)
        m = find_main_window()
        if m is None:
            time.sleep(1)
            continue
        if attempt > 0:
            key("Escape")
            time.sleep(0.3)
        attempt += 1
        if menu_window() is None:
            click(m.x + m.w - 279, m.y + 24)
        if wait_for(lambda: menu_window() is not None, 4):
            key("Escape")
            wait_for(lambda: menu_window() is None, 4)
            return True
    check_faults(step)
    stacks = program.stacks("hang-%d" % (len(faults) + 1))
    record_fault("hang", "the File menu did not open for %d s (stacks in %s)" % (timeout, stacks), step)
    raise Fault(step)


# ---- steps --------------------------------------------------------------------------------

FILE_MENU = ["New Workspace", "Open Sketch", "Save Sketch", "Save Sketch As", "Open Template", "Save as Template",
             "Export", None, "Undo", "Redo", None, "Import MIDI", "Merge MIDI", "Scan Audio", "Clear All Scans",
             "Import Image", "Clear Image", "Import Video", "Video Window", "Close Video", None, "Visualizer",
             "Equation to MIDI", "Header Waveform", None, "Help", "What's New", "Report a Problem",
             "Copy Window Report"]


def file_menu_offsets():
    """Each item's height below the menu's top: items 22 pixels apart, separators 10."""
    offsets, y = {}, 13
    for name in FILE_MENU:
        if name is None:
            y += 10
        else:
            offsets[name] = y
            y += 22
    return offsets


FILE_OFFSETS = file_menu_offsets()


def media(name):
    return os.path.join(args.desk, "media", name)


def focus_main():
    """Gives the main window the focus (a floating window kept above may hold it, and a click on
    a window without the focus may only move the focus)."""
    m = main_window()
    if m is not None:
        xdo("windowactivate", "--sync", m.id, timeout=5)
        time.sleep(0.2)
    return m


def open_file_menu_item(name):
    m = focus_main()
    if m is None:
        raise Fault("no main window")
    for _ in range(3):
        if menu_window() is None:
            click(m.x + m.w - 279, m.y + 24)
        menu = wait_for(menu_window, 5)
        if menu is not None:
            # A menu takes no click in its first quarter second (a fast build maps it sooner).
            time.sleep(0.4)
            click(menu.x + 60, menu.y + FILE_OFFSETS[name])
            wait_for(lambda: menu_window() is None, 3)
            return True
        key("Escape")
    return False


def new_windows(before):
    ids = {w.id for w in before}
    return [w for w in windows() if w.id not in ids]


def chooser_after(before, timeout=8):
    """A file chooser (or another window) the step opened; never the main window."""
    def opened():
        m = main_window()
        return [w for w in new_windows(before) if w.name != "menu" and w.w >= 300 and (m is None or w.id != m.id)]
    found = wait_for(opened, timeout)
    return found[0] if found else None


def complete_chooser(chooser, path):
    """Types the path into the chooser's file box and takes it."""
    click(chooser.x + chooser.w // 2, chooser.y + chooser.h - 61)
    key("ctrl+a")
    type_text(path)
    key("Return")
    for _ in range(4):
        if wait_for(lambda: titled(chooser.name) is None, 3):
            return True
        key("Return")  # the first Return may only fill the box; a second answers "replace?"
    return titled(chooser.name) is None


def cancel_window(w):
    """Closes a window the step opened: Escape, then the manager's close (Alt+F4)."""
    xdo("windowactivate", "--sync", w.id, timeout=5)
    key("Escape")
    if wait_for(lambda: all(x.id != w.id for x in windows()), 3):
        return True
    xdo("windowactivate", "--sync", w.id)
    key("alt+F4")
    return bool(wait_for(lambda: all(x.id != w.id for x in windows()), 5))


def close_new_windows(before):
    m = main_window()
    for w in new_windows(before):
        if m is not None and w.id == m.id:
            continue  # the main window made anew (its title follows the sketch)
        if w.name == "menu":
            key("Escape")
            continue
        cancel_window(w)


def count(kind):
    counts[kind] += 1


def step_file_item(name, path=None, complete=True):
    """A File menu item; a chooser it opens is completed with path, or cancelled."""
    before = windows()
    log("  File > %s" % name)
    if not open_file_menu_item(name):
        log("  the File menu did not open for %s" % name)
        return None
    count("file:" + name)
    chooser = chooser_after(before, 8 if path is not None else 4)
    if chooser is None and path is not None:
        log("  %s: no chooser seen (%s)" % (name, keep_picture("no-chooser-" + name)))
    if chooser is not None:
        if path is not None and complete:
            ok = complete_chooser(chooser, path)
            count("chooser-completed")
            log("  %s: chooser '%s' given %s (%s)" % (name, chooser.name, path, "taken" if ok else "still open"))
        else:
            cancel_window(chooser)
            count("chooser-cancelled")
            log("  %s: chooser '%s' cancelled" % (name, chooser.name))
    return chooser


def confirm_dialog(yes):
    """Answers the editor's confirmation (Return confirms, Escape cancels)."""
    time.sleep(0.6)
    key("Return" if yes else "Escape")
    time.sleep(0.6)


def new_workspace(after):
    step_file_item("New Workspace")
    confirm_dialog(True)
    count("new-workspace-after:" + after)
    log("  New Workspace after %s" % after)


def play_toggle(seconds=3.0):
    m = main_window()
    click(m.x + m.w // 2 - 96, m.y + 24)
    count("play")
    playing = sink_inputs()
    time.sleep(seconds)
    click(m.x + m.w // 2 - 96, m.y + 24)
    log("  played %.1f s (streams on the null sink: %s)" % (seconds, playing))
    return playing


def sink_inputs():
    rc, text = run(["pactl", "list", "short", "sink-inputs"])
    return len([l for l in text.splitlines() if l.strip()])


def scan_layer():
    """File > Scan Audio, LOAD AUDIO FILE..., the WAV in its chooser, Scan."""
    before = windows()
    if not open_file_menu_item("Scan Audio"):
        return False
    count("file:Scan Audio")
    m = main_window()
    cx, cy = m.x + m.w // 2, m.y + m.h // 2
    time.sleep(1.0)
    click(cx + 132, cy - 98)  # LOAD AUDIO FILE...
    chooser = chooser_after(before, 8)
    if chooser is None:
        log("  Scan Audio: no chooser")
        key("Escape")
        return False
    complete_chooser(chooser, media("scan-chord.wav"))
    count("chooser-completed")
    time.sleep(1.5)
    focus_main()
    before_scan = grab()
    # The set-up modal is centred on the roll (below the header's two rows, right of the keys).
    # It has closed when its Scan button is gone; the whole screen is no sign (open Visualizer
    # windows animate).
    button = (cx + 220, cy + 24 + 226, cx + 330, cy + 24 + 252)
    drew = False
    for _ in range(3):
        click(cx + 275, cy + 24 + 239)
        drew = wait_for(lambda: differs(before_scan, grab(), box=button, threshold=500), 8)
        if drew:
            break
    count("layer:scan" if drew else "layer:scan-not-seen")
    log("  scan layer %s" % ("drawn" if drew else "not seen (%s)" % keep_picture("scan-not-seen")))
    return drew


def sketch_path(n):
    folder = os.path.join(args.desk, "home", "sketches")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, "soak-%d.tq" % n)


def voice_file():
    """The voice panel (right-click on the mic), its FILE source, the voice WAV through the
    chooser its waveform strip opens, the file played with the transport."""
    m = focus_main()
    before = windows()
    panel = None
    for _ in range(3):
        click(m.x + m.w // 2 - 68, m.y + 24, button=3)
        panel = wait_for(lambda: titled("Voice"), 6)
        if panel is not None:
            break
    count("panel:voice")
    if panel is None:
        log("  no voice panel")
        return False
    time.sleep(1.0)
    click(panel.x + 59, panel.y + 49)  # the MIC / FILE switch's FILE half
    time.sleep(1.0)
    click(panel.x + 248, panel.y + 75)  # the waveform strip: the chooser while no file is loaded
    chooser = chooser_after(before + [panel], 6)
    loaded = False
    if chooser is not None:
        loaded = complete_chooser(chooser, media("voice.wav"))
        count("chooser-completed")
        count("layer:voice-file")
        if loaded:
            program.voice_file_start = program.starts
        log("  voice panel: chooser %s, file %s" % (chooser.name, "loaded" if loaded else "not loaded"))
    elif program.voice_file_start == program.starts:
        # The panel keeps its file through New Workspace: the strip then seeks in it.
        loaded = True
        log("  voice panel: the file loaded before is still there")
    else:
        log("  voice panel: chooser none (%s), file not loaded" % keep_picture("voice-no-chooser"))
    time.sleep(1.5)
    if loaded:
        # The panel's own play button beside the strip, then the transport with the file.
        click(panel.x + 23, panel.y + 75)
        count("voice-file-play")
        time.sleep(3.0)
        log("  voice file playing on its own (streams on the null sink: %s)" % sink_inputs())
        click(panel.x + 23, panel.y + 75)
        time.sleep(0.5)
    play_toggle(4.0)
    keep_picture("voice-panel")
    cancel_window(panel)
    return loaded


def header_panels():
    """The header's playlist, mixer and synth page buttons, each opened and closed."""
    m = main_window()
    for name, dx in (("playlist", -234), ("mixer", -196), ("synth-page", -131)):
        before = windows()
        base = grab()
        click(m.x + m.w + dx, m.y + 24)
        changed = wait_for(lambda: differs(base, grab()), 5)
        count("panel:" + name)
        log("  %s %s" % (name, "opened" if changed else "showed nothing new"))
        time.sleep(0.8)
        close_new_windows(before)
        click(m.x + m.w + dx, m.y + 24)
        time.sleep(0.8)
        key("Escape")
        answers("panel:" + name)
        new_workspace(name)
        answers("new-workspace:" + name)


STRIP_ROWS = [139, 178, 216, 254, 292, 330, 368, 406, 444, 473]


def strip_panels():
    """Each button of the roll's right strip: opened, then closed again."""
    m = main_window()
    for i, dy in enumerate(STRIP_ROWS):
        before = windows()
        base = grab()
        click(m.x + m.w - 23, m.y + dy)
        changed = wait_for(lambda: differs(base, grab()), 4)
        count("strip:%d" % (i + 1))
        log("  strip button %d %s" % (i + 1, "opened something" if changed else "showed nothing new"))
        time.sleep(0.5)
        close_new_windows(before)
        key("Escape")
        time.sleep(0.3)
        click(m.x + m.w - 23, m.y + dy)
        time.sleep(0.5)
        key("Escape")
        answers("strip:%d" % (i + 1))
    new_workspace("strip panels")


def close_roll_modal():
    """A press on the roll's ruler: it closes an in-canvas modal the gear opened (Escape does not
    close User Preferences), and only moves the playhead when none is open."""
    m = main_window()
    click(m.x + m.w // 3, m.y + 120)
    time.sleep(0.5)


def gear_menu():
    """Every item of the gear's menu, reached with the keys, and what it opens closed."""
    m = main_window()
    click(m.x + m.w - 56, m.y + 24)
    menu = wait_for(menu_window, 5)
    if menu is None:
        return
    items = max(1, (menu.h - 16) // 22)
    key("Escape")
    wait_for(lambda: menu_window() is None, 3)
    for i in range(1, items + 1):
        before = windows()
        base = grab()
        click(m.x + m.w - 56, m.y + 24)
        if wait_for(menu_window, 5) is None:
            continue
        time.sleep(0.3)
        key(*(["Down"] * i))
        key("Return")
        changed = wait_for(lambda: differs(base, grab()) or new_windows(before), 4)
        count("gear:%d" % i)
        log("  gear item %d %s" % (i, "opened something" if changed else "showed nothing new"))
        time.sleep(0.8)
        close_new_windows(before)
        key("Escape")
        time.sleep(0.3)
        close_roll_modal()
        answers("gear:%d" % i)
    new_workspace("gear menu")


def scan_round():
    """A scan layer drawn and played, cleared by Clear All Scans; another, cleared by New
    Workspace."""
    if scan_layer():
        play_toggle(3.0)
        step_file_item("Clear All Scans")
        confirm_dialog(True)
        answers("file:Clear All Scans")
    if scan_layer():
        play_toggle(3.0)
        new_workspace("scan layer")
        answers("new-workspace:scan layer")


def file_menu_round(n):
    """Every File menu command once, with its chooser or dialog dealt with."""
    step_file_item("Open Sketch", sketch_path(n - 1) if os.path.exists(sketch_path(n - 1)) else None,
                   complete=os.path.exists(sketch_path(n - 1)))
    answers("file:Open Sketch")
    step_file_item("Import MIDI", media("tune.mid"))
    answers("file:Import MIDI")
    step_file_item("Merge MIDI", media("tune.mid"))
    answers("file:Merge MIDI")
    count("layer:midi")
    step_file_item("Save Sketch", sketch_path(n))
    time.sleep(1.5)
    answers("file:Save Sketch")
    step_file_item("Save Sketch As", sketch_path(n) + ".as.tq")
    time.sleep(1.5)
    answers("file:Save Sketch As")
    step_file_item("Undo")
    step_file_item("Redo")
    answers("file:Undo/Redo")
    for name in ("Open Template", "Save as Template"):
        c = step_file_item(name, complete=False)
        if c is None:
            key("Escape")
            time.sleep(0.4)
            key("Escape")
        answers("file:" + name)
    step_file_item("Export")
    time.sleep(1.0)
    keep_picture("export")
    key("Escape")
    answers("file:Export")
    new_workspace("notes and export")
    answers("new-workspace:notes")

    step_file_item("Import Image", media("picture.png"))
    time.sleep(1.0)
    answers("file:Import Image")
    count("layer:image")
    new_workspace("image")
    answers("new-workspace:image")
    step_file_item("Import Image", media("picture.png"))
    time.sleep(1.0)
    step_file_item("Clear Image")
    answers("file:Clear Image")

    before = windows()
    step_file_item("Import Video", media("clip.mp4"))
    video = wait_for(lambda: [w for w in new_windows(before) if "Tonquill" in w.name and w.name != "Tonquill"], 10)
    count("layer:video")
    log("  video window %s" % (video[0] if video else "not seen"))
    answers("file:Import Video")
    step_file_item("Video Window")
    time.sleep(1.0)
    answers("file:Video Window")
    play_toggle(2.0)
    new_workspace("video")
    answers("new-workspace:video")
    step_file_item("Close Video")
    time.sleep(1.0)
    close_new_windows(before)
    answers("file:Close Video")

    before = windows()
    step_file_item("Visualizer")
    time.sleep(2.0)
    count("panel:visualizer")
    new_workspace("visualizer")
    close_new_windows(before)
    answers("file:Visualizer")

    for name in ("Equation to MIDI", "Help", "What's New"):
        before = windows()
        step_file_item(name)
        time.sleep(1.5)
        keep_picture(name)
        key("Escape")
        time.sleep(0.4)
        close_new_windows(before)
        answers("file:" + name)
    new_workspace("dialogs")
    step_file_item("Header Waveform")
    time.sleep(0.5)
    step_file_item("Header Waveform")
    answers("file:Header Waveform")
    step_file_item("Copy Window Report")
    answers("file:Copy Window Report")



def one_round(n):
    log("round %d" % n)
    answers("round start")
    if args.only:
        for part in args.only.split(","):
            {"scan": scan_round, "voice": voice_file, "panels": header_panels,
             "strip": strip_panels, "gear": gear_menu, "files": lambda: file_menu_round(n)}[part]()
            answers(part)
        return
    # The scan and the voice file first: floating panels that later steps leave open cover the
    # places they click.
    scan_round()
    if voice_file():
        new_workspace("voice file")
    answers("voice file")
    file_menu_round(n)
    header_panels()
    strip_panels()
    gear_menu()


def settle_main():
    """Waits for the main window, then answers the output mode question if it is up."""
    m = wait_for(find_main_window, 120)
    if m is None:
        raise Fault("no main window")
    time.sleep(4.0)
    m = main_window()
    # The output mode question's "Select MPE" button, once its MPE card shows (the question
    # covers a new user's window; a click on the roll without it would place a note).
    if wait_for(lambda: mode_question_shows(m), 20):
        click(m.x + m.w // 2 - 329, m.y + m.h // 2 + 208)
        time.sleep(1.0)
    key("Escape")


def mode_question_shows(m):
    """Whether the output mode question's MPE card, with its green title, is on the window."""
    pic = grab()
    if pic is None:
        return False
    pw, ph = min(m.w - 32, 720), min(m.h - 32, 520)
    px, py = m.x + (m.w - pw) // 2, m.y + (m.h - ph) // 2
    card = pic.crop((px + 30, py + 110, px + 30 + (pw - 76) // 2, py + ph - 20))
    green = sum(1 for r, g, b in card.getdata() if g > 140 and g > r + 40 and g > b + 40)
    return green > 100


def write_summary(started):
    lines = ["Tonquill soak: %s" % args.program,
             "started %s, ran %d s of %d, %d rounds, %d program starts" % (
                 time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime(started)), time.time() - started, args.duration,
                 rounds_done, program.starts),
             "", "steps:"]
    for k in sorted(counts):
        if not k.startswith("fault:"):
            lines.append("  %-40s %d" % (k, counts[k]))
    lines.append("")
    lines.append("faults: %d" % len(faults))
    for f in faults:
        lines.append("  %s %s during %s: %s %s" % (f["time"], f["kind"], f["step"], f["text"], f["picture"]))
    open(os.path.join(args.out, "summary.txt"), "w").write("\n".join(lines) + "\n")


def main():
    global args, log_file, rounds_done
    p = argparse.ArgumentParser()
    p.add_argument("--program", required=True)
    p.add_argument("--duration", type=int, default=3600)
    p.add_argument("--out", required=True)
    p.add_argument("--desk", required=True)
    p.add_argument("--display", required=True)
    p.add_argument("--only", default="", help="for a look at some steps: scan, voice, panels, strip, gear")
    args = p.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(3))
    log_file = open(os.path.join(args.out, "soak.log"), "a")
    started = time.time()
    program.start()
    n = 0
    fresh = True
    try:
        while time.time() - started < args.duration:
            n += 1
            try:
                if not program.alive():
                    program.start()
                    fresh = True
                if fresh:
                    settle_main()
                    fresh = False
                one_round(n)
                rounds_done += 1
            except Fault as f:
                log("round %d ended by a fault (%s); the program is started again" % (n, f))
                program.stop()
            except Exception as e:  # a step of ours that went wrong: logged, the rounds go on
                log("round %d ended by an error of the driver: %r; the program is started again" % (n, e))
                counts["driver-errors"] += 1
                try:
                    check_faults("after a driver error")
                except Fault:
                    pass
                program.stop()
            write_summary(started)
    finally:
        log("time is up after %d rounds; the program is ended" % rounds_done)
        try:
            check_faults("the end")
        except Fault:
            pass
        program.stop()
        write_summary(started)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
