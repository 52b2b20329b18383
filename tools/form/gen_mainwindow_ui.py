#!/usr/bin/env python3
"""Writes ui/mainwindow.ui, the main window's form, from the tables below.

The form has 560 objects; most of them are eight copies of one pair of
channel strips, so it is written from tables rather than by hand in
Designer. The output is committed; the build only runs uic on it.

Run from anywhere: python3 tools/form/gen_mainwindow_ui.py"""
import os
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "ui", "mainwindow.ui")

# Texts of our own choosing: the maker's address behind the web link, the
# driver credit and the rights notice of the parent company.
MAKER_WEB_ADDRESS = "https://orvane.com"  # fits the 161-pixel label
DRIVER_CREDIT = "Audio driver technology licensed from its owner"
RIGHTS_NOTICE = "(C) 2026 Halvik Corporation"
APP_TITLE = "ORVANE Mox-Tessor Settings Panel"

R = ":/Resource/"
TRANS = R + "trans.png"

# ---------------------------------------------------------------- styles
ST_TRANSPARENT = "background-image: url(:/Resource/trans.png);"
ST_PAGE_BUTTON = ("background-color: rgba(255, 255, 255, 0);\n"
                  "background-image: url(:/Resource/trans.png);")
ST_SINGLE_DISPLAY = "color: rgb(255, 170, 0);\nfont: 9pt \"Arial\";\nfont-size: 12px;"
ST_LINKED_DISPLAY = "color: rgb(255, 170, 0);\nfont: 9pt \"MS UI Gothic\";"
ST_MASTER_DISPLAY = ("color: rgb(255, 170, 0);\nbackground-image: url(:/Resource/trans.png);\n"
                     "font: 9pt \"Arial\";\nfont-size: 12px;")
ST_NAME_FIELD = "background-image: url(:/Resource/trans.png);\nfont: 9pt \"Arial\";\nfont-size: 12px;"
ST_EDITOR_DISPLAY = ("background-image: url(:/Resource/trans.png);\ncolor: rgb(255, 170, 0);\n"
                     "font: 9pt \"Arial\";\nfont-size: 12px;")
ST_EQ_GRAPH = ("background-image: url(:/Resource/trans.png);\ncolor: rgb(170, 170, 255);\n"
               "font: 12pt \"Meiryo UI\";\nfont-size: 16px;")
ST_COMP_GRAPH = ("background-image: url(:/Resource/trans.png);\ncolor: rgb(170, 170, 255);\n"
                 "font: 12pt \"Meiryo UI\";\nfont-size: 15px;")
ST_CAPTION = "color: rgb(170, 170, 255);\nfont: 12pt \"Arial\";\nfont-size: 16px;\n"
ST_CREDIT = ("background-image: url(:/Resource/trans.png);\ncolor: rgb(170, 170, 255);\n"
             "font: 9pt \"Arial\";\nfont-size: 12px;")
ST_URL = "background-image: url(:/Resource/trans.png);\nfont: 12pt \"Arial\";\nfont-size: 15px;"
ST_LINE_OUT = ("selection-background-color: rgb(0, 128, 255);\nbackground-color: rgb(0, 0, 0);\n"
               "color: rgb(255, 255, 255);\nbackground-image: url(:/Resource/trans.png);\n"
               "font: 8pt \"Arial\";\nfont-size: 10px;")
ST_STEREO_BUS_BOX = ("background-image: url(:/Resource/trans.png);\nfont: 9pt \"Meiryo UI\";\n"
                     "font-size: 11px;\ncolor: rgb(255, 255, 255);")

ALIGN_CENTER = "Qt::AlignCenter"
ALIGN_RIGHT = "Qt::AlignRight|Qt::AlignVCenter"
ALIGN_BOTTOM_LEFT = "Qt::AlignLeft|Qt::AlignBottom"
ALIGN_TOP_LEFT = "Qt::AlignLeft|Qt::AlignTop"

FONT_ARIAL = {"family": "Arial", "weight": 50, "italic": False, "bold": False}
FONT_MEIRYO = {"family": "Meiryo UI", "weight": 50, "italic": False, "bold": False}

# Icon sets: (normal off, normal on, disabled off, disabled on); None = no picture.
def strip_set(face, disabled):
    lit = R + "track/" + face + ".png"
    dis = R + "track/" + face + "_disable.png" if disabled else None
    return (TRANS, lit, dis, dis)

