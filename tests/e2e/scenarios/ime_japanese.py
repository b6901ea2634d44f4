"""Japanese through a real input method: fcitx5 with Anthy in this X server, switched on with
Ctrl+Space in the make-directory, rename-file, settings and rename-directory text boxes. The
romaji typed as key presses shows inline as the reading (pre-edit), Space converts it, Enter
commits 日本語 into the box, and the name or path that arrives is what the program uses."""

from torvi_e2e import MAIN_TITLE, ScenarioError

INPUT_METHOD = "anthy"
ROMAJI, READING, WORD = "nihongo", "にほんご", "日本語"


def ink(s, shot, rect):
    """The share of dark pixels inside rect (x, y, width, height) of a screenshot."""
    x, y, w, h = rect
    out = s.x("convert", str(shot), "-crop", f"{w - 4}x{h - 4}+{x + 2}+{y + 2}", "+repage",
              "-colorspace", "Gray", "-threshold", "50%", "-format", "%[fx:1-mean]", "info:")
    return float(out)


def type_japanese(s, window, label):
    """Types WORD into the focused Text1 of window through the input method; returns the
    box's text."""
    def box(st):
        return s.probe_window(st, window)["controls"]["Text1"]

    state = s.probe()
    before, rect = box(state)["text"], box(state)["rect"]
    blank = ink(s, s.shot(f"{label}-before"), rect) if before == "" else None
    if s.input_method()[0] != 1:
        raise ScenarioError(f"the input method is not ready and off: {s.input_method()}")
    s.key("ctrl+space")
    s.wait_until(lambda: s.input_method() == (2, INPUT_METHOD), "the input method on", 10)
    s.x("xdotool", "type", "--delay", "60", ROMAJI)
    # Pre-edit only: shown in the box, not yet its text.
    s.wait_probe(lambda st: box(st)["preedit"] == READING and box(st)["text"] == before,
                 f"the reading {READING} as pre-edit in {window}", 20)
    if blank is None:
        s.shot(f"{label}-reading")
    else:
        # Drawn inline: the empty box shows the reading (once painted).
        s.wait_until(lambda: ink(s, s.shot(f"{label}-reading"), rect) > blank + 0.01,
                     "the reading drawn in the empty box", 10)
    s.key("space")
    s.wait_probe(lambda st: box(st)["preedit"] == WORD and box(st)["text"] == before,
                 f"the reading converted to {WORD}", 20)
    s.shot(f"{label}-converted")
    s.key("Return")
    st = s.wait_probe(lambda st: box(st)["preedit"] == "" and box(st)["text"] == before + WORD,
                      f"{WORD} committed into {window}", 20)
    s.key("ctrl+space")
    s.wait_until(lambda: s.input_method()[0] == 1, "the input method off", 10)
    return box(st)["text"]


def make_directory(s):
    s.key("ctrl+a")
    s.wait_active("Ｌディレクトリ作成")
    s.wait_focus("Text1")
    type_japanese(s, "Form3", "make-directory")
    s.key("Return")
    s.wait_active("ディレクトリー作成")
    s.key("Return")  # Yes
    s.wait_until(lambda: (s.work / WORD).is_dir(), f"the directory {WORD}")
    s.wait_active(MAIN_TITLE)


def rename_file(s):
    s.key("F5")
    s.wait_focus("File1")
    s.key("End", "Home")
    s.wait_probe(lambda st: st["left"]["selectedFile"] == "a.txt", "a.txt selected")
    s.key("ctrl+q")
    s.wait_active("Ｌファイル名変更")
    s.wait_focus("Text1")
    s.key("End", "shift+Home", "BackSpace")
    s.wait_probe(lambda st: s.probe_window(st, "Ｌファイル名変更")["controls"]["Text1"]["text"] == "",
                 "the name box emptied")
    type_japanese(s, "Ｌファイル名変更", "rename-file")
    s.type(".txt")
    s.wait_probe(lambda st: s.probe_window(st, "Ｌファイル名変更")["controls"]["Text1"]["text"]
                 == WORD + ".txt", "the extension typed after the word")
    s.key("Return")
    s.wait_until(lambda: (s.work / (WORD + ".txt")).is_file() and not (s.work / "a.txt").exists(),
                 f"a.txt renamed to {WORD}.txt")
    s.wait_no_window("Ｌファイル名変更")
    if (s.work / (WORD + ".txt")).read_bytes() != b"x" * 3:
        raise ScenarioError("the renamed file lost its contents")
    s.wait_active(MAIN_TITLE)


def settings_folder(s):
    s.open_settings()
    s.choose_own_desktop_folder()
    s.wait_probe(lambda st: "Text1" in s.probe_window(st, "設定")["controls"], "the folder box")
    s.click_control("Text1", "設定")
    s.wait_focus("Text1")
    s.key("End", "shift+Home", "BackSpace")
    s.type(f"{s.work}/")
    s.wait_probe(lambda st: s.probe_window(st, "設定")["controls"]["Text1"]["text"] == f"{s.work}/",
                 "the folder's start typed")
    text = type_japanese(s, "設定", "settings")
    if text != f"{s.work}/{WORD}":
        raise ScenarioError(f"the folder box holds {text!r}")
    s.click_control("Command1", "設定")
    s.wait_no_window("設定")
    s.wait_until(lambda: s.ini_values().get("option", {}).get("winpath") == f"{s.work}/{WORD}",
                 f"winpath={s.work}/{WORD} stored")


def rename_directory(s):
    """Renames the start folder work/ to work日本語/: the pane follows it."""
    s.key("ctrl+s")
    s.wait_active("ディレクトリ名変更")
    s.wait_probe(lambda st: s.probe_window(st, "ディレクトリ名変更")["controls"]["Text1"]["text"]
                 == str(s.work), "the path in the box")
    s.key("End")
    text = type_japanese(s, "ディレクトリ名変更", "rename-directory")
    renamed = s.work.with_name(s.work.name + WORD)
    if text != str(renamed):
        raise ScenarioError(f"the path box holds {text!r}")
    s.key("Return")
    s.wait_until(lambda: renamed.is_dir() and not s.work.exists(), f"work/ renamed to {renamed.name}/")
    s.wait_probe(lambda st: st["left"]["dir"] == str(renamed), "the left pane in the renamed folder")
    s.wait_no_window("ディレクトリ名変更")
    s.work = renamed


def run(s):
    s.make_files({"a.txt": 3, "b.txt": 4})
    s.start_main()
    make_directory(s)
    rename_file(s)
    settings_folder(s)
    rename_directory(s)
    if sorted(p.name for p in s.work.iterdir()) != ["b.txt", WORD, WORD + ".txt"]:
        raise ScenarioError(f"the folder holds {sorted(p.name for p in s.work.iterdir())}")
    s.close_main()
