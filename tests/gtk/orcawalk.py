#!/usr/bin/python3
"""The wizard heard through a real screen reader: Orca, its speech read from its debug log.

Run inside a D-Bus session of its own (run.sh's orca case starts it with dbus-run-session
on a virtual display): starts the accessibility bus, Orca with its debug log, then the
wizard (the command after "--"), walks it by keyboard and checks, from the log's
"SPEECH OUTPUT" lines, what a screen-reader user hears:

- when a window appears: its title, then its headline and explanation (a page, the
  password prompt, a message box), or its notice and status (the busy window);
- on each focus: the control's label with it, also on the first visit of a field that
  holds text;
- in flat review (the numeric keypad): every caption the window shows;
- the busy window's status as it changes, while the probe waits on a slow base;
- nothing said twice in a row, no stray progress value.

  orcawalk.py full|password -- WIZARD [ARGS...]
"""
import os
import re
import subprocess
import sys
import threading
import time
import tty

TITLE = "VARNOXベース基本設定ウィザード"

# What each window must say when it appears: its title and then (after the role) the
# start of its headline and of its explanation.
APPEARING = {
    "start": [TITLE, "VARNOXベース基本設定ウィザードを開始します", "これから、お使いのVARNOXベース"],
    "security": ["VARNOXベースのセキュリティ設定", "セキュリティ設定を行います", "お使いのVARNOX"],
    "line": ["接続回線の選択", "お使いのインターネット接続回線を選択してください。"],
    "mode": ["VARNOXベースの動作モードの選択", "動作モードを選択します。"],
    "adsl": ["内蔵ADSLモデムのパラメータ設定", "内蔵ADSLモデムの各種パラメータを設定します。"],
    "confirmation": ["設定内容の登録", "とシステムに登録します", "設定内容を"],
    "end": ["ベース基本設定ウィザード終了", "設定が終了しました"],
    "prompt": [TITLE, "管理者用パスワードの入力が必要です。"],
    "refused prompt": [TITLE, "受け付けませんでした。"],
    "busy": ["VARNOXにアクセスしています。"],
    "message": [TITLE],
}
# Spoken on each focus, in order, as Tab goes round (the first is the focus the window
# opens with): each control's name, a field's with its label.
FOCUS_ROUND = {
    "start": ["次へ(N) >", "キャンセル", "次へ(N) >"],
    "security": ["管理者用パスワード(W)", "装置名(M)", "< 戻る(P)", "次へ(N) >"],
    "adsl": ["ご利用のADSL事業者(D)", "設定名(M)", "PPPo", "カプセル化方式", "PVCのVCI値(C)",
             "PVCのVPI値(I)"],
    "prompt": ["パスワード(P)", "OK", "キャンセル"],
}
# Every caption each window shows, reached in flat review.
REVIEWED = {
    "start": ["VARNOXベース基本設定ウィザードを開始します", "これから", "STEP 1/7", "次へ(N) >", "キャンセル"],
    "line": ["接続回線の選択", "お使いのインターネット接続回線", "STEP 3/7", "ADSL接続(A)", "CATV接続(C)",
             "FTTH・光ファイバ接続(F)", "LAN接続(L)", "各ケーブルTV会社", "社内LAN", "< 戻る(P)",
             "次へ(N) >", "キャンセル"],
    "mode": ["動作モードの選択", "STEP 4/7", "内蔵ADSLモデムを使用する(S)", "外付けADSLモデムを使用する(O)",
             "次へ(N) >"],
    "end": ["設定が終了しました", "STEP 7/7", "設定終了(X)"],
    "prompt": ["管理者用パスワードの入力が必要です。", "パスワード(P)", "OK", "キャンセル"],
}
BUSY_STATUS = "設定値の取得"

failures = []


def fail(window, text):
    failures.append(f"{window}: {text}")
    print(f"  FAIL {window}: {text}", flush=True)


