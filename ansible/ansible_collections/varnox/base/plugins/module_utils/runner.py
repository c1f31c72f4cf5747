# -*- coding: utf-8 -*-
# The parts of the varnox.base modules that talk to the unattended runner
# (vxsyswiz-cli): the answers they write to its standard input, the JSON lines they
# read back (docs/runner-events.md), and what a task reports from them. Only run()
# starts a program; the rest can be checked without a base.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import subprocess

# Module options in the order of the answers file, with the answers key each one
# fills (docs/answers-example.ini).
ANSWER_KEYS = (
    ("address", "Address"),
    ("port", "Port"),
    ("password", "Password"),
    ("device_name", "DeviceName"),
    ("line", "Line"),
    ("internal_modem", "InternalModem"),
    ("mode", "Mode"),
    ("dialup", "Dialup"),
    ("provider", "Provider"),
    ("atm_name", "AtmName"),
    ("method", "Method"),
    ("encapsulation", "Encapsulation"),
    ("vci", "VCI"),
    ("vpi", "VPI"),
    ("admin_password", "AdminPassword"),
)

# Options whose values are secrets: never echoed, not even in an error message.

def common_options():
    """A fresh copy of the options both modules take: the base and how to run the runner."""
    return dict(
        address=dict(type="str"),
        port=dict(type="int"),
        program_dir=dict(type="path"),
        wait_for_base=dict(type="int"),
        runner=dict(type="str", default="vxsyswiz-cli"),
    )


SECRET_OPTIONS = frozenset(("password", "admin_password"))

# Settings whose values the runner never reports; a diff shows only that one is set.
SECRET_SETTINGS = frozenset(("admin_password",))
SET_MARK = "(set)"


class AnswersError(ValueError):
    """An option value the answers cannot carry; the text names the option only."""


def _answer_value(option, value):
    if isinstance(value, bool):
        return "yes" if value else "no"
    text = str(value)
    # One answers line per key: a line break would end the value and start another line
    # (a key of its own), and the runner trims blanks at both ends of a value.
    if any(ord(c) < 0x20 or ord(c) == 0x7F for c in text):
        raise AnswersError("%s must not contain a line break or another control character" % option)
    if text != text.strip(" "):
        raise AnswersError("%s must not start or end with a blank" % option)
    return text


def answers_text(params, options=None):
    """The [Answers] section for the options that are set (None and "" are left out).

    options: the option names to take from params (default: all of ANSWER_KEYS).
    Raises AnswersError when a value cannot be written as one answers line.
    """
    wanted = None if options is None else frozenset(options)
    lines = ["[Answers]"]
    for option, key in ANSWER_KEYS:
        if wanted is not None and option not in wanted:
            continue
        value = params.get(option)
        if value is None or value == "":
            continue
        lines.append("%s=%s" % (key, _answer_value(option, value)))
    return "\n".join(lines) + "\n"


def parse_events(stdout):
    """The runner's events, one JSON object a line. A line that is not a JSON object
    (the last one of a run that was killed while writing) is skipped."""
    events = []
    for line in stdout.splitlines():
        line = line.strip()
        if not line:
            continue
        try:
            event = json.loads(line)
        except ValueError:
            continue
        if isinstance(event, dict) and "type" in event:
            events.append(event)
    return events


def _first(events, kind):
    return next((e for e in events if e.get("type") == kind), None)


def _without_type(event):
    return None if event is None else dict((k, v) for k, v in event.items() if k != "type")


def scrub_change(event):
    """A change event as a task returns it: the value of a secret setting only as
    "(set)" and without its old value, whatever the event held."""
    change = _without_type(event)
    if change.get("setting") in SECRET_SETTINGS:
        change.pop("from", None)
        change["to"] = SET_MARK
    return change


def summarize(events):
    """What a run told: the version, target, base (the settings read), the changes
    (in order) and the result. result is None when the run ended without one."""
    return {
        "version": _without_type(_first(events, "version")),
        "target": _without_type(_first(events, "target")),
        "base": _without_type(_first(events, "base")),
        "changes": [scrub_change(e) for e in events if e.get("type") == "change"],
        "result": _without_type(next((e for e in reversed(events) if e.get("type") == "result"), None)),
    }


def build_diff(changes):
    """Ansible's diff (before/after) of the readable settings the changes touch."""
    before, after = {}, {}
    for change in changes:
        setting = change.get("setting")
        if not setting:
            continue
        if setting in SECRET_SETTINGS:
            after[setting] = SET_MARK
            continue
        if "from" in change:
            before[setting] = change["from"]
        if "to" in change:
            after[setting] = change["to"]
    return {"before": before, "after": after}


def failure(result, rc=None, stderr=""):
    """The fields of a failed task: msg (the runner's reason), outcome, step, code, key.

    result: the result event (without type), or None when the run gave none."""
    if result is None:
        reason = (stderr or "").strip().splitlines()
        msg = "vxsyswiz-cli ended (exit %s) without a result" % rc
        if reason:
            msg += ": " + reason[-1]
        return {"msg": msg, "outcome": None, "step": None, "code": None, "key": None, "rc": rc}
    reason = result.get("reason") or "vxsyswiz-cli ended with %s" % result.get("outcome")
    detail = ["outcome: %s" % result.get("outcome")]
    for field in ("step", "code", "key"):
        if result.get(field):
            detail.append("%s: %s" % (field, result[field]))
    return {
        "msg": "%s (%s)" % (reason, ", ".join(detail)),
        "outcome": result.get("outcome"),
        "step": result.get("step"),
        "code": result.get("code"),
        "key": result.get("key"),
        "rc": result.get("exit_code", rc),
    }


# What a result means for a task: changed (True/False), or None when the task fails.
_CHANGED_BY_OUTCOME = {
    # --if-changed: a registration ran, or nothing needed one.
    "apply": {"registered": True, "unchanged": False},
    # --plan: whether a registration would change something.
    "plan": {"changes": True, "unchanged": False},
    "inspect": {"inspected": False},
}


def changed_by(result, kind):
    """changed for a result of a run of this kind ("apply", "plan" or "inspect"), None
    for a failure."""
    if result is None or result.get("exit_code", 0) != 0:
        return None
    return _CHANGED_BY_OUTCOME[kind].get(result.get("outcome"))


def runner_args(runner, kind, program_dir=None, wait_for_base=None, answers=True):
    """The runner's command line; answers always come on standard input."""
    args = [runner, "--json"]
    if answers:
        args += ["--answers", "-"]
    args += {"apply": ["--if-changed"], "plan": ["--plan"], "inspect": ["--inspect"]}[kind]
    if program_dir:
        args += ["--program-dir", program_dir]
    if wait_for_base:
        args += ["--wait-for-base", str(int(wait_for_base))]
    return args


def run(args, answers):
    """Runs the runner with the answers (text or None) on its standard input, through a
    pipe only. (rc, stdout, stderr) as text. A runner that ends before it has read its
    standard input (a refused command line, another copy running) still gives its
    result: the broken pipe is not an error here."""
    process = subprocess.Popen(args, stdin=subprocess.PIPE if answers is not None else subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    stdout, stderr = process.communicate(None if answers is None else answers.encode("utf-8"))
    return (process.returncode, stdout.decode("utf-8", "replace"), stderr.decode("utf-8", "replace"))
