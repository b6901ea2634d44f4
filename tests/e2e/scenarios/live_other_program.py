"""A file made, renamed and removed by another program shows in both file lists within a
second, while the user's selection, highlight and selected file stay."""

import time

from torvi_e2e import ScenarioError


def wait_lists(s, files, what):
    start = time.monotonic()
    state = s.wait_probe(lambda st: st["left"]["files"] == files and st["right"]["files"] == files,
                         what, timeout=5)
    took = time.monotonic() - start
    # The probe writes every 50 ms: a second for the lists and a little for the probe.
    if took > 1.2:
        raise ScenarioError(f"{what} took {took:.2f} s")
    return state


def run(s):
    s.make_files({"a.txt": 1000, "b.txt": 2000, "c.txt": 3000})
    s.start_main()
    s.key("F5")
    s.wait_focus("File1")
    s.key("End", "Home")
    s.wait_probe(lambda st: st["left"]["selected"] == ["a.txt"]
                 and st["left"]["selectedFile"] == "a.txt"
                 and st["left"]["sizeLabel"] == "1,000bytes", "a.txt selected")
    # Both panes watch the folder once the window is up; a change before that is read
    # when the watch is set.
    s.make_files({"new.txt": 10})
    wait_lists(s, ["a.txt", "b.txt", "c.txt", "new.txt"], "the new file in both lists")
    (s.work / "b.txt").rename(s.work / "renamed.txt")
    wait_lists(s, ["a.txt", "c.txt", "new.txt", "renamed.txt"], "the renamed file in both lists")
    (s.work / "c.txt").unlink()
    state = wait_lists(s, ["a.txt", "new.txt", "renamed.txt"], "the removed file gone")
    s.shot("after-removal")
    left = state["left"]
    if left["selected"] != ["a.txt"] or left["selectedFile"] != "a.txt":
        raise ScenarioError(f"the selection changed: {left['selected']}, {left['selectedFile']!r}")
    if left["sizeLabel"] != "1,000bytes":
        raise ScenarioError(f"the size total changed: {left['sizeLabel']!r}")
    if state["focus"] != "File1":
        raise ScenarioError(f"the focus moved to {state['focus']!r}")
    # The highlight stayed on a.txt: Down goes on from it.
    s.key("Down")
    s.wait_probe(lambda st: st["left"]["selected"] == ["new.txt"], "Down from a.txt")
    s.close_main()
