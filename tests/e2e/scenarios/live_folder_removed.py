"""The folder both panes show is removed by another program: the panes go to the folder
above it, with nothing said, and follow that one."""

import shutil

from torvi_e2e import MAIN_TITLE, ScenarioError


def run(s):
    inner = s.work / "inner"
    s.make_files({"in.txt": 10}, folder=inner)
    s.make_files({"out.txt": 10})
    s.write_ini("[check]\ncheck7=1\n")
    s.start(cwd=inner)
    s.wait_window(MAIN_TITLE, timeout=60)
    s.wait_active(MAIN_TITLE, timeout=30)
    s.wait_probe(lambda st: "left" in st and st["left"]["dir"] == str(inner)
                 and st["right"]["dir"] == str(inner), "both panes in the inner folder")
    shutil.rmtree(inner)
    state = s.wait_probe(lambda st: st["left"]["dir"] == str(s.work)
                         and st["right"]["dir"] == str(s.work), "both panes in the folder above",
                         timeout=5)
    if state["left"]["files"] != ["out.txt"]:
        raise ScenarioError(f"the left list shows {state['left']['files']}")
    titles = [t for t in s.titles() if t != MAIN_TITLE]
    if titles:
        raise ScenarioError(f"windows besides the main window: {titles}")
    s.shot("moved-up")
    s.make_files({"later.txt": 10})
    s.wait_probe(lambda st: st["left"]["files"] == ["later.txt", "out.txt"],
                 "the folder above followed", timeout=5)
    s.close_main()