ICON_PHASE = strip_set("PHASE", True)
ICON_EQ = strip_set("EQ", True)
ICON_COMP = strip_set("COMP", True)
ICON_SOLO = strip_set("SOLO", False)
ICON_MUTE = strip_set("MUTE", False)
ICON_LINK = (None, R + "track/LINK_0.png", None, None)
ICON_UNLINK = (None, R + "track/LINK_1.png", None, None)


def icon_select(ch):
    return (R + f"track/select/Analog{ch}_0.png", R + f"track/select/Analog{ch}_1.png", None, None)


def icon_select_pair(n, m):
    base = R + f"track/select_LINK/Analog{n}-{m}_LINK_"
    return (base + "0.png", base + "1.png", None, None)


# ---------------------------------------------------------------- model
class W:
    """One form object: a widget (or layout) with its properties in the
    order uic should set them."""

    def __init__(self, cls, name, props=(), kids=(), zorder=(), layout=None,
                 actions=(), items=()):
        self.cls, self.name = cls, name
        self.props = list(props)
        self.kids = list(kids)
        self.zorder = list(zorder)
        self.layout = layout
        self.actions = list(actions)   # addaction names
        self.items = list(items)       # combo items


class Layout:
    def __init__(self, cls, name, props, items):
        self.cls, self.name, self.props, self.items = cls, name, props, items


def rect(x, y, w, h):
    return ("rect", (x, y, w, h))


def geo(x, y, w, h):
    return ("geometry", rect(x, y, w, h))


def size(name, w, h):
    return (name, ("size", (w, h)))


def text(value):
    return ("text", ("string", value))


def style(value):
    return ("styleSheet", ("string_notr", value))


def pixmap(path):
    return ("pixmap", ("pixmap", path))


def icon(paths, w, h):
    return [("icon", ("iconset", paths)), size("iconSize", w, h)]


def align(value):
    return ("alignment", ("set", value))


def boolean(name, value):
    return (name, ("bool", value))


def number(name, value):
    return (name, ("number", value))


def font(spec):
    return ("font", ("font", spec))


# ---------------------------------------------------------------- pages
def page_button(name, x):
    return W("QPushButton", name, [geo(x, 0, 130, 30), style(ST_PAGE_BUTTON), text("")])


def button(name, x, y, w, h, iconset, iw, ih, checked=False, sheet=None):
    props = [geo(x, y, w, h)]
    if sheet is not None:
        props.append(style(sheet))
    props += icon(iconset, iw, ih)
    props += [boolean("checkable", True), boolean("checked", checked) if checked else None, text("")]
    return W("QPushButton", name, [p for p in props if p])


def knob(cls, name, x, y, w, h, picture, sheet=None):
    props = [geo(x, y, w, h)]
    if sheet is not None:
        props.append(style(sheet))
    props += [pixmap(picture), align(ALIGN_CENTER), text("")]
    return W(cls, name, props)


def display(name, x, y, w, h, sheet, alignment, value):
    return W("QLabel", name, [geo(x, y, w, h), style(sheet), align(alignment), text(value)])


def meter(name, x, y, w, h, picture):
    return W("QLabel", name, [geo(x, y, w, h), pixmap(R + picture), align(ALIGN_BOTTOM_LEFT)])


PAIRS = [  # odd channel, x of the stack
    (1, 10), (3, 128), (5, 246), (7, 364), (9, 482), (11, 601), (13, 718), (15, 837)]

# Creation order of the last four objects of a linked page.
LINKED_METER_ORDER = {
    1: ("bar_L", "bar_R", "peak_L", "peak_R"),
    3: ("bar_R", "bar_L", "peak_R", "peak_L"),
    5: ("peak_L", "bar_R", "bar_L", "peak_R"),
    7: ("bar_R", "bar_L", "peak_R", "peak_L"),
    9: ("peak_R", "peak_L", "bar_R", "bar_L"),
    11: ("peak_L", "peak_R", "bar_R", "bar_L"),
    13: ("peak_L", "peak_R", "bar_R", "bar_L"),
    15: ("peak_L", "peak_R", "bar_R", "bar_L"),
}


