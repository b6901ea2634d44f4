"""Each dialog's client area lies where its table puts it; the settings dialog is centred
on the screen, frame included."""

from torvi_e2e import MAIN_TITLE, ScenarioError, px

# keys, title, client area (left, top, width, height) in twips
DIALOGS = [
    (("ctrl+a",), "Ｌディレクトリ作成", (5370, 4170, 4680, 2685)),
    (("ctrl+j",), "Ｒディレクトリ作成", (5445, 4575, 4680, 2655)),
    (("ctrl+q",), "Ｌファイル名変更", (5490, 4770, 4440, 2610)),
    (("ctrl+u",), "Ｒファイル名変更", (5370, 4770, 4335, 2760)),
    (("ctrl+s",), "ディレクトリ名変更", (5370, 4770, 4365, 2670)),
    (("ctrl+k",), "Ｒディレクトリ名変更", (5490, 4410, 4380, 2685)),
]


def run(s):
    s.make_files({"a.txt": 1, "b.txt": 1})
    s.start_main()
    s.select_first_file_in_both_panes("a.txt")  # for the rename-file dialogs
    wrong = []
    for keys, title, (left, top, width, height) in DIALOGS:
        s.key(*keys)
        s.wait_active(title, timeout=10)
        dialog = s.stable_window(title)
        expected = (px(left), px(top), px(width), px(height))
        if title == "Ｌディレクトリ作成":
            s.shot("make-directory-placed")
        if dialog.client != expected:
            wrong.append(f"{title}: client {dialog.client}, expected {expected}")
        s.key("alt+F4")
        s.wait_active(MAIN_TITLE)

    s.open_settings(timeout=10)
    dialog = s.stable_window("設定")
    x, y, w, h = dialog.outer
    sw, sh = s.screen
    if (dialog.client[2], dialog.client[3]) != (px(5640), px(2955)):
        wrong.append(f"設定: client size {dialog.client[2:]}")
    if abs(x + w / 2 - sw / 2) > 1 or abs(y + h / 2 - sh / 2) > 1:
        wrong.append(f"設定: outer {dialog.outer} not centred on {s.screen}")
    if wrong:
        raise ScenarioError("; ".join(wrong))
    s.close_main()
