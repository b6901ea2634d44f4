"""Additions: Ctrl+Shift+L takes the right pane to a typed folder, F6 moves the left pane's
files there (an existing name is told and kept), F8 moves a file to the trash after the
question (its .trashinfo checked, and moving it back gives its bytes), Shift+F10 opens the
right file list's popup."""

import re
import urllib.parse

from torvi_e2e import ScenarioError


def run(s):
    other = s.work / "other"
    s.make_files({"a.txt": b"alpha", "b.txt": b"bravo"})
    s.make_files({"b.txt": b"there"}, folder=other)
    s.start_main()

    s.key("ctrl+shift+l")
    s.wait_active("Ｒフォルダ指定")
    s.wait_focus("Text1")
    s.key("End")
    s.type("/other")
    s.key("Return")  # OK is the default button
    s.wait_probe(lambda st: st["right"]["dir"] == str(other), "the right pane in other")
    s.wait_no_window("Ｒフォルダ指定")

    s.key("F5")
    s.wait_focus("File1")
    s.key("Home", "shift+End")
    s.wait_probe(lambda st: st["left"]["selected"] == ["a.txt", "b.txt"], "both files selected")
    s.key("F6")
    box = s.wait_message("エラー")
    if box["text"] != "b.txtがディレクトリの中にあります":
        raise ScenarioError(f"message {box['text']!r}")
    s.key("Return")
    s.wait_until(lambda: (other / "a.txt").exists() and not (s.work / "a.txt").exists(),
                 "a.txt moved")
    if (other / "a.txt").read_bytes() != b"alpha" or (other / "b.txt").read_bytes() != b"there" \
            or (s.work / "b.txt").read_bytes() != b"bravo":
        raise ScenarioError("the move changed a file's bytes")
    s.wait_probe(lambda st: st["left"]["files"] == ["b.txt"]
                 and st["right"]["files"] == ["a.txt", "b.txt"], "both panes read again")

    s.wait_active("ファイル管理")
    s.key("F5")
    s.wait_focus("File1")
    # Home alone selects nothing when the list, read again, already made its one row current.
    s.key("Home", "space")
    s.wait_probe(lambda st: st["left"]["selected"] == ["b.txt"], "b.txt selected")
    s.key("F8")
    box = s.wait_message("ごみ箱へ移動")
    if box["text"] != str(s.work / "b.txt") + "をごみ箱へ移動します":
        raise ScenarioError(f"question {box['text']!r}")
    s.key("Left", "Return")  # Yes
    trash = s.home / ".local/share/Trash"
    s.wait_until(lambda: (trash / "files/b.txt").exists(), "b.txt in the trash")
    info = (trash / "info/b.txt.trashinfo").read_text()
    lines = info.splitlines()
    if lines[0] != "[Trash Info]" or not lines[1].startswith("Path="):
        raise ScenarioError(f"info file {info!r}")
    original = urllib.parse.unquote_to_bytes(lines[1][len("Path="):])
    if original != bytes(s.work.resolve() / "b.txt"):
        raise ScenarioError(f"original path {original!r}")
    if not re.fullmatch(r"DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d", lines[2]):
        raise ScenarioError(f"deletion date {lines[2]!r}")
    if (s.work / "b.txt").exists():
        raise ScenarioError("b.txt still in its folder")
    # Restored as the desktop would: moved back to the path the info file names.
    (trash / "files/b.txt").rename(original.decode())
    if (s.work / "b.txt").read_bytes() != b"bravo":
        raise ScenarioError("the restored file differs")

    s.key("shift+F5")
    s.wait_focus("File2")
    s.key("Home")
    s.key("shift+F10")
    s.wait_probe(lambda st: any(w["name"] == "mrfile" for w in st["windows"]),
                 "the right file popup open")
    s.shot("popup-from-keyboard")
    s.key("Escape")
    s.wait_probe(lambda st: all(w["name"] != "mrfile" for w in st["windows"]), "the popup closed")
    s.close_main()
