# Cases of tests/win32e2e/run.sh (which sources this file and runs them by name): the
# program on a screen at 200 % (dpi_192) and with Windows' larger text setting
# (text_scale), and, for pictures only, at 150 % (dpi_144). Each sets the prefix's values
# for the wizard it starts and puts the prefix back to 96 DPI and no text scale when it is
# done, or when the run ends (run.sh's settings put them back at the start of a run too).
# shellcheck shell=bash

# The LOGO picture's place on every page, in the page's client area at 96 DPI.
scale_logo_x=476 scale_logo_y=4

# wine_scale DPI [PERCENT]: the screen's DPI and the text scale factor (none when not
# given) for the wine programs started next; wine reads both as a program starts. The
# values go in while the server runs (no start of wine for them alone), then every
# program ends (the desktop too keeps the scale it started with); the server keeps them.
wine_scale() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  if [ -n "${2:-}" ]; then
    wine reg add 'HKCU\Software\Microsoft\Accessibility' /v TextScaleFactor /t REG_DWORD /d "$2" /f >/dev/null 2>&1
  else
    wine reg delete 'HKCU\Software\Microsoft\Accessibility' /v TextScaleFactor /f >/dev/null 2>&1 || true
  fi
  stop_wine
}
scale_restore_hooked=""
scale_begin() {  # scale_begin DPI [PERCENT]
  [ -n "$scale_restore_hooked" ] || e2e_at_exit wine_scale 96
  scale_restore_hooked=1
  wine_scale "$@"
}

# scale_page_size WINDOW WIDTH HEIGHT WHAT: the window is a page whose client area is
# WIDTH x HEIGHT (wine's frame around it is a few pixels wide, its title bar under 60),
# in the middle of the screen, where the wizard puts its first page.
scale_page_size() {
  local X Y WIDTH HEIGHT SCREEN WINDOW screen_width screen_height
  eval "$(geometry "$1")"
  [ "$WIDTH" -ge "$2" ] && [ "$WIDTH" -le $(($2 + 20)) ] && [ "$HEIGHT" -ge "$3" ] && [ "$HEIGHT" -le $(($3 + 60)) ] ||
    fail "$4: the page's window is $WIDTH x $HEIGHT, for a client area of $2 x $3"
  read -r screen_width screen_height < <(xdotool getdisplaygeometry)
  local dx=$((2 * X + WIDTH - screen_width)) dy=$((2 * Y + HEIGHT - screen_height))
  [ "${dx#-}" -le 8 ] && [ "${dy#-}" -le 8 ] ||
    fail "$4: the page's window at ($X, $Y), $WIDTH x $HEIGHT, is not in the middle of the $screen_width x $screen_height screen"
}

# scale_picture_at WINDOW X Y BMP: the page shows BMP pixel for pixel with its top left
# corner at (X, Y) of the client area (E2E_PAGE_WIDTH x E2E_PAGE_HEIGHT, framed).
scale_picture_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW border top
  eval "$(geometry "$1")"
  border=$(((WIDTH - E2E_PAGE_WIDTH) / 2))
  top=$((HEIGHT - border - E2E_PAGE_HEIGHT))
  wait_still "$1" 10
  timeout 10 import -window "$1" -depth 8 "rgb:$work/scale.rgb" 2>/dev/null || fail "no picture of window $1"
  python3 - "$work/scale.rgb" "$WIDTH" $((border + $2)) $((top + $3)) "$4" <<'EOF'
import struct, sys
raw, width, x0, y0, bmp = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
screen = open(raw, "rb").read()
b = open(bmp, "rb").read()
offset = struct.unpack_from("<I", b, 10)[0]
w, h = struct.unpack_from("<ii", b, 18)
stride = (w * 3 + 3) & ~3
wrong = 0
for y in range(h):
    row = b[offset + (h - 1 - y) * stride:]
    at = ((y0 + y) * width + x0) * 3
    for x in range(w):
        blue, green, red = row[3 * x:3 * x + 3]
        if screen[at + 3 * x:at + 3 * x + 3] != bytes((red, green, blue)):
            wrong += 1
sys.exit(f"{wrong} of {w * h} pixels differ from {bmp}" if wrong else 0)
EOF
}

# The cancel question answered with Yes (its picture taken): the wizard ends with 0.
scale_cancel() {  # scale_cancel NAME PAGE
  local box code
  activate "$2"
  key Escape
  box=$(wait_window "$title" 20 small)
  activate "$box"
  shot "$box" "42-$1-cancel-question"
  key Return
  code=$(wait_exit "$1" 30)
  [ "$code" = 0 ] || fail "$1: the wizard ended with $code after Yes on the cancel question"
}

# ---- tests: a screen at 200 %, Windows' text size at 150 % ----------------------------------
# The page grows by both (the frame is the system's); at 2x the pictures drawn for 2x are
# shown as they are (the 1x ones blown up would differ).
test_dpi_192() { scale_case dpi-192 192; }
test_text_scale() { scale_case text-150 96 150; }
# Not among the default cases: the pictures at 150 % (run.sh --screenshots DIR dpi_144).
test_dpi_144() { scale_case dpi-144 144; }

# scale_case NAME DPI [PERCENT]: the start page at DPI and text scale PERCENT: its client
# area, the 2x logo where the layout is at exactly 2x, and, with a screenshot directory,
# pictures of the start page, the busy window, the line page and the cancel question.
scale_case() {
  local name=$1 dpi=$2 percent=${3:-100} w
  local factor=$((dpi * percent / 100))
  local saved_width=$E2E_PAGE_WIDTH saved_height=$E2E_PAGE_HEIGHT
  E2E_PAGE_WIDTH=$(((632 * factor + 48) / 96)) E2E_PAGE_HEIGHT=$(((423 * factor + 48) / 96))
  scale_begin "$dpi" ${3:+"$3"}
  start_sim "$name" --reply-delay-ms "${REPLY_DELAY_MS:-0}"
  start_wizard "$name"
  w=$(start_page)
  scale_page_size "$w" "$E2E_PAGE_WIDTH" "$E2E_PAGE_HEIGHT" "$name"
  pass "$name: the page's client area is $E2E_PAGE_WIDTH x $E2E_PAGE_HEIGHT, in the middle of the screen"
  if [ "$factor" = 192 ]; then
    scale_picture_at "$w" $(((scale_logo_x * factor + 48) / 96)) $(((scale_logo_y * factor + 48) / 96)) \
      resources/art/LOGO@2x.bmp || fail "$name: the logo is not the picture drawn at 2x"
    pass "$name: the logo drawn at 2x"
  fi
  shot "$w" "41-$name-start"
  if [ -n "$shots" ]; then
    key Return
    shot "$(wait_window "$title" 20 small)" "42-$name-busy-window"
    w=$(wait_active "$security" 60 page)
    type_text 'Secret12'
    key Return
    w=$(wait_active '接続回線の選択' 20 page)
    key alt+a
    shot "$w" "42-$name-line"
  fi
  scale_cancel "$name" "$w"
  stop_sim
  E2E_PAGE_WIDTH=$saved_width E2E_PAGE_HEIGHT=$saved_height
  wine_scale 96
}
