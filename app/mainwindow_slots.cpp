// Written by tools/app/gen_mainwindow_slots.py; do not edit.

#include "mainwindow.h"

void MainWindow::faderKnob1_Pressed(QMouseEvent *ev)
{
    faderMono(1, FaderPress, ev);
}

void MainWindow::faderKnob1_Moved(QMouseEvent *ev)
{
    faderMono(1, FaderMove, ev);
}

void MainWindow::faderKnob1_DoubleClicked()
{
    faderMono(1, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob2_Pressed(QMouseEvent *ev)
{
    faderMono(2, FaderPress, ev);
}

void MainWindow::faderKnob2_Moved(QMouseEvent *ev)
{
    faderMono(2, FaderMove, ev);
}

void MainWindow::faderKnob2_DoubleClicked()
{
    faderMono(2, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob1_2_Pressed(QMouseEvent *ev)
{
    faderPair(0, FaderPress, ev);
}

void MainWindow::faderKnob1_2_Moved(QMouseEvent *ev)
{
    faderPair(0, FaderMove, ev);
}

void MainWindow::faderKnob1_2_DoubleClicked()
{
    faderPair(0, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob1_Pressed(QMouseEvent *ev)
{
    panKnob(1, false, PanPress, ev);
}

void MainWindow::panKnob1_Moved(QMouseEvent *ev)
{
    panKnob(1, false, PanMove, ev);
}

void MainWindow::panKnob1_Released()
{
    panKnob(1, false, PanRelease, nullptr);
}

void MainWindow::panKnob1_DoubleClicked()
{
    panKnob(1, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob2_Pressed(QMouseEvent *ev)
{
    panKnob(2, false, PanPress, ev);
}

void MainWindow::panKnob2_Moved(QMouseEvent *ev)
{
    panKnob(2, false, PanMove, ev);
}

void MainWindow::panKnob2_Released()
{
    panKnob(2, false, PanRelease, nullptr);
}

void MainWindow::panKnob2_DoubleClicked()
{
    panKnob(2, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob1_2_L_Pressed(QMouseEvent *ev)
{
    panKnob(1, true, PanPress, ev);
}

void MainWindow::panKnob1_2_L_Moved(QMouseEvent *ev)
{
    panKnob(1, true, PanMove, ev);
}

void MainWindow::panKnob1_2_L_Released()
{
    panKnob(1, true, PanRelease, nullptr);
}

void MainWindow::panKnob1_2_L_DoubleClicked()
{
    panKnob(1, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob1_2_R_Pressed(QMouseEvent *ev)
{
    panKnob(2, true, PanPress, ev);
}

void MainWindow::panKnob1_2_R_Moved(QMouseEvent *ev)
{
    panKnob(2, true, PanMove, ev);
}

void MainWindow::panKnob1_2_R_Released()
{
    panKnob(2, true, PanRelease, nullptr);
}

void MainWindow::panKnob1_2_R_DoubleClicked()
{
    panKnob(2, true, PanDoubleClick, nullptr);
}

void MainWindow::faderKnob3_Pressed(QMouseEvent *ev)
{
    faderMono(3, FaderPress, ev);
}

void MainWindow::faderKnob3_Moved(QMouseEvent *ev)
{
    faderMono(3, FaderMove, ev);
}

void MainWindow::faderKnob3_DoubleClicked()
{
    faderMono(3, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob4_Pressed(QMouseEvent *ev)
{
    faderMono(4, FaderPress, ev);
}

void MainWindow::faderKnob4_Moved(QMouseEvent *ev)
{
    faderMono(4, FaderMove, ev);
}

void MainWindow::faderKnob4_DoubleClicked()
{
    faderMono(4, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob3_4_Pressed(QMouseEvent *ev)
{
    faderPair(1, FaderPress, ev);
}

void MainWindow::faderKnob3_4_Moved(QMouseEvent *ev)
{
    faderPair(1, FaderMove, ev);
}

void MainWindow::faderKnob3_4_DoubleClicked()
{
    faderPair(1, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob3_Pressed(QMouseEvent *ev)
{
    panKnob(3, false, PanPress, ev);
}

void MainWindow::panKnob3_Moved(QMouseEvent *ev)
{
    panKnob(3, false, PanMove, ev);
}

void MainWindow::panKnob3_Released()
{
    panKnob(3, false, PanRelease, nullptr);
}

void MainWindow::panKnob3_DoubleClicked()
{
    panKnob(3, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob4_Pressed(QMouseEvent *ev)
{
    panKnob(4, false, PanPress, ev);
}

void MainWindow::panKnob4_Moved(QMouseEvent *ev)
{
    panKnob(4, false, PanMove, ev);
}

void MainWindow::panKnob4_Released()
{
    panKnob(4, false, PanRelease, nullptr);
}

void MainWindow::panKnob4_DoubleClicked()
{
    panKnob(4, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob3_4_L_Pressed(QMouseEvent *ev)
{
    panKnob(3, true, PanPress, ev);
}

void MainWindow::panKnob3_4_L_Moved(QMouseEvent *ev)
{
    panKnob(3, true, PanMove, ev);
}

void MainWindow::panKnob3_4_L_Released()
{
    panKnob(3, true, PanRelease, nullptr);
}

void MainWindow::panKnob3_4_L_DoubleClicked()
{
    panKnob(3, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob3_4_R_Pressed(QMouseEvent *ev)
{
    panKnob(4, true, PanPress, ev);
}

void MainWindow::panKnob3_4_R_Moved(QMouseEvent *ev)
{
    panKnob(4, true, PanMove, ev);
}

void MainWindow::panKnob3_4_R_Released()
{
    panKnob(4, true, PanRelease, nullptr);
}

void MainWindow::panKnob3_4_R_DoubleClicked()
{
    panKnob(4, true, PanDoubleClick, nullptr);
}

void MainWindow::faderKnob5_Pressed(QMouseEvent *ev)
{
    faderMono(5, FaderPress, ev);
}

void MainWindow::faderKnob5_Moved(QMouseEvent *ev)
{
    faderMono(5, FaderMove, ev);
}

void MainWindow::faderKnob5_DoubleClicked()
{
    faderMono(5, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob6_Pressed(QMouseEvent *ev)
{
    faderMono(6, FaderPress, ev);
}

void MainWindow::faderKnob6_Moved(QMouseEvent *ev)
{
    faderMono(6, FaderMove, ev);
}

void MainWindow::faderKnob6_DoubleClicked()
{
    faderMono(6, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob5_6_Pressed(QMouseEvent *ev)
{
    faderPair(2, FaderPress, ev);
}

void MainWindow::faderKnob5_6_Moved(QMouseEvent *ev)
{
    faderPair(2, FaderMove, ev);
}

void MainWindow::faderKnob5_6_DoubleClicked()
{
    faderPair(2, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob5_Pressed(QMouseEvent *ev)
{
    panKnob(5, false, PanPress, ev);
}

void MainWindow::panKnob5_Moved(QMouseEvent *ev)
{
    panKnob(5, false, PanMove, ev);
}

void MainWindow::panKnob5_Released()
{
    panKnob(5, false, PanRelease, nullptr);
}

void MainWindow::panKnob5_DoubleClicked()
{
    panKnob(5, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob6_Pressed(QMouseEvent *ev)
{
    panKnob(6, false, PanPress, ev);
}

void MainWindow::panKnob6_Moved(QMouseEvent *ev)
{
    panKnob(6, false, PanMove, ev);
}

void MainWindow::panKnob6_Released()
{
    panKnob(6, false, PanRelease, nullptr);
}

void MainWindow::panKnob6_DoubleClicked()
{
    panKnob(6, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob5_6_L_Pressed(QMouseEvent *ev)
{
    panKnob(5, true, PanPress, ev);
}

void MainWindow::panKnob5_6_L_Moved(QMouseEvent *ev)
{
    panKnob(5, true, PanMove, ev);
}

void MainWindow::panKnob5_6_L_Released()
{
    panKnob(5, true, PanRelease, nullptr);
}

void MainWindow::panKnob5_6_L_DoubleClicked()
{
    panKnob(5, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob5_6_R_Pressed(QMouseEvent *ev)
{
    panKnob(6, true, PanPress, ev);
}

void MainWindow::panKnob5_6_R_Moved(QMouseEvent *ev)
{
    panKnob(6, true, PanMove, ev);
}

void MainWindow::panKnob5_6_R_Released()
{
    panKnob(6, true, PanRelease, nullptr);
}

void MainWindow::panKnob5_6_R_DoubleClicked()
{
    panKnob(6, true, PanDoubleClick, nullptr);
}

void MainWindow::faderKnob7_Pressed(QMouseEvent *ev)
{
    faderMono(7, FaderPress, ev);
}

void MainWindow::faderKnob7_Moved(QMouseEvent *ev)
{
    faderMono(7, FaderMove, ev);
}

void MainWindow::faderKnob7_DoubleClicked()
{
    faderMono(7, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob8_Pressed(QMouseEvent *ev)
{
    faderMono(8, FaderPress, ev);
}

void MainWindow::faderKnob8_Moved(QMouseEvent *ev)
{
    faderMono(8, FaderMove, ev);
}

void MainWindow::faderKnob8_DoubleClicked()
{
    faderMono(8, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob7_8_Pressed(QMouseEvent *ev)
{
    faderPair(3, FaderPress, ev);
}

void MainWindow::faderKnob7_8_Moved(QMouseEvent *ev)
{
    faderPair(3, FaderMove, ev);
}

void MainWindow::faderKnob7_8_DoubleClicked()
{
    faderPair(3, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob7_Pressed(QMouseEvent *ev)
{
    panKnob(7, false, PanPress, ev);
}

void MainWindow::panKnob7_Moved(QMouseEvent *ev)
{
    panKnob(7, false, PanMove, ev);
}

void MainWindow::panKnob7_Released()
{
    panKnob(7, false, PanRelease, nullptr);
}

void MainWindow::panKnob7_DoubleClicked()
{
    panKnob(7, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob8_Pressed(QMouseEvent *ev)
{
    panKnob(8, false, PanPress, ev);
}

void MainWindow::panKnob8_Moved(QMouseEvent *ev)
{
    panKnob(8, false, PanMove, ev);
}

void MainWindow::panKnob8_Released()
{
    panKnob(8, false, PanRelease, nullptr);
}

void MainWindow::panKnob8_DoubleClicked()
{
    panKnob(8, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob7_8_L_Pressed(QMouseEvent *ev)
{
    panKnob(7, true, PanPress, ev);
}

void MainWindow::panKnob7_8_L_Moved(QMouseEvent *ev)
{
    panKnob(7, true, PanMove, ev);
}

void MainWindow::panKnob7_8_L_Released()
{
    panKnob(7, true, PanRelease, nullptr);
}

void MainWindow::panKnob7_8_L_DoubleClicked()
{
    panKnob(7, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob7_8_R_Pressed(QMouseEvent *ev)
{
    panKnob(8, true, PanPress, ev);
}

void MainWindow::panKnob7_8_R_Moved(QMouseEvent *ev)
{
    panKnob(8, true, PanMove, ev);
}

void MainWindow::panKnob7_8_R_Released()
{
    panKnob(8, true, PanRelease, nullptr);
}

void MainWindow::panKnob7_8_R_DoubleClicked()
{
    panKnob(8, true, PanDoubleClick, nullptr);
}

void MainWindow::faderKnob9_Pressed(QMouseEvent *ev)
{
    faderMono(9, FaderPress, ev);
}

void MainWindow::faderKnob9_Moved(QMouseEvent *ev)
{
    faderMono(9, FaderMove, ev);
}

void MainWindow::faderKnob9_DoubleClicked()
{
    faderMono(9, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob10_Pressed(QMouseEvent *ev)
{
    faderMono(10, FaderPress, ev);
}

void MainWindow::faderKnob10_Moved(QMouseEvent *ev)
{
    faderMono(10, FaderMove, ev);
}

void MainWindow::faderKnob10_DoubleClicked()
{
    faderMono(10, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob9_10_Pressed(QMouseEvent *ev)
{
    faderPair(4, FaderPress, ev);
}

void MainWindow::faderKnob9_10_Moved(QMouseEvent *ev)
{
    faderPair(4, FaderMove, ev);
}

void MainWindow::faderKnob9_10_DoubleClicked()
{
    faderPair(4, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob9_Pressed(QMouseEvent *ev)
{
    panKnob(9, false, PanPress, ev);
}

void MainWindow::panKnob9_Moved(QMouseEvent *ev)
{
    panKnob(9, false, PanMove, ev);
}

void MainWindow::panKnob9_Released()
{
    panKnob(9, false, PanRelease, nullptr);
}

void MainWindow::panKnob9_DoubleClicked()
{
    panKnob(9, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob10_Pressed(QMouseEvent *ev)
{
    panKnob(10, false, PanPress, ev);
}

void MainWindow::panKnob10_Moved(QMouseEvent *ev)
{
    panKnob(10, false, PanMove, ev);
}

void MainWindow::panKnob10_Released()
{
    panKnob(10, false, PanRelease, nullptr);
}

void MainWindow::panKnob10_DoubleClicked()
{
    panKnob(10, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob9_10_L_Pressed(QMouseEvent *ev)
{
    panKnob(9, true, PanPress, ev);
}

void MainWindow::panKnob9_10_L_Moved(QMouseEvent *ev)
{
    panKnob(9, true, PanMove, ev);
}

void MainWindow::panKnob9_10_L_Released()
{
    panKnob(9, true, PanRelease, nullptr);
}

void MainWindow::panKnob9_10_L_DoubleClicked()
{
    panKnob(9, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob9_10_R_Pressed(QMouseEvent *ev)
{
    panKnob(10, true, PanPress, ev);
}

void MainWindow::panKnob9_10_R_Moved(QMouseEvent *ev)
{
    panKnob(10, true, PanMove, ev);
}

void MainWindow::panKnob9_10_R_Released()
{
    panKnob(10, true, PanRelease, nullptr);
}

void MainWindow::panKnob9_10_R_DoubleClicked()
{
    panKnob(10, true, PanDoubleClick, nullptr);
}

void MainWindow::faderKnob11_Pressed(QMouseEvent *ev)
{
    faderMono(11, FaderPress, ev);
}

void MainWindow::faderKnob11_Moved(QMouseEvent *ev)
{
    faderMono(11, FaderMove, ev);
}

void MainWindow::faderKnob11_DoubleClicked()
{
    faderMono(11, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob12_Pressed(QMouseEvent *ev)
{
    faderMono(12, FaderPress, ev);
}

void MainWindow::faderKnob12_Moved(QMouseEvent *ev)
{
    faderMono(12, FaderMove, ev);
}

void MainWindow::faderKnob12_DoubleClicked()
{
    faderMono(12, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob11_12_Pressed(QMouseEvent *ev)
{
    faderPair(5, FaderPress, ev);
}

void MainWindow::faderKnob11_12_Moved(QMouseEvent *ev)
{
    faderPair(5, FaderMove, ev);
}

void MainWindow::faderKnob11_12_DoubleClicked()
{
    faderPair(5, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob11_Pressed(QMouseEvent *ev)
{
    panKnob(11, false, PanPress, ev);
}

void MainWindow::panKnob11_Moved(QMouseEvent *ev)
{
    panKnob(11, false, PanMove, ev);
}

void MainWindow::panKnob11_Released()
{
    panKnob(11, false, PanRelease, nullptr);
}

void MainWindow::panKnob11_DoubleClicked()
{
    panKnob(11, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob12_Pressed(QMouseEvent *ev)
{
    panKnob(12, false, PanPress, ev);
}

void MainWindow::panKnob12_Moved(QMouseEvent *ev)
{
    panKnob(12, false, PanMove, ev);
}

void MainWindow::panKnob12_Released()
{
    panKnob(12, false, PanRelease, nullptr);
}

void MainWindow::panKnob12_DoubleClicked()
{
    panKnob(12, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob11_12_L_Pressed(QMouseEvent *ev)
{
    panKnob(11, true, PanPress, ev);
}

void MainWindow::panKnob11_12_L_Moved(QMouseEvent *ev)
{
    panKnob(11, true, PanMove, ev);
}

void MainWindow::panKnob11_12_L_Released()
{
    panKnob(11, true, PanRelease, nullptr);
}

void MainWindow::panKnob11_12_L_DoubleClicked()
{
    panKnob(11, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob11_12_R_Pressed(QMouseEvent *ev)
{
    panKnob(12, true, PanPress, ev);
}

void MainWindow::panKnob11_12_R_Moved(QMouseEvent *ev)
{
    panKnob(12, true, PanMove, ev);
}

void MainWindow::panKnob11_12_R_Released()
{
    panKnob(12, true, PanRelease, nullptr);
}

void MainWindow::panKnob11_12_R_DoubleClicked()
{
    panKnob(12, true, PanDoubleClick, nullptr);
}

void MainWindow::faderKnob13_Pressed(QMouseEvent *ev)
{
    faderMono(13, FaderPress, ev);
}

void MainWindow::faderKnob13_Moved(QMouseEvent *ev)
{
    faderMono(13, FaderMove, ev);
}

void MainWindow::faderKnob13_DoubleClicked()
{
    faderMono(13, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob14_Pressed(QMouseEvent *ev)
{
    faderMono(14, FaderPress, ev);
}

void MainWindow::faderKnob14_Moved(QMouseEvent *ev)
{
    faderMono(14, FaderMove, ev);
}

void MainWindow::faderKnob14_DoubleClicked()
{
    faderMono(14, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob13_14_Pressed(QMouseEvent *ev)
{
    faderPair(6, FaderPress, ev);
}

void MainWindow::faderKnob13_14_Moved(QMouseEvent *ev)
{
    faderPair(6, FaderMove, ev);
}

void MainWindow::faderKnob13_14_DoubleClicked()
{
    faderPair(6, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob13_Pressed(QMouseEvent *ev)
{
    panKnob(13, false, PanPress, ev);
}

void MainWindow::panKnob13_Moved(QMouseEvent *ev)
{
    panKnob(13, false, PanMove, ev);
}

void MainWindow::panKnob13_Released()
{
    panKnob(13, false, PanRelease, nullptr);
}

void MainWindow::panKnob13_DoubleClicked()
{
    panKnob(13, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob14_Pressed(QMouseEvent *ev)
{
    panKnob(14, false, PanPress, ev);
}

void MainWindow::panKnob14_Moved(QMouseEvent *ev)
{
    panKnob(14, false, PanMove, ev);
}

void MainWindow::panKnob14_Released()
{
    panKnob(14, false, PanRelease, nullptr);
}

void MainWindow::panKnob14_DoubleClicked()
{
    panKnob(14, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob13_14_L_Pressed(QMouseEvent *ev)
{
    panKnob(13, true, PanPress, ev);
}

void MainWindow::panKnob13_14_L_Moved(QMouseEvent *ev)
{
    panKnob(13, true, PanMove, ev);
}

void MainWindow::panKnob13_14_L_Released()
{
    panKnob(13, true, PanRelease, nullptr);
}

void MainWindow::panKnob13_14_L_DoubleClicked()
{
    panKnob(13, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob13_14_R_Pressed(QMouseEvent *ev)
{
    panKnob(14, true, PanPress, ev);
}

void MainWindow::panKnob13_14_R_Moved(QMouseEvent *ev)
{
    panKnob(14, true, PanMove, ev);
}

void MainWindow::panKnob13_14_R_Released()
{
    panKnob(14, true, PanRelease, nullptr);
}

void MainWindow::panKnob13_14_R_DoubleClicked()
{
    panKnob(14, true, PanDoubleClick, nullptr);
}

void MainWindow::faderKnob15_Pressed(QMouseEvent *ev)
{
    faderMono(15, FaderPress, ev);
}

void MainWindow::faderKnob15_Moved(QMouseEvent *ev)
{
    faderMono(15, FaderMove, ev);
}

void MainWindow::faderKnob15_DoubleClicked()
{
    faderMono(15, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob16_Pressed(QMouseEvent *ev)
{
    faderMono(16, FaderPress, ev);
}

void MainWindow::faderKnob16_Moved(QMouseEvent *ev)
{
    faderMono(16, FaderMove, ev);
}

void MainWindow::faderKnob16_DoubleClicked()
{
    faderMono(16, FaderDoubleClick, nullptr);
}

void MainWindow::faderKnob15_16_Pressed(QMouseEvent *ev)
{
    faderPair(7, FaderPress, ev);
}

void MainWindow::faderKnob15_16_Moved(QMouseEvent *ev)
{
    faderPair(7, FaderMove, ev);
}

void MainWindow::faderKnob15_16_DoubleClicked()
{
    faderPair(7, FaderDoubleClick, nullptr);
}

void MainWindow::panKnob15_Pressed(QMouseEvent *ev)
{
    panKnob(15, false, PanPress, ev);
}

void MainWindow::panKnob15_Moved(QMouseEvent *ev)
{
    panKnob(15, false, PanMove, ev);
}

void MainWindow::panKnob15_Released()
{
    panKnob(15, false, PanRelease, nullptr);
}

void MainWindow::panKnob15_DoubleClicked()
{
    panKnob(15, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob16_Pressed(QMouseEvent *ev)
{
    panKnob(16, false, PanPress, ev);
}

void MainWindow::panKnob16_Moved(QMouseEvent *ev)
{
    panKnob(16, false, PanMove, ev);
}

void MainWindow::panKnob16_Released()
{
    panKnob(16, false, PanRelease, nullptr);
}

void MainWindow::panKnob16_DoubleClicked()
{
    panKnob(16, false, PanDoubleClick, nullptr);
}

void MainWindow::panKnob15_16_L_Pressed(QMouseEvent *ev)
{
    panKnob(15, true, PanPress, ev);
}

void MainWindow::panKnob15_16_L_Moved(QMouseEvent *ev)
{
    panKnob(15, true, PanMove, ev);
}

void MainWindow::panKnob15_16_L_Released()
{
    panKnob(15, true, PanRelease, nullptr);
}

void MainWindow::panKnob15_16_L_DoubleClicked()
{
    panKnob(15, true, PanDoubleClick, nullptr);
}

void MainWindow::panKnob15_16_R_Pressed(QMouseEvent *ev)
{
    panKnob(16, true, PanPress, ev);
}

void MainWindow::panKnob15_16_R_Moved(QMouseEvent *ev)
{
    panKnob(16, true, PanMove, ev);
}

void MainWindow::panKnob15_16_R_Released()
{
    panKnob(16, true, PanRelease, nullptr);
}

void MainWindow::panKnob15_16_R_DoubleClicked()
{
    panKnob(16, true, PanDoubleClick, nullptr);
}

void MainWindow::masterFaderKnob_Pressed(QMouseEvent *ev)
{
    faderMaster(FaderPress, ev);
}

void MainWindow::masterFaderKnob_Moved(QMouseEvent *ev)
{
    faderMaster(FaderMove, ev);
}

void MainWindow::masterFaderKnob_DoubleClicked()
{
    faderMaster(FaderDoubleClick, nullptr);
}

void MainWindow::highGainKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobHighGain, KnobPress, ev);
}

void MainWindow::highGainKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobHighGain, KnobMove, ev);
}

void MainWindow::highGainKnob_DoubleClicked()
{
    editorKnob(KnobHighGain, KnobDoubleClick, nullptr);
}

void MainWindow::highMidGainKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobHighMidGain, KnobPress, ev);
}

void MainWindow::highMidGainKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobHighMidGain, KnobMove, ev);
}

void MainWindow::highMidGainKnob_DoubleClicked()
{
    editorKnob(KnobHighMidGain, KnobDoubleClick, nullptr);
}

void MainWindow::lowMidGainKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobLowMidGain, KnobPress, ev);
}

void MainWindow::lowMidGainKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobLowMidGain, KnobMove, ev);
}

void MainWindow::lowMidGainKnob_DoubleClicked()
{
    editorKnob(KnobLowMidGain, KnobDoubleClick, nullptr);
}

void MainWindow::lowGainKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobLowGain, KnobPress, ev);
}

void MainWindow::lowGainKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobLowGain, KnobMove, ev);
}

void MainWindow::lowGainKnob_DoubleClicked()
{
    editorKnob(KnobLowGain, KnobDoubleClick, nullptr);
}

void MainWindow::highFreqKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobHighFreq, KnobPress, ev);
}

void MainWindow::highFreqKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobHighFreq, KnobMove, ev);
}

void MainWindow::highMidFreqKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobHighMidFreq, KnobPress, ev);
}

void MainWindow::highMidFreqKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobHighMidFreq, KnobMove, ev);
}

void MainWindow::lowMidFreqKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobLowMidFreq, KnobPress, ev);
}

void MainWindow::lowMidFreqKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobLowMidFreq, KnobMove, ev);
}

void MainWindow::lowFreqKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobLowFreq, KnobPress, ev);
}

void MainWindow::lowFreqKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobLowFreq, KnobMove, ev);
}

void MainWindow::highMidQKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobHighMidQ, KnobPress, ev);
}

void MainWindow::highMidQKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobHighMidQ, KnobMove, ev);
}

void MainWindow::lowMidQKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobLowMidQ, KnobPress, ev);
}

void MainWindow::lowMidQKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobLowMidQ, KnobMove, ev);
}

void MainWindow::thresholdKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobThreshold, KnobPress, ev);
}

void MainWindow::thresholdKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobThreshold, KnobMove, ev);
}

void MainWindow::gainKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobGain, KnobPress, ev);
}

void MainWindow::gainKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobGain, KnobMove, ev);
}

void MainWindow::ratioKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobRatio, KnobPress, ev);
}

void MainWindow::ratioKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobRatio, KnobMove, ev);
}

void MainWindow::attackKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobAttack, KnobPress, ev);
}

void MainWindow::attackKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobAttack, KnobMove, ev);
}

void MainWindow::releaseKnob_Pressed(QMouseEvent *ev)
{
    editorKnob(KnobRelease, KnobPress, ev);
}

void MainWindow::releaseKnob_Moved(QMouseEvent *ev)
{
    editorKnob(KnobRelease, KnobMove, ev);
}

void MainWindow::on_pB_Analog1_clicked()
{
    selectMono(1);
}

void MainWindow::on_pB_Analog2_clicked()
{
    selectMono(2);
}

void MainWindow::on_pB_Analog1_2_clicked()
{
    selectPair(0);
}

void MainWindow::on_pB_Solo1_clicked()
{
    soloMono(1);
}

void MainWindow::on_pB_Solo2_clicked()
{
    soloMono(2);
}

void MainWindow::on_pB_Solo1_2_clicked()
{
    soloPair(0);
}

void MainWindow::on_pB_Mute1_clicked()
{
    muteMono(1);
}

void MainWindow::on_pB_Mute2_clicked()
{
    muteMono(2);
}

void MainWindow::on_pB_Mute1_2_clicked()
{
    mutePair(0);
}

void MainWindow::on_pB_EQ1_clicked()
{
    eqOnMono(1);
}

void MainWindow::on_pB_EQ2_clicked()
{
    eqOnMono(2);
}

void MainWindow::on_pB_EQ1_2_clicked()
{
    eqOnPair(0);
}

void MainWindow::on_pB_Comp1_clicked()
{
    compOnMono(1);
}

void MainWindow::on_pB_Comp2_clicked()
{
    compOnMono(2);
}

void MainWindow::on_pB_Comp1_2_clicked()
{
    compOnPair(0);
}

void MainWindow::on_pB_Phase1_clicked()
{
    phase(1, false);
}

void MainWindow::on_pB_Phase2_clicked()
{
    phase(2, false);
}

void MainWindow::on_pB_Phase1_2_L_clicked()
{
    phase(1, true);
}

void MainWindow::on_pB_Phase1_2_R_clicked()
{
    phase(2, true);
}

void MainWindow::on_pB_LinkOn1_2_clicked()
{
    linkPair(0);
}

void MainWindow::on_pB_LinkOff1_2_clicked()
{
    unlinkPair(0);
}

void MainWindow::on_pB_Analog3_clicked()
{
    selectMono(3);
}

void MainWindow::on_pB_Analog4_clicked()
{
    selectMono(4);
}

void MainWindow::on_pB_Analog3_4_clicked()
{
    selectPair(1);
}

void MainWindow::on_pB_Solo3_clicked()
{
    soloMono(3);
}

void MainWindow::on_pB_Solo4_clicked()
{
    soloMono(4);
}

void MainWindow::on_pB_Solo3_4_clicked()
{
    soloPair(1);
}

void MainWindow::on_pB_Mute3_clicked()
{
    muteMono(3);
}

void MainWindow::on_pB_Mute4_clicked()
{
    muteMono(4);
}

void MainWindow::on_pB_Mute3_4_clicked()
{
    mutePair(1);
}

void MainWindow::on_pB_EQ3_clicked()
{
    eqOnMono(3);
}

void MainWindow::on_pB_EQ4_clicked()
{
    eqOnMono(4);
}

void MainWindow::on_pB_EQ3_4_clicked()
{
    eqOnPair(1);
}

void MainWindow::on_pB_Comp3_clicked()
{
    compOnMono(3);
}

void MainWindow::on_pB_Comp4_clicked()
{
    compOnMono(4);
}

void MainWindow::on_pB_Comp3_4_clicked()
{
    compOnPair(1);
}

void MainWindow::on_pB_Phase3_clicked()
{
    phase(3, false);
}

void MainWindow::on_pB_Phase4_clicked()
{
    phase(4, false);
}

void MainWindow::on_pB_Phase3_4_L_clicked()
{
    phase(3, true);
}

void MainWindow::on_pB_Phase3_4_R_clicked()
{
    phase(4, true);
}

void MainWindow::on_pB_LinkOn3_4_clicked()
{
    linkPair(1);
}

void MainWindow::on_pB_LinkOff3_4_clicked()
{
    unlinkPair(1);
}

void MainWindow::on_pB_Analog5_clicked()
{
    selectMono(5);
}

void MainWindow::on_pB_Analog6_clicked()
{
    selectMono(6);
}

void MainWindow::on_pB_Analog5_6_clicked()
{
    selectPair(2);
}

void MainWindow::on_pB_Solo5_clicked()
{
    soloMono(5);
}

void MainWindow::on_pB_Solo6_clicked()
{
    soloMono(6);
}

void MainWindow::on_pB_Solo5_6_clicked()
{
    soloPair(2);
}

void MainWindow::on_pB_Mute5_clicked()
{
    muteMono(5);
}

void MainWindow::on_pB_Mute6_clicked()
{
    muteMono(6);
}

void MainWindow::on_pB_Mute5_6_clicked()
{
    mutePair(2);
}

void MainWindow::on_pB_EQ5_clicked()
{
    eqOnMono(5);
}

void MainWindow::on_pB_EQ6_clicked()
{
    eqOnMono(6);
}

void MainWindow::on_pB_EQ5_6_clicked()
{
    eqOnPair(2);
}

void MainWindow::on_pB_Comp5_clicked()
{
    compOnMono(5);
}

void MainWindow::on_pB_Comp6_clicked()
{
    compOnMono(6);
}

void MainWindow::on_pB_Comp5_6_clicked()
{
    compOnPair(2);
}

void MainWindow::on_pB_Phase5_clicked()
{
    phase(5, false);
}

void MainWindow::on_pB_Phase6_clicked()
{
    phase(6, false);
}

void MainWindow::on_pB_Phase5_6_L_clicked()
{
    phase(5, true);
}

void MainWindow::on_pB_Phase5_6_R_clicked()
{
    phase(6, true);
}

void MainWindow::on_pB_LinkOn5_6_clicked()
{
    linkPair(2);
}

void MainWindow::on_pB_LinkOff5_6_clicked()
{
    unlinkPair(2);
}

void MainWindow::on_pB_Analog7_clicked()
{
    selectMono(7);
}

void MainWindow::on_pB_Analog8_clicked()
{
    selectMono(8);
}

void MainWindow::on_pB_Analog7_8_clicked()
{
    selectPair(3);
}

void MainWindow::on_pB_Solo7_clicked()
{
    soloMono(7);
}

void MainWindow::on_pB_Solo8_clicked()
{
    soloMono(8);
}

void MainWindow::on_pB_Solo7_8_clicked()
{
    soloPair(3);
}

void MainWindow::on_pB_Mute7_clicked()
{
    muteMono(7);
}

void MainWindow::on_pB_Mute8_clicked()
{
    muteMono(8);
}

void MainWindow::on_pB_Mute7_8_clicked()
{
    mutePair(3);
}

void MainWindow::on_pB_EQ7_clicked()
{
    eqOnMono(7);
}

void MainWindow::on_pB_EQ8_clicked()
{
    eqOnMono(8);
}

void MainWindow::on_pB_EQ7_8_clicked()
{
    eqOnPair(3);
}

void MainWindow::on_pB_Comp7_clicked()
{
    compOnMono(7);
}

void MainWindow::on_pB_Comp8_clicked()
{
    compOnMono(8);
}

void MainWindow::on_pB_Comp7_8_clicked()
{
    compOnPair(3);
}

void MainWindow::on_pB_Phase7_clicked()
{
    phase(7, false);
}

void MainWindow::on_pB_Phase8_clicked()
{
    phase(8, false);
}

void MainWindow::on_pB_Phase7_8_L_clicked()
{
    phase(7, true);
}

void MainWindow::on_pB_Phase7_8_R_clicked()
{
    phase(8, true);
}

void MainWindow::on_pB_LinkOn7_8_clicked()
{
    linkPair(3);
}

void MainWindow::on_pB_LinkOff7_8_clicked()
{
    unlinkPair(3);
}

void MainWindow::on_pB_Analog9_clicked()
{
    selectMono(9);
}

void MainWindow::on_pB_Analog10_clicked()
{
    selectMono(10);
}

void MainWindow::on_pB_Analog9_10_clicked()
{
    selectPair(4);
}

void MainWindow::on_pB_Solo9_clicked()
{
    soloMono(9);
}

void MainWindow::on_pB_Solo10_clicked()
{
    soloMono(10);
}

void MainWindow::on_pB_Solo9_10_clicked()
{
    soloPair(4);
}

void MainWindow::on_pB_Mute9_clicked()
{
    muteMono(9);
}

void MainWindow::on_pB_Mute10_clicked()
{
    muteMono(10);
}

void MainWindow::on_pB_Mute9_10_clicked()
{
    mutePair(4);
}

void MainWindow::on_pB_EQ9_clicked()
{
    eqOnMono(9);
}

void MainWindow::on_pB_EQ10_clicked()
{
    eqOnMono(10);
}

void MainWindow::on_pB_EQ9_10_clicked()
{
    eqOnPair(4);
}

void MainWindow::on_pB_Comp9_clicked()
{
    compOnMono(9);
}

void MainWindow::on_pB_Comp10_clicked()
{
    compOnMono(10);
}

void MainWindow::on_pB_Comp9_10_clicked()
{
    compOnPair(4);
}

void MainWindow::on_pB_Phase9_clicked()
{
    phase(9, false);
}

void MainWindow::on_pB_Phase10_clicked()
{
    phase(10, false);
}

void MainWindow::on_pB_Phase9_10_L_clicked()
{
    phase(9, true);
}

void MainWindow::on_pB_Phase9_10_R_clicked()
{
    phase(10, true);
}

void MainWindow::on_pB_LinkOn9_10_clicked()
{
    linkPair(4);
}

void MainWindow::on_pB_LinkOff9_10_clicked()
{
    unlinkPair(4);
}

void MainWindow::on_pB_Analog11_clicked()
{
    selectMono(11);
}

void MainWindow::on_pB_Analog12_clicked()
{
    selectMono(12);
}

void MainWindow::on_pB_Analog11_12_clicked()
{
    selectPair(5);
}

void MainWindow::on_pB_Solo11_clicked()
{
    soloMono(11);
}

void MainWindow::on_pB_Solo12_clicked()
{
    soloMono(12);
}

void MainWindow::on_pB_Solo11_12_clicked()
{
    soloPair(5);
}

void MainWindow::on_pB_Mute11_clicked()
{
    muteMono(11);
}

void MainWindow::on_pB_Mute12_clicked()
{
    muteMono(12);
}

void MainWindow::on_pB_Mute11_12_clicked()
{
    mutePair(5);
}

void MainWindow::on_pB_EQ11_clicked()
{
    eqOnMono(11);
}

void MainWindow::on_pB_EQ12_clicked()
{
    eqOnMono(12);
}

void MainWindow::on_pB_EQ11_12_clicked()
{
    eqOnPair(5);
}

void MainWindow::on_pB_Comp11_clicked()
{
    compOnMono(11);
}

void MainWindow::on_pB_Comp12_clicked()
{
    compOnMono(12);
}

void MainWindow::on_pB_Comp11_12_clicked()
{
    compOnPair(5);
}

void MainWindow::on_pB_Phase11_clicked()
{
    phase(11, false);
}

void MainWindow::on_pB_Phase12_clicked()
{
    phase(12, false);
}

void MainWindow::on_pB_Phase11_12_L_clicked()
{
    phase(11, true);
}

void MainWindow::on_pB_Phase11_12_R_clicked()
{
    phase(12, true);
}

void MainWindow::on_pB_LinkOn11_12_clicked()
{
    linkPair(5);
}

void MainWindow::on_pB_LinkOff11_12_clicked()
{
    unlinkPair(5);
}

void MainWindow::on_pB_Analog13_clicked()
{
    selectMono(13);
}

void MainWindow::on_pB_Analog14_clicked()
{
    selectMono(14);
}

void MainWindow::on_pB_Analog13_14_clicked()
{
    selectPair(6);
}

void MainWindow::on_pB_Solo13_clicked()
{
    soloMono(13);
}

void MainWindow::on_pB_Solo14_clicked()
{
    soloMono(14);
}

void MainWindow::on_pB_Solo13_14_clicked()
{
    soloPair(6);
}

void MainWindow::on_pB_Mute13_clicked()
{
    muteMono(13);
}

void MainWindow::on_pB_Mute14_clicked()
{
    muteMono(14);
}

void MainWindow::on_pB_Mute13_14_clicked()
{
    mutePair(6);
}

void MainWindow::on_pB_EQ13_clicked()
{
    eqOnMono(13);
}

void MainWindow::on_pB_EQ14_clicked()
{
    eqOnMono(14);
}

void MainWindow::on_pB_EQ13_14_clicked()
{
    eqOnPair(6);
}

void MainWindow::on_pB_Comp13_clicked()
{
    compOnMono(13);
}

void MainWindow::on_pB_Comp14_clicked()
{
    compOnMono(14);
}

void MainWindow::on_pB_Comp13_14_clicked()
{
    compOnPair(6);
}

void MainWindow::on_pB_Phase13_clicked()
{
    phase(13, false);
}

void MainWindow::on_pB_Phase14_clicked()
{
    phase(14, false);
}

void MainWindow::on_pB_Phase13_14_L_clicked()
{
    phase(13, true);
}

void MainWindow::on_pB_Phase13_14_R_clicked()
{
    phase(14, true);
}

void MainWindow::on_pB_LinkOn13_14_clicked()
{
    linkPair(6);
}

void MainWindow::on_pB_LinkOff13_14_clicked()
{
    unlinkPair(6);
}

void MainWindow::on_pB_Analog15_clicked()
{
    selectMono(15);
}

void MainWindow::on_pB_Analog16_clicked()
{
    selectMono(16);
}

void MainWindow::on_pB_Analog15_16_clicked()
{
    selectPair(7);
}

void MainWindow::on_pB_Solo15_clicked()
{
    soloMono(15);
}

void MainWindow::on_pB_Solo16_clicked()
{
    soloMono(16);
}

void MainWindow::on_pB_Solo15_16_clicked()
{
    soloPair(7);
}

void MainWindow::on_pB_Mute15_clicked()
{
    muteMono(15);
}

void MainWindow::on_pB_Mute16_clicked()
{
    muteMono(16);
}

void MainWindow::on_pB_Mute15_16_clicked()
{
    mutePair(7);
}

void MainWindow::on_pB_EQ15_clicked()
{
    eqOnMono(15);
}

void MainWindow::on_pB_EQ16_clicked()
{
    eqOnMono(16);
}

void MainWindow::on_pB_EQ15_16_clicked()
{
    eqOnPair(7);
}

void MainWindow::on_pB_Comp15_clicked()
{
    compOnMono(15);
}

void MainWindow::on_pB_Comp16_clicked()
{
    compOnMono(16);
}

void MainWindow::on_pB_Comp15_16_clicked()
{
    compOnPair(7);
}

void MainWindow::on_pB_Phase15_clicked()
{
    phase(15, false);
}

void MainWindow::on_pB_Phase16_clicked()
{
    phase(16, false);
}

void MainWindow::on_pB_Phase15_16_L_clicked()
{
    phase(15, true);
}

void MainWindow::on_pB_Phase15_16_R_clicked()
{
    phase(16, true);
}

void MainWindow::on_pB_LinkOn15_16_clicked()
{
    linkPair(7);
}

void MainWindow::on_pB_LinkOff15_16_clicked()
{
    unlinkPair(7);
}

void MainWindow::on_pB_masterMute_clicked()
{
    muteMaster();
}

void MainWindow::on_cB_LineOut1_currentIndexChanged(int index)
{
    lineOutChanged(1, index);
}

void MainWindow::on_cB_LineOut2_currentIndexChanged(int index)
{
    lineOutChanged(2, index);
}

void MainWindow::on_cB_LineOut3_currentIndexChanged(int index)
{
    lineOutChanged(3, index);
}

void MainWindow::on_cB_LineOut4_currentIndexChanged(int index)
{
    lineOutChanged(4, index);
}

void MainWindow::on_cB_LineOut5_currentIndexChanged(int index)
{
    lineOutChanged(5, index);
}

void MainWindow::on_cB_LineOut6_currentIndexChanged(int index)
{
    lineOutChanged(6, index);
}

void MainWindow::on_cB_LineOut7_currentIndexChanged(int index)
{
    lineOutChanged(7, index);
}

void MainWindow::on_cB_LineOut8_currentIndexChanged(int index)
{
    lineOutChanged(8, index);
}

void MainWindow::on_lineEdit_ch1_returnPressed()
{
    channelNameEntered(1);
}

void MainWindow::on_lineEdit_ch2_returnPressed()
{
    channelNameEntered(2);
}

void MainWindow::on_lineEdit_ch3_returnPressed()
{
    channelNameEntered(3);
}

void MainWindow::on_lineEdit_ch4_returnPressed()
{
    channelNameEntered(4);
}

void MainWindow::on_lineEdit_ch5_returnPressed()
{
    channelNameEntered(5);
}

void MainWindow::on_lineEdit_ch6_returnPressed()
{
    channelNameEntered(6);
}

void MainWindow::on_lineEdit_ch7_returnPressed()
{
    channelNameEntered(7);
}

void MainWindow::on_lineEdit_ch8_returnPressed()
{
    channelNameEntered(8);
}

void MainWindow::on_lineEdit_ch9_returnPressed()
{
    channelNameEntered(9);
}

void MainWindow::on_lineEdit_ch10_returnPressed()
{
    channelNameEntered(10);
}

void MainWindow::on_lineEdit_ch11_returnPressed()
{
    channelNameEntered(11);
}

void MainWindow::on_lineEdit_ch12_returnPressed()
{
    channelNameEntered(12);
}

void MainWindow::on_lineEdit_ch13_returnPressed()
{
    channelNameEntered(13);
}

void MainWindow::on_lineEdit_ch14_returnPressed()
{
    channelNameEntered(14);
}

void MainWindow::on_lineEdit_ch15_returnPressed()
{
    channelNameEntered(15);
}

void MainWindow::on_lineEdit_ch16_returnPressed()
{
    channelNameEntered(16);
}

void MainWindow::renameSceneMemory1()
{
    setSceneMemoryTitle("SceneMemory1");
}

void MainWindow::renameSceneMemory2()
{
    setSceneMemoryTitle("SceneMemory2");
}

void MainWindow::renameSceneMemory3()
{
    setSceneMemoryTitle("SceneMemory3");
}

void MainWindow::renameSceneMemory4()
{
    setSceneMemoryTitle("SceneMemory4");
}

void MainWindow::renameSceneMemory5()
{
    setSceneMemoryTitle("SceneMemory5");
}

void MainWindow::renameSceneMemory6()
{
    setSceneMemoryTitle("SceneMemory6");
}

void MainWindow::renameSceneMemory7()
{
    setSceneMemoryTitle("SceneMemory7");
}

void MainWindow::renameSceneMemory8()
{
    setSceneMemoryTitle("SceneMemory8");
}

void MainWindow::renameSceneMemory9()
{
    setSceneMemoryTitle("SceneMemory9");
}

void MainWindow::renameSceneMemory10()
{
    setSceneMemoryTitle("SceneMemory10");
}

void MainWindow::saveSceneMemory1()
{
    saveSceneMemory(1);
}

void MainWindow::saveSceneMemory2()
{
    saveSceneMemory(2);
}

void MainWindow::saveSceneMemory3()
{
    saveSceneMemory(3);
}

void MainWindow::saveSceneMemory4()
{
    saveSceneMemory(4);
}

void MainWindow::saveSceneMemory5()
{
    saveSceneMemory(5);
}

void MainWindow::saveSceneMemory6()
{
    saveSceneMemory(6);
}

void MainWindow::saveSceneMemory7()
{
    saveSceneMemory(7);
}

void MainWindow::saveSceneMemory8()
{
    saveSceneMemory(8);
}

void MainWindow::saveSceneMemory9()
{
    saveSceneMemory(9);
}

void MainWindow::saveSceneMemory10()
{
    saveSceneMemory(10);
}

void MainWindow::loadSceneMemory1()
{
    loadSceneMemory(1);
}

void MainWindow::loadSceneMemory2()
{
    loadSceneMemory(2);
}

void MainWindow::loadSceneMemory3()
{
    loadSceneMemory(3);
}

void MainWindow::loadSceneMemory4()
{
    loadSceneMemory(4);
}

void MainWindow::loadSceneMemory5()
{
    loadSceneMemory(5);
}

void MainWindow::loadSceneMemory6()
{
    loadSceneMemory(6);
}

void MainWindow::loadSceneMemory7()
{
    loadSceneMemory(7);
}

void MainWindow::loadSceneMemory8()
{
    loadSceneMemory(8);
}

void MainWindow::loadSceneMemory9()
{
    loadSceneMemory(9);
}

void MainWindow::loadSceneMemory10()
{
    loadSceneMemory(10);
}
