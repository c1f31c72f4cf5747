#!/usr/bin/python3
"""The wizard as a screen-reader user meets it: through the accessibility bus.

Run inside a D-Bus session of its own (run.sh starts it with dbus-run-session): starts the
accessibility bus, then the wizard (the command after "--"), leads it through its windows
with the keyboard and reads each one from the accessibility tree as a screen reader does:

- every text drawn on the window is exposed (a label, heading or status line with its
  text; nothing left as a bare drawing), and the texts of the table below are there;
- every input (field, list, drop-down, option, button, progress bar) has a name; fields,
  drop-downs, lists and progress bars are labelled by a label whose text is that name;
- an option group has exactly its shown options as members;
- a drop-down tells its chosen item; message boxes and the busy window are alerts, the
  password prompt a dialog;
- the busy window belongs to the page and is read while the probe waits on a slow base,
  the wizard answering each question quickly;
- Tab moves the focus round the window, one focused control at a time, each named, and
  the hint bar follows it.

  a11ywalk.py full|password -- WIZARD [ARGS...]
"""
import faulthandler
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

TITLE = "VARNOXベース基本設定ウィザード"
INPUT_ROLES = {
    "text", "password text", "entry", "combo box", "list", "table", "tree table", "progress bar",
    "push button", "toggle button", "radio button", "check box", "spin button",
}
# Inputs that a label names through a labelled-by relation.
LABELLED_ROLES = {"text", "password text", "entry", "combo box", "table", "tree table", "list", "progress bar"}
CAPTION_ROLES = {"label", "heading", "status bar", "push button", "radio button", "check box", "panel"}
UNEXPOSED_ROLES = {"drawing area", "unknown", "invalid"}

# What each window must show to a screen reader (texts as drawn, accelerators without "&").
EXPECTED = {
    "start": ["VARNOXベース基本設定ウィザードを開始します", "STEP 1/7", "次へ(N) >", "キャンセル"],
    "security": ["管理者用パスワード(W)", "装置名(M)", "STEP 2/7"],
    "line": ["ADSL接続(A)", "CATV接続(C)", "FTTH・光ファイバ接続(F)", "LAN接続(L)", "STEP 3/7"],
    "mode": ["内蔵ADSLモデムを使用する(S)", "外付けADSLモデムを使用する(O)", "STEP 4/7"],
    "adsl": ["ご利用のADSL事業者(D)", "設定名(M)", "通信方式(動作モード)", "カプセル化方式", "PVCのVCI値(C)",
             "PVCのVPI値(I)", "PPPoA(A)", "PPPoE(E)", "STEP 5/7"],
    "confirmation": ["実行(S)", "STEP 6/7"],
    "registering": ["STEP 6/7"],
    "end": ["設定終了(X)"],
    "prompt": ["パスワード(P)", "OK", "キャンセル"],
    # Asked again after the base refused the password: the prompt says so.
    "refused prompt": ["パスワード(P)", "受け付けませんでした。", "OK", "キャンセル"],
    "message": [],
}
ROLE_OF_WINDOW = {"message": "alert", "prompt": "dialog", "refused prompt": "dialog"}

failures = []
totals = {"captions": 0, "inputs": 0, "unnamed": 0}


def fail(window, text):
    failures.append(f"{window}: {text}")
    print(f"  FAIL {window}: {text}")


def pump(seconds):
    """Lets the bus deliver events for a while."""
    end = time.monotonic() + seconds
    ctx = GLib.MainContext.default()
    while time.monotonic() < end:
        if not ctx.iteration(False):
            time.sleep(0.01)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
    pump(0.4)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)
    pump(0.3)


def states(obj):
    try:
        return obj.getState()
    except Exception:
        return None


def showing(obj):
    s = states(obj)
    return s is not None and s.contains(pyatspi.STATE_SHOWING)


def walk(obj):
    """Every showing object below obj (obj included)."""
    if obj is None or not showing(obj):
        return
    yield obj
    for i in range(obj.childCount):
        try:
            child = obj.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child)


def relation_targets(obj, kind):
    out = []
    for relation in obj.getRelationSet():
        if relation.getRelationType() == kind:
            out += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return out


