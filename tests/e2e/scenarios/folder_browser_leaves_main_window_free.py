"""While the settings dialog's folder browser is open, the main window still answers:
Ctrl+A opens the make-directory dialog."""

from torvi_e2e import MAIN_TITLE


def run(s):
    s.start_main()
    s.open_settings()
    s.choose_own_desktop_folder()
    s.wait_probe(lambda st: "Command3" in s.probe_window(st, "設定")["controls"], "the browse button")
    before = {w.id for w in s.windows()}  # taken before the click: the browser may map at once
    s.click_control("Command3", "設定")
    browser = s.wait_until(lambda: next((w for w in s.windows() if w.id not in before
                                         and w.title not in ("設定", MAIN_TITLE)), None),
                           "the folder browser")
    s.shot("folder-browser")
    main = s.find_window(MAIN_TITLE)
    x, y, w, h = main.client
    s.click(x + 60, y + h - 40)  # the left directory list's free area, beside the browser
    s.wait_active(MAIN_TITLE, timeout=10)
    s.key("ctrl+a")
    s.wait_active("Ｌディレクトリ作成", timeout=10)
    if s.find_window(browser.title) is None:
        raise AssertionError("the folder browser closed")
    s.close_main()
