"""With the position saved on closing, start and close ten times: the window opens at the
same outer corner each time and the stored top and left stay the default place. Then move
the window, close it, start again: it opens where it was."""

from torvi_e2e import MAIN_TITLE, ScenarioError, px

TIME_LIMIT = 280


def run(s):
    s.write_ini("[check]\ncheck6=1\ncheck7=1\n")
    for round_ in range(10):
        s.start()
        main = s.stable_window(MAIN_TITLE, timeout=60)
        s.wait_active(MAIN_TITLE)
        if main.outer[:2] != (px(2085), px(2355)):
            raise ScenarioError(f"start {round_ + 1}: outer corner {main.outer[:2]}, "
                                f"expected {(px(2085), px(2355))}")
        if round_ == 0:
            s.shot("main-window")
        s.close_main()
        stored = s.ini_values()["main"]
        if stored != {"top": "2355", "left": "2085"}:
            raise ScenarioError(f"close {round_ + 1}: stored {stored}")

    s.start()
    main = s.stable_window(MAIN_TITLE, timeout=60)
    s.wait_active(MAIN_TITLE)
    s.x("xdotool", "windowmove", "--sync", str(main.id), "300", "200")
    moved = s.stable_window(MAIN_TITLE)
    if moved.outer[:2] == main.outer[:2]:
        raise ScenarioError("the window did not move")
    s.close_main()
    s.start()
    again = s.stable_window(MAIN_TITLE, timeout=60)
    if again.outer[:2] != moved.outer[:2]:
        raise ScenarioError(f"moved to {moved.outer[:2]}, reopened at {again.outer[:2]}")
    s.close_main()
