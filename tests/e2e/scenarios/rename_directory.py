"""Ctrl+S renames the left pane's directory to the path typed into the dialog; the pane
follows it."""

from torvi_e2e import ScenarioError


def run(s):
    old = s.work / "old"
    old.mkdir()
    s.make_files({"inside.txt": 5}, old)
    s.start(cwd=old)
    s.wait_window("ファイル管理", timeout=60)
    s.wait_active("ファイル管理")
    s.wait_probe(lambda st: st.get("left", {}).get("dir") == str(old), "the left pane in old/")
    s.key("ctrl+s")
    s.wait_active("ディレクトリ名変更")
    s.wait_probe(lambda st: s.probe_window(st, "ディレクトリ名変更")["controls"]["Text1"]["text"] == str(old),
                 "the path in Text1")
    s.key("BackSpace", "BackSpace", "BackSpace")
    s.type("new")
    s.shot("rename-directory")
    s.key("Return")
    new = s.work / "new"
    s.wait_until(lambda: new.is_dir() and not old.exists(), "old/ renamed to new/")
    s.wait_probe(lambda st: st["left"]["dir"] == str(new) and st["left"]["files"] == ["inside.txt"],
                 "the left pane in new/")
    s.wait_no_window("ディレクトリ名変更")
    if not (new / "inside.txt").exists():
        raise ScenarioError("contents lost")
    s.close_main()
