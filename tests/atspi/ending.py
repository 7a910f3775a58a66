#!/usr/bin/python3
"""The window ended from outside as a terminal or a session ends it (Ctrl-C,
a closed terminal, a kill), and a trace whose reader goes away: driven over
AT-SPI as a user's clicks. Usage: ending.py TIRN_BINARY WORK (the session's
bus and display set)."""
import os
import signal
import subprocess
import sys
import threading
import time

import pyatspi

from walk import find_app, text_of

OPEN_PORT = "Открыть"
SEND = "РС -> TIRN"
SENT = "Отправка Завершена."

faults = []


def fault(what):
    faults.append(what)
    print(f"FAULT {what}", file=sys.stderr)


def find(node, test):
    """The first control under node that test accepts, or None."""
    for child in node:
        if child is None:
            continue
        if test(child):
            return child
        found = find(child, test)
        if found is not None:
            return found
    return None


def named(name, role=None):
    return lambda node: node.name == name and (role is None or node.getRole() == role)


def showing_text(text):
    return lambda node: node.name == text or text_of(node) == text


class Window:
    """One run of the window, its stderr in a file of WORK."""

    def __init__(self, tirn, work, tag, args, env):
        self.log = os.path.join(work, f"{tag}.log")
        # A window that ends before it shows is said, and tried once more: the
        # first of a busy machine's desktops has been seen to lose its window.
        for attempt in (1, 2):
            with open(self.log, "wb") as log:
                self.proc = subprocess.Popen([tirn, *args], env={**os.environ, **env}, stdout=log, stderr=log)
            self.app, missing = find_app("TIRN", self.proc.pid)
            if self.app is not None:
                return
            self.__exit__()
            why = f"{tag}: {missing} (status {self.proc.returncode}): {self.said()}"
            if attempt == 2:
                raise RuntimeError(why)
            print(f"NOTE {why}", file=sys.stderr)

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def control(self, test, what, limit_s=20):
        end = time.monotonic() + limit_s
        while time.monotonic() < end:
            try:
                found = find(self.app, test)
                if found is not None:
                    return found
            except Exception:  # a control that went while the tree was walked
                pass
            time.sleep(0.1)
        raise RuntimeError(f"no {what} in the window")

    def press(self, name):
        """Presses the button once it is there and enabled."""
        def ready(node):
            return node.name == name and node.getState().contains(pyatspi.STATE_ENABLED)

        for _ in range(50):
            try:
                self.control(ready, f"enabled button {name!r}").queryAction().doAction(0)
                return
            except Exception:  # found as it was being replaced
                time.sleep(0.1)
        raise RuntimeError(f"button {name!r} could not be pressed")

    def end(self, sig, limit_s=10):
        self.proc.send_signal(sig)
        try:
            return self.proc.wait(limit_s)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def said(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read()


def settings_value(path, key):
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith(key + "="):
                    return line.split("=", 1)[1].strip()
    except FileNotFoundError:
        return None
    return None


def a_signal_keeps_a_changed_com_number(tirn, work):
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        settings = os.path.join(work, f"settings-{sig.name}.conf")
        with Window(tirn, work, sig.name, [], {"TIRN_SETTINGS": settings}) as w:
            for _ in range(6):
                w.press("Увеличить номер СОМ-порта")
            time.sleep(0.5)
            status = w.end(sig)
        if status != 128 + sig:
            fault(f"{sig.name}: the window ended with {status}: {w.said()}")
        if settings_value(settings, "comNumber") != "7":
            fault(f"{sig.name}: the COM number typed was not kept: {settings_value(settings, 'comNumber')}")


def a_signal_mid_transfer_ends_the_trace(tirn, work, rom):
    trace = os.path.join(work, "mid.trace")
    with Window(tirn, work, "mid", ["--demo", "--trace", trace, rom], {}) as w:
        w.press(OPEN_PORT)
        w.press(SEND)
        end = time.monotonic() + 20
        while time.monotonic() < end and "data frame 8 " not in open(trace, encoding="utf-8").read():
            time.sleep(0.05)
        status = w.end(signal.SIGTERM)
        if status != 128 + signal.SIGTERM:
            fault(f"mid-transfer SIGTERM: the window ended with {status}: {w.said()}")
    lines = open(trace, encoding="utf-8").read().splitlines()
    if not lines or "end    stopped: " not in lines[-1]:
        fault(f"mid-transfer SIGTERM: the trace ends {lines[-1:]!r}, not with the transfer stopped")


def a_reader_that_goes_away(tirn, work, rom):
    fifo = os.path.join(work, "trace.fifo")
    os.mkfifo(fifo)
    taken = []

    def head():  # as `head -c 2000` does
        with open(fifo, "rb") as f:
            taken.append(f.read(2000))

    reader = threading.Thread(target=head)
    reader.start()
    with Window(tirn, work, "reader", ["--demo", "--trace", fifo, rom], {}) as w:
        w.press(OPEN_PORT)
        w.press(SEND)
        try:
            w.control(showing_text(SENT), f"{SENT!r} in the status bar", limit_s=60)
        except RuntimeError as e:
            ended = w.proc.poll()
            fault(f"the trace's reader went away: {e}; the window {'runs' if ended is None else f'ended with {ended}'}")
        reader.join()
        status = w.end(signal.SIGTERM)
        if status != 128 + signal.SIGTERM:
            fault(f"the trace's reader went away: the window ended with {status}")
        if f"не удалось записать журнал обмена в {fifo}: Обрыв канала" not in w.said():
            fault(f"the trace's reader went away, and the window did not say so: {w.said()}")
        if "complete name=" in w.said():
            fault(f"the demo showed the simulator's line for scripts: {w.said()}")


def main():
    tirn, work = sys.argv[1], sys.argv[2]
    rom = os.path.join(work, "game.rom")
    with open(rom, "wb") as f:
        f.write(bytes((i * 37 + i // 256) & 0xFF for i in range(65536)))
    for case in (a_signal_keeps_a_changed_com_number, a_signal_mid_transfer_ends_the_trace, a_reader_that_goes_away):
        try:
            if case is a_signal_keeps_a_changed_com_number:
                case(tirn, work)
            else:
                case(tirn, work, rom)
        except Exception as e:
            fault(f"{case.__name__}: {e}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
