"""What a screen reader reads, asked through the accessibility bus (AT-SPI) as Orca asks: the
main window, the settings dialog and the help window each expose their controls with a name,
a role, the caption tied to them and whether the keyboard reaches them; the help's document
its headings and links, and a link pressed over the bus takes the caret to its target. Then
moving in a directory list raises the focus and selection events a screen reader speaks,
with the entry as their source, and the list's popup opened by Shift+F10 speaks each item
the arrow keys move to. Skipped, with the reason, where the bus or pyatspi cannot run."""

import os
import subprocess
import time

from torvi_e2e import MAIN_TITLE, ScenarioError, Skip

TIME_LIMIT = 240
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# (window, control's name (None: any, found by its caption), role (None: any), name of the
# caption tied to it or None, reachable by keys)
CONTROLS = [
    (MAIN_TITLE, "Ｌフォルダ一覧", "list", None, True),
    (MAIN_TITLE, "Ｒファイル一覧", "list", None, True),
    (MAIN_TITLE, "Ｌコピー（→）", "push button", None, True),
    (MAIN_TITLE, "Ｒデスクトップへ移動", "push button", None, True),
    # A combo box is named by its text (the drive's): its caption says what it is.
    (MAIN_TITLE, None, "combo box", "Ｌドライブ一覧", True),
    (MAIN_TITLE, None, "combo box", "Ｒドライブ一覧", True),
    ("設定", "使用するフォルダ", "text", "以下のフォルダを使用", True),
    ("設定", "OK", "push button", None, True),
    ("設定", "キャンセル", "push button", None, True),
    ("ファイル管理 ヘルプ", "ヘルプの内容", "document frame", None, True),
    ("ファイル管理 ヘルプ", "目次", "push button", None, True),
    ("ファイル管理 ヘルプ", "ファイル管理 ヘルプ", "heading", None, False),
    ("ファイル管理 ヘルプ", "目次", "heading", None, False),
    ("ファイル管理 ヘルプ", "ショートカット キー一覧", "link", None, False),
]
# The help's link pressed over the bus, and the heading it leads to.
HELP_LINK = "ショートカット キー一覧"


