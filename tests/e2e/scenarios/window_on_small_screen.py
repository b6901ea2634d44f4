"""At a scale of 1.5 on a 1280 x 900 screen the main window, placed at its default twips,
would reach past the right edge: it opens wholly on the screen, frame included, moved in no
further than it must be."""

from torvi_e2e import MAIN_TITLE, ScenarioError

SCREEN = (1280, 900)
SCALE = 1.5
TIME_LIMIT = 200


def run(s):
    s.write_ini("[check]\ncheck7=1\n")
    s.start()
    main = s.stable_window(MAIN_TITLE, timeout=60)
    x, y, w, h = main.outer
    if x < 0 or y < 0 or x + w > SCREEN[0] or y + h > SCREEN[1]:
        raise ScenarioError(f"the main window {main.outer} reaches off the {SCREEN} screen")
    s.shot("main-window")
    # Moved in from the right only: its right edge is the screen's, to the rounding of the
    # scale (a logical pixel is one or two of the screen's).
    if SCREEN[0] - (x + w) > 2:
        raise ScenarioError(f"the main window {main.outer} was moved further than it must")
    s.close_main()
