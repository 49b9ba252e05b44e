#!/usr/bin/env python3
"""Integration tests of vornalux-host edit and snapshot on real editors.

Usage: editor_window.py CASE HOST PLUGIN [ARTIFACTS [NO_EDITOR_PLUGIN]]
Cases: snapshot, snapshot_own_display, interact, draw_wavetable, signals, errors, no_display,
amsynth_snapshot.
Exit status 0 pass, 1 fail, 77 skip.
"""
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77
EDITOR_SIZE = (627, 612)
TIMEOUT = 30  # seconds any one program run may take


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def read_png(path):
    """Width, height and rows of RGB pixel triples of an 8-bit RGB or RGBA PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    check(header is not None, f"{path} has no header")
    width, height, depth, colour, _, _, interlace = header
    check(depth == 8 and colour in (2, 6) and interlace == 0,
          f"{path}: unexpected PNG format depth {depth} colour {colour}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def check_picture(path, size):
    width, height, rows = read_png(path)
    check((width, height) == size, f"{path} is {width} x {height}, expected {size[0]} x {size[1]}")
    colours = {pixel for row in rows[::7] for pixel in row[::7]}
    # A drawn editor has many colours; a black or blank window has one or two.
    check(len(colours) >= 32, f"{path} shows only {len(colours)} colours: nothing was drawn")
    return rows


def run(args, env=None):
    result = subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, env=env)
    return result.returncode, result.stdout, result.stderr


def snapshot(host, plugin, out, env=None, options=()):
    if os.path.exists(out):
        os.remove(out)
    code, stdout, stderr = run([host, "snapshot", plugin, "-o", out, *options], env)
    check(code == 0, f"snapshot exited {code}: {stderr.strip()}")
    check(stderr == "", f"snapshot wrote to standard error: {stderr.strip()}")
    print(stdout.strip())
    return check_picture(out, EDITOR_SIZE)


def case_snapshot(host, plugin, artifacts, env=None, name="editor-snapshot.png"):
    rows = snapshot(host, plugin, os.path.join(artifacts, name), env)
    # The panel is drawn where it belongs: the menus' light fields inside the dark frame, not
    # one colour everywhere.
    check(rows[227][100] != rows[300][586], "the editor's picture has no layout")
    if env is None:
        # Another program shows other values: the program is chosen before the editor draws.
        other = snapshot(host, plugin, os.path.join(artifacts, "editor-snapshot-program-1.png"),
                         options=("--program", "1"))
        check(other != rows, "--program 1 draws the same picture as program 0")


def case_snapshot_own_display(host, plugin, artifacts):
    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed")
        return SKIP
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    before = xvfb_servers()
    case_snapshot(host, plugin, artifacts, env, "editor-snapshot-own-display.png")
    # Tests running beside this one start servers of their own; one left by the snapshot has
    # lost its parent (the host tool has ended), theirs have not.
    left = {pid for pid in xvfb_servers() - before if parent_of(pid) == 1}
    check(not left, "snapshot left its Xvfb server running")


def xvfb_servers():
    """Xvfb servers that picked their own display number, as the snapshot command starts them."""
    found = set()
    for pid in os.listdir("/proc"):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if args and os.path.basename(args[0]) == b"Xvfb" and b"-displayfd" in args:
            found.add(pid)
    return found


def parent_of(pid):
    """The parent process id of a running process, or None when it has ended."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return None
    # The command name in parentheses may hold spaces: the fields after its closing one count.
    return int(stat[stat.rindex(")") + 2:].split()[1])


def case_no_display(host, plugin, artifacts):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    code, stdout, stderr = run([host, "edit", plugin], env)
    check(code == 1, f"edit without a display exited {code}, expected 1")
    lines = stderr.strip().splitlines()
    check(lines == ["vornalux-host: error: no X display (DISPLAY is not set)"],
          f"unexpected error output: {stderr!r}")
    code, _, stderr = run([host, "edit", plugin], dict(env, DISPLAY=""))
    check(code == 1 and "no X display" in stderr, f"an empty DISPLAY gave {code}: {stderr!r}")


