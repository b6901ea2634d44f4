"""The settings dialog: tick a box, OK, restart: the box comes back ticked and the file
holds it."""

from torvi_e2e import ScenarioError


def run(s):
    s.start_main()
    s.open_settings()
    s.click_control("Check5", "設定", where=(0.05, 0.5))
    s.wait_probe(lambda st: s.probe_window(st, "設定")["controls"]["Check5"]["checked"], "Check5 ticked")
    s.shot("settings")
    s.click_control("Command1", "設定")
    s.wait_no_window("設定")
    s.wait_until(lambda: s.ini_values().get("check", {}).get("check5") == "1", "check5=1 stored")
    s.close_main()

    s.start()
    s.wait_window("ファイル管理", timeout=60)
    s.wait_active("ファイル管理")
    s.wait_probe(lambda st: "left" in st, "the main window")
    st = s.open_settings()
    controls = s.probe_window(st, "設定")["controls"]
    if not controls["Check5"]["checked"] or controls["Check6"]["checked"]:
        raise ScenarioError(f"after restart: Check5 {controls['Check5']}, Check6 {controls['Check6']}")
    s.close_main()