def pair_stack(n, x):
    m = n + 1
    p = f"{n}_{m}"
    mono = []
    mono.append(knob("ChannelControl", f"mono{n}", -2, 5, 58, 313, R + "track/Tessor_track.png"))
    mono.append(knob("ChannelControl", f"mono{m}", 57, 5, 58, 313, R + "track/Tessor_track.png"))
    # The plates carry only their picture (and their empty text).
    for w in mono:
        w.props = [q for q in w.props if q[0] != "alignment"]
    mono.append(button(f"pB_LinkOn{p}", 27, 299, 58, 13, ICON_LINK, 60, 20, checked=True))
    for role, y, iconset in (("Phase", 31, ICON_PHASE), ("EQ", 49, ICON_EQ),
                             ("Comp", 64, ICON_COMP), ("Solo", 86, ICON_SOLO),
                             ("Mute", 102, ICON_MUTE)):
        mono.append(button(f"pB_{role}{n}", -2, y, 58, 13, iconset, 50, 13))
        mono.append(button(f"pB_{role}{m}", 57, y, 58, 13, iconset, 50, 13))
    for ch, fx in ((n, 12), (m, 71)):
        mono.append(knob("fader", f"label_faderKnob{ch}", fx, 157, 20, 30, R + "track/Feder.png"))
    for ch, dx in ((n, 0), (m, 59)):
        mono.append(display(f"label_faderDisplay{ch}", dx, 277, 50, 12, ST_SINGLE_DISPLAY,
                            ALIGN_RIGHT, "0  dB"))
    mono.append(knob("PanControl", f"label_panKnob{n}", 20, 128, 16, 12, R + "track/PAN.png"))
    for ch, dx in ((n, 20), (m, 80)):
        mono.append(display(f"label_panDisplay{ch}", dx, 140, 30, 20, ST_SINGLE_DISPLAY,
                            ALIGN_CENTER, "C"))
    mono.append(knob("PanControl", f"label_panKnob{m}", 79, 128, 16, 12, R + "track/PAN.png"))
    for ch, bx in ((n, -2), (m, 57)):
        mono.append(button(f"pB_Analog{ch}", bx, 13, 58, 13, icon_select(ch), 50, 15))
    for ch, mx in ((n, 37), (m, 96)):
        mono.append(meter(f"label_LevelMeter{ch}", mx, 260, 1 if ch == 16 else 6, 1,
                          "track/Meter.png"))
    peaks = [(n, 37), (m, 96)] if n == 1 else [(m, 96), (n, 37)]
    for ch, mx in peaks:
        mono.append(meter(f"label_Peak{ch}", mx, 148, 6, 5, "track/Peak.png"))

    st = []
    st.append(button(f"pB_LinkOff{p}", 27, 299, 58, 13, ICON_UNLINK, 60, 20, checked=True,
                     sheet=ST_TRANSPARENT))
    plate = W("ChannelControl", f"st{p}", [geo(-2, 5, 117, 313),
                                           pixmap(R + "track/Tessor_LINK.png"),
                                           align(ALIGN_CENTER)])
    st.append(plate)
    for role, y, iconset in (("EQ", 49, ICON_EQ), ("Comp", 64, ICON_COMP),
                             ("Solo", 86, ICON_SOLO), ("Mute", 102, ICON_MUTE)):
        st.append(button(f"pB_{role}{p}", 28, y, 58, 13, iconset, 50, 13))
    st.append(button(f"pB_Phase{p}_L", -2, 31, 58, 13, ICON_PHASE, 50, 13))
    st.append(button(f"pB_Phase{p}_R", 57, 31, 58, 13, ICON_PHASE, 50, 13))
    st.append(button(f"pB_Analog{p}", 14, 12, 84, 15, icon_select_pair(n, m), 84, 15))
    st.append(knob("fader", f"label_faderKnob{p}", 35, 157, 20, 30, R + "track/Feder.png"))
    st.append(display(f"label_faderDisplay{p}", 30, 278, 50, 12, ST_LINKED_DISPLAY,
                      ALIGN_RIGHT, "0 dB"))
    st.append(knob("PanControl", f"label_panKnob{p}_L", 20, 128, 16, 12, R + "track/PAN.png"))
    st.append(knob("PanControl", f"label_panKnob{p}_R", 79, 128, 16, 12, R + "track/PAN.png"))
    st.append(display(f"label_panDisplay{p}_L", 20, 140, 30, 20, ST_LINKED_DISPLAY,
                      ALIGN_CENTER, "C"))
    st.append(display(f"label_panDisplay{p}_R", 80, 140, 30, 20, ST_LINKED_DISPLAY,
                      ALIGN_CENTER, "C"))
    meters = {
        "bar_L": meter(f"label_LevelMeter{p}_L", 63, 260, 6, 1, "track/Meter.png"),
        "bar_R": meter(f"label_LevelMeter{p}_R", 75, 260, 6, 1, "track/Meter.png"),
        "peak_L": meter(f"label_Peak{p}_L", 63, 148, 6, 5, "track/Peak.png"),
        "peak_R": meter(f"label_Peak{p}_R", 75, 148, 6, 5, "track/Peak.png"),
    }
    st += [meters[k] for k in LINKED_METER_ORDER[n]]

    # Stacking of the linked page: plate at the bottom, meters on top.
    names = [w.name for w in st]
    middle = [nm for nm in names[:-4] if nm != f"st{p}"]
    if n == 3:
        # Here the fader knob lies above the pan displays.
        middle = [f"pB_LinkOff{p}", f"pB_EQ{p}", f"pB_Comp{p}", f"pB_Solo{p}", f"pB_Mute{p}",
                  f"pB_Phase{p}_L", f"pB_Phase{p}_R", f"label_faderDisplay{p}",
                  f"label_panKnob{p}_L", f"label_panKnob{p}_R", f"label_panDisplay{p}_L",
                  f"label_panDisplay{p}_R", f"pB_Analog{p}", f"label_faderKnob{p}"]
    elif n >= 5:
        middle.remove(f"pB_LinkOff{p}")
        middle.insert(middle.index(f"label_panDisplay{p}_R") + 1, f"pB_LinkOff{p}")
    zorder = [f"st{p}"] + middle + names[-4:]
    assert sorted(zorder) == sorted(names)

    return W("QStackedWidget", f"sW_channel{p}",
             [geo(x, 160, 116, 313), style(ST_TRANSPARENT), number("currentIndex", 0)],
             kids=[W("QWidget", f"mono{p}", kids=mono),
                   W("QWidget", f"stereo{p}", kids=st, zorder=zorder)])


