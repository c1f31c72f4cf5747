# The wizard on a Windows set to another language, sourced by run.sh (which provides the
# display, the program directory, the simulator and the helpers). Wine in the C locale
# (code page 1252, English) in a prefix of its own, made in that locale, since wine
# rewrites a prefix's font settings whenever the code page it runs with changes. The
# start page must look as it does in the Japanese prefix, label for label:
#   missing  the layouts' Japanese face names are not installed (a bare prefix): the
#            wizard takes its first fall-back instead of the face GDI thinks nearest;
#   latin    the names are mapped onto a face with Japanese glyphs only, as a system set
#            to another language may do: the fall-back draws "VARNOX" and "STEP 1/7"
#            where that face would show boxes.
# The Latin-less face is the proportional IPA face cut down to the characters from
# U+3000 on (fontTools).
# shellcheck shell=bash disable=SC2154  # root, work, prog, title: run.sh's

clocale_prefix=$root/build/wineprefix-clocale
clocale_env=(LC_ALL=C LANG=C LANGUAGE= WINEPREFIX="$clocale_prefix")
cwine() { env "${clocale_env[@]}" wine "$@"; }
cwineserver() { env "${clocale_env[@]}" wineserver "$@"; }
clocale_stop() { cwineserver -k 2>/dev/null || true; cwineserver -w 2>/dev/null || true; }

clocale_fonttools_python() {  # the first python with fontTools, if any
  local python
  for python in python3 /usr/bin/python3; do
    "$python" -c 'import fontTools' 2>/dev/null && { echo "$python"; return 0; }
  done
  return 0
}

# The prefix (clocale-prefix.sh; the test command makes it ahead of the suites).
clocale_make_prefix() {
  clocale_stop  # nothing left of an earlier run (a copy still holding the single-instance mutex)
  "$root/tests/win32e2e/clocale-prefix.sh" || fail "no wine prefix in the C locale"
  # The tests' settings (run.sh wrote them): frames drawn by wine, the caret still, and
  # the names mapped as in the tests' prefix, which each case below changes.
  cwine regedit /S "$(windows_path "$work/settings.reg")" >/dev/null 2>&1
}

clocale_make_latinless_face() {  # clocale_make_latinless_face PYTHON
  local fonts=$clocale_prefix/drive_c/windows/Fonts
  [ -f "$fonts/kanakanji.ttf" ] && return 0
  "$1" - /usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf "$fonts/kanakanji.ttf.part" <<'EOF'
import sys
from fontTools import subset
from fontTools.ttLib import TTFont

source, target = sys.argv[1:3]
font = TTFont(source)
options = subset.Options()
options.notdef_outline = True  # what a missing glyph draws, as the original has it
options.name_IDs = []
subsetter = subset.Subsetter(options)
subsetter.populate(unicodes=[c for c in font.getBestCmap() if c >= 0x3000])
subsetter.subset(font)
names = font["name"]
names.names = []
for name_id, text in ((1, "Kana Kanji Only"), (2, "Regular"), (3, "Kana Kanji Only"),
                      (4, "Kana Kanji Only"), (6, "KanaKanjiOnly")):
    names.setName(text, name_id, 3, 1, 0x409)
font.save(target)
EOF
  mv "$fonts/kanakanji.ttf.part" "$fonts/kanakanji.ttf"
}

# The Japanese face names (and their Latin ones) mapped onto FACE, or onto nothing. Wine
# reads a command line's Japanese in the C locale's code page: a registry file in UTF-16
# carries them unharmed.
clocale_replace_faces() {  # clocale_replace_faces [FACE]
  python3 - "$work/replacements.reg" "${1:-}" <<'EOF'
import sys

target, face = sys.argv[1:3]
key = r"HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements"
lines = ["Windows Registry Editor Version 5.00", "", "[-%s]" % key, ""]
if face:
    lines.append("[%s]" % key)
    for name in ("ＭＳ Ｐゴシック", "ＭＳ ゴシック", "MS PGothic", "MS Gothic", "MS UI Gothic"):
        lines.append('"%s"="%s"' % (name, face))
with open(target, "wb") as f:
    f.write(b"\xff\xfe" + "\r\n".join(lines + [""]).encode("utf-16-le"))
EOF
  cwine regedit /S "$(windows_path "$work/replacements.reg")" >/dev/null 2>&1
}

# The start page's client area, drawn and still, into FILE. The pointer is kept off the
# page, so that the hint bar shows what the keyboard focus gives.
clocale_page() {  # clocale_page WINDOW FILE
  # shellcheck disable=SC2034  # geometry sets them all
  local X Y WIDTH HEIGHT SCREEN WINDOW border top
  wait_still "$1" 20 3
  eval "$(geometry "$1")"
  border=$(((WIDTH - E2E_PAGE_WIDTH) / 2))
  top=$((HEIGHT - border - E2E_PAGE_HEIGHT))
  timeout 10 import -window "$1" -crop "${E2E_PAGE_WIDTH}x$E2E_PAGE_HEIGHT+$border+$top" +repage "$2" ||
    fail "no picture of window $1"
}

