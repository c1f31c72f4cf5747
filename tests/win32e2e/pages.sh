# Cases of tests/win32e2e/run.sh (which sources this file and runs them by name) about
# the windows themselves: the end page closed by Alt+F4, the busy window clicked behind,
# a page too large for the screen, the prompt asked again after a refused password.
# shellcheck shell=bash

# From the start page of a base with the administrator password Admin99 to the password
# prompt, choosing CATV (line type 1) on the way; prints the prompt.
pages_to_prompt() {  # pages_to_prompt NAME
  local box
  start_page >/dev/null
  key Return
  wait_active "$security" 60 >/dev/null
  key alt+n
  wait_active '接続回線の選択' 20 >/dev/null
  key alt+c
  key alt+n
  wait_active 'VARNOXベースの動作モードの選択' 20 >/dev/null
  key alt+n
  wait_active '設定内容の登録' 20 >/dev/null
  key alt+s
  box=$(wait_window "$title" 20 small)
  activate "$box"
  echo "$box"
}

# ---- test: Alt+F4 on the end page finishes the run --------------------------------------------
# The base has saved when the end page shows: closing it records the finish and the line
# type as the finish button does, with no question.
test_end_close() {
  wine reg delete 'HKCU\Software\Orvan\VxStat\Values' /v Progress3 /f >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Orvan\VxStat\Values' /v AppInfo3 /f >/dev/null 2>&1 || true
  start_sim endclose --admin-password Admin99
  start_wizard endclose
  local box w code
  box=$(pages_to_prompt endclose)
  type_text 'Admin99'
  key Return
  w=$(wait_active 'ベース基本設定ウィザード終了' 120)
  key alt+F4
  poll_for 30 test -f "$work/endclose.rc" ||
    fail "Alt+F4 on the end page did not end the wizard$([ -z "$(small_window)" ] || echo ': a question came up')"
  code=$(cat "$work/endclose.rc")
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after Alt+F4 on the end page"
  [ "$(reg_dword 'HKCU\Software\Orvan\VxStat\Values' Progress3)" = 0xffff ] || fail "no finish (progress 65535) stored"
  [ "$(reg_dword 'HKCU\Software\Orvan\VxStat\Values' AppInfo3)" = 0x1 ] || fail "the line type (CATV) was not stored"
  pass "Alt+F4 on the end page: no question, the finish and the line type stored, exit 0"
}

# ---- test: the busy window stays above its page ---------------------------------------------
# busy_settled BUSY PAGE: true once the busy window has gone (busy_outcome=gone) or is
# below the page (busy_outcome=below).
busy_settled() {
  if ! window_shown "$1"; then
    busy_outcome=gone
    return 0
  fi
  python3 tests/e2e/stacking.py "$1" "$2"
  case $? in
    1) busy_outcome=below ;;
    *) return 1 ;;  # above, or a window not found this moment: the next look tells
  esac
}
test_busy_above() {
  # Every reply 1.5 s late: the probe keeps the busy window up several seconds.
  start_sim busy --reply-delay-ms 1500
  start_wizard busy
  local w busy busy_outcome=""
  w=$(start_page)
  key Return
  busy=$(wait_window "$title" 20 small)
  python3 tests/e2e/stacking.py "$busy" "$w" || fail "the busy window came up below the page"
  click_at "$w" 300 200   # the page's panel, beside the picture
  window_shown "$busy" || fail "the probe was over before the click: nothing was tested"
  # Watched until the busy window goes: a click taken during the probe shows by then,
  # and one held to the probe's end can no longer put the page above it.
  poll_for 60 busy_settled "$busy" "$w" || fail "the busy window was still up 60 s after the click"
  [ "$busy_outcome" = gone ] || fail "a click on the page put it above the busy window"
  cancel_with_yes busy "$(wait_window "$security" 60 page)"
  stop_sim
  pass "a click on the page during the probe: the busy window stays above it until it goes"
}

# ---- test: a page larger than the screen -------------------------------------------------------
# At 144 DPI with the text at 225 % a page would be 2133 x 1428 pixels and more with its
# frame, wider than the 2048 x 1536 screen: it is drawn smaller, whole on the screen.
test_too_large() {
  scale_begin 144 225
  start_sim large
  start_wizard large
  local w saved_width=$E2E_PAGE_WIDTH
  # Wider than the busy window (some 1080 pixels at this scale), narrower than the page
  # drawn small enough to fit.
  E2E_PAGE_WIDTH=1500
  w=$(wait_window "$title" 60 page)
  wait_placed "$w"
  inside_screen "$w" || fail "the start page at 144 DPI and 225 % is $(window_rect "$w"), not on the screen"
  pass "144 DPI, text 225 %: the start page ($(window_rect "$w")) whole on the screen"
  shot "$w" 43-dpi-144-text-225-start
  # The screen's top left edge is a fair place for the title bar: a click there activates.
  cancel_with_yes large "$w"
  stop_sim
  E2E_PAGE_WIDTH=$saved_width
  wine_scale 96
}

# ---- test: the prompt asked again after a refused password -------------------------------------
# It says that the base refused the password, to the eye and to a screen reader.
test_refused_password() {
  start_sim refused --admin-password Admin99
  start_wizard refused
  local box w
  box=$(pages_to_prompt refused)
  a11y_walk prompt-first "$title"
  ! grep -q '受け付けませんでした' "$work/a11y-prompt-first.txt" || fail "the first prompt already says the password was refused"
  type_text 'Wrong99'
  key Return
  wait_gone "$box" 20
  box=$(wait_window "$title" 30 small)
  activate "$box"
  shot "$box" 15-password-refused
  a11y_walk prompt-refused "$title"
  a11y_texts prompt-refused 'VARNOXがパスワードを 受け付けませんでした。' 'パスワード(&P)' 'OK' 'キャンセル'
  a11y_inputs prompt-refused 'Edit パスワード(P)'
  key Escape
  wait_gone "$box" 10
  w=$(wait_window '設定内容の登録' 10 page)
  cancel_with_yes refused "$w"
  stop_sim
  pass "a refused password: the prompt asked again says so, and a screen reader reads it"
}
