#!/usr/bin/env python3
"""Writes the slot families of MainWindow, which follow the strips, pairs,
knobs and scenes of the form: their declarations go between the markers in
app/mainwindow.h (moc reads only that file) and their bodies, each a call
into the shared handler code, to app/mainwindow_slots.cpp.

Run from anywhere: python3 tools/app/gen_mainwindow_slots.py"""
import os

PAIRS = [(n, n + 1) for n in range(1, 17, 2)]
slots = []  # (declaration, body lines)


def slot(decl, *body):
    slots.append((decl, list(body)))


# Fader and pan knobs: a press writes the track key into the controller;
# the moves and double-click of the same knob rely on it.
for k, (odd, even) in enumerate(PAIRS):
    pr = f"{odd}_{even}"
    for name, ch in ((str(odd), odd), (str(even), even), (pr, None)):
        target = f"faderMono({ch}" if ch else f"faderPair({k}"
        slot(f"faderKnob{name}_Pressed(QMouseEvent *ev)", f"    {target}, FaderPress, ev);")
        slot(f"faderKnob{name}_Moved(QMouseEvent *ev)", f"    {target}, FaderMove, ev);")
        slot(f"faderKnob{name}_DoubleClicked()", f"    {target}, FaderDoubleClick, nullptr);")
    for name, ch, linked in ((str(odd), odd, "false"), (str(even), even, "false"),
                             (f"{pr}_L", odd, "true"), (f"{pr}_R", even, "true")):
        slot(f"panKnob{name}_Pressed(QMouseEvent *ev)", f"    panKnob({ch}, {linked}, PanPress, ev);")
        slot(f"panKnob{name}_Moved(QMouseEvent *ev)", f"    panKnob({ch}, {linked}, PanMove, ev);")
        slot(f"panKnob{name}_Released()", f"    panKnob({ch}, {linked}, PanRelease, nullptr);")
        slot(f"panKnob{name}_DoubleClicked()", f"    panKnob({ch}, {linked}, PanDoubleClick, nullptr);")
slot("masterFaderKnob_Pressed(QMouseEvent *ev)", "    faderMaster(FaderPress, ev);")
slot("masterFaderKnob_Moved(QMouseEvent *ev)", "    faderMaster(FaderMove, ev);")
slot("masterFaderKnob_DoubleClicked()", "    faderMaster(FaderDoubleClick, nullptr);")

# Editor knobs.
for stem, knob in (("highGain", "HighGain"), ("highMidGain", "HighMidGain"),
                   ("lowMidGain", "LowMidGain"), ("lowGain", "LowGain")):
    slot(f"{stem}Knob_Pressed(QMouseEvent *ev)", f"    editorKnob(Knob{knob}, KnobPress, ev);")
    slot(f"{stem}Knob_Moved(QMouseEvent *ev)", f"    editorKnob(Knob{knob}, KnobMove, ev);")
    slot(f"{stem}Knob_DoubleClicked()", f"    editorKnob(Knob{knob}, KnobDoubleClick, nullptr);")
for stem, knob in (("highFreq", "HighFreq"), ("highMidFreq", "HighMidFreq"),
                   ("lowMidFreq", "LowMidFreq"), ("lowFreq", "LowFreq"),
                   ("highMidQ", "HighMidQ"), ("lowMidQ", "LowMidQ"),
                   ("threshold", "Threshold"), ("gain", "Gain"), ("ratio", "Ratio"),
                   ("attack", "Attack"), ("release", "Release")):
    slot(f"{stem}Knob_Pressed(QMouseEvent *ev)", f"    editorKnob(Knob{knob}, KnobPress, ev);")
    slot(f"{stem}Knob_Moved(QMouseEvent *ev)", f"    editorKnob(Knob{knob}, KnobMove, ev);")

# Strip buttons, bound by name to their clicked() signals.
for k, (odd, even) in enumerate(PAIRS):
    pr = f"{odd}_{even}"
    for what in ("Analog", "Solo", "Mute", "EQ", "Comp"):
        fn = {"Analog": "select", "Solo": "solo", "Mute": "mute", "EQ": "eqOn", "Comp": "compOn"}[what]
        for ch in (odd, even):
            slot(f"on_pB_{what}{ch}_clicked()", f"    {fn}Mono({ch});")
        slot(f"on_pB_{what}{pr}_clicked()", f"    {fn}Pair({k});")
    for ch in (odd, even):
        slot(f"on_pB_Phase{ch}_clicked()", f"    phase({ch}, false);")
    slot(f"on_pB_Phase{pr}_L_clicked()", f"    phase({odd}, true);")
    slot(f"on_pB_Phase{pr}_R_clicked()", f"    phase({even}, true);")
    slot(f"on_pB_LinkOn{pr}_clicked()", f"    linkPair({k});")
    slot(f"on_pB_LinkOff{pr}_clicked()", f"    unlinkPair({k});")
slot("on_pB_masterMute_clicked()", "    muteMaster();")

# Output page and channel names.
for n in range(1, 9):
    slot(f"on_cB_LineOut{n}_currentIndexChanged(int index)", f"    lineOutChanged({n}, index);")
for n in range(1, 17):
    slot(f"on_lineEdit_ch{n}_returnPressed()", f"    channelNameEntered({n});")

# Scene menus.
for what in ("rename", "save", "load"):
    for s in range(1, 11):
        call = {"rename": f'setSceneMemoryTitle("SceneMemory{s}")',
                "save": f"saveSceneMemory({s})", "load": f"loadSceneMemory({s})"}[what]
        slot(f"{what}SceneMemory{s}()", f"    {call};")

here = os.path.dirname(os.path.abspath(__file__))
app = os.path.join(here, "..", "..", "app")

begin, end = "    // BEGIN generated slots\n", "    // END generated slots\n"
hdr = os.path.join(app, "mainwindow.h")
text = open(hdr).read()
a, b = text.index(begin) + len(begin), text.index(end)
decls = "".join(f"    void {d};\n" for d, _ in slots)
open(hdr, "w").write(text[:a] + decls + text[b:])

out = ["// Written by tools/app/gen_mainwindow_slots.py; do not edit.", "",
       '#include "mainwindow.h"', ""]
for decl, body in slots:
    name, args = decl.split("(", 1)
    if not any("ev" in line for line in body):
        args = args.replace(" *ev", " *")
    if not any("index" in line for line in body):
        args = args.replace(" index", "")
    out += [f"void MainWindow::{name}({args}", "{"] + body + ["}", ""]
open(os.path.join(app, "mainwindow_slots.cpp"), "w").write("\n".join(out))