def start_accessibility_bus(s):
    if not os.path.exists(LAUNCHER):
        raise Skip(f"{LAUNCHER} is missing (at-spi2-core)")
    # pyatspi finds the accessibility bus through the session bus it sees when it loads.
    s.start_bus(30)
    os.environ.update(DISPLAY=s.display, **s.im_env)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as e:
        raise Skip(f"pyatspi cannot be loaded: {e}")
    launcher = subprocess.Popen([LAUNCHER, "--launch-immediately"], env=s.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
    return launcher


def app_of(pyatspi, s):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "torvi":
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for child in node:
        yield from walk(child, depth + 1)


def window_named(pyatspi, s, title):
    app = app_of(pyatspi, s)
    if app is None:
        return None
    for window in app:
        if window is not None and window.name == title:
            return window
    return None


# The left directory list's popup, in its order.
POPUP_ITEMS = ("Lディレクトリコピー（D→）", "Lディレクトリ作成", "Lディレクトリ名変更",
               "Lディレクトリ削除")


def labels_of(pyatspi, node):
    return [t.name for r in node.getRelationSet()
            if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for t in (r.getTarget(i) for i in range(r.getNTargets()))]


def check_controls(pyatspi, s, title):
    window = s.wait_until(lambda: window_named(pyatspi, s, title), f"{title} on the bus")
    rows = [r for r in CONTROLS if r[0] == title]
    nodes = list(walk(window))
    for _window, name, role, label, keys in rows:
        found = [n for n in nodes if role in (None, n.getRoleName()) and
                 (n.name == name if name is not None else label in labels_of(pyatspi, n))]
        if not found:
            seen = sorted({(n.name, n.getRoleName(), tuple(labels_of(pyatspi, n)))
                           for n in nodes if n.name})
            raise ScenarioError(f"{title}: no {role} named {name} (caption {label}); "
                                f"seen {seen}")
        node = found[0]
        if label is not None and label not in labels_of(pyatspi, node):
            raise ScenarioError(f"{title}: {name} is labelled by {labels_of(pyatspi, node)}, "
                                f"not {label}")
        if keys and not node.getState().contains(pyatspi.STATE_FOCUSABLE):
            raise ScenarioError(f"{title}: {name} cannot take the focus")
    return nodes


def press_help_link(pyatspi, s, nodes):
    """Presses the help's link to HELP_LINK over the bus, as a screen reader does: the caret
    of the document moves to the heading it leads to, which is shown."""
    link = next(n for n in nodes if n.name == HELP_LINK and n.getRoleName() == "link")
    heading = next(n for n in nodes if n.name == HELP_LINK and n.getRoleName() == "heading")
    document = next(n for n in nodes if n.getRoleName() == "document frame")
    if heading.getState().contains(pyatspi.STATE_SHOWING):
        raise ScenarioError(f"the heading {HELP_LINK} is on the screen before the link is pressed")
    action = link.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names:
        raise ScenarioError(f"the link {HELP_LINK} has the actions {names}, not press")
    action.doAction(names.index("press"))
    text = document.queryText()

    def at_target():
        caret = text.caretOffset
        return text.getText(caret, caret + len(HELP_LINK)) == HELP_LINK

    s.wait_until(at_target, f"the caret at the heading {HELP_LINK}")
    s.wait_until(lambda: heading.getState().contains(pyatspi.STATE_SHOWING),
                 f"the heading {HELP_LINK} on the screen")


def run(s):
    launcher = start_accessibility_bus(s)
    try:
        import pyatspi
        from gi.repository import GLib

        (s.work / "b").mkdir()
        (s.work / "c").mkdir()
        s.write_ini("[check]\ncheck7=1\n")
        s.start(extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "NO_AT_BRIDGE": "0",
                           "QT_ACCESSIBILITY": "1", **s.im_env})
        s.stable_window(MAIN_TITLE, timeout=60)
        s.wait_active(MAIN_TITLE)
        check_controls(pyatspi, s, MAIN_TITLE)
        heard = []

        def on_event(event):
            try:
                heard.append((event.type, event.source.name, event.source.getRoleName(),
                              event.detail1))
            except Exception:  # a source gone in the meantime
                pass

        for kind in ("object:state-changed:focused", "object:selection-changed",
                     "object:state-changed:selected"):
            pyatspi.Registry.registerEventListener(on_event, kind)

        def pump(until, what, timeout=20):
            deadline = time.monotonic() + timeout
            context = GLib.MainContext.default()
            while time.monotonic() < deadline:
                while context.pending():
                    context.iteration(False)
                if until():
                    return
                time.sleep(0.05)
            raise ScenarioError(f"timed out waiting for {what}; heard {heard}")

        s.key("alt+s")  # the menu bar's 設定
        s.wait_window("設定")
        check_controls(pyatspi, s, "設定")
        s.key("alt+F4")
        s.wait_no_window("設定")
        s.wait_active(MAIN_TITLE)
        s.key("F1")
        s.wait_window("ファイル管理 ヘルプ")
        press_help_link(pyatspi, s, check_controls(pyatspi, s, "ファイル管理 ヘルプ"))
        s.key("alt+F4")
        s.wait_no_window("ファイル管理 ヘルプ")
        s.wait_active(MAIN_TITLE)

        heard.clear()
        s.key("F4")  # the focus goes to the left directory list: its folder is spoken
        pump(lambda: any(t == "object:state-changed:focused" and role == "list item" and
                         n == s.work.name and d == 1 for t, n, role, d in heard),
             "the highlighted folder to be focused")
        heard.clear()
        s.key("Down")
        pump(lambda: any(t == "object:state-changed:focused" and n == "b" and d == 1
                         for t, n, _r, d in heard), "the next folder to be focused")
        pump(lambda: any(t.startswith("object:selection-changed") or
                         (t == "object:state-changed:selected" and n == "b")
                         for t, n, _r, _d in heard), "the selection change")

        # The list's popup opened by keys: Qt does not list a popup among the program's
        # windows on the bus, so what a screen reader speaks is the focus moving from item
        # to item, each with its caption.
        heard.clear()
        s.key("shift+F10")
        s.wait_probe(lambda st: any(w["name"] == "lcdi" for w in st["windows"]),
                     "the directory list's popup open")
        s.key("Down")
        pump(lambda: any(t == "object:state-changed:focused" and role == "menu item" and
                         n == POPUP_ITEMS[0] and d == 1 for t, n, role, d in heard),
             "the popup's first item to be focused")
        heard.clear()
        s.key("Down")
        pump(lambda: any(t == "object:state-changed:focused" and role == "menu item" and
                         n == POPUP_ITEMS[1] and d == 1 for t, n, role, d in heard),
             "the popup's second item to be focused")
        s.key("Escape")
    finally:
        s.stop(launcher)