def master_stack():
    ch = [
        W("ChannelControl", "master", [geo(-2, 6, 74, 330), pixmap(R + "track/Tessor_master.png"),
                                       align(ALIGN_CENTER)]),
        display("label_masterFaderDisplay", 8, 278, 50, 12, ST_MASTER_DISPLAY, ALIGN_RIGHT,
                "0  dB"),
        knob("fader", "label_masterFaderKnob", 17, 157, 20, 30, R + "track/Feder_master.png",
             sheet=ST_TRANSPARENT),
        button("pB_masterMute", 10, 103, 50, 13, ICON_MUTE, 50, 13, sheet=ST_TRANSPARENT),
        meter("label_LevelMeterMasterL", 43, 260, 6, 1, "track/Meter.png"),
        meter("label_LevelMeterMasterR", 51, 260, 6, 1, "track/Meter.png"),
        meter("label_PeakMasterL", 43, 149, 6, 5, "track/Peak.png"),
        meter("label_PeakMasterR", 51, 149, 6, 5, "track/Peak.png"),
    ]
    return W("QStackedWidget", "sW_master",
             [geo(964, 159, 74, 331), style(ST_TRANSPARENT), number("currentIndex", 1)],
             kids=[W("QWidget", "master_dummy"), W("QWidget", "master_ch", kids=ch)])


# Editor: knob stem, knob x, y, initial frame, display x, y, width, text,
# and whether the display is created before its knob.
EDITOR = [
    ("HighGain", 233, 51, 1200, 256, 59, 29, "0", False),
    ("HighMidGain", 233, 77, 1200, 256, 85, 29, "0", False),
    ("LowMidGain", 233, 103, 1200, 256, 111, 29, "0", False),
    ("LowGain", 233, 129, 1200, 256, 137, 29, "0", False),
    ("HighFreq", 313, 51, 1130, 336, 59, 30, "5.0k", False),
    ("HighMidFreq", 313, 77, 1100, 336, 85, 30, "1.2k", True),
    ("LowMidFreq", 313, 103, 900, 336, 111, 30, "300", True),
    ("LowFreq", 313, 129, 800, 336, 138, 30, "80", True),
    ("HighMidQ", 393, 77, 1030, 416, 85, 30, "1.00", True),
    ("LowMidQ", 393, 103, 1030, 416, 111, 30, "1.00", True),
    ("Threshold", 612, 70, 1700, 643, 70, 30, "0", True),
    ("Ratio", 694, 70, 700, 718, 70, 35, "1.0:1", True),
    ("Gain", 774, 70, 700, 804, 70, 30, "0", True),
    ("Attack", 612, 123, 700, 643, 123, 30, "2", True),
    ("Release", 694, 123, 700, 720, 123, 30, "10", True),
]


