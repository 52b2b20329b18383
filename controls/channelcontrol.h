// The channel controller: one instance serves every strip of the mixer page.
// Before each call the main window writes the strip's keys, kind and widgets
// into the public context fields. The controller moves knobs and pictures,
// keeps the strip selected for the EQ/compressor editor and the per-channel
// EQ and compressor records, and reports every change to the store.
// The form's strip plates are instances of this class too, used only as
// picture labels.
#pragma once

#include <QLabel>
#include <QString>

#include "defines.h"
#include "fader.h"
#include "pancontrol.h"

class QAbstractButton;
class QMouseEvent;

// The 24 strip keys of the mixer page and the record index each one uses
// (a pair uses its odd channel's record).
extern const QString trackName[24];
extern const unsigned char trackNum[24];

// Drag state shared by fader and pan drags: one drag at a time, and a press
// on another knob restarts it.
extern unsigned short ccPress_y;
extern unsigned short ccPress_x;
extern unsigned short ccMovement;

class ChannelControl : public QLabel
{
    Q_OBJECT

public:
    explicit ChannelControl(QWidget *parent = nullptr);
    ~ChannelControl() override;

    // Context written by the main window before each call.
    QString monoTrack;
    QString stereoTrack;
    fader *faderKnob;
    PanControl *panKnob;
    PanControl *panKnobLink;
    QLabel *faderDisplay;
    QLabel *panDisplay;
    QLabel *panDisplayLink;
    int trackType;
    QLabel *stripPlate;
    QLabel *prevStripPlate;
    QAbstractButton *prevSelectButton;
    bool stereoSelected;
    fader faderCalc;
    PanControl panCalc;

    // Key of the strip selected for the editor, or "none".
    static QString selectedCh;

    // Per-channel working copies of EQ and compressor, index = channel - 1,
    // and the link flag of each pair.
    static EqParameter sEqParam[16];
    static CompParameter sCompParam[16];
    static bool linkedCh[8];

    // Selection of a strip for the editor.
    void clicked_channel(bool on);
    void clicked_channel_st(bool on);
    void setSelectedChannel();
    void clearSelectedChannel();
    void setSelectedChannel_st();
    void clearSelectedChannel_st();
    void initSelectedChannel();

    // Strip buttons.
    void clicked_phase(bool on);
    void clicked_solo(bool on);
    void clicked_mute(bool on);
    void clicked_eq(bool on);
    void clicked_comp(bool on);
    void clicked_lcf(bool on);

    // Fader and pan drags.
    void faderKnob_Pressed(QMouseEvent *ev);
    void faderKnob_Moved(QMouseEvent *ev);
    void faderKnob_DoubleClicked();
    void panKnob_Pressed(QMouseEvent *ev);
    void panKnob_Moved(QMouseEvent *ev);
    void panKnob_DoubleClicked();
    static QString calPanExchangeValue(short position);

    // Track-key conversions; they use nothing but their argument.
    static void exchangeChannel(QString key, unsigned char &index);
    static unsigned char exChangeToChParam(QString key);
    static QString exChangeToMonoOdd(QString key);
    static QString exChangeToMonoEven(QString key);

    // Records: whole-record loaders, per-field setters (1-based channel;
    // sent while that channel's EQ or compressor is on, and carried to the
    // even channel of a linked pair), the stereo link and the queries.
    static void setEqParam(unsigned char index, EqParameter param);
    static void setCompParam(unsigned char index, CompParameter param);
    static void setEqParamLowGain(unsigned char ch, unsigned char value);
    static void setEqParamLowFreq(unsigned char ch, unsigned char value);
    static void setEqParamLowMidGain(unsigned char ch, unsigned char value);
    static void setEqParamLowMidFreq(unsigned char ch, unsigned char value);
    static void setEqParamLowMidQ(unsigned char ch, unsigned char value);
    static void setEqParamHighMidGain(unsigned char ch, unsigned char value);
    static void setEqParamHighMidFreq(unsigned char ch, unsigned char value);
    static void setEqParamHighMidQ(unsigned char ch, unsigned char value);
    static void setEqParamHighGain(unsigned char ch, unsigned char value);
    static void setEqParamHighFreq(unsigned char ch, unsigned char value);
    static void setCompParamThreshold(unsigned char ch, unsigned char value);
    static void setCompParamRatio(unsigned char ch, unsigned char value);
    static void setCompParamGain(unsigned char ch, unsigned char value);
    static void setCompParamAttack(unsigned char ch, unsigned char value);
    static void setCompParamRelease(unsigned char ch, unsigned char value);
    static void setLinkedCh(kLinkChParam pair, bool on);
    static bool checkLinkedCh(kLinkChParam pair);
    static bool queryIsSelectedChEqOn();
    static bool queryIsSelectedChCompOn();

signals:
    // Declared for the form's use; nothing emits them.
    void setUiFaderParam(int x, int y, int display);
    void setUiPanParam(int x, int y, int display);
    void signal_setLowCutFilterEnable();
    void signal_setLowCutFilterDisable();
    void signal_doCompressorRepaint();
    void signal_doEqualizerRepaint();

private:
    QString faderKey() const;
    QString buttonKey() const;
    void setPanKnobs(const QString &text);
    void applyFaderPosition();
    void clearSelection(const char *plainPicture);
};