def case_errors(host, plugin, artifacts, no_editor=None):
    """Failures end with one line on standard error and the documented exit status."""
    missing_folder = os.path.join(artifacts, "no-such-folder", "x.png")
    cases = [
        (["snapshot", plugin, "-o", missing_folder], 1, "cannot write " + missing_folder),
        (["snapshot", plugin, "-o", "/dev/full"], 1, "cannot write /dev/full"),
        (["snapshot", plugin, "-o", os.path.join(artifacts, "x.png"), "--program", "99"], 2,
         "program 99 is out of range"),
        (["edit", plugin, "--program", "99"], 2, "program 99 is out of range"),
        (["edit", os.path.join(artifacts, "no-such-plugin.so")], 1, "cannot read plug-in"),
    ]
    if no_editor:
        cases += [(["edit", no_editor], 1, "the plug-in has no editor"),
                  (["snapshot", no_editor, "-o", os.path.join(artifacts, "x.png")], 1,
                   "the plug-in has no editor")]
    for args, status, text in cases:
        code, _, stderr = run([host, *args])
        lines = stderr.strip().splitlines()
        check(code == status and len(lines) == 1 and text in lines[0],
              f"{' '.join(args)}: exit {code}, {stderr!r}; expected {status} and {text!r}")


def case_amsynth_snapshot(host, plugin, artifacts):
    if not os.path.exists(plugin):
        print(f"SKIP: {plugin} is not installed")
        return SKIP
    with tempfile.TemporaryDirectory() as home:
        os.makedirs(os.path.join(home, ".local", "share"))
        out = os.path.join(artifacts, "amsynth-snapshot.png")
        code, stdout, stderr = run([host, "snapshot", plugin, "-o", out],
                                   dict(os.environ, HOME=home))
    if code == 0:
        width, height, _ = read_png(out)
        check_picture(out, (width, height))
        print(stdout.strip())
    else:
        # A clean failure: exit 1 and one line naming it.
        lines = stderr.strip().splitlines()
        check(code == 1 and len(lines) == 1 and lines[0].startswith("vornalux-host: error: "),
              f"snapshot of amsynth failed uncleanly ({code}): {stderr!r}")


