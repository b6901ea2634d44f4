"""While a copy of many files runs into the right pane's folder, that pane does not follow
the files one by one: it shows what it showed until the run's own refresh, and ends with
every copy listed."""

import time

from torvi_e2e import ScenarioError

COUNT = 3000


def run(s):
    s.make_files({f"f{i:05d}.dat": 4096 for i in range(COUNT)})
    (s.work / "right").mkdir()
    s.make_files({"already.txt": 1}, folder=s.work / "right")
    s.start_main()
    s.key("shift+F4")
    s.wait_focus("Dir2")
    s.key("End", "Return")
    s.wait_probe(lambda st: st["right"]["dir"] == str(s.work / "right"), "Dir2 in right/")
    s.key("F5")
    s.wait_focus("File1")
    s.key("Home", "shift+End")
    s.wait_probe(lambda st: len(st["left"]["selected"]) == COUNT, "every file selected")
    before = s.probe()["right"]
    s.key("ctrl+c")
    final = sorted(["already.txt"] + [f"f{i:05d}.dat" for i in range(COUNT)])
    seen = []
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        right = s.probe()["right"]
        if not seen or seen[-1] != right["files"]:
            seen.append(right["files"])
        if right["files"] == final and not any(f.name.startswith(".~torvi")
                                               for f in (s.work / "right").iterdir()):
            break
        time.sleep(0.02)
    else:
        raise ScenarioError(f"the right list never showed every copy ({len(seen[-1])} shown)")
    between = [len(files) for files in seen if files not in (before["files"], final)]
    if between:
        raise ScenarioError(f"the right list changed during the run: {between} entries")
    s.wait_active("ファイル管理")
    s.shot("copied")
    time.sleep(1)
    after = s.probe()["right"]
    if after["files"] != final:
        raise ScenarioError(f"the right list ended with {len(after['files'])} entries")
    if after["rereads"] - before["rereads"] > 1:
        raise ScenarioError(f"{after['rereads'] - before['rereads']} re-reads after one run")
    s.close_main()
