"""Every text box of the dialogs is tall enough for its text and an input method's
pre-edit underline: the height a line edit draws text in (its contents less its margins)
is at least the font's height and the underline's bottom, as the probe measures them."""

from torvi_e2e import MAIN_TITLE, ScenarioError

DIALOGS = [
    (("ctrl+a",), "Ｌディレクトリ作成"),
    (("ctrl+j",), "Ｒディレクトリ作成"),
    (("ctrl+q",), "Ｌファイル名変更"),
    (("ctrl+u",), "Ｒファイル名変更"),
    (("ctrl+s",), "ディレクトリ名変更"),
    (("ctrl+k",), "Ｒディレクトリ名変更"),
]


def check(s, title, short):
    st = s.wait_probe(lambda st: "Text1" in s.probe_window(st, title)["controls"],
                      f"the text box of {title}")
    box = s.probe_window(st, title)["controls"]["Text1"]
    if box["textRoom"] < box["textHeight"]:
        short.append(f"{title}: {box['rect'][3]} px tall, draws text in {box['textRoom']} px, "
                     f"needs {box['textHeight']} px")


def run(s):
    s.make_files({"a.txt": 1, "b.txt": 1})
    s.start_main()
    s.select_first_file_in_both_panes("a.txt")  # for the rename-file dialogs
    short = []
    for keys, title in DIALOGS:
        s.key(*keys)
        s.wait_active(title, timeout=10)
        check(s, title, short)
        s.key("alt+F4")
        s.wait_active(MAIN_TITLE)

    s.open_settings(timeout=10)
    s.choose_own_desktop_folder()
    check(s, "設定", short)
    s.key("alt+F4")
    s.wait_active(MAIN_TITLE)
    s.close_main()
    if short:
        raise ScenarioError("text boxes too short: " + "; ".join(short))
