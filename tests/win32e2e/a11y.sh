# The wizard's windows as a screen reader reads them, page by page (sourced by run.sh,
# which provides the wine environment, the simulator and the helpers used here).
#
# On every window a11ywalk.exe lists the texts the windows give (WM_GETTEXT) and the
# name each edit, drop-down list and list box gets (the label before it in the window
# order, or the name the control gives itself). A page fails when an input has no name,
# when an input's name is not its label's, or when a caption drawn on it is not readable.

# The walk's last line says how it ended ("end: ..."); a walk without one was ended from
# outside it. Wine ends a program it cannot serve (a thread that cannot open the display)
# with 1 and says why only on its err channel, which is on for the walk.
a11y_walk() {  # a11y_walk NAME TITLE: the screen reader's view into $work/a11y-NAME.txt
  local out=$work/a11y-$1.txt rc=0 ended
  WINEDEBUG=-all,err+all wine "$win_bin/a11ywalk.exe" "$2" >"$out.raw" 2>&1 || rc=$?
  tr -d '\r' <"$out.raw" >"$out"
  ended=$(sed -n 's/^end: //p' "$out" | tail -n 1)
  [ -n "$ended" ] || fail "$1: a11ywalk ended with $rc without its end line: $(tail -n 3 "$out" | paste -sd ';' -) ($out)"
  [ "$rc" = 0 ] || fail "$1: $ended: $(grep -E '^(unnamed|misnamed|hiding|unanswered|went)' "$out" | paste -sd ';' -) (a11ywalk exit $rc, $out)"
}