def xdotool(*args):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                            timeout=TIMEOUT)
    check(result.returncode == 0, f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
    return result.stdout.strip()


class EditSession:
    """vornalux-host edit running with a report file, and its window."""

    def __init__(self, host, plugin, report, options=(), bank=None):
        self.report = report
        self.bank = bank
        if bank:
            options = (*options, "--save-bank", bank)
        self.process = subprocess.Popen([host, "edit", plugin, "--report", report, *options],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = self.wait_for_window()

    def wait_for_window(self):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure(f"edit ended early ({self.process.returncode}): "
                              f"{self.process.stderr.read().strip()}")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname",
                                    "vornalux-host"], capture_output=True, text=True)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise Failure("the editor's window did not appear")

    def values(self):
        """The parameter values the host reads, asked for with SIGUSR1."""
        if os.path.exists(self.report):
            os.remove(self.report)
        self.process.send_signal(signal.SIGUSR1)
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(self.report):
            if self.process.poll() is not None:
                raise Failure(f"edit ended ({self.process.returncode}) before its report: "
                              f"{self.process.stderr.read().strip()}")
            check(time.monotonic() < deadline, "no report after SIGUSR1")
            time.sleep(0.05)
        with open(self.report) as f:
            return json.load(f)["parameters"]

    def bank_chunk(self):
        """The plug-in's bank chunk, saved on SIGUSR1 along with the report."""
        self.values()
        return fxb_chunk(self.bank)

    def press(self, x, y):
        xdotool("mousemove", "--window", self.window, x, y)
        time.sleep(0.1)
        xdotool("mousedown", 1)
        # The editor sees the press at its next idle call, then follows the pointer.
        time.sleep(0.3)

    def release(self):
        xdotool("mouseup", 1)
        time.sleep(0.2)

    def click(self, x, y):
        self.press(x, y)
        self.release()

    def drag(self, x, y, dy, steps=10):
        self.press(x, y)
        for step in range(1, steps + 1):
            xdotool("mousemove", "--window", self.window, x, y + dy * step // steps)
            time.sleep(0.05)
        self.release()

    def finish(self):
        try:
            return self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("edit did not end after its window was closed")


def only_changed(before, after):
    return sorted(p["index"] for p, q in zip(before, after) if p["value"] != q["value"])


def no_xdotool():
    if shutil.which("xdotool"):
        return False
    print("SKIP: xdotool is not installed")
    return True


def case_interact(host, plugin, artifacts):
    if no_xdotool():
        return SKIP
    with tempfile.TemporaryDirectory() as scratch:
        session = EditSession(host, plugin, os.path.join(scratch, "report.json"))
        try:
            time.sleep(0.5)
            before = session.values()
            check(len(before) == 52, f"the report holds {len(before)} parameters, expected 52")

            # Osc1 Type: a click opens the list below the menu (234); "square" is entry 9, below
            # "off", a separator, four wavetables, a separator, "sine" and "saw".
            session.click(100, 227)
            item_top = 234 + 2 + 16 + 7 + 4 * 16 + 7 + 2 * 16
            session.click(100, item_top + 8)
            after_menu = session.values()
            check(only_changed(before, after_menu) == [0],
                  f"the menu changed parameters {only_changed(before, after_menu)}")
            check(abs(after_menu[0]["value"] - 9.5 / 13) < 1e-6,
                  f"Osc1 Type is {after_menu[0]['value']}, expected 9.5 / 13 (square)")

            # OSC1 Volume: dragging the knob up by 40 pixels raises it.
            session.drag(10 + 12, 240 + 12, -40)
            after_knob = session.values()
            check(only_changed(after_menu, after_knob) == [16],
                  f"the knob drag changed parameters {only_changed(after_menu, after_knob)}")
            check(after_knob[16]["value"] > after_menu[16]["value"] + 0.05,
                  f"OSC1 Volume went from {after_menu[16]['value']} to "
                  f"{after_knob[16]['value']}: the drag did not raise it")

            if shutil.which("import"):
                shot = os.path.join(artifacts, "editor-screenshot.png")
                subprocess.run(["import", "-window", "root", shot], timeout=TIMEOUT, check=False)

            xdotool("windowclose", session.window)
            code = session.finish()
            stderr = session.process.stderr.read()
            check(code == 0, f"edit exited {code} after its window closed: {stderr.strip()}")
            with open(session.report) as f:
                final = json.load(f)["parameters"]
            check([p["value"] for p in final] == [p["value"] for p in after_knob],
                  "the report written at the close differs from the last values")
        finally:
            if session.process.poll() is None:
                session.process.kill()
                session.process.wait()


FXB_HEADER_SIZE = 160  # bytes before a bank file's chunk
BANK_TAG_SIZE = 4  # the chunk's own tag before the 32 program records
PROGRAMS = 32
# The wavetable area's rectangle in the editor and its row of value 0.
WAVETABLE_LEFT, WAVETABLE_TOP, WAVETABLE_RIGHT, WAVETABLE_BOTTOM = 4, 22, 620, 209
WAVETABLE_CENTRE_ROW = 93
DRAWN_PROGRAM = 1  # "Osc1 Type" plays wavetable 1, the visible one
OTHER_PROGRAM = 0  # plays its own wavetable 1 on Osc3


def fxb_chunk(path):
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"CcnK" and data[8:12] == b"FBCh", f"{path} is not a bank file")
    size, = struct.unpack(">I", data[FXB_HEADER_SIZE - 4:FXB_HEADER_SIZE])
    chunk = data[FXB_HEADER_SIZE:]
    check(len(chunk) == size, f"{path}: chunk of {len(chunk)} bytes, header says {size}")
    return chunk


def write_note_song(path):
    """A type-0 Standard MIDI File: middle C for half a second at 120 BPM (480 ticks a quarter)."""
    events = bytes([0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00])
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(events)) + events)


def wav_data(path):
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"RIFF" and data[8:12] == b"WAVE", f"{path} is not a WAV file")
    pos = 12
    while pos + 8 <= len(data):
        kind, length = struct.unpack("<4sI", data[pos:pos + 8])
        if kind == b"data":
            return data[pos + 8:pos + 8 + length]
        pos += 8 + length + (length & 1)
    raise Failure(f"{path} has no data chunk")


def render(host, plugin, song, bank, program, out):
    code, _, stderr = run([host, "render", plugin, song, "-o", out, "--bank", bank,
                           "--program", str(program), "--tail", "0.5"])
    check(code == 0, f"render of program {program} with {bank} exited {code}: {stderr.strip()}")
    samples = wav_data(out)
    check(any(samples), f"program {program} rendered silence")
    return samples


