"""Every caption shows whole inside its control at 1x scale."""

from torvi_e2e import MAIN_TITLE, ScenarioError


# Captions that show a path or a figure, whose length the design cannot know.
VARIABLE = {"Label1", "Label5", "Label8", "Option1"}


def cut_captions(state, window):
    cut = []
    for name, c in window["controls"].items():
        if name not in VARIABLE and "caption" in c and c["textWidth"] > c["room"]:
            cut.append(f"{window['title']}/{name} {c['caption']!r}: needs {c['textWidth']}, has {c['room']}")
    return cut


def check(s):
    cut = []
    for keys, title in (((), MAIN_TITLE), (("ctrl+a",), "Ｌディレクトリ作成"),
                        (("ctrl+s",), "ディレクトリ名変更"), (("alt+s",), "設定")):
        if keys:
            s.key(*keys)
            s.wait_active(title, timeout=10)
        st = s.wait_probe(lambda st: any(w["title"] == title for w in st["windows"]), title)
        cut += cut_captions(st, s.probe_window(st, title))
        if title == "設定":
            for _tab in range(2):
                s.key("ctrl+Tab")
                st = s.probe()
                cut += cut_captions(st, s.probe_window(st, title))
        if keys:
            s.shot(title)
            s.key("alt+F4")
            s.wait_active(MAIN_TITLE)
    s.shot("main")
    if cut:
        raise ScenarioError("; ".join(sorted(set(cut))))
    s.close_main()


def run(s):
    s.start_main()
    check(s)
