# -*- coding: utf-8 -*-
# Reads a VARNOX base station's settings through the unattended runner.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: base_info
short_description: Read a VARNOX base station's settings
description:
  - Runs the VARNOX set-up wizard's unattended runner C(vxsyswiz-cli --inspect) on the
    managed host and returns what it read from the base. Changes nothing on the base.
  - The base is named by I(address) and I(port) (given to the runner on its standard
    input), or by C(VARNOX_BASE_ADDRESS) and C(VARNOX_BASE_PORT) in the runner's
    environment, or by the device library's settings (C(QLNSYS.INI)).
version_added: "1.0.0"
author:
  - VARNOX
options:
  address:
    description: The base's IPv4 address.
    type: str
  port:
    description: The base's telnet port.
    type: int
  program_dir:
    description:
      - The directory the wizard treats as its own (its C(VARNOX.INI) with the service account).
      - Default the runner's own directory (C(/usr/libexec/vxsyswiz) when installed).
    type: path
  wait_for_base:
    description: Wait up to this many seconds for the base to answer.
    type: int
  runner:
    description: The runner program, a path or a name looked up on the managed host's C(PATH).
    type: str
    default: vxsyswiz-cli
attributes:
  check_mode:
    support: full
  diff_mode:
    support: none
requirements:
  - vxsyswiz-cli (package varnox-wizard) on the managed host
seealso:
  - module: varnox.base.base
"""

EXAMPLES = r"""
- name: Read the base
  varnox.base.base_info:
    address: 192.0.2.10
    port: 23
  register: office

- name: Show its device name
  ansible.builtin.debug:
    msg: "{{ office.base.device_name }} runs in {{ office.base.mode }} mode"
"""

RETURN = r"""
base:
  description:
    - The settings the runner read (its C(base) event without C(type)); the fields the
      runner's event format documents, e.g. C(mode), C(device_name), C(modem),
      C(modem_mode), C(modem_id), C(line_state), C(admin_password_set), and in later
      runners C(wan_mode), C(pppoe_hub), C(pppoe_change), C(modem_use), C(atm).
  returned: success
  type: dict
  sample: {"mode": "pppoe", "device_name": "Office-1", "modem": "internal", "modem_mode": "pppoe",
           "modem_id": "VXR27PL ADSL MODEM Ver1.20", "line_state": "in-sync", "admin_password_set": true}
target:
  description: The base the run worked on and who named it.
  returned: when the runner named it
  type: dict
  sample: {"address": "192.0.2.10", "port": "23", "source": "answers"}
version:
  description: The runner's event format version and program version.
  returned: always
  type: dict
  sample: {"ui": "1.3", "program": "vxsyswiz-cli", "version": "1.0.0"}
code:
  description: Why the run was refused or stopped, a stable code of the runner.
  returned: failure
  type: str
  sample: base-unreachable
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.varnox.base.plugins.module_utils.runner import (
    AnswersError,
    answers_text,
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
        argument_spec=common_options(),
        supports_check_mode=True,
    )
    params = module.params
    naming = params["address"] is not None or params["port"] is not None
    try:
        answers = answers_text(params, ("address", "port")) if naming else None
    except AnswersError as e:
        module.fail_json(msg=str(e))

    runner = params["runner"]
    if "/" not in runner:
        runner = module.get_bin_path(runner, required=True)
    args = runner_args(runner, "inspect", params["program_dir"], params["wait_for_base"], answers=naming)
    try:
        rc, stdout, stderr = run(args, answers)
    except OSError as e:
        module.fail_json(msg="cannot run %s: %s" % (runner, e))

    told = summarize(parse_events(stdout))
    report = dict(rc=rc, version=told["version"])
    if told["target"] is not None:
        report["target"] = told["target"]
    result = told["result"]
    if changed_by(result, "inspect") is None or told["base"] is None:
        report.update(failure(result, rc, stderr))
        module.fail_json(**report)
    module.exit_json(changed=False, base=told["base"], **report)


if __name__ == "__main__":
    main()
