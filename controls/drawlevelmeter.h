// Meter engine: moves the form's level-bar, peak and gain-reduction labels.
// A bar rises at once to a higher level and falls 2 pixels (1 dB) per call;
// the peak indicator lights while a bar stands at the top.
#pragma once

#include <QLabel>

#include "defines.h"

class DrawLevelMeter : public QLabel
{
    Q_OBJECT

public:
    explicit DrawLevelMeter(QWidget *parent = nullptr);

    // Records 0..33 of the main window's meter array: for pair k, 4k and
    // 4k+1 are the mono bars of inputs 2k+1 and 2k+2, 4k+2 and 4k+3 their
    // twins in the linked strip; 32 and 33 the stereo bus.
    void notifyLevelMeterValue(levelMeter *meters);
    void notifyGRMeterValue(levelMeter meter);
    void notifyLevelMeterDecayTime(unsigned char index);
    unsigned char convertToDot(unsigned short level);
    unsigned char convertToDotForGRMeter(unsigned short level);
    void copyLevelMeter(levelMeter *meters);

    static constexpr int kLevelBars = 34;
    static constexpr int kBarTopRow = 154;
    static constexpr int kBarBottomRow = 260;
    static constexpr int kEmptyDot = 106;
    static constexpr int kGrLeft = 574;
    static constexpr int kGrRight = 578;
    static constexpr int kGrTopRow = 73;
    static constexpr int kGrMaxHeight = 63;

    unsigned char meterDot[kLevelBars];
    unsigned char grBarHeight;
    levelMeter lastLevelMeter[kLevelBars];
};