# Every caption of the list is readable on the window (in a window's text; the lines of
# a text are joined by spaces); the place of each among the texts into a11y_places.
a11y_texts() {  # a11y_texts NAME CAPTION...
  local name=$1 caption at
  shift
  a11y_places=()
  local -a texts
  mapfile -t texts < <(sed -n 's/^text [^ ]* //p' "$work/a11y-$name.txt")
  for caption in "$@"; do
    at=0
    while [ "$at" -lt ${#texts[@]} ] && [[ ${texts[at]} != *"$caption"* ]]; do at=$((at + 1)); done
    [ "$at" -lt ${#texts[@]} ] || fail "$name: the caption '$caption' is not readable ($work/a11y-$name.txt)"
    a11y_places+=("$at")
  done
}
# Likewise, and read in the order given: the order of the window's texts, as a screen
# reader reads them.
a11y_reading_order() {  # a11y_reading_order NAME CAPTION...
  local name=$1 at last=-1
  a11y_texts "$@"
  for at in "${a11y_places[@]}"; do
    [ "$at" -gt "$last" ] || fail "$name: the captions are not read in the order of the page ($work/a11y-$name.txt)"
    last=$at
  done
}

# The window is read as a dialog (the role of its client object) whose description holds
# every text of the list (a glob each), in that order: what a screen reader reads after
# the title when the window appears.
a11y_dialog() {  # a11y_dialog NAME TEXT...
  local name=$1 out=$work/a11y-$1.txt description pattern=''
  shift
  grep -qx 'role dialog' "$out" || fail "$name: the window is not a dialog: $(grep '^role' "$out") ($out)"
  description=$(sed -n 's/^description //p' "$out")
  for text in "$@"; do pattern+="*$text"; done
  # shellcheck disable=SC2053  # the texts are patterns
  [[ $description == $pattern* ]] || fail "$name: the description '$description' lacks, in order: $* ($out)"
}

# What a screen reader is told of the wizard's windows while they change, heard by a
# WinEvent hook of its own (a11ywalk --events): into $work/a11y-events.txt.
a11y_listen() {  # a11y_listen SECONDS
  wine "$win_bin/a11ywalk.exe" --events "$1" >"$work/a11y-events.raw" 2>&1 &
  a11y_listener=$!
  local i
  for i in $(seq 100); do
    grep -q '^listening' "$work/a11y-events.raw" 2>/dev/null && return
    sleep 0.2
  done
  fail "the event listener did not start ($work/a11y-events.raw)"
}
a11y_heard() {  # a11y_heard: the events so far, in $work/a11y-events.txt
  tr -d '\r' <"$work/a11y-events.raw" >"$work/a11y-events.txt"
}
# The events, each a line's glob, were heard in this order (waiting a little for the
# listener to catch up).
a11y_events() {  # a11y_events LINE...
  local line at i try
  local -a heard
  for try in $(seq 50); do
    a11y_heard
    mapfile -t heard <"$work/a11y-events.txt"
    at=0
    for line in "$@"; do
      i=$at
      # shellcheck disable=SC2053  # the expected line is a pattern
      while [ "$i" -lt ${#heard[@]} ] && [[ ${heard[i]} != $line ]]; do i=$((i + 1)); done
      [ "$i" -lt ${#heard[@]} ] || break
      at=$((i + 1))
    done
    [ "$i" -lt ${#heard[@]} ] && return
    sleep 0.2
  done
  fail "not heard (after event $at): '$line' ($work/a11y-events.txt)"
}

# The inputs, from the top of the window down, and their names: "CLASS NAME" each, the
# name a glob pattern (a long explanation is given by its start).
a11y_inputs() {  # a11y_inputs NAME "CLASS NAME"...
  local name=$1 i=0 line
  shift
  local -a got
  mapfile -t got < <(sed -n 's/^input //p' "$work/a11y-$name.txt")
  [ ${#got[@]} = $# ] || fail "$name: ${#got[@]} named inputs, expected $#: $(printf '%s; ' "${got[@]}")"
  for line in "$@"; do
    # shellcheck disable=SC2053  # the expected name is a pattern
    [[ ${got[i]} == $line ]] || fail "$name: input $((i + 1)) is '${got[i]}', expected '$line'"
    i=$((i + 1))
  done
}

test_a11y() {
  # The prefix's values as a fresh one has them (no line, no dial-up choice stored by an
  # earlier case), so that the summary is the same whatever ran before.
  wine reg delete 'HKCU\Software\Orvan\VxStat\Values' /v AppInfo3 /f >/dev/null 2>&1 || true
  wine reg delete 'HKCU\Software\Orvan\KobalWL Utilities' /v Dialup /f >/dev/null 2>&1 || true
  # A new base: the security page asks for a password and a name.
  start_sim a11y
  start_wizard a11y
  local w code box
  w=$(start_page)
  a11y_walk start "$title"
  a11y_reading_order start 'VARNOXベース基本設定ウィザードを開始します' 'STEP 1/7' 'これから、お使いのVARNOXベースの基本設定を開始します。' \
    '次へ(&N) >' 'キャンセル'
  a11y_inputs start
  a11y_dialog start 'VARNOXベース基本設定ウィザードを開始します' 'STEP 1/7' 'これから、お使いのVARNOXベースの基本設定を開始します。'
  key Return
  w=$(wait_active "$security" 60)
  a11y_walk security "$security"
  a11y_reading_order security 'VARNOXベースのセキュリティ設定を行います' 'STEP 2/7' '管理者用パスワード(&W)' '装置名(&M)' '次へ(&N) >'
  a11y_inputs security 'Edit 管理者用パスワード(W)' 'Edit 装置名(M)'
  a11y_dialog security 'VARNOXベースのセキュリティ設定を行います' 'STEP 2/7'
  type_text Secret12
  key alt+m                        # the name's label takes the focus to its field
  type_text VxA11y
  key alt+n
  w=$(wait_active '接続回線の選択' 20)
  a11y_walk line '接続回線の選択'
  a11y_texts line 'STEP 3/7' 'ADSL接続(&A)' 'CATV接続(&C)' 'FTTH・光ファイバ接続(&F)' 'LAN接続(&L)'
  a11y_inputs line
  key alt+a alt+n
  w=$(wait_active 'VARNOXベースの動作モードの選択' 20)
  a11y_walk mode 'VARNOXベースの動作モードの選択'
  a11y_texts mode 'STEP 4/7' '内蔵ADSLモデムを使用する(&S)' '外付けADSLモデムを使用する(&O)'
  key alt+s alt+n
  w=$(wait_active '内蔵ADSLモデムのパラメータ設定' 20)
  a11y_walk adsl '内蔵ADSLモデムのパラメータ設定'
  a11y_texts adsl 'STEP 5/7' 'ご利用のADSL事業者(&D)' '設定名(&M)' '通信方式(動作モード)' 'PPPoA(&A)' 'PPPoE(&E)' \
    'カプセル化方式' 'PVCのVCI値(&C)' 'PVCのVPI値(&I)'
  a11y_inputs adsl 'ComboBox ご利用のADSL事業者(D)' 'Edit 設定名(M)' 'Edit PVCのVCI値(C)' 'Edit PVCのVPI値(I)'
  a11y_dialog adsl 'STEP 5/7'
  key Return
  w=$(wait_active '設定内容の登録' 20)
  a11y_walk confirmation '設定内容の登録'
  a11y_texts confirmation 'STEP 6/7' '実行(&S)'
  a11y_inputs confirmation 'Edit 設定内容をVARNOXベースに登録します。*'
  key Tab Tab   # past Cancel to the summary: its focus shown by the frame around it
  shot "$w" 26-a11y-summary-focused
  key alt+s
  wait_transcript "$work/a11y.transcript" 'sys name VxA11y' 30
  a11y_walk registering '設定内容の登録'
  a11y_texts registering 'STEP 6/7'
  a11y_inputs registering 'ListBox *STEP 6/7' 'msctls_progress32 *STEP 6/7'
  w=$(wait_active 'ベース基本設定ウィザード終了' 120)
  a11y_walk end 'ベース基本設定ウィザード終了'
  a11y_texts end '設定終了(&X)'
  key alt+x
  code=$(wait_exit a11y 30)
  stop_sim
  [ "$code" = 0 ] || fail "the wizard ended with $code after the finish button"

  # A base with a password, a little slow (the busy window stays up a few seconds): the
  # busy window, then the prompt before the registration.
  start_sim a11y-prompt --admin-password Admin99 --reply-delay-ms 1000
  start_wizard a11y-prompt
  w=$(start_page)
  a11y_listen 90
  key Return
  wait_window "$title" 20 small >/dev/null
  a11y_walk busy "$title"   # read while the base is asked: the program answers
  a11y_texts busy 'VARNOXにアクセスしています。'
  # A dialog described by its notice and status line, each new status spoken as it comes
  # (the name of the status line changes, a live region changes, so does the description).
  a11y_dialog busy 'VARNOXにアクセスしています。'
  wait_active "$security" 60 >/dev/null
  local told
  for told in 'namechange Static client' 'liveregion Static'; do
    a11y_events "event dialogstart $title" "event $told VARNOXの検索" "event $told 設定値の取得" \
      "event dialogstart $security"
  done
  a11y_events "event dialogstart $title" "event description $title: *設定値の取得"
  a11y_events "event dialogstart $title" "event dialogend $title"
  # Each status once: the same status set again is not said again.
  [ "$(grep -c '^event namechange Static client 設定値の取得$' "$work/a11y-events.txt")" = 1 ] ||
    fail "a status is said more than once ($work/a11y-events.txt)"
  key alt+n
  wait_active '接続回線の選択' 20 >/dev/null
  key alt+n
  wait_active 'VARNOXベースの動作モードの選択' 20 >/dev/null
  key alt+n
  w=$(wait_active '設定内容の登録' 20)
  key alt+s
  box=$(wait_window "$title" 20 small)
  activate "$box"
  a11y_walk prompt "$title"
  a11y_texts prompt 'パスワード(&P)' 'OK' 'キャンセル'
  a11y_inputs prompt 'Edit パスワード(P)'
  a11y_dialog prompt '?*'
  key Escape
  wait_gone "$box" 10
  cancel_with_yes a11y-prompt "$w"
  kill "$a11y_listener" 2>/dev/null || true
  wait "$a11y_listener" 2>/dev/null || true
  stop_sim
  pass "screen reader: every window a dialog described by its texts, every input named by its label, every caption readable, the busy window's status spoken"
}
