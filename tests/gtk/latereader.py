#!/usr/bin/python3
"""A screen reader started while the wizard asks the base: it must be answered at once.

Run inside a D-Bus session of its own (run.sh starts it with dbus-run-session). The driver
starts the accessibility bus and the wizard (the command after "--"), with no accessibility
client connected; it presses Next on the start page and waits, through X alone, for the
busy window of the probe. Only then does it start a fresh accessibility client (this
script with --client), which must, each question answered within QUESTION_LIMIT seconds:

- find the wizard's application on the desktop;
- read the busy window: an alert with the program's title, its description the notice
  and the status line;
- read it again when the status changes, and hear the change as a screen reader does (a
  change of the description); the driver holds the base's first connection until the
  client has read the first status, so the change comes while it is connected;
- once the probe is over, read the security page: a dialog with its title and its texts.

The driver itself never connects to the accessibility bus: the client is the wizard's
first, as a screen reader started by the user in the middle of the probe would be.

  latereader.py -- WIZARD [ARGS...]
"""
import faulthandler
import os
import socket
import subprocess
import sys
import threading
import time

TITLE = "VARNOXベース基本設定ウィザード"
SECURITY_TITLE = "VARNOXベースのセキュリティ設定"
PAGE_WIDTH = 632  # a page's client width: the busy window is narrower
NOTICE = "VARNOXにアクセスしています。"
STATUS_SEARCHING = "VARNOXの検索"
STATUS_READING = "設定値の取得"
# Each question to the wizard, and each look for the application on the desktop. The
# wizard looks at its messages every 50 ms while it waits on the base: a question takes
# a few such looks; the rest is room for a loaded machine. A wizard that does not serve
# the bus while it waits leaves questions unanswered for the whole probe (6 s or more).
QUESTION_LIMIT = 3.0
# The base's first connection is held at most this long (the library gives a login 10 s).
HOLD_LIMIT = 8.0
READY = "READ-FIRST-STATUS"
DESCRIPTION_CHANGE = "object:property-change:accessible-description"


# ---- the accessibility client ------------------------------------------------------------

def client():
    import pyatspi
    from gi.repository import Atspi, GLib

    # A question not answered in time is an error, not a wait for good.
    Atspi.set_timeout(int(QUESTION_LIMIT * 1000), int(QUESTION_LIMIT * 1000))
    failures = []
    answers = []

    class Gone(Exception):
        """The wizard answered that the object is no more (a window that went)."""

    def ask(what, question):
        start = time.monotonic()
        try:
            answer = question()
        except GLib.Error as error:
            took = time.monotonic() - start
            # Refused in time: the object is no more (a window that went meanwhile).
            if took < QUESTION_LIMIT and "does not exist" in error.message:
                raise Gone(error.message)
            raise SystemExit(f"no answer to {what} within {took:.1f} s: {error.message}")
        took = time.monotonic() - start
        answers.append(took)
        if took > QUESTION_LIMIT:
            raise SystemExit(f"{what} answered after {took:.1f} s")
        return answer

    def pump(seconds):
        """Lets the bus deliver events for a while."""
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < end:
            if not context.iteration(False):
                time.sleep(0.01)

    def showing(obj):
        return ask("a state question", obj.getState).contains(pyatspi.STATE_SHOWING)

    def find_app():
        end = time.monotonic() + QUESTION_LIMIT
        while time.monotonic() < end:
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(ask("the desktop's applications", lambda: desktop.childCount)):
                app = ask("an application", lambda: desktop.getChildAtIndex(i))
                if app is not None and ask("an application's name", lambda: app.name) == "vxsyswiz":
                    # States kept in the client's store (libatspi asks for them itself while
                    # it files objects announced during a question); the rest asked anew.
                    app.set_cache_mask(Atspi.Cache.STATES)
                    return app
            time.sleep(0.1)
        raise SystemExit(f"the wizard was not on the desktop within {QUESTION_LIMIT} s")

    def window(app, title, role):
        for i in range(ask("the windows", lambda: app.childCount)):
            try:
                w = ask("a window", lambda: app.getChildAtIndex(i))
                if (w is not None and ask("a window's name", lambda: w.name) == title
                        and ask("a window's role", w.getRoleName) == role and showing(w)):
                    return w
            except Gone:
                continue  # a window that went while it was looked at
        return None

    def read(w):
        return (ask("the window's role", w.getRoleName), ask("the window's name", lambda: w.name),
                ask("the window's description", lambda: w.description or ""))

    # As a screen reader hears a new status: a change of the window's description. The
    # wizard, which had no client, starts telling its events from here on.
    heard = []
    listener = Atspi.EventListener.new(lambda event: heard.append(event.any_data))
    listener.register(DESCRIPTION_CHANGE)
    began = time.monotonic()
    app = find_app()
    print(f"  client: the wizard found on the desktop after {time.monotonic() - began:.1f} s", flush=True)
    busy = window(app, TITLE, "alert")
    if busy is None:
        if window(app, SECURITY_TITLE, "dialog") is not None:
            raise SystemExit("the probe was over before the client read the busy window")
        raise SystemExit("no busy window (an alert) on the accessibility bus during the probe")
    role, name, first = read(busy)
    print(f"  client: busy window: {role}, {name}, {first!r}", flush=True)
    if NOTICE not in first or STATUS_SEARCHING not in first:
        failures.append(f'the busy window\'s description lacks the notice or the status "{STATUS_SEARCHING}": {first!r}')
    print(READY, flush=True)

    # The status changes as the base lets the wizard in: read again until it has.
    seen = first
    end = time.monotonic() + 30
    try:
        while STATUS_READING not in seen and time.monotonic() < end:
            pump(0.1)
            if not showing(busy):
                break
            role, name, seen = read(busy)
    except Gone:
        pass
    if STATUS_READING not in seen or NOTICE not in seen or (role, name) != ("alert", TITLE):
        failures.append(f'the busy window with its new status "{STATUS_READING}" was not read '
                        f'(last read: {role}, {name}, {seen!r})')
    else:
        print(f"  client: busy window again: {role}, {name}, {seen!r}", flush=True)
    end = time.monotonic() + QUESTION_LIMIT
    while not any(STATUS_READING in str(text) for text in heard) and time.monotonic() < end:
        pump(0.05)
    # No longer listened to: an event arriving while libatspi waits for an answer (the
    # security page appearing) now and then locks the client up.
    listener.deregister(DESCRIPTION_CHANGE)
    if not any(STATUS_READING in str(text) for text in heard):
        failures.append(f'the new status was not announced (a change of the description; heard: {heard})')
    else:
        print(f"  client: the new status announced ({len(heard)} description changes heard)", flush=True)

    end = time.monotonic() + 30
    page = None
    while page is None and time.monotonic() < end:
        page = window(app, SECURITY_TITLE, "dialog")
        time.sleep(0.1)
    if page is None:
        raise SystemExit("the security page was not on the accessibility bus within 30 s of the probe")
    role, name, text = read(page)
    print(f"  client: security page: {role}, {name}, {text[:40]!r}...", flush=True)
    if "セキュリティ設定を行います" not in text:
        failures.append(f"the security page's description lacks its headline: {text!r}")
    print(f"  client: {len(answers)} questions answered, the slowest after {max(answers):.2f} s", flush=True)
    if failures:
        raise SystemExit("\n  ".join(failures))


