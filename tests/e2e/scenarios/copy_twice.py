"""Select two files with the keyboard and press Ctrl+C: both are copied into the right
pane. Ctrl+C again: one existing-name message per file, nothing overwritten."""

from torvi_e2e import ScenarioError


def run(s):
    s.make_files({"a.txt": 100, "b.txt": 200})
    (s.work / "right").mkdir()
    s.start_main()
    # The right pane into the folder "right": Dir2, its last entry, Enter.
    s.key("shift+F4")
    s.wait_focus("Dir2")
    s.key("End", "Return")
    s.wait_probe(lambda st: st["right"]["dir"] == str(s.work / "right"), "Dir2 in right/")
    s.key("F5")
    s.wait_focus("File1")
    s.key("End", "Home", "shift+Down")
    s.wait_probe(lambda st: st["left"]["selected"] == ["a.txt", "b.txt"], "two files selected")
    s.shot("two-selected")
    s.key("ctrl+c")
    s.wait_probe(lambda st: st["right"]["files"] == ["a.txt", "b.txt"], "the copies listed")
    for name, size in (("a.txt", 100), ("b.txt", 200)):
        if (s.work / "right" / name).read_bytes() != b"x" * size:
            raise ScenarioError(f"{name} not copied whole")
    # Mark the copies so an overwrite would show.
    for name in ("a.txt", "b.txt"):
        (s.work / "right" / name).write_bytes(b"kept")
    s.key("ctrl+c")
    for name in ("a.txt", "b.txt"):
        box = s.wait_message("エラー")
        if box["text"] != name + "がディレクトリの中にあります":
            raise ScenarioError(f"message {box['text']!r}")
        if name == "a.txt":
            s.shot("exists-message")
        s.answer("エラー")
    for name in ("a.txt", "b.txt"):
        if (s.work / "right" / name).read_bytes() != b"kept":
            raise ScenarioError(f"{name} was overwritten")
    s.close_main()
