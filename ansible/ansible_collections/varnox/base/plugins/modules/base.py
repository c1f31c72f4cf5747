# -*- coding: utf-8 -*-
# Sets a VARNOX base station to a wanted state through the unattended runner.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: base
short_description: Set a VARNOX base station to a wanted state
description:
  - Runs the VARNOX set-up wizard's unattended runner C(vxsyswiz-cli) on the managed host
    with the wanted settings as its answers, given on the runner's standard input (no
    password on a command line or in a file).
  - The runner reads the base first and registers only when a setting differs
    (C(--if-changed)); a base that already holds the wanted settings is left alone, with
    no setting command and no restart sent.
  - In check mode the runner only plans (C(--plan)) and sends nothing that changes the base.
  - Options mirror the keys of the runner's answers file; an option left out leaves the
    wizard's page as it offers itself.
  - The base is named by I(address) and I(port), or by C(VARNOX_BASE_ADDRESS) and
    C(VARNOX_BASE_PORT) in the runner's environment, or by the device library's settings
    (C(QLNSYS.INI)); naming different bases in two places fails.
version_added: "1.0.0"
author:
  - VARNOX
options:
  address:
    description: The base's IPv4 address (answers key C(Address)).
    type: str
  port:
    description: The base's telnet port (answers key C(Port)).
    type: int
  password:
    description:
      - The new administrator password for a base that has none yet (answers key C(Password));
        letters and digits.
      - A base that has one keeps it; give that one as I(admin_password).
    type: str
  admin_password:
    description: The base's current administrator password (answers key C(AdminPassword)).
    type: str
  device_name:
    description: The device name (answers key C(DeviceName)); letters, digits, C(-) and C(_).
    type: str
  line:
    description: The line the base is connected to (answers key C(Line)).
    type: str
    choices: [adsl, catv, ftth, lan]
  internal_modem:
    description: With an ADSL line, whether the base's own modem is used (answers key C(InternalModem)).
    type: bool
  mode:
    description: Without the internal modem, PPPoE or local router (answers key C(Mode)).
    type: str
    choices: [pppoe, router]
  dialup:
    description: Whether the base dials up (answers key C(Dialup)).
    type: bool
  provider:
    description: A provider entry of the wizard's C(VARNOX.INI) (answers key C(Provider)).
    type: str
  atm_name:
    description: The internal modem's setting name (answers key C(AtmName)).
    type: str
  method:
    description: The internal modem's method (answers key C(Method)).
    type: str
    choices: [pppoe, pppoa]
  encapsulation:
    description: The internal modem's encapsulation (answers key C(Encapsulation)).
    type: str
    choices: [llc, vc]
  vci:
    description: The internal modem's VCI, 32 to 1023 (answers key C(VCI)).
    type: int
  vpi:
    description: The internal modem's VPI, 0 to 255 (answers key C(VPI)).
    type: int
  program_dir:
    description:
      - The directory the wizard treats as its own (its C(VARNOX.INI) with the service
        account and the provider entries, its report log).
      - Default the runner's own directory (C(/usr/libexec/vxsyswiz) when installed).
    type: path
  wait_for_base:
    description: Wait up to this many seconds for the base to answer (a base that is starting).
    type: int
  runner:
    description: The runner program, a path or a name looked up on the managed host's C(PATH).
    type: str
    default: vxsyswiz-cli
notes:
  - Values must be single lines without blanks at either end.
  - Passwords never appear in the results, the diff or the logs; a password that would
    change shows as C((set)).
  - Several bases can be set at once (one task per host); each run works on its own base.
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
requirements:
  - vxsyswiz-cli (package varnox-wizard) on the managed host
seealso:
  - module: varnox.base.base_info
"""

EXAMPLES = r"""
- name: Office base on its internal ADSL modem
  varnox.base.base:
    address: 192.0.2.10
    port: 23
    password: "{{ vault_base_password }}"
    admin_password: "{{ vault_base_password }}"
    device_name: Office-1
    line: adsl
    internal_modem: true
    dialup: false
    provider: eAccess PPPoE

- name: What would change (nothing is sent)
  varnox.base.base:
    address: 192.0.2.10
    admin_password: "{{ vault_base_password }}"
    device_name: Office-2
  check_mode: true
  diff: true
"""

RETURN = r"""
outcome:
  description: How the runner's run ended (C(registered), C(unchanged), C(changes) in check mode, C(refused), C(stopped), ...).
  returned: always
  type: str
  sample: registered
changes:
  description: The settings that differed, as the runner found them before it registered (or would register).
  returned: always
  type: list
  elements: dict
  sample: [{"setting": "device_name", "key": "DeviceName", "from": "VARNOX", "to": "Office-1"}]
base:
  description: The base's settings as read at the start of the run (the runner's C(base) event); absent when the base could not be read.
  returned: when the base was read
  type: dict
  sample: {"mode": "pppoe", "device_name": "Office-1", "modem": "internal", "admin_password_set": true}
target:
  description: The base the run worked on and who named it.
  returned: when the runner named it
  type: dict
  sample: {"address": "192.0.2.10", "port": "23", "source": "answers"}
step:
  description: Where the run stopped.
  returned: failure
  type: str
  sample: registration
code:
  description: Why the run was refused or stopped, a stable code of the runner (see its documentation).
  returned: failure
  type: str
  sample: admin-password-refused
key:
  description: The answers key whose value was refused, if one was.
  returned: failure
  type: str
  sample: AdminPassword
rc:
  description: The runner's exit code.
  returned: always
  type: int
  sample: 0
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.varnox.base.plugins.module_utils.runner import (
    AnswersError,
    answers_text,
    build_diff,
    changed_by,
    common_options,
    failure,
    parse_events,
    run,
    runner_args,
    summarize,
)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            common_options(),
            password=dict(type="str", no_log=True),
            admin_password=dict(type="str", no_log=True),
            device_name=dict(type="str"),
            line=dict(type="str", choices=["adsl", "catv", "ftth", "lan"]),
            internal_modem=dict(type="bool"),
            mode=dict(type="str", choices=["pppoe", "router"]),
            dialup=dict(type="bool"),
            provider=dict(type="str"),
            atm_name=dict(type="str"),
            method=dict(type="str", choices=["pppoe", "pppoa"]),
            encapsulation=dict(type="str", choices=["llc", "vc"]),
            vci=dict(type="int"),
            vpi=dict(type="int"),
        ),
        supports_check_mode=True,
    )
    params = module.params
    try:
        answers = answers_text(params)
    except AnswersError as e:
        module.fail_json(msg=str(e))

    runner = params["runner"]
    if "/" not in runner:
        runner = module.get_bin_path(runner, required=True)
    kind = "plan" if module.check_mode else "apply"
    args = runner_args(runner, kind, params["program_dir"], params["wait_for_base"])
    # The answers, passwords included, go through a pipe only.
    try:
        rc, stdout, stderr = run(args, answers)
    except OSError as e:
        module.fail_json(msg="cannot run %s: %s" % (runner, e))

    told = summarize(parse_events(stdout))
    report = dict(changes=told["changes"], rc=rc)
    for field in ("base", "target"):
        if told[field] is not None:
            report[field] = told[field]
    result = told["result"]
    changed = changed_by(result, kind)
    if changed is None:
        report.update(failure(result, rc, stderr))
        module.fail_json(**report)
    report["outcome"] = result.get("outcome")
    if module._diff:
        report["diff"] = build_diff(told["changes"])
    module.exit_json(changed=changed, **report)


if __name__ == "__main__":
    main()