# The number of pixels in which two pictures differ.
clocale_differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

test_c_locale() {
  local python w case differ
  python=$(clocale_fonttools_python)
  xdotool mousemove 0 0
  start_sim clocale
  # The reference: the start page in the tests' Japanese prefix.
  start_wizard ja
  w=$(wait_window "$title" 60 page)
  clocale_page "$w" "$work/ja.png"
  stop_wine

  clocale_make_prefix
  e2e_at_exit clocale_stop
  e2e_show_on_failure "$work/c-*.out"
  for case in missing latin; do
    case $case in
      missing)
        clocale_replace_faces
        ;;
      latin)
        if [ -z "$python" ]; then
          echo "SKIPPED: c_locale latin: no python3 with fontTools (scripts/install-deps.sh installs it)"
          continue
        fi
        clocale_make_latinless_face "$python"
        clocale_replace_faces 'Kana Kanji Only'
        ;;
    esac
    start_program -C "$prog" "c-$case" env "${clocale_env[@]}" wine VxSysWiz.exe
    # The title's Japanese is not in the C locale's code page: X gets question marks.
    w=$(wait_window 'VARNOX[?]+' 60 page)
    clocale_page "$w" "$work/c-$case.png"
    [ "$case" != latin ] || shot "$w" 33-c-locale-start
    clocale_stop
    differ=$(clocale_differ "$work/ja.png" "$work/c-$case.png")
    [ "$differ" = 0 ] || {
      compare "$work/ja.png" "$work/c-$case.png" "$work/c-$case.diff.png" 2>/dev/null || true
      fail "C locale, $case: the start page differs from the Japanese one in $differ pixels (c-$case.diff.png)"
    }
    pass "C locale, $case: the start page's labels as in the Japanese prefix"
  done
  stop_sim
}

# The unattended runner on the same system: its folder, its answers file and the
# program directory it takes from its own path are named in Japanese, which the C
# locale's code page (1252) cannot hold. It must take its command line and its path from
# Windows in UTF-16 (a program that took them in the ANSI code page would see question
# marks and find nothing). Wine gets the command line in UTF-8 from the C.UTF-8 locale;
# the prefix's code page stays 1252.
test_c_locale_runner() {
  local folder=$work/自動設定 answers code
  mkdir -p "$folder"
  cp "$win_bin/vxsyswiz-cli.exe" "$prog/QLNSYS.dll" "$prog/VxStat.dll" "$prog/VARNOX.INI" "$folder/"
  printf '[Answers]\r\n' >"$work/回答.ini"
  clocale_make_prefix
  e2e_at_exit clocale_stop
  start_sim clocale-runner
  # winepath in the C locale would turn the Japanese into question marks: Z: is /.
  answers="Z:${work//\//\\}\\回答.ini"
  code=0
  env "${clocale_env[@]}" LC_ALL=C.UTF-8 LANG=C.UTF-8 wine "$folder/vxsyswiz-cli.exe" --inspect --json \
    --answers "$answers" 2>"$work/c-runner.err" </dev/null | cat >"$work/c-runner.json" || code=$?
  stop_sim
  python3 - "$work/c-runner.json" <<'PY' || { cat "$work/c-runner.json" "$work/c-runner.err"; fail "C locale, runner: exit $code"; }
import json, sys
events = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
result = events[-1]
assert result["type"] == "result" and result["outcome"] == "inspected", result
assert any(e["type"] == "page" and e["headline"] == "VARNOXベース基本設定ウィザードを開始します" for e in events)
PY
  [ "$code" = 0 ] || fail "C locale, runner: exit $code"
  [ "$(logins "$work/clocale-runner.transcript")" = 'svc Admin svc' ] ||
    fail "C locale, runner: no login with the account of the Japanese folder's VARNOX.INI: $(logins "$work/clocale-runner.transcript")"
  # A refused answers file is named in its reason as it is called.
  printf '[Answers]\r\nBogus=1\r\n' >"$work/誤り.ini"
  env "${clocale_env[@]}" LC_ALL=C.UTF-8 LANG=C.UTF-8 wine "$folder/vxsyswiz-cli.exe" --inspect --json \
    --answers "Z:${work//\//\\}\\誤り.ini" 2>/dev/null </dev/null | cat >"$work/c-runner-refused.json" || true
  clocale_stop
  python3 - "$work/c-runner-refused.json" <<'PY' || { cat "$work/c-runner-refused.json"; fail "C locale, runner: the refusal does not name the answers file"; }
import json, sys
result = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8") if line.strip()][-1]
assert result["outcome"] == "refused" and "誤り.ini, line 2: unknown key" in result["reason"], result
PY
  pass "C locale, runner: vxsyswiz-cli.exe in a Japanese folder inspects the base with a Japanese answers file (JSON in UTF-8), and names a refused one"
}