def editor_knobs():
    out = []
    for stem, kx, ky, frame, dx, dy, dw, value, display_first in EDITOR:
        k = knob("DialControl", f"label_{stem}Knob", kx, ky, 18, 18,
                 R + f"track/knob_s/knob-s_{frame}.png", sheet=ST_TRANSPARENT)
        d = display(f"label_{stem}Disp", dx, dy, dw, 11, ST_EDITOR_DISPLAY, ALIGN_CENTER, value)
        out += [d, k] if display_first else [k, d]
    return out


NAME_FIELD_X = {1: 8, 2: 68, 3: 127, 4: 186, 5: 245, 6: 304, 7: 363, 8: 422,
                9: 480, 10: 540, 11: 599, 12: 658, 13: 717, 14: 776, 15: 835, 16: 894}
NAME_FIELD_ORDER = [1, 2, 4, 3, 6, 7, 5, 8, 15, 16, 14, 10, 11, 13, 9, 12]


def name_fields():
    return [W("QLineEdit", f"lineEdit_ch{ch}",
              [geo(NAME_FIELD_X[ch], 477, 58, 16), font(FONT_ARIAL),
               ("focusPolicy", ("enum", "Qt::ClickFocus")), style(ST_NAME_FIELD),
               number("maxLength", 6), boolean("frame", False), align(ALIGN_CENTER), text("")])
            for ch in NAME_FIELD_ORDER]


def mixer_page():
    pairs = {n: pair_stack(n, x) for n, x in PAIRS}
    kids = [page_button("pB_ToInterfaceFromMixer", 180), pairs[1],
            page_button("pB_ToOutputFromMixer", 322), pairs[3], pairs[5], pairs[7], pairs[9],
            master_stack()]
    kids += editor_knobs()
    kids += name_fields()
    kids.append(W("DrawCompressor", "label_Compressor",
                  [geo(484, 69, 63, 69), style(ST_COMP_GRAPH), align(ALIGN_TOP_LEFT), text("")]))
    kids += [pairs[11], pairs[13], pairs[15]]
    kids.append(W("QLabel", "label_MixerModeDisp",
                  [geo(665, 10, 200, 18), pixmap(R + "track/mode/mode_audio-interface.png"),
                   text("")]))
    kids.append(W("DrawEq", "label_Equalizer",
                  [geo(28, 67, 136, 77), font(FONT_MEIRYO), style(ST_EQ_GRAPH),
                   align(ALIGN_TOP_LEFT), text("")]))
    kids.append(W("QPushButton", "pB_LowCutFilter",
                  [geo(414, 135, 31, 14)]
                  + icon((R + "track/LCF_off.png", R + "track/LCF_on.png", None, None), 31, 14)
                  + [text("")]))
    kids.append(W("QLabel", "label_GRMeter",
                  [boolean("enabled", True), geo(574, 73, 5, 0),
                   pixmap(R + "track/GR_passive.png"), align(ALIGN_BOTTOM_LEFT)]))
    # The graphs paint over their neighbours' margins, so they go on top.
    zorder = [w.name for w in kids if w.name not in ("label_Equalizer", "label_Compressor")]
    zorder += ["label_Equalizer", "label_Compressor"]
    return W("QWidget", "Mixer", page_props("Tessor_back-mixer_s.png"), kids=kids, zorder=zorder)


def page_props(background, enabled=False):
    props = [size("minimumSize", 1044, 503), size("maximumSize", 1044, 503)]
    if enabled:
        props.append(boolean("enabled", True))
    props.append(style(f"background-image: url(:/Resource/{background});"))
    return props


def caption(name, x, y, w, h, value, set_enabled=True, alignment=None):
    props = [geo(x, y, w, h)]
    if set_enabled:
        props.append(boolean("enabled", True))
    props += [font(FONT_ARIAL), style(ST_CAPTION)]
    if alignment:
        props.append(align(alignment))
    props.append(text(value))
    return W("QLabel", name, props)


def grid_label(name, value):
    return W("QLabel", name, [font(FONT_ARIAL), style(ST_CAPTION), text(value)])


def link_html(address):
    return ('<html><head/><body><p><a href="%s"><span style=" font-size:16px; '
            'text-decoration: underline; color:#aaaaff;">%s</span></a></p></body></html>'
            % (address, address))