# ---- the driver: bus, wizard, X input, the base's connection, the client started late ---

def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.split()


def window_of_title(wide, other_than=None):
    """A visible window of the program's title, a page (wide) or narrower."""
    for wid in xdotool("search", "--onlyvisible", "--name", f"^{TITLE}$"):
        geometry = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", wid) if "=" in line)
        if wid != other_than and "WIDTH" in geometry and (int(geometry["WIDTH"]) >= PAGE_WIDTH) == wide:
            return wid
    return None


def wait_for(seconds, what, look):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = look()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"{what} within {seconds} s")


class HeldBase:
    """The base on 127.0.0.1 as the wizard reaches it: the first connection is held,
    nothing passed either way, until release() (or HOLD_LIMIT); the others pass at once."""

    def __init__(self, port):
        self.base = ("127.0.0.1", port)
        self.released = threading.Event()
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def release(self):
        self.released.set()

    def accept(self):
        first = True
        while True:
            wizard, _ = self.listener.accept()
            threading.Thread(target=self.serve, args=(wizard, first), daemon=True).start()
            first = False

    def serve(self, wizard, held):
        if held:
            self.released.wait(HOLD_LIMIT)
        base = socket.create_connection(self.base)
        for src, dst in ((wizard, base), (base, wizard)):
            threading.Thread(target=self.copy, args=(src, dst), daemon=True).start()

    @staticmethod
    def copy(src, dst):
        try:
            while data := src.recv(4096):
                dst.sendall(data)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def driver(wizard):
    faulthandler.dump_traceback_later(float(os.environ.get("A11Y_LATE_LIMIT", "120")) - 10)
    base = HeldBase(int(os.environ["VARNOX_BASE_PORT"]))
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    env = dict(os.environ, VARNOX_BASE_PORT=str(base.port))
    env.pop("NO_AT_BRIDGE", None)
    # The accessibility bus is there once its launcher owns its name on the session bus.
    subprocess.run(["gdbus", "wait", "--session", "--timeout", "60", "org.a11y.Bus"], check=True)
    program = reader = None
    try:
        program = subprocess.Popen(wizard, env=env)
        page = wait_for(30, "no start page", lambda: window_of_title(True))
        # The start-up's busy window gone (it is the same size as the probe's), the page
        # taking the keys.
        wait_for(10, "the start page did not get the keyboard focus alone",
                 lambda: xdotool("getwindowfocus", "-f") == [page] and window_of_title(False) is None)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait_for(10, "no busy window", lambda: window_of_title(False, page))
        reader = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--client"], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        for line in reader.stdout:
            if line.strip() == READY:
                base.release()
            else:
                print(line, end="", flush=True)
        code = reader.wait(10)
    finally:
        for p in (reader, program):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        bus.terminate()
        bus.wait()
    if code != 0:
        print("the screen reader started during the probe: failed (above)")
        sys.exit(1)


def main():
    if sys.argv[1:] == ["--client"]:
        client()
    else:
        driver(sys.argv[sys.argv.index("--") + 1:])


if __name__ == "__main__":
    main()
