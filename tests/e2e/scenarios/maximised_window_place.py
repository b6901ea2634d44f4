"""With the position saved on closing, start, maximise the window (a double click on its
title bar), close it, three times: the stored top and left stay the place of the normal
window exactly, and the window opens there again each time."""

from torvi_e2e import MAIN_TITLE, ScenarioError, px

TIME_LIMIT = 240

PLACE = {"top": "3000", "left": "4500"}


def maximised(s, wid):
    state = s.x("xprop", "-id", str(wid), "_NET_WM_STATE", check=False)
    return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state


def run(s):
    s.write_ini("[check]\ncheck6=1\ncheck7=1\n\n[main]\ntop=3000\nleft=4500\n")
    for round_ in range(3):
        s.start()
        main = s.stable_window(MAIN_TITLE, timeout=60)
        s.wait_active(MAIN_TITLE)
        expected = (px(int(PLACE["left"])), px(int(PLACE["top"])))
        if main.outer[:2] != expected:
            raise ScenarioError(f"start {round_ + 1}: outer corner {main.outer[:2]}, "
                                f"expected {expected}")
        # The window manager maximises a window on a double click on its title bar.
        x = main.outer[0] + main.outer[2] // 2
        y = main.outer[1] + max(main.extents[2] // 2, 1)
        s.x("xdotool", "mousemove", "--sync", str(x), str(y),
            "click", "--repeat", "2", "--delay", "80", "1")
        s.wait_until(lambda: maximised(s, main.id), "the main window to be maximised", 20)
        big = s.stable_window(MAIN_TITLE)
        if big.client[2] <= main.client[2] or big.client[3] <= main.client[3]:
            raise ScenarioError(f"round {round_ + 1}: maximised to {big}, was {main}")
        if round_ == 0:
            s.shot("maximised")
        s.close_main()
        stored = s.ini_values()["main"]
        if stored != PLACE:
            raise ScenarioError(f"close {round_ + 1} of the maximised window: stored {stored}, "
                                f"expected {PLACE}")