def interface_page():
    grid = Layout("QGridLayout", "gridLayout",
                  [number("spacing", 6)] + [number(s, 0) for s in
                                            ("leftMargin", "topMargin", "rightMargin", "bottomMargin")],
                  [(0, 0, grid_label("label_DriverVersion", "Software Version \uff1a")),
                   (0, 1, grid_label("label_IntDriverVersion", "")),
                   (1, 0, grid_label("label_FirmVersion", "Firmware Version \uff1a")),
                   (1, 1, grid_label("label_IntFirmVersion", "")),
                   (2, 0, grid_label("label_Device", "Device \uff1a")),
                   (2, 1, grid_label("label_IntDevice", "")),
                   (3, 0, grid_label("label_SampleRate", "Sample Rate \uff1a")),
                   (3, 1, grid_label("label_IntSampleRate", ""))])
    widget = W("QWidget", "widget", [geo(50, 70, 951, 181), style(ST_TRANSPARENT)], kids=[
        caption("label_AudioPeformance", 460, 11, 91, 18, "Buffer Size \uff1a"),
        W("QSlider", "hS_BufferSize", [geo(460, 40, 331, 19), number("maximum", 5),
                                       number("singleStep", 1), number("value", 2),
                                       number("sliderPosition", 2),
                                       ("orientation", ("enum", "Qt::Horizontal"))]),
        caption("label_BufferSizeDisp", 560, 10, 121, 18, "256 Samples", set_enabled=False,
                alignment=ALIGN_RIGHT),
        W("QWidget", "layoutWidget", [geo(30, 12, 331, 131)], layout=grid),
        caption("label_MixerTrueBypass", 460, 120, 141, 18, "Mixer True Bypass \uff1a "),
        W("QRadioButton", "rB_MixerTrueBypass_on",
          [geo(620, 120, 61, 16), style(ST_CAPTION), boolean("checked", False), text("ON")]),
        W("QRadioButton", "rB_MixerTrueBypass_off",
          [geo(690, 120, 61, 16), style(ST_CAPTION), boolean("checked", True), text("OFF")]),
    ])
    credit = lambda name, x, y, w, h, value: W(  # noqa: E731
        "QLabel", name, [geo(x, y, w, h), style(ST_CREDIT), align(ALIGN_RIGHT), text(value)])
    kids = [
        widget,
        page_button("pB_ToMixerFromInterface", 33),
        page_button("pB_ToOutputFromInterface", 324),
        W("QLabel", "label_InterfaceModeDisp",
          [geo(665, 10, 200, 18), pixmap(R + "track/mode/mode_audio-interface.png"), text("")]),
        W("QLabel", "label_OrvaneURL", [geo(880, 30, 161, 21), style(ST_URL),
                                        boolean("openExternalLinks", True),
                                        text(link_html(MAKER_WEB_ADDRESS))]),
        W("QLabel", "label_MoxBackPicture", [geo(10, 277, 1044, 150), style(ST_TRANSPARENT),
                                             pixmap(R + "Rear.png"), align(ALIGN_CENTER),
                                             text("")]),
        credit("label_Interface_Asio", 700, 477, 341, 30, DRIVER_CREDIT),
        credit("label_Interface_Halvik", 741, 469, 300, 16, RIGHTS_NOTICE),
        credit("label_Interface_App", 741, 454, 300, 16, APP_TITLE),
    ]
    return W("QWidget", "Interface", page_props("Tessor_back-interface.png", enabled=True),
             kids=kids)


LINE_OUT_ITEMS = ["MASTER L", "MASTER R"] + [f"COMPUTER {i}" for i in range(1, 9)]
LINE_OUT_DEFAULT = [0, 1, 4, 5, 6, 7, 8, 9]
ARROW_FILES = ["master-L", "master-R"] + [f"cp-{i}" for i in range(1, 9)]


