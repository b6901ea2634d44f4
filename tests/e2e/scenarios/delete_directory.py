"""Ctrl+D on an empty directory asks (No is the default), and Yes removes it; the pane
moves to the parent."""

from torvi_e2e import ScenarioError


def run(s):
    empty = s.work / "empty"
    empty.mkdir()
    s.start(cwd=empty)
    s.wait_window("ファイル管理", timeout=60)
    s.wait_active("ファイル管理")
    s.wait_probe(lambda st: st.get("left", {}).get("dir") == str(empty), "the left pane in empty/")
    s.key("ctrl+d")
    box = s.wait_message("ディレクトリの削除")
    if box["text"] != str(empty) + " を削除します":
        raise ScenarioError(f"question {box['text']!r}")
    s.shot("delete-directory-question")
    s.key("Left", "Return")  # from No, the default, to Yes
    s.wait_until(lambda: not empty.exists(), "the directory removed")
    s.wait_probe(lambda st: st["left"]["dir"] == str(s.work), "the left pane in the parent")
    s.close_main()
