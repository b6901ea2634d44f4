"""F1 on a screen too low for the help window's usual 560 pixels and its frame: the help
window still opens wholly on the screen."""

from help_on_screen import run  # noqa: F401

SCREEN = (1024, 576)
