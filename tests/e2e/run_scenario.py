#!/usr/bin/python3
"""Runs one end-to-end scenario (scenarios/<name>.py) in its own X server:

    run_scenario.py --torvi build-asan/torvi --help-doc build-asan/torvi103.html \\
        --shots build-asan/e2e-screenshots NAME

A scenario module defines run(s) and may set SCREEN = (width, height), SCALE,
TIME_LIMIT (seconds) and INPUT_METHOD (an fcitx5 engine, e.g. "anthy", started with a
session bus of its own before the scenario runs). Whatever happens, every process the run
started is ended and its temporary folder removed (kept with --keep, for a look after a
failure).
"""

import argparse
import importlib.util
import signal
import sys
import traceback
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent / "scenarios"))
import torvi_e2e  # noqa: E402


class TimeLimit(Exception):
    pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--torvi", required=True)
    parser.add_argument("--help-doc", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("name")
    args = parser.parse_args()

    path = Path(__file__).resolve().parent / "scenarios" / f"{args.name}.py"
    spec = importlib.util.spec_from_file_location(args.name, path)
    scenario = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(scenario)

    def on_alarm(_sig, _frame):
        raise TimeLimit(f"scenario {args.name} ran past its time limit")

    signal.signal(signal.SIGALRM, on_alarm)
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(TimeLimit("terminated")))
    s = torvi_e2e.Session(args.name, args.torvi, args.help_doc, args.shots,
                          screen=getattr(scenario, "SCREEN", (1280, 1024)),
                          scale=getattr(scenario, "SCALE", None))
    ok = False
    skipped = False
    signal.alarm(getattr(scenario, "TIME_LIMIT", 240))
    try:
        s.start_display()
        if getattr(scenario, "INPUT_METHOD", None):
            s.start_input_method(scenario.INPUT_METHOD)
        scenario.run(s)
        ok = True
    except torvi_e2e.Skip as e:
        print(f"{args.name}: skipped: {e}")
        skipped = True
    except BaseException:
        traceback.print_exc()
        try:
            print("windows:", s.windows())
            s.shot("failure")
        except BaseException:
            pass
    finally:
        signal.alarm(0)
        s.close()
        if not ok and not skipped and s.app_log.exists():
            print("--- torvi output ---")
            print(s.app_log.read_text(errors="replace")[-4000:])
        if not ok and s.fcitx_log.exists():
            print("--- fcitx5 output ---")
            print(s.fcitx_log.read_text(errors="replace")[-3000:])
        if args.keep:
            print("kept", s.root)
        else:
            s.cleanup()
    if skipped:
        return 77  # CTest counts it as skipped
    print(f"{args.name}: {'passed' if ok else 'FAILED'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
