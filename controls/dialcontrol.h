// Rotary knob of the EQ and compressor editor. The form's 15 knob labels are
// instances that only hand their mouse input on as signals; the main window
// owns two more (never shown) that carry out every knob operation, one for
// the ten EQ knobs and one for the five compressor knobs. Before each
// operation that draws, the main window sets knobLabel and displayLabel.
#pragma once

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QString>

class QMouseEvent;

class DialControl : public QLabel
{
    Q_OBJECT

public:
    explicit DialControl(QWidget *parent = nullptr);

    DialControl *knobLabel;
    QLabel *displayLabel;
    // 21 knob frames, frame k pointing at seven o'clock plus k half-hours.
    QList<QPixmap> knobImage;

    // Drag state, one for the whole program: only one knob moves at a time.
    static short iKnobValue;
    static short firstPress_y;
    static bool throughDoubleClick;

    static constexpr int kFrames = 21;
    static constexpr int kKnobSize = 18;
    static constexpr short kMaxPosition = 127;
    static constexpr short kGainDoubleClickPosition = 63;

    // Pictures; each fixes the knob's size to 18 x 18.
    void setDialEncImage(DialControl *knob, short position);
    void setDialEncImage_Q(DialControl *knob, short position);
    void setDialEncImage_Ratio(DialControl *knob, short position);
    static void calGainEncValue(short *position, short a, short b);

    // EQ gain and Q scales. Band codes: 0 low, 1 high, 2 low-mid,
    // 3 high-mid; they pick the graph static written, any other writes none.
    static short calGainExchangeValue(short position, unsigned char code);
    static void setGainEncValue(QLabel *label, short position);
    static QString calQExchangeValue(short position, unsigned char code);
    static void setQEncValue(QLabel *label, short position, unsigned char code);

    // EQ frequency scales; the mid converter writes its static for codes
    // 2 and 3 only, the low and high converters always write theirs.
    static QString calLowFreqExchangeValue(short pos);
    static QString calMidFreqExchangeValue(short pos, unsigned char band);
    static QString calHighFreqExchangeValue(short pos);
    static void setLowFreqEncValue(QLabel *display, short pos);
    static void setMidFreqEncValue(QLabel *display, short pos, unsigned char band);
    static void setHighFreqEncValue(QLabel *display, short pos);

    // Compressor scales; threshold and ratio also write the curve's steps.
    static QString calCompThresholdExchangeValue(short position);
    static QString calCompRatioExchangeValue(short position);
    static int calCompGainExchangeValue(short position);
    static int calCompAttackExchangeValue(short position);
    static int calCompReleaseExchangeValue(short position);
    static void setCompThresholdEncValue(QLabel *label, short position);
    static void setCompRatioEncValue(QLabel *label, short position);
    static void setCompGainEncValue(QLabel *label, short position);
    static void setCompAttackEncValue(QLabel *label, short position);
    static void setCompReleaseEncValue(QLabel *label, short position);

    // EQ gain knobs.
    void pressHighGainKnob(QMouseEvent *ev);
    void rotateHighGainKnob(QMouseEvent *ev);
    void doubleClickHighGainKnob();
    void updateEqHighGain(QString src, QString dst);
    void loadEqHighGain(QString track);
    void pressHighMidGainKnob(QMouseEvent *ev);
    void rotateHighMidGainKnob(QMouseEvent *ev);
    void doubleClickHighMidGainKnob();
    void updateEqHighMidGain(QString src, QString dst);
    void loadEqHighMidGain(QString track);
    void pressLowMidGainKnob(QMouseEvent *ev);
    void rotateLowMidGainKnob(QMouseEvent *ev);
    void doubleClickLowMidGainKnob();
    void updateEqLowMidGain(QString src, QString dst);
    void loadEqLowMidGain(QString track);
    void pressLowGainKnob(QMouseEvent *ev);
    void rotateLowGainKnob(QMouseEvent *ev);
    void doubleClickLowGainKnob();
    void updateEqLowGain(QString src, QString dst);
    void loadEqLowGain(QString track);

