"""Helpers for the end-to-end scenarios: a private X server with a window manager, a fresh
copy of torvi, real key presses and clicks, and what a user sees.

A scenario is a file scenarios/<name>.py with a function run(s), where s is a Session. The
runner (run_scenario.py) makes the session, calls run(s) under a hard time limit and removes
everything it started. Typical use:

    s.write_ini("[check]\\ncheck7=1\\n")   # no splash
    s.make_files({"a.txt": 10, "b.txt": 20})
    s.start()
    main = s.wait_window("ファイル管理")
    s.key("ctrl+a")
    dialog = s.wait_window("Ｌディレクトリ作成")
    s.type("new")
    s.key("Return")
    s.wait_window("ディレクトリー作成")
    s.key("Return")                        # Yes, the default button
    s.wait_until(lambda: (s.work / "new").is_dir(), "the new directory")
    s.close_main()

Window titles are compared here, in Python, never through xdotool's own search. State that
only the program knows (which control has the focus, what the lists hold) comes from the
probe file that a test build of torvi writes when TORVI_PROBE is set (src/testprobe).
"""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

TWIPS_PER_PIXEL = 15  # at the 96 DPI the server is started with
MAIN_TITLE = "ファイル管理"


# fcitx5 for one X server: keyboard-us first (the input method off), the Japanese engine
# second, and Ctrl+Space to switch between them.
FCITX5_PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM={engine}

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name={engine}
Layout=