def output_page():
    kids = [page_button("pB_ToMixerFromOutput", 32),
            page_button("pB_ToInterfaceFromOutput", 180),
            W("QLabel", "label_OutputSettingModeDisp",
              [geo(665, 10, 200, 18), pixmap(R + "track/mode/mode_audio-interface.png"),
               text("")])]
    for n in range(1, 9):
        props = [geo(748, 166 + 25 * (n - 1), 94, 15), font(FONT_ARIAL), style(ST_LINE_OUT)]
        if n == 1:
            props.append(("currentText", ("string", "MASTER L")))
        props.append(number("currentIndex", LINE_OUT_DEFAULT[n - 1]))
        kids.append(W("QComboBox", f"cB_LineOut{n}", props, items=LINE_OUT_ITEMS))
    for n in range(1, 9):
        arrow = ARROW_FILES[LINE_OUT_DEFAULT[n - 1]]
        kids.append(W("QLabel", f"label_LineOut{n}Arrow",
                      [geo(343, 168 + 25 * (n - 1), 330, 17), style(ST_TRANSPARENT),
                       ("layoutDirection", ("enum", "Qt::RightToLeft")),
                       pixmap(R + f"arow_Tessor/arrow_Tessor_{arrow}.png"), text("")]))
    kids.append(W("QPushButton", "pB_ToStereoBus",
                  [boolean("enabled", False), geo(0, 419, 400, 80), style(ST_TRANSPARENT)]
                  + icon((R + "ComputerOut_OFF.png", TRANS, R + "ComputerOut_OFF.png", None),
                         400, 80)
                  + [boolean("checkable", True), boolean("checked", True), text("")]))
    kids.append(W("QCheckBox", "cB_ToStereoBus",
                  [geo(170, 395, 181, 16), style(ST_STEREO_BUS_BOX), boolean("checked", True),
                   text("Computer out to Stereo BUS")]))
    return W("QWidget", "Output", page_props("Tessor_output_interface.png"), kids=kids)


def menu_bar():
    scenes = [W("QMenu", f"menuSceneMemory{s}", [("title", ("string", f"SceneMemory{s}"))],
                actions=[f"actionSave_{s}", f"actionLoad_{s}", "separator", f"actionRename_{s}"])
              for s in range(1, 11)]
    menus = [
        W("QMenu", "menuFile", [("title", ("string", "View"))],
          actions=["actionSettings_Reset", "separator", "actionMinimize", "actionClose"]),
        W("QMenu", "menuSceneMemory", [("title", ("string", "SceneMemory"))], kids=scenes,
          actions=[f"menuSceneMemory{s}" for s in range(1, 11)]
          + ["separator", "actionInitialize_Memory"]),
        W("QMenu", "menuHelp", [("title", ("string", "Help"))],
          kids=[W("QMenu", "menuORVANE_Website", [("title", ("string", "ORVANE Website"))],
                  actions=["actionProduct_Information", "actionFAQs"])],
          actions=["actionUpdate", "menuORVANE_Website"]),
    ]
    # Held at the 24 pixels the frame leaves it, whatever the style's menu
    # bar would ask for, so the 503-pixel page stack is never clipped; and
    # kept in the window, where a desktop's global menu would leave the
    # frame's top rows empty.
    return W("QMenuBar", "menuBar",
             [geo(0, 0, 1044, 24), size("minimumSize", 0, 24), size("maximumSize", 16777215, 24),
              boolean("nativeMenuBar", False)],
             kids=menus, actions=["menuFile", "menuSceneMemory", "menuHelp"])


ACTIONS = []
for s in range(1, 11):
    ACTIONS += [(f"actionSave_{s}", "Save"), (f"actionLoad_{s}", "Load"),
                (f"actionRename_{s}", "Rename")]
ACTIONS += [("actionSettings_Reset", "Initialize"), ("actionMinimize", "Minimize"),
            ("actionClose", "Close"), ("actionInitialize_Memory", "Initialize Memory"),
            ("actionUpdate", "Update"), ("actionProduct_Information", "Product Information"),
            ("actionFAQs", "FAQs")]

CUSTOM_WIDGETS = [("ChannelControl", "channelcontrol.h"), ("fader", "fader.h"),
                  ("PanControl", "pancontrol.h"), ("DialControl", "dialcontrol.h"),
                  ("DrawEq", "draweq.h"), ("DrawCompressor", "drawcompressor.h")]


# ---------------------------------------------------------------- XML
def sub(parent, tag, value=None, **attrs):
    e = ET.SubElement(parent, tag, attrs)
    if value is not None:
        e.text = str(value)
    return e


