"""Started by a launcher that gave it a startup id (DESKTOP_STARTUP_ID, as the menu entry's
StartupNotify=true asks for), torvi ends the startup notification once its first window is
up: a "remove: ID=<id>" message to the root window, sent as _NET_STARTUP_INFO_BEGIN and then
_NET_STARTUP_INFO in pieces of 20 bytes. Started without an id it sends none."""

import subprocess

from torvi_e2e import MAIN_TITLE, ScenarioError

TIME_LIMIT = 200


def startup_messages(s, startup_id):
    """The startup-notification messages the root window receives while torvi starts."""
    log = s.root / "xev.log"
    with open(log, "wb") as out:
        # Qt sends the message with the property-change mask, so this is what a launcher sees.
        xev = subprocess.Popen(["xev", "-root", "-event", "property"], env=s.env(), stdout=out,
                               stderr=subprocess.STDOUT, start_new_session=True)
        try:
            # Listening once it reports a property change of the root window made here.
            def listening():
                s.x("xprop", "-root", "-f", "_TORVI_E2E", "8s", "-set", "_TORVI_E2E", "1")
                return "_TORVI_E2E" in log.read_text(errors="replace")
            s.wait_until(listening, "xev to listen")
            s.start(extra_env={"DESKTOP_STARTUP_ID": startup_id} if startup_id else {})
            s.stable_window(MAIN_TITLE, timeout=60)
            s.wait_active(MAIN_TITLE)
            s.close_main()
        finally:
            s.stop(xev)
    text = log.read_text(errors="replace")
    return [kind for kind in ("_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO")
            for line in text.splitlines() if f"({kind})" in line]


def run(s):
    s.write_ini("[check]\ncheck7=1\n")
    startup_id = "torvi-e2e-launch-1234_TIME0"
    got = startup_messages(s, startup_id)
    pieces = -(-len(f"remove: ID={startup_id}\0") // 20)
    expected = ["_NET_STARTUP_INFO_BEGIN"] + ["_NET_STARTUP_INFO"] * (pieces - 1)
    if got != expected:
        raise ScenarioError(f"with a startup id: {got}, expected {expected}")
    got = startup_messages(s, None)
    if got:
        raise ScenarioError(f"without a startup id: {got}")
