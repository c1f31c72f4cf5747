"""The varnox.base modules' own logic, without a base or Ansible: the answers written to
the runner, the runner's events read back, the diff and what a task reports.

    python3 -m unittest discover -s tests/ansible     (tests/ansible/run.sh runs it)
"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ansible"))

from ansible_collections.varnox.base.plugins.module_utils import runner  # noqa: E402

SECRETS = {"password": "NewPass1", "admin_password": "OldPass2"}


class AnswersTest(unittest.TestCase):
    def test_every_option_becomes_its_key_and_unset_ones_are_left_out(self):
        params = dict(SECRETS, address="127.0.0.1", port=2323, device_name="Office-1", line="adsl",
                      internal_modem=True, mode=None, dialup=False, provider="eAccess PPPoE",
                      atm_name="My ATM", method="pppoe", encapsulation="llc", vci=32, vpi=0,
                      program_dir="/opt/x", runner="vxsyswiz-cli")
        self.assertEqual(runner.answers_text(params), "\n".join([
            "[Answers]", "Address=127.0.0.1", "Port=2323", "Password=NewPass1", "DeviceName=Office-1",
            "Line=adsl", "InternalModem=yes", "Dialup=no", "Provider=eAccess PPPoE", "AtmName=My ATM",
            "Method=pppoe", "Encapsulation=llc", "VCI=32", "VPI=0", "AdminPassword=OldPass2"]) + "\n")
        self.assertEqual(runner.answers_text({"device_name": ""}), "[Answers]\n")
        # base_info names the base only, even when it is handed more.
        self.assertEqual(runner.answers_text(dict(SECRETS, address="127.0.0.1", port=None), ("address", "port")),
                         "[Answers]\nAddress=127.0.0.1\n")

    def test_a_value_that_is_not_one_clean_line_is_refused_without_being_repeated(self):
        cases = [
            ("device_name", "Office\nSave=1"),
            ("atm_name", "ATM1\r"),
            ("password", "Pass\nword"),
            ("admin_password", "Pass\x00word"),
            ("provider", "\teAccess"),
            ("device_name", " Office"),
            ("atm_name", "ATM "),
        ]
        for option, value in cases:
            with self.subTest(option=option, value=value):
                with self.assertRaises(runner.AnswersError) as caught:
                    runner.answers_text({option: value})
                self.assertIn(option, str(caught.exception))
                self.assertNotIn(value.strip(), str(caught.exception))

    def test_the_runner_is_told_to_read_the_answers_from_standard_input_only(self):
        cases = [
            ("apply", dict(), ["--if-changed"]),
            ("plan", dict(program_dir="/srv/wizard", wait_for_base=30),
             ["--plan", "--program-dir", "/srv/wizard", "--wait-for-base", "30"]),
        ]
        for run, extra, tail in cases:
            with self.subTest(run=run):
                self.assertEqual(runner.runner_args("/usr/bin/vxsyswiz-cli", run, **extra),
                                 ["/usr/bin/vxsyswiz-cli", "--json", "--answers", "-"] + tail)
        self.assertEqual(runner.runner_args("vxsyswiz-cli", "inspect", answers=False),
                         ["vxsyswiz-cli", "--json", "--inspect"])


    def test_the_answers_reach_the_runner_on_its_standard_input_only(self):
        echo = ("import json, sys; print(json.dumps({'type': 'result', 'argv': sys.argv[1:], "
                "'stdin': sys.stdin.read()})); sys.exit(3)")
        answers = runner.answers_text(dict(SECRETS, device_name="Office-1"))
        rc, stdout, _ = runner.run([sys.executable, "-c", echo, "--answers", "-"], answers)
        got = json.loads(stdout)
        self.assertEqual((rc, got["stdin"], got["argv"]), (3, answers, ["--answers", "-"]))

    def test_a_runner_that_ends_without_reading_its_answers_still_gives_its_result(self):
        refuse = "print('{\"type\":\"result\",\"exit_code\":1,\"outcome\":\"already-running\"}')"
        rc, stdout, _ = runner.run([sys.executable, "-c", refuse], "[Answers]\n" + "; padding\n" * 200000)
        self.assertEqual(rc, 0)
        self.assertEqual(runner.summarize(runner.parse_events(stdout))["result"]["outcome"], "already-running")


PLAN = "\n".join([
    '{"type":"version","ui":"1.3","program":"vxsyswiz-cli","version":"1.0.0"}',
    '{"type":"target","address":"127.0.0.1","port":"2323","source":"answers"}',
    '{"type":"page","step":"start","headline":"\u958b\u59cb"}',
    '{"type":"base","mode":"local-router","device_name":"VARNOX","modem":"internal","admin_password_set":false,'
    '"atm":{"name":"ADSL","encapsulation":"llc","vci":32,"vpi":0},"future_field":1}',
    '{"type":"change","setting":"admin_password","key":"Password","to":"(set)"}',
    '{"type":"change","setting":"device_name","key":"DeviceName","from":"VARNOX","to":"Office-1"}',
    '{"type":"change","setting":"vci","key":"VCI","from":32,"to":35}',
    '{"type":"change","setting":"modem_use","from":"exclude","to":"include"}',
    '{"type":"future_event","x":1}',
    '{"type":"result","exit_code":0,"outcome":"changes","changes":4}',
]) + "\n"


class EventsTest(unittest.TestCase):
    def test_a_plan_is_read_into_base_changes_and_result(self):
        told = runner.summarize(runner.parse_events(PLAN))
        self.assertEqual(told["version"]["ui"], "1.3")
        self.assertEqual(told["target"], {"address": "127.0.0.1", "port": "2323", "source": "answers"})
        self.assertEqual(told["base"]["device_name"], "VARNOX")
        self.assertEqual(told["base"]["atm"]["vci"], 32)
        self.assertNotIn("type", told["base"])
        self.assertEqual([c["setting"] for c in told["changes"]], ["admin_password", "device_name", "vci", "modem_use"])
        self.assertEqual(told["result"], {"exit_code": 0, "outcome": "changes", "changes": 4})

    def test_a_cut_stream_has_no_result_and_junk_lines_are_skipped(self):
        cut = PLAN.split('{"type":"result"')[0] + '{"type":"res'
        told = runner.summarize(runner.parse_events("not json\n[1,2]\n" + cut))
        self.assertIsNone(told["result"])
        self.assertEqual(len(told["changes"]), 4)
        self.assertEqual(runner.failure(told["result"], 134, "vxsyswiz-cli: out of memory\n")["msg"],
                         "vxsyswiz-cli ended (exit 134) without a result: vxsyswiz-cli: out of memory")

    def test_a_password_change_never_carries_a_value(self):
        # Even a runner that wrongly sent one: the module keeps it out of what it returns.
        leaky = '{"type":"change","setting":"admin_password","key":"Password","from":"OldPass2","to":"NewPass1"}'
        told = runner.summarize(runner.parse_events(leaky))
        self.assertEqual(told["changes"], [{"setting": "admin_password", "key": "Password", "to": "(set)"}])
        self.assertEqual(runner.build_diff(told["changes"]), {"before": {}, "after": {"admin_password": "(set)"}})


class ReportTest(unittest.TestCase):
    def test_diff_holds_the_readable_settings_before_and_after(self):
        told = runner.summarize(runner.parse_events(PLAN))
        self.assertEqual(runner.build_diff(told["changes"]), {
            "before": {"device_name": "VARNOX", "vci": 32, "modem_use": "exclude"},
            "after": {"admin_password": "(set)", "device_name": "Office-1", "vci": 35, "modem_use": "include"},
        })
        self.assertEqual(runner.build_diff([]), {"before": {}, "after": {}})

    def test_changed_only_from_a_registration_or_a_plan_with_changes(self):
        cases = [  # run, result, changed (None: the task fails)
            ("apply", {"exit_code": 0, "outcome": "registered"}, True),
            ("apply", {"exit_code": 0, "outcome": "unchanged"}, False),
            ("apply", {"exit_code": 3, "outcome": "stopped", "code": "admin-password-refused"}, None),
            ("apply", {"exit_code": 2, "outcome": "refused", "code": "cannot-change"}, None),
            ("apply", {"exit_code": 1, "outcome": "already-running"}, None),
            ("apply", {"exit_code": 0, "outcome": "inspected"}, None),
            ("plan", {"exit_code": 0, "outcome": "changes", "changes": 2}, True),
            ("plan", {"exit_code": 0, "outcome": "unchanged"}, False),
            ("plan", {"exit_code": 0, "outcome": "registered"}, None),
            ("plan", {"exit_code": 2, "outcome": "refused", "code": "command-line-invalid"}, None),
            ("inspect", {"exit_code": 0, "outcome": "inspected"}, False),
            ("inspect", None, None),
        ]
        for run, result, changed in cases:
            with self.subTest(run=run, result=result):
                self.assertIs(runner.changed_by(result, run), changed)

    def test_a_failure_names_the_reason_step_code_and_key(self):
        stopped = {"exit_code": 3, "outcome": "stopped", "step": "registration",
                   "reason": "the base refused the administrator password (AdminPassword)",
                   "code": "admin-password-refused", "key": "AdminPassword"}
        self.assertEqual(runner.failure(stopped, 3), {
            "msg": "the base refused the administrator password (AdminPassword) "
                   "(outcome: stopped, step: registration, code: admin-password-refused, key: AdminPassword)",
            "outcome": "stopped", "step": "registration", "code": "admin-password-refused",
            "key": "AdminPassword", "rc": 3})
        refused = {"exit_code": 2, "outcome": "refused", "reason": "cannot change DeviceName on this base",
                   "code": "cannot-change", "key": "DeviceName"}
        self.assertEqual(runner.failure(refused, 2)["msg"],
                         "cannot change DeviceName on this base (outcome: refused, code: cannot-change, key: DeviceName)")


if __name__ == "__main__":
    unittest.main()
