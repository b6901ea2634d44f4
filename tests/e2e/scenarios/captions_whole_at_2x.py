"""Every caption shows whole inside its control at 2x scale."""

from captions_whole import check

SCALE = 2
SCREEN = (2560, 1600)


def run(s):
    s.start_main()
    check(s)
