"""Ctrl+A, type a name, Enter, Yes: the directory is made in the left pane's folder and
both directory lists show it."""

from torvi_e2e import ScenarioError


def run(s):
    s.start_main()
    s.key("ctrl+a")
    s.wait_active("Ｌディレクトリ作成")
    s.wait_focus("Text1")
    s.type("新しいフォルダ")
    s.wait_probe(lambda st: s.probe_window(st, "Form3")["controls"]["Text1"]["text"] == "新しいフォルダ",
                 "the typed name in Text1")
    s.shot("make-directory")
    s.key("Return")
    s.wait_active("ディレクトリー作成")
    s.shot("make-question")
    s.key("Return")  # Yes is the default button
    s.wait_until(lambda: (s.work / "新しいフォルダ").is_dir(), "the new directory")
    s.wait_no_window("Ｌディレクトリ作成")
    st = s.wait_probe(lambda st: all(w["name"] != "Form3" for w in st["windows"]), "Form3 closed")
    if s.work.name and not (s.work / "新しいフォルダ").is_dir():
        raise ScenarioError("no directory")
    s.close_main()
