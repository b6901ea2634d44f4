"""Ctrl+F asks for each selected file: No keeps it, then Yes deletes it."""

from torvi_e2e import ScenarioError


def run(s):
    s.make_files({"gone.txt": 10, "kept.txt": 10})
    s.start_main()
    s.key("F5")
    s.wait_focus("File1")
    s.key("End", "Home")
    s.wait_probe(lambda st: st["left"]["selected"] == ["gone.txt"], "gone.txt selected")
    question = str(s.work / "gone.txt") + "を削除します"
    s.key("ctrl+f")
    box = s.wait_message("ファイル削除")
    if box["text"] != question:
        raise ScenarioError(f"question {box['text']!r}")
    s.shot("delete-question")
    s.key("Return")  # No is the default button
    s.wait_no_window("ファイル削除")
    s.wait_active("ファイル管理")
    if not (s.work / "gone.txt").exists():
        raise ScenarioError("No deleted the file")
    s.key("End")
    s.wait_probe(lambda st: st["left"]["selected"] == ["kept.txt"], "kept.txt selected")
    s.key("Home")
    s.wait_probe(lambda st: st["left"]["selected"] == ["gone.txt"], "gone.txt selected again")
    s.key("ctrl+f")
    s.wait_active("ファイル削除")
    s.key("Left", "Return")  # Yes
    s.wait_until(lambda: not (s.work / "gone.txt").exists(), "the file deleted")
    s.close_main()
