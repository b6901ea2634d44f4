"""Additions: the pointer resting on a file list entry shows its details in a tooltip: size
with digit grouping, date, mode, owner and group."""

import grp
import os
import pwd

from torvi_e2e import ScenarioError


def run(s):
    s.make_files({"data.bin": 1234567})
    os.chmod(s.work / "data.bin", 0o640)
    s.start_main()
    s.wait_probe(lambda st: st["left"]["files"] == ["data.bin"], "the file listed")
    x, y, w, h = s.control("File1")["rect"]
    s.x("xdotool", "mousemove", "--sync", str(x + 20), str(y + 8))
    s.x("xdotool", "mousemove", "--sync", str(x + 24), str(y + 9))  # a move inside the entry
    tip = s.wait_probe(lambda st: any(win["class"] == "QTipLabel" and win.get("text")
                                      for win in st["windows"]), "the tooltip shown")
    text = next(win["text"] for win in tip["windows"] if win["class"] == "QTipLabel")
    lines = text.split("\n")
    user = pwd.getpwuid(os.getuid()).pw_name
    group = grp.getgrgid(os.getgid()).gr_name
    if lines[0] != "サイズ：1,234,567bytes" or lines[2] != "属性：-rw-r-----" \
            or len(lines) != 4 or user not in lines[3] or group not in lines[3]:
        raise ScenarioError(f"tooltip {text!r}")
    s.close_main()
