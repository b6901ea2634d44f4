"""Additions: Ctrl+Shift+C puts the left pane's selected files on the desktop's clipboard as
text (a path a line) and as a list of file URIs that keeps a name's bytes; Ctrl+Shift+V with
nothing selected on the right puts the right pane's folder there. Read back by another X
client (xclip), as a paste into another program would."""

import os
import urllib.parse

from torvi_e2e import ScenarioError

RAW = b"caf\xe9.txt"  # not UTF-8


def clipboard(s, target):
    def read():
        r = s.x("xclip", "-selection", "clipboard", "-t", target, "-o", check=False)
        return r or None
    return s.wait_until(read, f"the clipboard's {target}")


def run(s):
    s.make_files({"a b.txt": b"alpha", os.fsdecode(RAW): b"bravo"})
    s.start_main()
    folder = s.wait_probe(lambda st: st["left"]["dir"], "the left pane's folder")["left"]["dir"]

    s.key("F5")
    s.wait_focus("File1")
    s.key("Home", "shift+End")
    s.wait_probe(lambda st: len(st["left"]["selected"]) == 2, "both files selected")
    s.key("ctrl+shift+c")
    uris = s.wait_until(
        lambda: (lambda u: u if u.count("file://") == 2 else None)(
            s.x("xclip", "-selection", "clipboard", "-t", "text/uri-list", "-o", check=False)),
        "two URIs on the clipboard")
    lines = [line for line in uris.replace("\r\n", "\n").split("\n") if line]
    got = [urllib.parse.unquote_to_bytes(line[len("file://"):]) for line in lines]
    want = [os.fsencode(folder) + b"/a b.txt", os.fsencode(folder) + b"/" + RAW]
    if got != want:
        raise ScenarioError(f"uri-list {uris!r}")
    if "%20" not in lines[0] or "%E9" not in lines[1].upper():
        raise ScenarioError(f"uri-list not percent-encoded: {uris!r}")
    text = clipboard(s, "UTF8_STRING")
    if text.split("\n")[0] != folder + "/a b.txt" or len(text.split("\n")) != 2:
        raise ScenarioError(f"text {text!r}")

    s.key("shift+F5")
    s.wait_focus("File2")
    s.wait_probe(lambda st: st["right"]["selected"] == [], "nothing selected on the right")
    s.key("ctrl+shift+v")
    s.wait_until(lambda: clipboard(s, "UTF8_STRING") == folder, "the right pane's folder copied")
    s.close_main()
