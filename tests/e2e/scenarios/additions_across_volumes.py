"""Additions across two file systems: F6 moves a file from the start folder into a folder on
another volume (/dev/shm, a tmpfs), whole, and removes it at its source; Shift+F8 then moves
it into that volume's own trash (.Trash-UID at the volume's top, its info path relative to
the top), from which moving it back gives its bytes."""

import os
import shutil
import tempfile
import time
import urllib.parse
from pathlib import Path

from torvi_e2e import ScenarioError, Skip

OTHER_VOLUME = Path("/dev/shm")


def run(s):
    if not OTHER_VOLUME.is_dir() or not os.access(OTHER_VOLUME, os.W_OK) \
            or os.stat(OTHER_VOLUME).st_dev == os.stat(s.work.parent).st_dev:
        raise Skip(f"{OTHER_VOLUME} is not a writable file system apart from {s.work.parent}")
    far = Path(tempfile.mkdtemp(prefix="torvi-e2e-far-", dir=OTHER_VOLUME))
    trash = OTHER_VOLUME / f".Trash-{os.getuid()}"
    had_trash = trash.exists()
    try:
        cross(s, far, trash)
    finally:
        shutil.rmtree(far, ignore_errors=True)
        if not had_trash:
            shutil.rmtree(trash, ignore_errors=True)


def cross(s, far, trash):
    s.make_files({"a.txt": b"alpha" * 1000})
    s.start_main()

    s.key("ctrl+shift+l")
    s.wait_active("Ｒフォルダ指定")
    s.wait_focus("Text1")
    s.key("End", "shift+Home")
    s.type(str(far))
    # The completion's list comes a moment later from its own thread; when it shows, it
    # takes the first Return, and OK the next.
    time.sleep(1)
    if any(w["name"] == "" and w["class"] != "QTipLabel" for w in s.probe()["windows"]):
        s.key("Return")
        s.wait_probe(lambda st: all(w["name"] != "" for w in st["windows"]), "the list closed")
    text = s.control("Text1")["text"]
    if text != str(far):
        raise ScenarioError(f"the typed path became {text!r}")
    s.key("Return")
    s.wait_probe(lambda st: st["right"]["dir"] == str(far), "the right pane on the other volume")
    s.wait_no_window("Ｒフォルダ指定")

    s.key("F5")
    s.wait_focus("File1")
    s.key("Home", "space")
    s.wait_probe(lambda st: st["left"]["selected"] == ["a.txt"], "a.txt selected")
    s.key("F6")
    s.wait_until(lambda: (far / "a.txt").exists() and not (s.work / "a.txt").exists(),
                 "a.txt moved to the other volume")
    if (far / "a.txt").read_bytes() != b"alpha" * 1000:
        raise ScenarioError("the moved file differs")
    s.wait_probe(lambda st: st["left"]["files"] == [] and st["right"]["files"] == ["a.txt"],
                 "both panes read again")

    s.wait_active("ファイル管理")
    s.key("shift+F5")
    s.wait_focus("File2")
    s.key("Home", "space")
    s.wait_probe(lambda st: st["right"]["selected"] == ["a.txt"], "a.txt selected on the right")
    s.key("shift+F8")
    box = s.wait_message("ごみ箱へ移動")
    if box["text"] != str(far / "a.txt") + "をごみ箱へ移動します":
        raise ScenarioError(f"question {box['text']!r}")
    s.key("Left", "Return")  # Yes
    s.wait_until(lambda: (trash / "files/a.txt").exists(), "a.txt in the volume's trash")
    lines = (trash / "info/a.txt.trashinfo").read_text().splitlines()
    relative = urllib.parse.unquote_to_bytes(lines[1][len("Path="):])
    if lines[0] != "[Trash Info]" or relative != os.fsencode(f"{far.name}/a.txt"):
        raise ScenarioError(f"info file {lines!r}")
    (trash / "files/a.txt").rename(OTHER_VOLUME / relative.decode())
    if (far / "a.txt").read_bytes() != b"alpha" * 1000:
        raise ScenarioError("the restored file differs")
    s.close_main()