def write_value(parent, kind, value):
    if kind == "rect":
        r = sub(parent, "rect")
        for tag, v in zip(("x", "y", "width", "height"), value):
            sub(r, tag, v)
    elif kind == "size":
        s = sub(parent, "size")
        sub(s, "width", value[0])
        sub(s, "height", value[1])
    elif kind == "string":
        sub(parent, "string", value)
    elif kind == "string_notr":
        sub(parent, "string", value, notr="true")
    elif kind == "bool":
        sub(parent, "bool", "true" if value else "false")
    elif kind == "number":
        sub(parent, "number", value)
    elif kind in ("enum", "set"):
        sub(parent, kind, value)
    elif kind == "pixmap":
        sub(parent, "pixmap", value, resource="../Resource/resources.qrc")
    elif kind == "iconset":
        i = sub(parent, "iconset", resource="../Resource/resources.qrc")
        for tag, path in zip(("normaloff", "normalon", "disabledoff", "disabledon"), value):
            if path:
                sub(i, tag, path)
    elif kind == "font":
        f = sub(parent, "font")
        sub(f, "family", value["family"])
        if "weight" in value:
            sub(f, "weight", value["weight"])
            sub(f, "italic", "true" if value["italic"] else "false")
            sub(f, "bold", "true" if value["bold"] else "false")
    else:
        raise ValueError(kind)


def write_props(parent, props):
    for name, (kind, value) in props:
        write_value(sub(parent, "property", name=name), kind, value)


def write_widget(parent, w):
    e = sub(parent, "widget", **{"class": w.cls, "name": w.name})
    write_props(e, w.props)
    for item in w.items:
        write_value(sub(sub(e, "item"), "property", name="text"), "string", item)
    if w.layout:
        lay = sub(e, "layout", **{"class": w.layout.cls, "name": w.layout.name})
        write_props(lay, w.layout.props)
        for row, col, child in w.layout.items:
            write_widget(sub(lay, "item", row=str(row), column=str(col)), child)
    for k in w.kids:
        write_widget(e, k)
    for name in w.actions:
        sub(e, "addaction", name=name)
    for name in w.zorder:
        sub(e, "zorder", name)
    return e


def build():
    ui = ET.Element("ui", version="4.0")
    sub(ui, "class", "MainWindow")
    win = sub(ui, "widget", **{"class": "QMainWindow", "name": "MainWindow"})
    write_props(win, [
        boolean("enabled", True), geo(0, 0, 1044, 527),
        size("minimumSize", 1044, 527), size("maximumSize", 1044, 527),
        ("windowTitle", ("string", APP_TITLE)),
        ("windowIcon", ("iconset", (R + "icon/icon_32x32.png", None, None, None))),
        style(""),
    ])
    central = sub(win, "widget", **{"class": "QWidget", "name": "centralWidget"})
    write_props(central, [boolean("enabled", True)])
    vbox = sub(central, "layout", **{"class": "QVBoxLayout", "name": "verticalLayout"})
    write_props(vbox, [number("spacing", 0)] + [number(s, 0) for s in
                                               ("leftMargin", "topMargin", "rightMargin",
                                                "bottomMargin")])
    stack = W("QStackedWidget", "stackedWidget",
              [boolean("enabled", True), size("minimumSize", 1044, 503),
               size("maximumSize", 1044, 503), font({"family": "Arial"}),
               style("background-color: rgba(255, 255, 255, 0);"), number("currentIndex", 0)],
              kids=[mixer_page(), interface_page(), output_page()])
    write_widget(sub(vbox, "item"), stack)
    write_widget(win, menu_bar())
    for name, value in ACTIONS:
        a = sub(win, "action", name=name)
        write_props(a, [text(value)])
    cw = sub(ui, "customwidgets")
    for cls, header in CUSTOM_WIDGETS:
        c = sub(cw, "customwidget")
        sub(c, "class", cls)
        sub(c, "extends", "QLabel")
        sub(c, "header", header)
    res = sub(ui, "resources")
    sub(res, "include", location="../Resource/resources.qrc")
    sub(ui, "connections")
    return ui


def count(ui):
    n = 0
    for e in ui.iter():
        if e.tag in ("widget", "action", "layout"):
            n += 1
    return n - 1  # the window itself has no member


def main():
    ui = build()
    assert count(ui) == 560, count(ui)
    names = [e.get("name") for e in ui.iter() if e.tag in ("widget", "action", "layout")]
    assert len(names) == len(set(names)), "duplicate object names"
    ET.indent(ui, space=" ")
    data = ET.tostring(ui, encoding="unicode")
    with open(OUT, "w", encoding="utf-8", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write(data)
        f.write("\n")


if __name__ == "__main__":
    main()
