// EQ curve of the editor: the response of the selected channel's four bands,
// drawn from the band values the EQ knobs leave in the statics below and from
// fixed, table-driven curve shapes.
#pragma once

#include <QLabel>
#include <QColor>

class QPaintEvent;

class DrawEq : public QLabel
{
    Q_OBJECT

public:
    explicit DrawEq(QWidget *parent = nullptr);

    // Level of column x in pixels above the 0 dB row, -39..39.
    static short calcEqGraph(unsigned short x);
    void drawEqGraph();

    // Band values, written by the EQ knobs and the low-cut operations.
    static signed char cLowGain;     // dB, -12..12
    static signed char cLowMidGain;
    static signed char cHighMidGain;
    static signed char cHighGain;
    static unsigned char cLowFreq;     // frequency-list entry 0..31
    static unsigned char cLowMidFreq;  // entry 0..63
    static unsigned char cHighMidFreq; // entry 0..63
    static unsigned char cHighFreq;    // 0..31, counted from entry 32
    static unsigned char cLowMidQ;     // Q step 0..6
    static unsigned char cHighMidQ;
    static bool bLowCutFilter;

    // Graph geometry: 136 columns, 0 dB on row 38.
    static constexpr int kColumns = 136;
    static constexpr int kZeroRow = 38;
    static constexpr int kMaxLevel = 39;

    static const QColor kColorNoSelection;
    static const QColor kColorOff;
    static const QColor kColorOn;

protected:
    void paintEvent(QPaintEvent *event) override;
};
