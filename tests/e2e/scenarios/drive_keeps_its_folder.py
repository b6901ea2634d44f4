"""A drive keeps the directory the pane started in: start in a folder, pick another drive
in Drive1, pick the first drive again: Dir1 shows the start folder, not the mount point."""

from torvi_e2e import MAIN_TITLE


def run(s):
    start = s.work / "start"
    start.mkdir()
    volume = s.root / "volume"
    volume.mkdir()
    s.write_ini("[check]\ncheck7=1\n")
    s.start(cwd=start, extra_env={"TORVI_PROBE_DRIVES": str(volume)})
    s.wait_window(MAIN_TITLE, timeout=60)
    s.wait_active(MAIN_TITLE)
    s.wait_probe(lambda st: st.get("left", {}).get("dir") == str(start), "Dir1 in the start folder")
    s.key("F3")
    s.wait_focus("Drive1")
    s.key("Down")
    s.wait_probe(lambda st: st["left"]["dir"] == str(volume), "Dir1 on the second drive")
    s.key("Up")
    s.wait_probe(lambda st: st["left"]["drive"].startswith("/ "), "Drive1 back on /")
    s.wait_probe(lambda st: st["left"]["dir"] == str(start), "Dir1 back in the start folder", timeout=5)
    s.close_main()