    // EQ frequency knobs.
    void pressHighFreqKnob(QMouseEvent *ev);
    void rotateHighFreqKnob(QMouseEvent *ev);
    void updateEqHighFreq(QString src, QString dst);
    void loadEqHighFreq(QString track);
    void pressHighMidFreqKnob(QMouseEvent *ev);
    void rotateHighMidFreqKnob(QMouseEvent *ev);
    void updateEqHighMidFreq(QString src, QString dst);
    void loadEqHighMidFreq(QString track);
    void pressLowMidFreqKnob(QMouseEvent *ev);
    void rotateLowMidFreqKnob(QMouseEvent *ev);
    void updateEqLowMidFreq(QString src, QString dst);
    void loadEqLowMidFreq(QString track);
    void pressLowFreqKnob(QMouseEvent *ev);
    void rotateLowFreqKnob(QMouseEvent *ev);
    void updateEqLowFreq(QString src, QString dst);
    void loadEqLowFreq(QString track);

    // EQ Q knobs.
    void pressHighMidQKnob(QMouseEvent *ev);
    void rotateHighMidQKnob(QMouseEvent *ev);
    void updateEqHighMidQ(QString src, QString dst);
    void loadEqHighMidQ(QString track);
    void pressLowMidQKnob(QMouseEvent *ev);
    void rotateLowMidQKnob(QMouseEvent *ev);
    void updateEqLowMidQ(QString src, QString dst);
    void loadEqLowMidQ(QString track);

    // Compressor knobs.
    void pressCompThresholdKnob(QMouseEvent *ev);
    void rotateCompThresholdKnob(QMouseEvent *ev);
    void updateCompThreshold(QString src, QString dst);
    void loadCompThreshold(QString track);
    void pressCompRatioKnob(QMouseEvent *ev);
    void rotateCompRatioKnob(QMouseEvent *ev);
    void updateCompRatio(QString src, QString dst);
    void loadCompRatio(QString track);
    void pressCompGainKnob(QMouseEvent *ev);
    void rotateCompGainKnob(QMouseEvent *ev);
    void updateCompGain(QString src, QString dst);
    void loadCompGain(QString track);
    void pressCompAttackKnob(QMouseEvent *ev);
    void rotateCompAttackKnob(QMouseEvent *ev);
    void updateCompAttack(QString src, QString dst);
    void loadCompAttack(QString track);
    void pressCompReleaseKnob(QMouseEvent *ev);
    void rotateCompReleaseKnob(QMouseEvent *ev);
    void updateCompRelease(QString src, QString dst);
    void loadCompRelease(QString track);

    // Low cut: the graph's flag, the low gain reset and the low frequency
    // shown again, for the selected strip.
    void setLowCutFilterStatus(bool on);
    void setLowCutFilterGain();
    void setLowCutFilterFreq();

    // What one knob needs for the shared press, drag, copy and load steps.
    struct Knob;

signals:
    void dialknob_Pressed(QMouseEvent *ev);
    void dialknob_Moved(QMouseEvent *ev);
    void dialknob_DoubleClicked();

protected:
    // Handed on without calling QLabel, so the knob keeps the mouse grab
    // from press to release.
    void mousePressEvent(QMouseEvent *ev) override;
    void mouseDoubleClickEvent(QMouseEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;

private:
    void pressKnob(const Knob &knob, QMouseEvent *ev);
    void rotateKnob(const Knob &knob, QMouseEvent *ev);
    void doubleClickKnob(const Knob &knob);
    void copyKnob(const Knob &knob, const QString &src, const QString &dst);
    void loadKnob(const Knob &knob, const QString &track);
    void showKnob(const Knob &knob, short position);
    void storeKnob(const Knob &knob, short position);
};
