"""The filter boxes take a user's keys: Enter (Return or keypad Enter) moves the focus to
the file list and does nothing else; any other key in Combo1 refreshes File1; the text is
taken as typed, with no completion and nothing added to the box's list."""

from torvi_e2e import ScenarioError

KNOWN = ["*.*", "*.txt", "*.exe"]


def left(st):
    return st["left"]


def run(s):
    s.make_files({"a.txt": 1, "b.exe": 2, "x.t": 3})
    s.start_main()

    for jump, box, key, target in (("F2", "Combo1", "Return", "File1"),
                                   ("F2", "Combo1", "KP_Enter", "File1"),
                                   ("shift+F2", "Combo2", "Return", "File2"),
                                   ("shift+F2", "Combo2", "KP_Enter", "File2")):
        s.key(jump)
        s.wait_focus(box)
        s.key(key)
        s.wait_focus(target, timeout=10)

    # A file made from outside shows after End in Combo1.
    s.key("F2")
    s.wait_focus("Combo1")
    s.make_files({"late.txt": 4})
    s.key("End")
    s.wait_probe(lambda st: "late.txt" in left(st)["files"], "late.txt listed after End", timeout=10)

    # Enter on a typed pattern that is also in the list: only the focus moves.
    s.key("F5")
    s.wait_focus("File1")
    s.key("End", "Home")
    s.wait_probe(lambda st: left(st)["selectedFile"] == "a.txt", "a.txt in the selected-file field")
    s.key("F2")
    s.wait_focus("Combo1")
    s.key("End", "shift+Home")
    s.type("*.txt")
    s.wait_probe(lambda st: left(st)["filter"] == "*.txt", "*.txt typed")
    s.key("Return")
    st = s.wait_focus("File1", timeout=10)
    if left(st)["selectedFile"] != "a.txt":
        raise ScenarioError(f"Enter changed the selected-file field to {left(st)['selectedFile']!r}")
    s.key("ctrl+q")
    s.wait_active("Ｌファイル名変更")
    s.key("alt+F4")
    s.wait_active("ファイル管理")

    # No completion: "*.t" stays "*.t" and lists x.t; "*" stays "*".
    for typed, completed, listed in (("*.t", "*.txt", ["x.t"]),
                                     ("*", "*.*", ["a.txt", "b.exe", "late.txt", "x.t"])):
        s.key("F2")
        s.wait_focus("Combo1")
        if typed == "*.t":
            # From a text no answer can be mistaken for.
            s.key("End", "shift+Home")
            s.type("x")
            s.wait_probe(lambda st: left(st)["filter"] == "x", "x typed")
        s.key("End", "shift+Home")
        s.type(typed)
        st = s.wait_probe(lambda st: left(st)["filter"] in (typed, completed)
                          and left(st)["pattern"] == left(st)["filter"], f"{typed} typed")
        if typed == "*.t":
            s.shot("filter-typed")
        if left(st)["filter"] != typed or left(st)["files"] != listed:
            raise ScenarioError(f"typed {typed}: text {left(st)['filter']!r}, listed {left(st)['files']}")
    s.key("Return")
    st = s.wait_focus("File1", timeout=10)
    for side in ("left", "right"):
        if st[side]["filterItems"] != KNOWN:
            raise ScenarioError(f"{side} filter list became {st[side]['filterItems']}")
    s.close_main()
