"""10,000 files made at once by another program reach the lists in a few re-reads, and the
window answers meanwhile."""

import time

from torvi_e2e import ScenarioError

COUNT = 10000


def run(s):
    s.make_files({"first.txt": 10})
    s.start_main()
    state = s.wait_probe(lambda st: st["left"]["files"] == ["first.txt"], "the first file")
    # Until the reads that the start may have called for are in.
    time.sleep(1)
    before = s.probe()["left"]["rereads"]
    start = time.monotonic()
    for i in range(COUNT):
        (s.work / f"burst{i:05d}.dat").write_bytes(b"")
    made = time.monotonic() - start
    state = s.wait_probe(lambda st: len(st["left"]["files"]) == COUNT + 1
                         and len(st["right"]["files"]) == COUNT + 1, "every file listed",
                         timeout=30)
    reads = state["left"]["rereads"] - before
    # At most about four reads a second while the files come, and one for the last.
    if not 1 <= reads <= made * 4 + 3:
        raise ScenarioError(f"{reads} re-reads for {COUNT} files made in {made:.2f} s")
    s.key("F5")
    s.wait_focus("File1")
    s.shot("burst")
    s.close_main()