def case_draw_wavetable(host, plugin, artifacts):
    """A drag in the wavetable area changes the drawn wavetable: the sound of that program only."""
    if no_xdotool():
        return SKIP
    _, usage, _ = run([host, "edit", "--help"])
    if "--save-bank" not in usage:
        print("SKIP: this vornalux-host edit has no --save-bank option")
        return SKIP
    with tempfile.TemporaryDirectory() as scratch:
        before_bank = os.path.join(scratch, "before.fxb")
        after_bank = os.path.join(scratch, "after.fxb")
        session = EditSession(host, plugin, os.path.join(scratch, "report.json"),
                              ("--program", str(DRAWN_PROGRAM)), after_bank)
        try:
            time.sleep(0.5)
            before = session.bank_chunk()
            shutil.copy(after_bank, before_bank)
            # A spot below the curve, a quarter of the cycle in (no point within 3 pixels), dragged
            # up by 60 pixels: a new point, inserted and moved.
            x = WAVETABLE_LEFT + (WAVETABLE_RIGHT - WAVETABLE_LEFT) // 4
            y = WAVETABLE_TOP + WAVETABLE_CENTRE_ROW + 40
            check(WAVETABLE_TOP <= y - 60 and y < WAVETABLE_BOTTOM, "the drag leaves the area")
            session.drag(x, y, -60)
            after = session.bank_chunk()
            xdotool("windowclose", session.window)
            code = session.finish()
            stderr = session.process.stderr.read()
            check(code == 0, f"edit exited {code} after its window closed: {stderr.strip()}")
            check(fxb_chunk(after_bank) == after, "the bank saved at the close differs")
        finally:
            if session.process.poll() is None:
                session.process.kill()
                session.process.wait()

        check(len(before) == len(after), "the bank changed its size")
        record = (len(before) - BANK_TAG_SIZE) // PROGRAMS
        check(BANK_TAG_SIZE + PROGRAMS * record == len(before),
              f"a bank chunk of {len(before)} bytes holds no {PROGRAMS} equal records")
        changed = [i for i in range(len(before)) if before[i] != after[i]]
        check(changed, "the drag changed nothing in the bank")
        records = sorted({(i - BANK_TAG_SIZE) // record for i in changed})
        check(min(changed) >= BANK_TAG_SIZE and records == [DRAWN_PROGRAM],
              f"the drag changed the records {records}, expected only [{DRAWN_PROGRAM}]")

        song = os.path.join(scratch, "note.mid")
        write_note_song(song)
        wavs = {(bank, program): render(host, plugin, song, path, program,
                                        os.path.join(scratch, f"{bank}-{program}.wav"))
                for bank, path in (("before", before_bank), ("after", after_bank))
                for program in (DRAWN_PROGRAM, OTHER_PROGRAM)}
        check(wavs["before", DRAWN_PROGRAM] != wavs["after", DRAWN_PROGRAM],
              f"program {DRAWN_PROGRAM} sounds the same before and after the drag")
        check(wavs["before", OTHER_PROGRAM] == wavs["after", OTHER_PROGRAM],
              f"the drag changed the sound of program {OTHER_PROGRAM}")


def case_signals(host, plugin, artifacts):
    if no_xdotool():
        return SKIP
    with tempfile.TemporaryDirectory() as scratch:
        session = EditSession(host, plugin, os.path.join(scratch, "report.json"),
                              ("--program", "3"))
        try:
            session.process.send_signal(signal.SIGTERM)
            code = session.finish()
            stderr = session.process.stderr.read()
            check(code == 0, f"edit exited {code} on SIGTERM: {stderr.strip()}")
            check(os.path.exists(session.report), "no report written on SIGTERM")
            with open(session.report) as f:
                report = json.load(f)
            check(report["program"] == 3, f"the report names program {report['program']}, not 3")
        finally:
            if session.process.poll() is None:
                session.process.kill()
                session.process.wait()


CASES = {
    "snapshot": case_snapshot,
    "snapshot_own_display": case_snapshot_own_display,
    "interact": case_interact,
    "draw_wavetable": case_draw_wavetable,
    "signals": case_signals,
    "errors": case_errors,
    "no_display": case_no_display,
    "amsynth_snapshot": case_amsynth_snapshot,
}


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, host, plugin = sys.argv[1:4]
    artifacts = sys.argv[4] if len(sys.argv) > 4 else tempfile.mkdtemp()
    extra = sys.argv[5:]
    os.makedirs(artifacts, exist_ok=True)
    try:
        result = CASES[case](host, plugin, artifacts, *extra)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    return result if result is not None else 0


if __name__ == "__main__":
    sys.exit(main())
