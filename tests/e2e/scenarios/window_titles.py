"""Every window shows exactly its own title, with nothing added."""

from torvi_e2e import MAIN_TITLE, ScenarioError


def run(s):
    s.start_main()
    if s.active().title != MAIN_TITLE:
        raise ScenarioError(f"main window title {s.active().title!r}")
    for keys, title in ((("ctrl+q",), "選択エラー"),):
        s.key(*keys)
        s.wait_active(title, timeout=10)
        s.shot("selection-error")
        s.key("Return")
        s.wait_active(MAIN_TITLE)
    for keys, title in ((("alt+s",), "設定"), (("ctrl+a",), "Ｌディレクトリ作成"),
                        (("ctrl+j",), "Ｒディレクトリ作成"), (("ctrl+s",), "ディレクトリ名変更"),
                        (("ctrl+k",), "Ｒディレクトリ名変更"), (("F1",), "ファイル管理 ヘルプ")):
        s.key(*keys)
        s.wait_active(title, timeout=10)
        s.key("alt+F4")
        s.wait_active(MAIN_TITLE)
    s.close_main()