[GroupOrder]
0=Default
"""
FCITX5_CONFIG = """[Hotkey/TriggerKeys]
0=Control+space
"""
# A session bus as Debian's session.conf makes it, but with no service folders.
BUS_WITHOUT_ACTIVATION = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class ScenarioError(AssertionError):
    pass


class Skip(Exception):
    """Raised by a scenario that cannot run here; the message says why."""


def px(twips):
    """Twips to pixels, rounded as the program rounds."""
    return int(twips / TWIPS_PER_PIXEL + 0.5)


class Window:
    """A managed top-level window as the X server and window manager show it."""

    def __init__(self, wid, title, client, extents):
        self.id = wid
        self.title = title
        self.client = client  # (x, y, width, height) of the client area on the screen
        self.extents = extents  # frame (left, right, top, bottom)
        left, right, top, bottom = extents
        x, y, w, h = client
        self.outer = (x - left, y - top, w + left + right, h + top + bottom)

    def __repr__(self):
        return f"Window({self.id:#x}, {self.title!r}, client={self.client}, outer={self.outer})"


class Session:
    def __init__(self, name, torvi, help_doc, shots, screen=(1280, 1024), scale=None):
        self.name = name
        self.torvi = Path(torvi)
        self.help_doc = Path(help_doc)
        self.shots = Path(shots)
        self.screen = screen
        self.scale = scale
        self.root = Path(tempfile.mkdtemp(prefix=f"torvi-e2e-{name}-"))
        self.appdir = self.root / "app"
        self.work = self.root / "work"  # the folder torvi starts in
        self.home = self.root / "home"
        for d in (self.appdir, self.work, self.home, self.root / "runtime"):
            d.mkdir()
        os.chmod(self.root / "runtime", 0o700)
        shutil.copy2(self.torvi, self.appdir / "torvi")
        shutil.copy2(self.help_doc, self.appdir / self.help_doc.name)
        self.ini = self.appdir / "torvi.ini"
        self.probe_file = self.root / "probe.json"
        self.display = None
        self.xvfb = None
        self.wm = None
        self.app = None
        self.app_log = self.root / "torvi.log"
        self.bus = None
        self.fcitx = None
        self.fcitx_log = self.root / "fcitx5.log"
        self.im_env = {}  # for every client of the X server once an input method runs
        self.shot_count = 0
        for old in self.shots.glob(f"{name}-[0-9][0-9]-*.png"):
            old.unlink()  # from an earlier run

    # --- processes -------------------------------------------------------------------

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "WAYLAND"))}
        env.update(
            DISPLAY=self.display,
            HOME=str(self.home),
            XDG_CONFIG_HOME=str(self.home / ".config"),
            XDG_RUNTIME_DIR=str(self.root / "runtime"),
            QT_QPA_PLATFORM="xcb",
            LC_ALL="C.UTF-8",
            NO_AT_BRIDGE="1",
        )
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1")
        if self.scale:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        env.update(self.im_env)
        return env

    def x(self, *args, check=True, timeout=20):
        """Runs an X client (xprop, xdotool, ...) against this session's server."""
        r = subprocess.run(args, env=self.env(), capture_output=True, timeout=timeout)
        if check and r.returncode != 0:
            raise ScenarioError(f"{' '.join(map(str, args))} failed: {r.stderr.decode(errors='replace')}")
        return r.stdout.decode("utf-8", errors="replace")

    @staticmethod
    def start_announcing(args, name, timeout=30, **popen):
        """Starts a server that writes one line to the file descriptor given as "{fd}" in
        args once it is ready (Xvfb's display number, dbus-daemon's address); returns the
        process and that line."""
        read, write = os.pipe()
        proc = subprocess.Popen([a.format(fd=write) for a in args], pass_fds=(write,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True, **popen)
        os.close(write)
        line = b""
        deadline = time.monotonic() + timeout
        try:
            while not line.endswith(b"\n"):
                if time.monotonic() > deadline or proc.poll() is not None:
                    raise ScenarioError(f"{name} did not start")
                chunk = os.read(read, 256)
                if not chunk:
                    raise ScenarioError(f"{name} closed its pipe without a word")
                line += chunk
        finally:
            os.close(read)
        return proc, line.decode().strip()

    def start_display(self):
        w, h = self.screen
        self.xvfb, number = self.start_announcing(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{w}x{h}x24", "-dpi", "96",
             "-nolisten", "tcp", "-noreset"], "Xvfb")
        self.display = ":" + number
        self.wait_until(lambda: subprocess.run(["xprop", "-root"], env=self.env(),
                                               capture_output=True).returncode == 0,
                        "the X server to answer")
        self.start_wm()

    def wm_ready(self):
        out = self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id" in out

    def start_wm(self):
        for _attempt in range(3):
            self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and self.wm.poll() is None:
                if self.wm_ready():
                    return
                time.sleep(0.05)
            self.stop(self.wm)
        raise ScenarioError("the window manager did not take the screen")

    def start_input_method(self, engine="anthy", timeout=30):
        """Starts a private D-Bus session bus and fcitx5 with the Japanese engine for this X
        server only, waits until fcitx5 answers on the bus, and has torvi (started after
        this) use it through Qt's fcitx input context."""
        config = self.home / ".config" / "fcitx5"
        config.mkdir(parents=True, exist_ok=True)
        (config / "profile").write_text(FCITX5_PROFILE.format(engine=engine), encoding="utf-8")
        (config / "config").write_text(FCITX5_CONFIG, encoding="utf-8")
        # No activation on this bus: fcitx5 installs a service file for its name, so the
        # first fcitx5-remote call would have the bus start a second fcitx5 that can take
        # the name before ours, and ours then ends with "Unable to request dbus name".
        self.start_bus(timeout, activation=False)
        self.fcitx_out = open(self.fcitx_log, "ab")
        # fcitx5 gives up at once when its first call on the bus fails; on a loaded machine
        # that happens now and then, so a start that ends early is tried again.
        for attempt in range(1, 4):
            if self.start_fcitx(engine, timeout):
                break
            if attempt == 3:
                raise ScenarioError(f"fcitx5 ended with {self.fcitx.returncode} three times: " +
                                    self.fcitx_log.read_text(errors="replace")[-3000:])
            self.fcitx_out.write(f"--- attempt {attempt} ended, starting again ---\n".encode())
            self.fcitx_out.flush()
            time.sleep(0.5 * attempt)
        self.im_env.update(QT_IM_MODULE="fcitx", XMODIFIERS="@im=fcitx")

    def start_bus(self, timeout, activation=True):
        """A session bus of this session's own; returns once it accepts connections (the
        daemon prints its address only then, unlike the socket file, made before it
        listens). Without activation, a call to a name nobody owns fails instead of
        starting the program the system's service files name."""
        socket = self.root / "runtime" / "bus"
        config = ["--session"]
        if not activation:
            path = self.root / "bus.conf"
            path.write_text(BUS_WITHOUT_ACTIVATION.format(socket=socket), encoding="utf-8")
            config = [f"--config-file={path}"]
        self.bus, address = self.start_announcing(
            ["dbus-daemon", *config, "--nofork", "--nopidfile",
             f"--address=unix:path={socket}", "--print-address={fd}"], "dbus-daemon",
            timeout, env=self.env())
        self.im_env = {"DBUS_SESSION_BUS_ADDRESS": address}

    def start_fcitx(self, engine, timeout):
        """Starts fcitx5 and waits until it answers with the engine loaded; False when it
        ended first."""
        log_start = self.fcitx_log.stat().st_size
        # Only what typing Japanese into a Qt program needs: the X connection, the bus and
        # its frontend, the keyboard, the engine, and the candidate window.
        self.fcitx = subprocess.Popen(
            ["fcitx5", "-D", "--disable=all",
             f"--enable=xcb,dbus,dbusfrontend,keyboard,classicui,{engine}"],
            env=self.env(), stdout=self.fcitx_out, stderr=subprocess.STDOUT,
            start_new_session=True)

        def ready():
            if self.fcitx.poll() is not None:
                return "ended"
            answers = self.x("fcitx5-remote", check=False).strip() in ("0", "1", "2")
            log = self.fcitx_log.read_bytes()[log_start:].decode(errors="replace")
            return answers and f"Loaded addon {engine}" in log and "up"
        return self.wait_until(ready, f"fcitx5 with {engine} on the bus", timeout) == "up"

    def input_method(self):
        """(state, engine) of fcitx5 for the focused window: state 2 when the engine is
        on, 1 when off."""
        state = self.x("fcitx5-remote", check=False).strip()
        name = self.x("fcitx5-remote", "-n", check=False).strip()
        return int(state) if state.isdigit() else None, name

    def start(self, cwd=None, extra_env=None):
        """Starts torvi from its own folder, in the start folder (default: self.work)."""
        if self.probe_file.exists():
            self.probe_file.unlink()
        env = self.env()
        env["TORVI_PROBE"] = str(self.probe_file)
        env.update(extra_env or {})
        self.app_out = open(self.app_log, "ab")
        self.app = subprocess.Popen([str(self.appdir / "torvi")], cwd=cwd or self.work, env=env,
                                    stdout=self.app_out, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        return self.app

    @staticmethod
    def stop(proc, grace=5):
        if proc is None or proc.poll() is not None:
            return
        try:
            os.killpg(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait(grace)

    def wait_exit(self, timeout=30):
        """Waits until torvi has ended; returns its exit code."""
        try:
            return self.app.wait(timeout)
        except subprocess.TimeoutExpired:
            raise ScenarioError("torvi did not end")

    def close(self):
        self.stop(self.app)
        self.stop(self.fcitx)
        self.stop(self.bus)
        self.stop(self.wm)
        self.stop(self.xvfb)
        if self.app is not None:
            self.app_out.close()
        if self.fcitx is not None:
            self.fcitx_out.close()

    def cleanup(self):
        shutil.rmtree(self.root, ignore_errors=True)

    # --- waiting ---------------------------------------------------------------------

    def wait_until(self, predicate, what, timeout=30):
        """Polls predicate until it returns a true value, which it returns."""
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            try:
                value = predicate()
                if value:
                    return value
            except (ScenarioError, OSError, ValueError, KeyError, IndexError) as e:
                last_error = e
            if self.app is not None and self.app.poll() is not None and what != "torvi to end":
                self.check_app_alive(what)
            if time.monotonic() > deadline:
                raise ScenarioError(f"timed out waiting for {what}" +
                                    (f" (last error: {last_error})" if last_error else ""))
            time.sleep(0.05)

    def check_app_alive(self, what):
        if self.app.poll() is not None and self.app.returncode != 0:
            raise ScenarioError(f"torvi ended with {self.app.returncode} while waiting for {what}")

    # --- windows ---------------------------------------------------------------------

    def window_ids(self):
        out = self.x("xprop", "-root", "_NET_CLIENT_LIST", check=False)
        if "#" not in out:
            return []
        return [int(v.strip(), 16) for v in out.split("#", 1)[1].split(",") if v.strip()]

    def window(self, wid):
        title = self.x("xdotool", "getwindowname", str(wid))
        if title.endswith("\n"):
            title = title[:-1]
        info = self.x("xwininfo", "-id", str(wid))
        fields = {}
        for line in info.splitlines():
            if ":" in line:
                k, v = line.split(":", 1)
                fields[k.strip()] = v.strip()
        client = (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                  int(fields["Width"]), int(fields["Height"]))
        ext = self.x("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS", check=False)
        extents = (0, 0, 0, 0)
        if "=" in ext:
            extents = tuple(int(v) for v in ext.split("=", 1)[1].split(","))
        return Window(wid, title, client, extents)

    def windows(self):
        result = []
        for wid in self.window_ids():
            try:
                result.append(self.window(wid))
            except ScenarioError:
                pass  # gone meanwhile
        return result

    def titles(self):
        return [w.title for w in self.windows()]

    def find_window(self, title):
        for w in self.windows():
            if w.title == title:
                return w
        return None

    def wait_window(self, title, timeout=30, framed=True):
        """Waits for a mapped window of exactly this title (framed by the window manager)."""
        def found():
            w = self.find_window(title)
            if w and framed and w.extents == (0, 0, 0, 0) and w.title != "":
                return None
            return w
        return self.wait_until(found, f"a window titled {title!r} (have {self.safe_titles()})",
                               timeout)

    def wait_no_window(self, title, timeout=30):
        self.wait_until(lambda: self.find_window(title) is None, f"{title!r} to close", timeout)

    def safe_titles(self):
        try:
            return self.titles()
        except Exception:
            return "?"

    def active(self):
        out = self.x("xdotool", "getactivewindow", check=False).strip()
        return self.window(int(out)) if out else None

    def wait_active(self, title, timeout=30):
        """Waits until the window of this title is active for the window manager, holds the
        X input focus and, for a window the probe knows, is the program's active window
        too: keys sent before all three agree may reach no window of the program's."""
        def is_active():
            w = self.active()
            if not w or w.title != title:
                raise ScenarioError(f"the window manager's active window is {w!r}")
            # The program may take the activation before the window manager has moved the
            # X input focus: keys sent in between go elsewhere.
            focus = self.x("xdotool", "getwindowfocus", check=False).strip()
            if not focus.isdigit() or int(focus) != w.id:
                raise ScenarioError(f"the X input focus is on {focus}, not on {w!r}")
            if self.probe_file.exists():
                state = self.probe()
                shown = [pw for pw in state.get("windows", []) if pw["title"] == title]
                if shown and not any(pw.get("active") for pw in shown):
                    raise ScenarioError("the program's active window is " +
                                        repr(state.get("activeWindow")) + ", its focus in " +
                                        repr(state.get("focus")))
            return w
        return self.wait_until(is_active, f"{title!r} to be the active window", timeout)

    def activate(self, window):
        self.x("xdotool", "windowactivate", "--sync", str(window.id), check=False)
        return self.wait_active(window.title)

    def stable_window(self, title, timeout=30):
        """The window once its place has stopped changing (after the window manager framed
        and the program placed it)."""
        last = [None, 0]

        def settled():
            w = self.find_window(title)
            if w is None or w.extents == (0, 0, 0, 0):
                return None
            key = (w.client, w.extents)
            if key != last[0]:
                last[0], last[1] = key, time.monotonic()
                return None
            return w if time.monotonic() - last[1] > 0.5 else None
        return self.wait_until(settled, f"{title!r} to settle", timeout)

    # --- input -----------------------------------------------------------------------

    def key(self, *keys):
        """Real key presses to whatever has the focus, e.g. key("ctrl+c"), key("Tab", "Return")."""
        self.x("xdotool", "key", "--delay", "40", *keys)

    def type(self, text):
        """Types text into the focused control: ASCII as key presses, anything else as an
        input method's commit through the probe (xdotool's remapped keys race with the
        program's keymap)."""
        if text.isascii():
            self.x("xdotool", "type", "--delay", "40", text)
            return
        request = Path(str(self.probe_file) + ".type")
        request.write_text(text, encoding="utf-8")
        self.wait_until(lambda: not request.exists(), "the probe to take the typed text", 10)

    def click(self, x, y, button=1):
        self.x("xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button))

    def click_control(self, name, window=None, button=1, where=(0.5, 0.5)):
        """Clicks a named control of a window (as the probe reports its place)."""
        x, y, w, h = self.control(name, window)["rect"]
        self.click(x + int(w * where[0]), y + int(h * where[1]), button)

    # --- what the program knows (probe) ----------------------------------------------

    def probe(self):
        return json.loads(self.probe_file.read_text(encoding="utf-8"))

    def wait_probe(self, predicate, what, timeout=30):
        last = {}

        def ok():
            state = self.probe()
            last["state"] = state
            return state if predicate(state) else None
        try:
            return self.wait_until(ok, what, timeout)
        except ScenarioError as e:
            state = last.get("state") or {}
            focus = self.x("xdotool", "getwindowfocus", check=False).strip()
            raise ScenarioError(f"{e}; the program's active window {state.get('activeWindow')!r}, "
                                f"focus in {state.get('focus')!r}, modal {state.get('modal')!r}; "
                                f"the X input focus on {focus}") from None

    def wait_focus(self, name, timeout=30):
        return self.wait_probe(lambda st: st["focus"] == name, f"the focus in {name}", timeout)

    def probe_window(self, state, name_or_title):
        for w in state["windows"]:
            if name_or_title in (w["name"], w["title"]):
                return w
        raise ScenarioError(f"no window {name_or_title!r} in the probe")

    def wait_message(self, title, timeout=30):
        """Waits until a message box of this title is the active window and returns what the
        probe knows of it (its "text", among others)."""
        self.wait_active(title, timeout)
        state = self.wait_probe(lambda st: any(w["title"] == title and "text" in w
                                               for w in st["windows"]),
                                f"the message {title!r} in the probe", timeout)
        return self.probe_window(state, title)

    def control(self, name, window=None):
        state = self.probe()
        for w in state["windows"]:
            if window is not None and window not in (w["name"], w["title"]):
                continue
            if name in w["controls"]:
                return w["controls"][name]
        raise ScenarioError(f"no control {name!r} shown")

    # --- files -----------------------------------------------------------------------

    def write_ini(self, text):
        self.ini.write_text(text, encoding="utf-8")

    def ini_values(self):
        """{section: {key: value}} of torvi.ini, or {} when there is none."""
        if not self.ini.exists():
            return {}
        result, section = {}, None
        for line in self.ini.read_text(encoding="utf-8").splitlines():
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                section = result.setdefault(line[1:-1].lower(), {})
            elif "=" in line and section is not None:
                k, v = line.split("=", 1)
                section[k.strip().lower()] = v.strip()
        return result

    def make_files(self, files, folder=None):
        """Makes files {name: size or bytes} in folder (default: the start folder)."""
        folder = Path(folder or self.work)
        folder.mkdir(parents=True, exist_ok=True)
        for name, content in files.items():
            data = content if isinstance(content, bytes) else b"x" * content
            (folder / name).write_bytes(data)

    # --- common steps ----------------------------------------------------------------

    def start_main(self, ini="[check]\ncheck7=1\n"):
        """Starts torvi without the splash (unless ini says otherwise) and waits until its
        main window is shown, framed, active and its probe written."""
        if ini is not None:
            self.write_ini(ini)
        self.start()
        main = self.wait_window(MAIN_TITLE, timeout=60)
        self.wait_active(MAIN_TITLE, timeout=30)
        self.wait_probe(lambda st: "left" in st and st["focus"], "the main window's first state")
        return main

    def select_first_file_in_both_panes(self, name):
        """Highlights the first file of each pane's file list, which must be name."""
        for jump, control in (("F5", "File1"), ("shift+F5", "File2")):
            self.key(jump)
            self.wait_focus(control)
            self.key("End", "Home")
        self.wait_probe(lambda st: st["left"]["selectedFile"] == name and
                        st["right"]["selectedFile"] == name, f"{name} selected in both panes")

    def open_settings(self, timeout=30):
        """Opens the settings dialog with its access key (Alt+S) and waits until it is
        active and its first tab's boxes are there; returns that probe state."""
        self.key("alt+s")
        self.wait_active("設定", timeout=timeout)
        return self.wait_probe(lambda st: "Check5" in self.probe_window(st, "設定")["controls"],
                               "the settings dialog")

    def choose_own_desktop_folder(self):
        """In the open settings dialog: goes to the third tab and chooses its second option
        (Option2, a desktop folder of the user's own)."""
        self.key("ctrl+Tab", "ctrl+Tab")
        self.wait_probe(lambda st: "Option2" in self.probe_window(st, "設定")["controls"],
                        "the third tab")
        self.click_control("Option2", "設定", where=(0.05, 0.5))

    def close_main(self):
        """Closes the main window as a user does (the window manager's close, Alt+F4) and
        waits until the program has ended."""
        main = self.find_window(MAIN_TITLE)
        if main is None:
            raise ScenarioError("no main window to close")
        # Under load the window manager may not have made the window active when the key
        # arrives, and the key is then lost: try again while the window is still there.
        for attempt in range(3):
            self.activate(main)
            self.wait_active(MAIN_TITLE, timeout=10)
            self.key("alt+F4")
            try:
                code = self.app.wait(20)
                break
            except subprocess.TimeoutExpired:
                if attempt == 2 or self.find_window(MAIN_TITLE) is None:
                    code = self.wait_exit()
                    break
        if code != 0:
            raise ScenarioError(f"torvi ended with {code}")

    def answer(self, title, keys=("Return",), timeout=30):
        """Waits for a message box of exactly this title and answers it with keys."""
        box = self.wait_window(title, timeout)
        self.wait_active(title)
        self.key(*keys)
        self.wait_until(lambda: self.find_window(title) is None or
                        self.find_window(title).id != box.id, f"{title!r} to close")
        return box

    def shot(self, label, window=None):
        """Saves a screenshot as <shots>/<scenario>-<n>-<label>.png: the whole screen, or
        one window with its frame."""
        self.shots.mkdir(parents=True, exist_ok=True)
        self.shot_count += 1
        path = self.shots / f"{self.name}-{self.shot_count:02d}-{label}.png"
        if window is None:
            self.x("import", "-window", "root", str(path), timeout=60)
        else:
            self.x("import", "-frame", "-window", str(window.id), str(path), timeout=60)
        return path