def find_app(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "vxsyswiz":
                # Nothing read from a cache (without the client's own main loop every
                # question goes to the wizard), but the states kept where the client
                # stores them: when the wizard announces new objects while a question is
                # out, the client files them from inside its wait and looks at their
                # states; with the states not kept, it asks the wizard for them right
                # there, re-entering its own bus connection, and hangs for good.
                app.set_cache_mask(Atspi.Cache.STATES)
                return app
        pump(0.2)
    raise SystemExit("the wizard did not appear on the accessibility bus")


def window(app, title, seconds, role=None, other_than=None):
    """The showing top-level window with this title (and role), waiting for it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            for i in range(app.childCount):
                w = app.getChildAtIndex(i)
                if w is None or w.name != title or not showing(w) or (other_than is not None and w == other_than):
                    continue
                if role is None or w.getRoleName() == role:
                    return w
        except GLib.Error:
            pass  # the program is busy between two looks at its messages
        pump(0.1)
    raise SystemExit(f'no window "{title}" ({role or "any role"}) within {seconds} s')


def gone(w, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not showing(w):
            return
        pump(0.1)
    raise SystemExit(f"window {w.name} still there after {seconds} s")


def check_window(name, w):
    """Reads one window as a screen reader would; returns its focusable inputs."""
    objects = list(walk(w))
    captions, inputs, unnamed = [], [], []
    want_role = ROLE_OF_WINDOW.get(name)
    if want_role and w.getRoleName() != want_role:
        fail(name, f"the window is a {w.getRoleName()}, not a {want_role}")
    for obj in objects:
        role, text = obj.getRoleName(), obj.name or ""
        if role in UNEXPOSED_ROLES:
            fail(name, f"a {role} that tells nothing, at {obj.queryComponent().getExtents(pyatspi.WINDOW_COORDS)}")
        if role in CAPTION_ROLES and text:
            captions.append(text)
        if role in INPUT_ROLES:
            inputs.append(obj)
            if not text.strip():
                unnamed.append(role)
                fail(name, f"an unnamed {role}")
                continue
        if role in LABELLED_ROLES:
            labels = relation_targets(obj, pyatspi.RELATION_LABELLED_BY)
            if not any(label.name == text for label in labels):
                fail(name, f'the {role} "{text}" is labelled by no label of that text')
        if role == "radio button":
            check_group(name, obj)
        if role == "combo box":
            check_combo(name, obj)
    for expected in EXPECTED.get(name, []):
        if not any(expected in caption for caption in captions):
            fail(name, f'"{expected}" is not exposed')
    if name == "message" and not any(o.getRoleName() == "label" and o.name for o in objects):
        fail(name, "the message box exposes no text")
    print(f"  {name}: {len(captions)} captions exposed, {len(inputs)} inputs, {len(unnamed)} unnamed")
    totals["captions"] += len(captions)
    totals["inputs"] += len(inputs)
    totals["unnamed"] += len(unnamed)
    return inputs


def check_group(name, option):
    members = relation_targets(option, pyatspi.RELATION_MEMBER_OF)
    parent = option.parent
    shown = [c for c in (parent.getChildAtIndex(i) for i in range(parent.childCount))
             if c is not None and c.getRoleName() == "radio button" and showing(c)]
    if len(members) != len(shown) or any(not showing(m) or not m.name for m in members):
        fail(name, f'the group of "{option.name}" has {len(members)} members, '
                   f"{sum(1 for m in members if showing(m) and m.name)} of them shown and named; "
                   f"{len(shown)} options are shown")


def check_combo(name, combo):
    try:
        chosen = combo.querySelection().getSelectedChild(0)
    except Exception:
        chosen = None
    if chosen is None or not chosen.name:
        fail(name, f'the drop-down "{combo.name}" tells no chosen item')


class FocusLog:
    """Focus events as the screen reader hears them."""

    def __init__(self):
        self.events = []
        self.listener = Atspi.EventListener.new(self.heard)

    # Listened to only while a Tab round needs it: the accessibility client takes events
    # in while it waits for an answer, and a focus event arriving during a question (a
    # window appearing) now and then locks the client up.
    def __enter__(self):
        self.events.clear()
        self.listener.register("object:state-changed:focused")
        return self

    def __exit__(self, *exc):
        self.listener.deregister("object:state-changed:focused")

    def heard(self, event):
        if event.detail1 == 1:
            self.events.append(event.source)


def status_text(w):
    for obj in walk(w):
        if obj.getRoleName() == "status bar":
            return obj.name or ""
    return None


def check_tab_cycle(name, w, log):
    """Tab goes round the window: each stop focused alone, named, the hint following."""
    with log:
        tab_round(name, w, log)


def tab_round(name, w, log):
    first = None
    hints = set()
    for step in range(25):
        log.events.clear()
        key("Tab")
        end = time.monotonic() + 2
        while not log.events and time.monotonic() < end:
            pump(0.05)
        if not log.events:
            fail(name, f"Tab {step + 1} brought no focus event")
            return
        focused = log.events[-1]
        if not focused.name:
            fail(name, f"Tab {step + 1} focused an unnamed {focused.getRoleName()}")
        lit = [o for o in walk(w) if states(o).contains(pyatspi.STATE_FOCUSED)]
        # The button inside a drop-down takes the focus outside the window's tree.
        if not lit and focused.getRoleName() == "toggle button" and states(focused).contains(pyatspi.STATE_FOCUSED):
            lit = [focused]
        if len(lit) != 1:
            fail(name, f"{len(lit)} focused controls after Tab {step + 1}")
        pump(0.2)
        hint = status_text(w)
        if hint is not None:
            hints.add(hint)
        if first is None:
            first = focused
        elif focused == first:
            break
    else:
        fail(name, "Tab never came back round")
    if status_text(w) is not None and len(hints) < 2:
        fail(name, "the hint bar did not follow the focus")


def scenario_full(app, log):
    w = window(app, TITLE, 30, "dialog")
    pump(1)
    check_window("start", w)
    check_tab_cycle("start", w, log)
    key("Escape")
    box = window(app, TITLE, 10, other_than=w)
    pump(0.5)
    check_window("message", box)
    key("n")
    gone(box, 5)
    pump(0.5)
    # Next: the probe runs (slow replies) behind the busy window, read while it waits.
    key("alt+n")
    check_busy(app, w)
    w = window(app, "VARNOXベースのセキュリティ設定", 30, "dialog")
    pump(1)
    check_window("security", w)
    check_tab_cycle("security", w, log)
    key("alt+w")
    type_text("Secret12")
    key("Tab")
    type_text("VxBase-1")
    key("Return")
    w = window(app, "接続回線の選択", 20, "dialog")
    pump(0.5)
    check_window("line", w)
    key("alt+a")
    check_tab_cycle("line", w, log)
    key("alt+n")
    w = window(app, "VARNOXベースの動作モードの選択", 20, "dialog")
    pump(0.5)
    key("alt+s")
    check_window("mode", w)
    check_tab_cycle("mode", w, log)
    key("alt+n")
    w = window(app, "内蔵ADSLモデムのパラメータ設定", 20, "dialog")
    pump(0.5)
    check_window("adsl", w)
    check_tab_cycle("adsl", w, log)
    check_combo_change(w)
    key("Return")
    w = window(app, "設定内容の登録", 20, "dialog")
    pump(0.5)
    check_window("confirmation", w)
    check_tab_cycle("confirmation", w, log)
    key("alt+s")
    end = time.monotonic() + 20
    while time.monotonic() < end and not any(o.getRoleName() == "progress bar" for o in walk(w)):
        pump(0.2)
    check_window("registering", w)
    w = window(app, "ベース基本設定ウィザード終了", 90, "dialog")
    pump(0.5)
    check_window("end", w)
    key("alt+x")


# While the probe waits on the base the wizard still answers, each question within this
# many seconds: it looks at its messages every 50 ms (also while the library logs in and
# in the pause after a close), and a question takes one to three such looks: about 0.15 s
# at most on a quiet machine, the rest is room for a loaded one. Looking every 200 ms, as
# the wizard once did, answers take 0.3-0.55 s and reading the busy window as below takes
# 10 s or more, against 1.3-4 s at 50 ms: the whole reading has a limit of its own.
BUSY_ANSWER_LIMIT = 0.4
BUSY_READ_LIMIT = 8.0


BUSY_QUESTIONS = 8


class BusyGone(Exception):
    pass


def check_busy(app, page):
    """The busy window while the probe waits on a slow base: the wizard answers question
    after question about it, it is an alert that belongs to the page, its notice is there."""
    busy = find_alert(app, page, 10)
    if busy is None:
        fail("busy", "no busy window (an alert) came up")
        return
    answers = []
    began = time.monotonic()
    try:
        for question in range(1, BUSY_QUESTIONS + 1):
            start = time.monotonic()
            children = busy.childCount
            took = time.monotonic() - start
            answers.append(took)
            if took > BUSY_ANSWER_LIMIT:
                fail("busy", f"question {question} was answered after {took:.2f} s")
            if children == 0:
                raise BusyGone("it is empty")
            pump(0.05)
        # Read as a screen reader reads a window, a question at a time.
        owners = relation_targets(busy, pyatspi.RELATION_SUBWINDOW_OF)
        texts = [o.name or "" for o in walk(busy) if o.getRoleName() in CAPTION_ROLES]
        if not showing(busy):
            raise BusyGone("it went while it was read")
    except (GLib.Error, BusyGone) as error:
        fail("busy", f"the busy window went before it was read ({error}): make the base slower")
        return
    read = time.monotonic() - began
    if read > BUSY_READ_LIMIT:
        fail("busy", f"reading it took {read:.1f} s")
    if page not in owners:
        fail("busy", "the busy window does not belong to the page")
    if not any("少しお待ちください" in t for t in texts):
        fail("busy", f"its notice is not exposed (texts: {texts})")
    print(f"  busy: {len(texts)} captions exposed, {BUSY_QUESTIONS} questions in a row answered, "
          f"after {' '.join(f'{t:.2f}' for t in answers)} s; read in {read:.1f} s")


def find_alert(app, page, seconds):
    """A shown alert of the program's title other than the page, waiting for it."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            windows = top_windows(app)
        except GLib.Error:
            windows = []
        for w in windows:
            try:
                if w != page and w.name == TITLE and w.getRoleName() == "alert" and showing(w):
                    return w
            except GLib.Error:
                continue  # a window that went while it was looked at
        pump(0.1)
    return None


def top_windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def check_combo_change(w):
    """A choice by the arrow keys is announced: the chosen item changes and is told."""
    combo = next(o for o in walk(w) if o.getRoleName() == "combo box")
    before = combo.querySelection().getSelectedChild(0).name
    heard = []
    listener = Atspi.EventListener.new(lambda e: heard.append(e.type))
    listener.register("object:selection-changed")
    key("alt+d")
    key("Down")
    pump(0.5)
    after = combo.querySelection().getSelectedChild(0).name
    listener.deregister("object:selection-changed")
    if after == before:
        fail("adsl", "the arrow key changed no chosen item")
    if not heard:
        fail("adsl", "the change of the drop-down was not announced")


def scenario_password(app, log):
    w = window(app, TITLE, 30, "dialog")
    pump(1)
    key("alt+n")
    w = window(app, "VARNOXベースのセキュリティ設定", 30, "dialog")
    pump(1)
    key("alt+n")
    window(app, "接続回線の選択", 20, "dialog")
    key("alt+n")
    window(app, "VARNOXベースの動作モードの選択", 20, "dialog")
    pump(0.5)
    key("alt+n")
    w = window(app, "設定内容の登録", 20, "dialog")
    key("alt+s")
    prompt = window(app, TITLE, 20, "dialog")
    pump(1)
    check_window("prompt", prompt)
    check_tab_cycle("prompt", prompt, log)
    # A wrong password: the base refuses it, and the prompt asked again tells so.
    type_text("Wrong99")
    key("Return")
    gone(prompt, 10)
    prompt = window(app, TITLE, 20, "dialog")
    pump(1)
    check_window("refused prompt", prompt)
    key("Escape")
    gone(prompt, 10)
    pump(0.5)
    key("Escape")
    box = window(app, TITLE, 10, other_than=w)
    pump(0.5)
    check_window("message", box)
    key("Return")


def main():
    args = sys.argv[1:]
    scenario = {"full": scenario_full, "password": scenario_password}[args[0]]
    wizard = args[args.index("--") + 1:]
    # The wizard answers while it processes its messages, which a wait on the base may
    # hold up for a while.
    Atspi.set_timeout(5000, 15000)
    # Where the walk stands, should it not end (run.sh ends it at its limit): a lock-up
    # inside the accessibility client shows in the stacks.
    faulthandler.dump_traceback_later(float(os.environ.get("A11Y_WALK_LIMIT", "240")) - 10)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)
    # The accessibility bus is there once its launcher owns its name on the session bus.
    subprocess.run(["gdbus", "wait", "--session", "--timeout", "60", "org.a11y.Bus"], check=True)
    program = None
    try:
        program = subprocess.Popen(wizard, env=env)
        app = find_app(30)
        log = FocusLog()
        try:
            scenario(app, log)
        except SystemExit:
            # The screen as it was, beside run.sh's own picture of the failure.
            subprocess.run(["import", "-window", "root", f"a11y-{args[0]}-failure.png"], check=False)
            raise
        code = program.wait(30)
        if code != 0:
            failures.append(f"the wizard ended with {code}")
    finally:
        if program and program.poll() is None:
            program.kill()
        bus.terminate()
        bus.wait()
    print(f"  {args[0]}: {totals['captions']} captions exposed, {totals['inputs']} inputs, "
          f"{totals['unnamed']} unnamed")
    if failures:
        print("accessibility walk failed:", *failures, sep="\n  ")
        sys.exit(1)


if __name__ == "__main__":
    main()