class Speech:
    """Orca's spoken output, read from its debug log."""

    LINE = re.compile(r"SPEECH OUTPUT: '(.*?)'\s?(?:\[?\{|voice=)", re.S)

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def _text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def since_mark(self):
        return [m.group(1).strip() for m in self.LINE.finditer(self._text(), self.mark)]

    def set_mark(self):
        self.mark = len(self._text())

    def log_since_mark(self):
        return self._text()[self.mark:]

    def wait_for(self, texts, seconds):
        """Waits until every text has been spoken since the mark; returns the utterances."""
        end = time.monotonic() + seconds
        while True:
            said = self.since_mark()
            joined = "\n".join(said)
            if all(t in joined for t in texts) or time.monotonic() > end:
                return said
            time.sleep(0.2)

    def quiet(self, seconds=1.0, longest=8.0):
        """Waits until nothing new has been logged for a while."""
        end = time.monotonic() + longest
        size = -1
        while time.monotonic() < end:
            now = os.path.getsize(self.path) if os.path.exists(self.path) else 0
            if now == size:
                return
            size = now
            time.sleep(seconds)


def log_through_terminal(path):
    """A terminal for Orca to write its debug log to, copied into path as it comes: Orca
    writes to a file in blocks and to a terminal line by line, and the walk reads each
    line as it is said."""
    master, slave = os.openpty()
    tty.setraw(slave)  # the lines as written, no carriage returns added
    out = open(path, "wb")

    def copy():
        while True:
            try:
                data = os.read(master, 65536)
            except OSError:
                break
            if not data:
                break
            out.write(data)
            out.flush()
        out.close()

    threading.Thread(target=copy, daemon=True).start()
    return os.ttyname(slave)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def window_shown(title, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return
        time.sleep(0.2)
    raise SystemExit(f'no window "{title}" within {seconds} s')


def check_appearing(speech, name, seconds=20, focus=None):
    want = APPEARING[name]
    said = speech.wait_for(want + ([focus] if focus else []), seconds)
    joined = "\n".join(said)
    for text in want:
        if text not in joined:
            fail(name, f'"{text}" was not spoken when the window appeared (heard: {said})')
    check_no_repeats(name, said)
    print(f"  {name} appearing: {' | '.join(said)[:300]}", flush=True)
    return said


def check_no_repeats(name, said):
    # The same sentence twice in a row (a message box's text read as its label and again
    # as its description).
    for a, b in zip(said, said[1:]):
        if a == b and len(a) > 3:
            fail(name, f'"{a}" was spoken twice')


def check_focus_round(speech, name, wanted):
    """Tab by Tab, each focus spoken with its name (the first is already spoken)."""
    speech.set_mark()
    for i, text in enumerate(wanted[1:], 2):
        speech.set_mark()
        key("Tab")
        said = speech.wait_for([text], 5)
        if not any(text in s for s in said):
            fail(name, f'focus {i}: "{text}" was not spoken (heard: {said})')
        check_no_repeats(name, said)


def check_first_focus(name, said, text):
    if not any(text in s for s in said):
        fail(name, f'the first focus "{text}" was not spoken (heard: {said})')


def check_review(speech, name):
    """Flat review from the top, line by line: every caption of the window is reached."""
    want = REVIEWED[name]
    speech.set_mark()
    key("KP_Up")  # flat review, at the line of the focus
    time.sleep(0.5)
    for _ in range(12):
        key("KP_Home")  # the line before, up to the first
        time.sleep(0.2)
    for _ in range(20):
        key("KP_Page_Up")  # the next line, down to the last
        time.sleep(0.2)
    speech.quiet(0.5, 5)
    said = speech.since_mark()
    log = speech.log_since_mark()
    joined = "\n".join(said)
    missing = [t for t in want if t not in joined]
    found = re.findall(r"FLAT REVIEW: (\d+) on-screen objects", log)
    if missing:
        fail(name, f"flat review does not reach {missing} ({found[-1] if found else '?'} on-screen objects)")
    print(f"  {name} review: {len(want) - len(missing)}/{len(want)} captions reached", flush=True)


def page(speech, name, title, seconds=30, focus=None):
    window_shown(title, seconds)
    said = check_appearing(speech, name, focus=focus)
    if focus:
        check_first_focus(name, said, focus)
    return said


def check_cancel_question(speech):
    """Escape brings the cancel question: its title and its question are spoken."""
    speech.set_mark()
    key("Escape")
    said = check_appearing(speech, "message")
    if len(said) < 3:
        fail("message", f"its question was not spoken (heard: {said})")
    speech.quiet()


def scenario_full(speech):
    page(speech, "start", TITLE, focus="次へ(N) >")
    speech.quiet()
    check_review(speech, "start")
    check_focus_round(speech, "start", FOCUS_ROUND["start"])
    speech.quiet()
    check_cancel_question(speech)
    key("n")
    speech.quiet()
    speech.set_mark()
    key("alt+n")
    # The busy window while the probe waits on a slow base: its notice, then its status.
    said = speech.wait_for(APPEARING["busy"] + [BUSY_STATUS], 12)
    joined = "\n".join(said)
    for text in APPEARING["busy"]:
        if text not in joined:
            fail("busy", f'"{text}" was not spoken when the busy window appeared (heard: {said})')
    if BUSY_STATUS not in joined:
        fail("busy", f'its status "{BUSY_STATUS}" was not spoken (heard: {said})')
    print(f"  busy: {' | '.join(said)[:300]}", flush=True)
    page(speech, "security", "VARNOXベースのセキュリティ設定", 40, focus="管理者用パスワード(W)")
    speech.quiet()
    check_focus_round(speech, "security", FOCUS_ROUND["security"])
    key("alt+w")
    type_text("Secret12")
    key("Tab")
    type_text("VxBase-1")
    speech.quiet()
    speech.set_mark()
    key("Return")
    page(speech, "line", "接続回線の選択")
    speech.quiet()
    check_review(speech, "line")
    key("alt+a")
    speech.quiet()
    speech.set_mark()
    key("alt+n")
    page(speech, "mode", "VARNOXベースの動作モードの選択")
    speech.quiet()
    check_review(speech, "mode")
    key("alt+s")
    speech.quiet()
    speech.set_mark()
    key("alt+n")
    page(speech, "adsl", "内蔵ADSLモデムのパラメータ設定", focus="ご利用のADSL事業者(D)")
    speech.quiet()
    check_focus_round(speech, "adsl", FOCUS_ROUND["adsl"])
    speech.quiet()
    speech.set_mark()
    key("alt+d", "Return")
    said = page(speech, "confirmation", "設定内容の登録")
    # The progress bar, hidden until the registration runs, says nothing before.
    for s in said:
        if "percent" in s:
            fail("confirmation", f'a progress value was spoken ("{s}")')
    speech.quiet()
    speech.set_mark()
    key("alt+s")
    page(speech, "end", "ベース基本設定ウィザード終了", 90)
    speech.quiet()
    check_review(speech, "end")
    key("alt+x")


def scenario_password(speech):
    window_shown(TITLE, 30)
    speech.quiet()
    for title in ["VARNOXベースのセキュリティ設定", "接続回線の選択", "VARNOXベースの動作モードの選択",
                  "設定内容の登録"]:
        key("alt+n")
        window_shown(title, 30)
        speech.quiet()
    speech.set_mark()
    key("alt+s")
    said = check_appearing(speech, "prompt", focus="パスワード(P)")
    check_first_focus("prompt", said, "パスワード(P)")
    speech.quiet()
    check_review(speech, "prompt")
    check_focus_round(speech, "prompt", FOCUS_ROUND["prompt"])
    key("alt+p")
    type_text("Wrong99")
    speech.quiet()
    speech.set_mark()
    key("Return")
    check_appearing(speech, "refused prompt")
    speech.quiet()
    key("Escape")
    speech.quiet()
    check_cancel_question(speech)
    key("Return")


def main():
    args = sys.argv[1:]
    scenario = {"full": scenario_full, "password": scenario_password}[args[0]]
    wizard = args[args.index("--") + 1:]
    log = os.path.abspath(f"orca-{args[0]}.log")
    prefs = os.path.abspath(f"orca-{args[0]}.prefs")
    os.makedirs(prefs, exist_ok=True)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)
    # The accessibility bus is there once its launcher owns its name on the session bus.
    subprocess.run(["gdbus", "wait", "--session", "--timeout", "60", "org.a11y.Bus"], check=True)
    orca = subprocess.Popen(["orca", "--debug-file", log_through_terminal(log), "-u", prefs], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = None
    speech = Speech(log)
    try:
        # A few seconds on a quiet machine; far longer when builds share it.
        if "Screen reader on." not in "".join(speech.wait_for(["Screen reader on."], 90)):
            raise SystemExit("Orca did not start within 90 s")
        speech.set_mark()
        program = subprocess.Popen(wizard, env=env)
        scenario(speech)
        code = program.wait(30)
        if code != 0:
            failures.append(f"the wizard ended with {code}")
    finally:
        for p in (program, orca):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        bus.terminate()
        bus.wait()
    if failures:
        print(f"what Orca said is in {log}")
        print("screen-reader walk failed:", *failures, sep="\n  ")
        sys.exit(1)


if __name__ == "__main__":
    main()
