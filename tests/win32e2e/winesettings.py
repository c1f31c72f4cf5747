#!/usr/bin/env python3
"""Writes a registry file (UTF-16, as regedit reads it) for the test prefix: the Japanese
Windows fonts the wizard asks for mapped to the IPA fonts and the dialog fonts linked to
them, so that Japanese text renders; and windows drawn by wine with their own title bars
and borders, since the test display has no window manager; and a caret that does not
blink, so that a picture of a field with the focus shows it; and the screen at 96 DPI
without a text scale factor (scale.sh changes both for its cases). Usage: winesettings.py OUT.reg"""
import sys


def multi_sz(*items):
    data = "".join(item + "\0" for item in items) + "\0"
    raw = data.encode("utf-16-le")
    return "hex(7):" + ",".join("%02x" % b for b in raw)


lines = [
    "Windows Registry Editor Version 5.00",
    "",
    r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]",
    '"ＭＳ Ｐゴシック"="IPAPGothic"',
    '"ＭＳ ゴシック"="IPAGothic"',
    '"MS UI Gothic"="IPAPGothic"',
    '"MS PGothic"="IPAPGothic"',
    '"MS Gothic"="IPAGothic"',
    "",
    r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]",
]
for face in ("Tahoma", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Segoe UI"):
    lines.append('"%s"=%s' % (face, multi_sz("ipagp.ttf,IPAPGothic", "ipag.ttf,IPAGothic")))
lines += [
    "",
    r"[HKEY_CURRENT_USER\Software\Wine\X11 Driver]",
    '"Managed"="N"',
    '"Decorated"="N"',
    "",
    r"[HKEY_CURRENT_USER\Control Panel\Desktop]",
    '"CursorBlinkRate"="-1"',
    '"LogPixels"=dword:00000060',
    "",
    r"[HKEY_CURRENT_USER\Software\Microsoft\Accessibility]",
    '"TextScaleFactor"=-',
    "",
]
with open(sys.argv[1], "wb") as f:
    f.write(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))
