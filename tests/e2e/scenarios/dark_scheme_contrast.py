"""Under a dark colour scheme (qt6ct's "darker"), each of the four lists keeps its text
readable, active or not: a contrast of at least 4.5:1."""

from torvi_e2e import ScenarioError


def luminance(colour):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def run(s):
    conf = s.home / ".config" / "qt6ct"
    conf.mkdir(parents=True)
    (conf / "qt6ct.conf").write_text(
        "[Appearance]\ncolor_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
        "custom_palette=true\nstyle=Fusion\n")
    s.write_ini("[check]\ncheck7=1\n")
    s.start(extra_env={"QT_QPA_PLATFORMTHEME": "qt6ct"})
    s.wait_window("ファイル管理", timeout=60)
    s.wait_active("ファイル管理")
    st = s.wait_probe(lambda st: "left" in st, "the main window")
    s.shot("dark")
    controls = s.probe_window(st, "Form1")["controls"]
    if luminance(controls["File1"]["textColor"]) < 0.5:
        raise ScenarioError("the dark scheme did not take effect")
    low = [f"{n} {controls[n]['base']} / {controls[n]['textColor']}: "
           f"{contrast(controls[n]['base'], controls[n]['textColor']):.2f}"
           for n in ("Dir1", "File1", "Dir2", "File2")
           if contrast(controls[n]["base"], controls[n]["textColor"]) < 4.5]
    if low:
        raise ScenarioError("unreadable lists: " + "; ".join(low))
    s.close_main()
