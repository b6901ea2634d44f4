"""Every caption shows whole inside its control at 2x scale."""

from fault7_captions import check

SCALE = 2
SCREEN = (2560, 1600)


def run(s):
    s.start_main()
    check(s)
