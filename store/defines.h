// Shared constants and record types of the panel.
#pragma once

#include <QString>
#include <cstdint>

class QLabel;

// Each source file that includes this header holds its own copy (internal
// linkage), so no file depends on another file's static initialisation.
static const QString SOFTWARE_VERSION = QStringLiteral("2.10 0048");
static const QString FILE_DIR = QStringLiteral("ORVANE");
static const QString FILE_NAME = QStringLiteral("Mox-Tessor_Setting");
static const QString SCENE_FILE_NAME = QStringLiteral("Mox-Tessor_SceneMemory");
static const QString REG_NAME = QStringLiteral("Mox-Tessor");
static const QString DRIVER_NAME = QStringLiteral("Mox-Tessor");

// Pages of the main window.
enum kPanelIndex {
    kPanelMixer = 0,
    kPanelInterface = 1,
    kPanelOutput = 2,
};

// Channel kind. The channel controller's strip kind adds the linked pair and
// the master strip; every kind but kTrackOdd takes the even pan default.
enum kTrackType {
    kTrackOdd = 0,
    kTrackEven = 1,
    kTrackStereo = 2,
    kTrackMaster = 3,
};

// Stereo pairs: pair k joins inputs 2k+1 and 2k+2.
enum kLinkChParam {
    kLinkCh1_2 = 0,
    kLinkCh3_4 = 1,
    kLinkCh5_6 = 2,
    kLinkCh7_8 = 3,
    kLinkCh9_10 = 4,
    kLinkCh11_12 = 5,
    kLinkCh13_14 = 6,
    kLinkCh15_16 = 7,
};

// The panel's EQ band; the unit numbers its bands from 1 (band + 1).
enum BandType {
    kBandLow = 0,
    kBandLowMid = 1,
    kBandHighMid = 2,
    kBandHigh = 3,
};

// EQ state of one input channel; knob positions 0..127. A lowGain of 255
// marks the low-cut filter as active.
struct EqParameter {
    bool eqOn;
    bool linked;
    bool lowCut;
    uint8_t channel; // 1..16
    uint8_t lowGain;
    uint8_t lowFreq;
    uint8_t lowMidGain;
    uint8_t lowMidFreq;
    uint8_t lowMidQ;
    uint8_t highMidGain;
    uint8_t highMidFreq;
    uint8_t highMidQ;
    uint8_t highGain;
    uint8_t highFreq;
};

// Compressor state of one input channel; knob positions 0..127.
struct CompParameter {
    bool compOn;
    bool linked;
    uint8_t channel; // 1..16
    uint8_t threshold;
    uint8_t ratio;
    uint8_t gain;
    uint8_t attack;
    uint8_t release;
};

// Per strip kind (kTrackType) the fader cap's x and the pan knob's centre x.
struct TrackGeometry {
    uint8_t faderX;
    uint8_t panX;
};
inline constexpr TrackGeometry trackParam[4] = {
    {12, 20}, // odd
    {71, 79}, // even
    {35, 0},  // linked pair
    {17, 0},  // master
};

// One meter bar. level is linear, 32768 = 0 dB full scale.
struct levelMeter {
    QLabel *bar;
    QLabel *peak; // none for the gain-reduction bar
    uint16_t level;
    uint8_t hold; // peak hold, seconds
    uint8_t spare;
};
