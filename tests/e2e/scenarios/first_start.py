"""First start without a settings file: the splash shows centred, the main window opens
with its outer corner at the default place, and closing writes empty top and left."""

from torvi_e2e import MAIN_TITLE, ScenarioError, px


def run(s):
    s.make_files({"memo.txt": 1200, "report.txt": 34000, "setup.exe": 560000})
    for folder in ("docs", "photos"):
        (s.work / folder).mkdir()
    s.start()
    splash = s.wait_until(
        lambda: next((w for w in s.windows() if w.title == MAIN_TITLE and w.extents == (0, 0, 0, 0)),
                     None), "the splash window", timeout=60)
    s.shot("splash")
    x, y, w, h = splash.client
    sw, sh = s.screen
    if abs((x + w / 2) - sw / 2) > 1 or abs((y + h / 2) - sh / 2) > 1:
        raise ScenarioError(f"splash not centred: {splash}")

    main = s.stable_window(MAIN_TITLE, timeout=60)
    s.shot("main-window")
    s.shot("main-window-alone", window=main)
    if main.outer[:2] != (px(2085), px(2355)):
        raise ScenarioError(f"main window outer corner {main.outer[:2]}, "
                            f"expected {(px(2085), px(2355))}")
    if s.ini.exists():
        raise ScenarioError("a settings file appeared before closing")
    s.close_main()
    ini = s.ini_values()
    if ini != {"main": {"top": "", "left": ""}}:
        raise ScenarioError(f"settings file after closing: {ini}")
