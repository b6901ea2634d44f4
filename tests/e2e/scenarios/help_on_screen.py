"""F1 opens the help window wholly on the screen that holds the main window, on a screen
of 900 pixels' height."""

from torvi_e2e import MAIN_TITLE, ScenarioError

SCREEN = (1440, 900)


def run(s):
    s.start_main()
    s.key("F1")
    s.wait_active("ファイル管理 ヘルプ", timeout=20)
    help_window = s.stable_window("ファイル管理 ヘルプ")
    s.shot("help")
    x, y, w, h = help_window.outer
    sw, sh = s.screen
    if x < 0 or y < 0 or x + w > sw or y + h > sh:
        raise ScenarioError(f"help window {help_window.outer} runs off the {sw}x{sh} screen")
    s.key("alt+F4")
    s.wait_active(MAIN_TITLE)
    s.close_main()
