/*
 * Declares the panel window: records that gather the widgets of each strip, handlers that serve
 * many controls, and a long run of individually named slots. A slot's name carries the control and
 * the action, while the shared handlers take the same facts as parameters. Two ways of counting
 * meet here: channels and scenes start at 1, pair indexes k and mute tracks at 0. The strip
 * records are filled only after the form exists, and nothing may read them earlier. Slots are
 * found by name at run time, so their spelling is a contract with the form and with the connecting
 * code.
 */
#pragma once

#include <QMainWindow>
#include <QTimer>

#include "channelcontrol.h"
#include "dialcontrol.h"
#include "drawlevelmeter.h"

// These types are used here only through pointers, so a declaration is enough. ChannelControl,
// DialControl and DrawLevelMeter are held by value further down, which is why their headers have
// to be included above.
class QCloseEvent;
class QMouseEvent;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Ui_MainWindow;
class UpdateSoftware;
class fader;
class PanControl;

// The 24 strips that can be soloed and muted: channel n is n-1, pair k is
// 16+k.
enum kMuteTrack {
    // Channel numbers start at 1 and tracks at 0, so channel 5 is track 4 and channel 16 is track
    // 15.
    kMuteTrackCh1 = 0,
    // With k counted from 0, pair 1_2 is track 16, pair 7_8 has k = 3 and is track 19, and the
    // last pair, 15_16, is track 23. The tracks without a name have to be computed and cast; that
    // is valid because an enum whose largest value is 24 can hold everything from 0 to 31.
    kMuteTrackPair1_2 = 16,
    // This is a count and not a track: it sizes muteStatus, and a loop over the tracks has to stop
    // before it.
    kMuteTrackCount = 24,
};

// The panel's one window: builds the form, wires every control to its
// handler, polls the unit on three timers and owns the update checker.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // main() passes no parent, which makes this a top-level window.
    explicit MainWindow(QWidget *parent = nullptr);
    // main() declares the window after the QApplication object, so this runs first and the widgets
    // go while the application still exists.
    ~MainWindow() override;

protected:
    // The body is empty. The base class would ignore the press; without that call the event stays
    // accepted and goes no further.
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Knob sizes and places, and the two pages of a pair's stack.
    static constexpr int kFaderWidth = 20;
    static constexpr int kFaderHeight = 30;
    static constexpr int kPanY = 128;
    static constexpr int kPanWidth = 16;
    static constexpr int kPanHeight = 12;
    // These are page indexes of PairStrip::stack, so they have to follow the order in which the
    // form adds the two pages.
    static constexpr int kMonoPage = 0;
    static constexpr int kLinkedPage = 1;

    // One value for each fader signal the constructor connects. No release is connected for
    // faders, so a fader handler cannot count on being told when a drag ends.
    enum FaderAction { FaderPress, FaderMove, FaderDoubleClick };
    // Pan knobs do report the release, unlike the faders and the dials, so a pan drag has a
    // definite end.
    enum PanAction { PanPress, PanMove, PanRelease, PanDoubleClick };
    // Only the four EQ gain knobs are connected for a double click; frequency, Q and compressor
    // knobs deliver just the press and the move.
    enum KnobAction { KnobPress, KnobMove, KnobDoubleClick };
    // Numbers the fifteen knobs of the editor from 0: five for the compressor, then four gains,
    // four frequencies and two Q knobs for the EQ. KnobCount sizes the editor array, so a new knob
    // has to be added before it. The order differs from the tables in setConnectEQ() and
    // setConnectCompressor(), which go by name and not by number.
    enum EditorKnob {
        KnobThreshold, KnobRatio, KnobGain, KnobAttack, KnobRelease,
        KnobHighGain, KnobHighMidGain, KnobLowMidGain, KnobLowGain,
        KnobHighFreq, KnobHighMidFreq, KnobLowMidFreq, KnobLowFreq,
        KnobHighMidQ, KnobLowMidQ, KnobCount
    };

    // The widgets of one mono strip and of one linked pair, looked up once
    // after the form is built.
    struct MonoStrip {
        // The pointers refer to widgets of the form, which Qt's parent and child tree frees. The
        // record does not own them and must not delete them.
        ChannelControl *plate;
        QPushButton *select, *phase, *eq, *comp, *solo, *mute;
        fader *faderKnob;
        QLabel *faderDisplay;
        PanControl *panKnob;
        QLabel *panDisplay;
        QLineEdit *name;
    };
    // A linked pair has one fader and one set of solo, mute, EQ and compressor buttons for both
    // channels, but keeps phase and pan separate for left and right. It therefore cannot share the
    // layout of MonoStrip.
    struct PairStrip {
        // Holds the mono page and the linked page of this pair in one place, so only one of the
        // two is visible at a time.
        QStackedWidget *stack;
        ChannelControl *plate;
        QPushButton *select, *eq, *comp, *solo, *mute, *phaseL, *phaseR;
        fader *faderKnob;
        QLabel *faderDisplay;
        PanControl *panL, *panR;
        QLabel *panDisplayL, *panDisplayR;
    };
    // Describes one editor knob as data, so that knobs with different DialControl methods can go
    // through the same code.
    struct EditorKnobInfo {
        DialControl *knob;
        QLabel *display;
        DialControl *dial;
        // Pointers to member functions: each names a DialControl method and needs an object to be
        // called on, as in (object->*press)(ev). The signatures have to match exactly; a
        // DialControl method with other parameters cannot be stored here.
        void (DialControl::*press)(QMouseEvent *);
        void (DialControl::*rotate)(QMouseEvent *);
        // Takes no event because the dialknob_DoubleClicked() signal carries none.
        void (DialControl::*doubleClick)();
        void (DialControl::*load)(QString);
        void (DialControl::*update)(QString, QString);
        QWidget *graph; // repainted after a drag step, or null
    };

    // Called once, straight after setupUi(). It needs the finished form, and code that uses mono
    // or pair needs it to have run.
    void findStripWidgets();
    // Takes the channel number as printed on the panel, 1 to 16, and shifts it to the array index:
    // channel 16 is mono[15]. There is no range check, so 0 or 17 would reach outside the array.
    MonoStrip &monoStrip(int ch) { return mono[ch - 1]; }
    // Channel 5 gives "Track5".
    static QString monoKey(int ch) { return "Track" + QString::number(ch); }
    // Takes the pair index k from 0 to 7 and not a channel number: k = 2 gives 2 * 2 + 1 = 5 and 2
    // * 2 + 2 = 6, so "Track5_6". k = 7 gives "Track15_16".
    static QString pairKey(int k) { return monoKey(2 * k + 1) + "_" + QString::number(2 * k + 2); }
    static QString faderValueText(const QLabel *display);
    // Takes the same zero-based k as pairKey(), so k = 0 asks about channels 1 and 2.
    bool pairLinked(int k) const;

    // These eight only call setConnectPair() with the first channel of their pair, 1, 3, 5 and so
    // on up to 15.
    void setConnectCh1_2();
    void setConnectCh3_4();
    void setConnectCh5_6();
    void setConnectCh7_8();
    void setConnectCh9_10();
    void setConnectCh11_12();
    void setConnectCh13_14();
    void setConnectCh15_16();
    // Takes the odd channel number and not the pair index. The two are related by odd = 2 * k + 1,
    // so pair 5_6 is odd = 5 here but k = 2 in the handlers below.
    void setConnectPair(int odd);
    void setConnectEQ();
    void setConnectCompressor();
    void setConnectRename();
    void setMacTextFont();
    // The path has to start with a slash, because it is appended to the site address as it stands.
    void openHelpPage(const char *path);

    // Timers and metering.
    void checkSampleRate();
    void initLevelMeter();

    // Reload of the stored state.
    void initWindowView();
    void loadEqParameter();
    void loadCompParameter();
    void initTrackLink();
    void initTrackPhase();
    void initTrackEq();
    void initTrackComp();
    void initTrackMute();
    void initFader();
    void initPan();
    void placeFader(fader *knob, QLabel *display, int kind, const QString &key);

    // Strip handlers.
    void faderMono(int ch, FaderAction action, QMouseEvent *ev);
    // The double-click signal of a fader has no mouse event, so for FaderDoubleClick there is none
    // to pass on and ev must not be relied on.
    void faderPair(int k, FaderAction action, QMouseEvent *ev);
    void faderMaster(FaderAction action, QMouseEvent *ev);
    void faderGesture(FaderAction action, QMouseEvent *ev);
    // Channel and page together pick one of 32 pan knobs: sixteen on the mono pages and two on
    // each of the eight linked pages. The channel alone would be ambiguous, since every channel
    // has a knob on both.
    void panKnob(int ch, bool linkedPage, PanAction action, QMouseEvent *ev);
    void selectMono(int ch);
    void selectPair(int k);
    // Needs linkedPage for the same reason as panKnob(): each channel has one phase button on its
    // mono strip and another on the linked strip.
    void phase(int ch, bool linkedPage);
    void soloMono(int ch);
    void soloPair(int k);
    void muteMono(int ch);
    void mutePair(int k);
    void muteMaster();

    // Software solo.
    void doSolo(bool on, kMuteTrack track, QPushButton *muteButton);
    // The solo code addresses strips by track number, 0 to 23, so mono channels and linked pairs
    // can share the same methods. A channel number has to be lowered by one before it is passed
    // on.
    bool checkSoloStatus(kMuteTrack track);
    void setMuteStatus();
    void setMuteButton(kMuteTrack track);
    void clearMuteButton(unsigned char index);
    // Takes a track and not a channel: 0 to 15 belong to the mono strips and 16 to 23 to the
    // pairs.
    QPushButton *soloButton(int track);
    QPushButton *muteButton(int track);

    // Stereo link.
    void linkPair(int k);
    void unlinkPair(int k);
    void copyKnobPositions(const QString &src, const QString &dst);

    // EQ and compressor editor.
    void getSelectedCh();
    void loadEqCompParam(QString key);
    void setTypeAndChannel();
    // The knob value says which row of the editor array is meant, so it must be below KnobCount.
    void editorKnob(EditorKnob knob, KnobAction action, QMouseEvent *ev);
    void eqOnMono(int ch);
    void eqOnPair(int k);
    void compOnMono(int ch);
    void compOnPair(int k);

    // Pages, routing, stereo bus and true bypass.
    void showPage(int page);
    void fillInformationLabels();
    // n is the number in the combo box name, 1 to 8, and index is the entry chosen. Qt reports -1
    // as the index when a combo box has no current entry.
    void lineOutChanged(int n, int index);
    void enableMixerButton(bool enable);
    void enableEqCompGraph(bool enable);

    // Channel names and scenes.
    void channelNameEntered(int ch);
    bool followSceneLinks();

private slots:
    // Scenes count from 1 to 10, and settingFile[] keeps the working file at 0, so scene n and its
    // copy at entry n share the same number with no shift.
    void saveSceneMemory(unsigned char num);
    void loadSceneMemory(unsigned char num);
    void setSceneMemoryTitle(QString scene);
    void loadSceneName();

    // Declared as a slot, but the constructor calls it directly, after the form exists.
    void setOutputMenuFont();
    // Besides starting a check, it overwrites the two stored dialog settings first, so that the
    // check begins with the new values in place.
    void doUpdate();
    // The constructor does not connect these three. setupUi() finds them through the pattern on_,
    // object name, signal name, so renaming the action in the form without renaming the slot
    // silences the menu entry.
    void on_actionProduct_Information_triggered();
    void on_actionFAQs_triggered();
    void on_actionInitialize_Memory_triggered();

    // All three timer slots run on the window's own thread, between other events. A slow one holds
    // up the others, the mouse and the repainting, which matters above all for the one called
    // every 10 ms.
    void timerInterrupt_1000ms();
    void timerInterrupt_100ms();
    void timerInterrupt_10ms();
    void delSettingsFile();
    // Reached through signals of controller, connected in setConnectEQ(), and not from the button
    // itself, whose slot is on_pB_LowCutFilter_clicked().
    void setLowCutFilterEnable();
    void setLowCutFilterDisable();
    void doEqualizerRepaint();
    void doCompressorRepaint();

    // The six page buttons act on the release of the mouse button and not on clicked. Qt sends
    // released even when the pointer has left the button by then.
    void on_pB_ToInterfaceFromMixer_released();
    void on_pB_ToOutputFromMixer_released();
    void on_pB_ToMixerFromInterface_released();
    void on_pB_ToOutputFromInterface_released();
    void on_pB_ToInterfaceFromOutput_released();
    void on_pB_ToMixerFromOutput_released();
    // clicked comes from the user or from a click() call, not from setChecked(). Code that
    // restores the state of the box or the two radio buttons therefore does not set these slots
    // off.
    void on_cB_ToStereoBus_clicked(bool checked);
    void on_rB_MixerTrueBypass_on_clicked();
    void on_rB_MixerTrueBypass_off_clicked();
    void on_pB_LowCutFilter_clicked();

public slots:
    // The parameter has to stay a plain QString, as the text-based connection to label_Compressor
    // compares the signatures.
    void slt_changeColorComp(QString status);

private slots:
    // BEGIN generated slots
    void faderKnob1_Pressed(QMouseEvent *ev);
    // The fader and pan slots are matched by setConnectPair(), which puts the same suffix after
    // label_faderKnob and faderKnob. A slot renamed here still compiles, but its knob goes dead
    // with only a run-time warning.
    void faderKnob1_Moved(QMouseEvent *ev);
    void faderKnob1_DoubleClicked();
    void faderKnob2_Pressed(QMouseEvent *ev);
    void faderKnob2_Moved(QMouseEvent *ev);
    void faderKnob2_DoubleClicked();
    // The suffix 1_2 stands for the linked fader that serves both channels of the pair.
    void faderKnob1_2_Pressed(QMouseEvent *ev);
    void faderKnob1_2_Moved(QMouseEvent *ev);
    void faderKnob1_2_DoubleClicked();
    void panKnob1_Pressed(QMouseEvent *ev);
    void panKnob1_Moved(QMouseEvent *ev);
    // Has no counterpart among the faders, which are not connected for a release.
    void panKnob1_Released();
    void panKnob1_DoubleClicked();
    void panKnob2_Pressed(QMouseEvent *ev);
    void panKnob2_Moved(QMouseEvent *ev);
    void panKnob2_Released();
    void panKnob2_DoubleClicked();
    // L and R mark the two knobs of the linked page. They are separate from panKnob1 and panKnob2,
    // which sit on the mono page of the same pair.
    void panKnob1_2_L_Pressed(QMouseEvent *ev);
    void panKnob1_2_L_Moved(QMouseEvent *ev);
    void panKnob1_2_L_Released();
    void panKnob1_2_L_DoubleClicked();
    void panKnob1_2_R_Pressed(QMouseEvent *ev);
    void panKnob1_2_R_Moved(QMouseEvent *ev);
    void panKnob1_2_R_Released();
    void panKnob1_2_R_DoubleClicked();
    // From here on, each pair repeats the 25 slots of the first one with its own numbers: nine for
    // faders and sixteen for pan knobs. A change in one signature has to be made in all eight
    // blocks and in setConnectPair().
    void faderKnob3_Pressed(QMouseEvent *ev);
    void faderKnob3_Moved(QMouseEvent *ev);
    void faderKnob3_DoubleClicked();
    void faderKnob4_Pressed(QMouseEvent *ev);
    void faderKnob4_Moved(QMouseEvent *ev);
    void faderKnob4_DoubleClicked();
    void faderKnob3_4_Pressed(QMouseEvent *ev);
    void faderKnob3_4_Moved(QMouseEvent *ev);
    void faderKnob3_4_DoubleClicked();
    void panKnob3_Pressed(QMouseEvent *ev);
    void panKnob3_Moved(QMouseEvent *ev);
    void panKnob3_Released();
    void panKnob3_DoubleClicked();
    void panKnob4_Pressed(QMouseEvent *ev);
    void panKnob4_Moved(QMouseEvent *ev);
    void panKnob4_Released();
    void panKnob4_DoubleClicked();
    void panKnob3_4_L_Pressed(QMouseEvent *ev);
    void panKnob3_4_L_Moved(QMouseEvent *ev);
    void panKnob3_4_L_Released();
    void panKnob3_4_L_DoubleClicked();
    void panKnob3_4_R_Pressed(QMouseEvent *ev);
    void panKnob3_4_R_Moved(QMouseEvent *ev);
    void panKnob3_4_R_Released();
    void panKnob3_4_R_DoubleClicked();
    void faderKnob5_Pressed(QMouseEvent *ev);
    void faderKnob5_Moved(QMouseEvent *ev);
    void faderKnob5_DoubleClicked();
    void faderKnob6_Pressed(QMouseEvent *ev);
    void faderKnob6_Moved(QMouseEvent *ev);
    void faderKnob6_DoubleClicked();
    void faderKnob5_6_Pressed(QMouseEvent *ev);
    void faderKnob5_6_Moved(QMouseEvent *ev);
    void faderKnob5_6_DoubleClicked();
    void panKnob5_Pressed(QMouseEvent *ev);
    void panKnob5_Moved(QMouseEvent *ev);
    void panKnob5_Released();
    void panKnob5_DoubleClicked();
    void panKnob6_Pressed(QMouseEvent *ev);
    void panKnob6_Moved(QMouseEvent *ev);
    void panKnob6_Released();
    void panKnob6_DoubleClicked();
    void panKnob5_6_L_Pressed(QMouseEvent *ev);
    void panKnob5_6_L_Moved(QMouseEvent *ev);
    void panKnob5_6_L_Released();
    void panKnob5_6_L_DoubleClicked();
    void panKnob5_6_R_Pressed(QMouseEvent *ev);
    void panKnob5_6_R_Moved(QMouseEvent *ev);
    void panKnob5_6_R_Released();
    void panKnob5_6_R_DoubleClicked();
    void faderKnob7_Pressed(QMouseEvent *ev);
    void faderKnob7_Moved(QMouseEvent *ev);
    void faderKnob7_DoubleClicked();
    void faderKnob8_Pressed(QMouseEvent *ev);
    void faderKnob8_Moved(QMouseEvent *ev);
    void faderKnob8_DoubleClicked();
    void faderKnob7_8_Pressed(QMouseEvent *ev);
    void faderKnob7_8_Moved(QMouseEvent *ev);
    void faderKnob7_8_DoubleClicked();
    void panKnob7_Pressed(QMouseEvent *ev);
    void panKnob7_Moved(QMouseEvent *ev);
    void panKnob7_Released();
    void panKnob7_DoubleClicked();
    void panKnob8_Pressed(QMouseEvent *ev);
    void panKnob8_Moved(QMouseEvent *ev);
    void panKnob8_Released();
    void panKnob8_DoubleClicked();
    void panKnob7_8_L_Pressed(QMouseEvent *ev);
    void panKnob7_8_L_Moved(QMouseEvent *ev);
    void panKnob7_8_L_Released();
    void panKnob7_8_L_DoubleClicked();
    void panKnob7_8_R_Pressed(QMouseEvent *ev);
    void panKnob7_8_R_Moved(QMouseEvent *ev);
    void panKnob7_8_R_Released();
    void panKnob7_8_R_DoubleClicked();
    void faderKnob9_Pressed(QMouseEvent *ev);
    void faderKnob9_Moved(QMouseEvent *ev);
    void faderKnob9_DoubleClicked();
    void faderKnob10_Pressed(QMouseEvent *ev);
    void faderKnob10_Moved(QMouseEvent *ev);
    void faderKnob10_DoubleClicked();
    void faderKnob9_10_Pressed(QMouseEvent *ev);
    void faderKnob9_10_Moved(QMouseEvent *ev);
    void faderKnob9_10_DoubleClicked();
    void panKnob9_Pressed(QMouseEvent *ev);
    void panKnob9_Moved(QMouseEvent *ev);
    void panKnob9_Released();
    void panKnob9_DoubleClicked();
    void panKnob10_Pressed(QMouseEvent *ev);
    void panKnob10_Moved(QMouseEvent *ev);
    void panKnob10_Released();
    void panKnob10_DoubleClicked();
    void panKnob9_10_L_Pressed(QMouseEvent *ev);
    void panKnob9_10_L_Moved(QMouseEvent *ev);
    void panKnob9_10_L_Released();
    void panKnob9_10_L_DoubleClicked();
    void panKnob9_10_R_Pressed(QMouseEvent *ev);
    void panKnob9_10_R_Moved(QMouseEvent *ev);
    void panKnob9_10_R_Released();
    void panKnob9_10_R_DoubleClicked();
    void faderKnob11_Pressed(QMouseEvent *ev);
    void faderKnob11_Moved(QMouseEvent *ev);
    void faderKnob11_DoubleClicked();
    void faderKnob12_Pressed(QMouseEvent *ev);
    void faderKnob12_Moved(QMouseEvent *ev);
    void faderKnob12_DoubleClicked();
    void faderKnob11_12_Pressed(QMouseEvent *ev);
    void faderKnob11_12_Moved(QMouseEvent *ev);
    void faderKnob11_12_DoubleClicked();
    void panKnob11_Pressed(QMouseEvent *ev);
    void panKnob11_Moved(QMouseEvent *ev);
    void panKnob11_Released();
    void panKnob11_DoubleClicked();
    void panKnob12_Pressed(QMouseEvent *ev);
    void panKnob12_Moved(QMouseEvent *ev);
    void panKnob12_Released();
    void panKnob12_DoubleClicked();
    void panKnob11_12_L_Pressed(QMouseEvent *ev);
    void panKnob11_12_L_Moved(QMouseEvent *ev);
    void panKnob11_12_L_Released();
    void panKnob11_12_L_DoubleClicked();
    void panKnob11_12_R_Pressed(QMouseEvent *ev);
    void panKnob11_12_R_Moved(QMouseEvent *ev);
    void panKnob11_12_R_Released();
    void panKnob11_12_R_DoubleClicked();
    void faderKnob13_Pressed(QMouseEvent *ev);
    void faderKnob13_Moved(QMouseEvent *ev);
    void faderKnob13_DoubleClicked();
    void faderKnob14_Pressed(QMouseEvent *ev);
    void faderKnob14_Moved(QMouseEvent *ev);
    void faderKnob14_DoubleClicked();
    void faderKnob13_14_Pressed(QMouseEvent *ev);
    void faderKnob13_14_Moved(QMouseEvent *ev);
    void faderKnob13_14_DoubleClicked();
    void panKnob13_Pressed(QMouseEvent *ev);
    void panKnob13_Moved(QMouseEvent *ev);
    void panKnob13_Released();
    void panKnob13_DoubleClicked();
    void panKnob14_Pressed(QMouseEvent *ev);
    void panKnob14_Moved(QMouseEvent *ev);
    void panKnob14_Released();
    void panKnob14_DoubleClicked();
    void panKnob13_14_L_Pressed(QMouseEvent *ev);
    void panKnob13_14_L_Moved(QMouseEvent *ev);
    void panKnob13_14_L_Released();
    void panKnob13_14_L_DoubleClicked();
    void panKnob13_14_R_Pressed(QMouseEvent *ev);
    void panKnob13_14_R_Moved(QMouseEvent *ev);
    void panKnob13_14_R_Released();
    void panKnob13_14_R_DoubleClicked();
    void faderKnob15_Pressed(QMouseEvent *ev);
    void faderKnob15_Moved(QMouseEvent *ev);
    void faderKnob15_DoubleClicked();
    void faderKnob16_Pressed(QMouseEvent *ev);
    void faderKnob16_Moved(QMouseEvent *ev);
    void faderKnob16_DoubleClicked();
    void faderKnob15_16_Pressed(QMouseEvent *ev);
    void faderKnob15_16_Moved(QMouseEvent *ev);
    void faderKnob15_16_DoubleClicked();
    void panKnob15_Pressed(QMouseEvent *ev);
    void panKnob15_Moved(QMouseEvent *ev);
    void panKnob15_Released();
    void panKnob15_DoubleClicked();
    void panKnob16_Pressed(QMouseEvent *ev);
    void panKnob16_Moved(QMouseEvent *ev);
    void panKnob16_Released();
    void panKnob16_DoubleClicked();
    void panKnob15_16_L_Pressed(QMouseEvent *ev);
    void panKnob15_16_L_Moved(QMouseEvent *ev);
    void panKnob15_16_L_Released();
    void panKnob15_16_L_DoubleClicked();
    void panKnob15_16_R_Pressed(QMouseEvent *ev);
    void panKnob15_16_R_Moved(QMouseEvent *ev);
    void panKnob15_16_R_Released();
    void panKnob15_16_R_DoubleClicked();
    // Connected one by one in the constructor with SLOT(), outside the scheme that builds names
    // from channel numbers.
    void masterFaderKnob_Pressed(QMouseEvent *ev);
    void masterFaderKnob_Moved(QMouseEvent *ev);
    void masterFaderKnob_DoubleClicked();
    // The EQ names are the stems of the table in setConnectEQ() with the action added:
    // highGainKnob becomes highGainKnob_Pressed.
    void highGainKnob_Pressed(QMouseEvent *ev);
    void highGainKnob_Moved(QMouseEvent *ev);
    void highGainKnob_DoubleClicked();
    void highMidGainKnob_Pressed(QMouseEvent *ev);
    void highMidGainKnob_Moved(QMouseEvent *ev);
    void highMidGainKnob_DoubleClicked();
    void lowMidGainKnob_Pressed(QMouseEvent *ev);
    void lowMidGainKnob_Moved(QMouseEvent *ev);
    void lowMidGainKnob_DoubleClicked();
    void lowGainKnob_Pressed(QMouseEvent *ev);
    void lowGainKnob_Moved(QMouseEvent *ev);
    void lowGainKnob_DoubleClicked();
    // The frequency and Q knobs have no double-click slot, which agrees with the false flags in
    // setConnectEQ().
    void highFreqKnob_Pressed(QMouseEvent *ev);
    void highFreqKnob_Moved(QMouseEvent *ev);
    void highMidFreqKnob_Pressed(QMouseEvent *ev);
    void highMidFreqKnob_Moved(QMouseEvent *ev);
    void lowMidFreqKnob_Pressed(QMouseEvent *ev);
    void lowMidFreqKnob_Moved(QMouseEvent *ev);
    void lowFreqKnob_Pressed(QMouseEvent *ev);
    void lowFreqKnob_Moved(QMouseEvent *ev);
    void highMidQKnob_Pressed(QMouseEvent *ev);
    void highMidQKnob_Moved(QMouseEvent *ev);
    void lowMidQKnob_Pressed(QMouseEvent *ev);
    void lowMidQKnob_Moved(QMouseEvent *ev);
    // The compressor knobs are matched by the table in setConnectCompressor(), which connects only
    // the press and the move.
    void thresholdKnob_Pressed(QMouseEvent *ev);
    void thresholdKnob_Moved(QMouseEvent *ev);
    void gainKnob_Pressed(QMouseEvent *ev);
    void gainKnob_Moved(QMouseEvent *ev);
    void ratioKnob_Pressed(QMouseEvent *ev);
    void ratioKnob_Moved(QMouseEvent *ev);
    void attackKnob_Pressed(QMouseEvent *ev);
    void attackKnob_Moved(QMouseEvent *ev);
    void releaseKnob_Pressed(QMouseEvent *ev);
    void releaseKnob_Moved(QMouseEvent *ev);
    // From here to the link buttons of pair 15_16 the form does the connecting, not this class:
    // the text between on_ and _clicked has to be the object name of the button. Each pair has 21
    // of these slots.
    void on_pB_Analog1_clicked();
    void on_pB_Analog2_clicked();
    void on_pB_Analog1_2_clicked();
    void on_pB_Solo1_clicked();
    void on_pB_Solo2_clicked();
    // The linked strip has buttons of its own, so a pair has three solo slots. As mute tracks they
    // are 0, 1 and 16.
    void on_pB_Solo1_2_clicked();
    void on_pB_Mute1_clicked();
    void on_pB_Mute2_clicked();
    void on_pB_Mute1_2_clicked();
    void on_pB_EQ1_clicked();
    void on_pB_EQ2_clicked();
    void on_pB_EQ1_2_clicked();
    void on_pB_Comp1_clicked();
    void on_pB_Comp2_clicked();
    void on_pB_Comp1_2_clicked();
    // Phase has four slots per pair where the other strip buttons have three, because the linked
    // page keeps left and right apart.
    void on_pB_Phase1_clicked();
    void on_pB_Phase2_clicked();
    void on_pB_Phase1_2_L_clicked();
    void on_pB_Phase1_2_R_clicked();
    // Link on and link off are two buttons with a slot each, not one button that toggles.
    void on_pB_LinkOn1_2_clicked();
    void on_pB_LinkOff1_2_clicked();
    void on_pB_Analog3_clicked();
    void on_pB_Analog4_clicked();
    void on_pB_Analog3_4_clicked();
    void on_pB_Solo3_clicked();
    void on_pB_Solo4_clicked();
    void on_pB_Solo3_4_clicked();
    void on_pB_Mute3_clicked();
    void on_pB_Mute4_clicked();
    void on_pB_Mute3_4_clicked();
    void on_pB_EQ3_clicked();
    void on_pB_EQ4_clicked();
    void on_pB_EQ3_4_clicked();
    void on_pB_Comp3_clicked();
    void on_pB_Comp4_clicked();
    void on_pB_Comp3_4_clicked();
    void on_pB_Phase3_clicked();
    void on_pB_Phase4_clicked();
    void on_pB_Phase3_4_L_clicked();
    void on_pB_Phase3_4_R_clicked();
    void on_pB_LinkOn3_4_clicked();
    void on_pB_LinkOff3_4_clicked();
    void on_pB_Analog5_clicked();
    void on_pB_Analog6_clicked();
    void on_pB_Analog5_6_clicked();
    void on_pB_Solo5_clicked();
    void on_pB_Solo6_clicked();
    void on_pB_Solo5_6_clicked();
    void on_pB_Mute5_clicked();
    void on_pB_Mute6_clicked();
    void on_pB_Mute5_6_clicked();
    void on_pB_EQ5_clicked();
    void on_pB_EQ6_clicked();
    void on_pB_EQ5_6_clicked();
    void on_pB_Comp5_clicked();
    void on_pB_Comp6_clicked();
    void on_pB_Comp5_6_clicked();
    void on_pB_Phase5_clicked();
    void on_pB_Phase6_clicked();
    void on_pB_Phase5_6_L_clicked();
    void on_pB_Phase5_6_R_clicked();
    void on_pB_LinkOn5_6_clicked();
    void on_pB_LinkOff5_6_clicked();
    void on_pB_Analog7_clicked();
    void on_pB_Analog8_clicked();
    void on_pB_Analog7_8_clicked();
    void on_pB_Solo7_clicked();
    void on_pB_Solo8_clicked();
    void on_pB_Solo7_8_clicked();
    void on_pB_Mute7_clicked();
    void on_pB_Mute8_clicked();
    void on_pB_Mute7_8_clicked();
    void on_pB_EQ7_clicked();
    void on_pB_EQ8_clicked();
    void on_pB_EQ7_8_clicked();
    void on_pB_Comp7_clicked();
    void on_pB_Comp8_clicked();
    void on_pB_Comp7_8_clicked();
    void on_pB_Phase7_clicked();
    void on_pB_Phase8_clicked();
    void on_pB_Phase7_8_L_clicked();
    void on_pB_Phase7_8_R_clicked();
    void on_pB_LinkOn7_8_clicked();
    void on_pB_LinkOff7_8_clicked();
    void on_pB_Analog9_clicked();
    void on_pB_Analog10_clicked();
    void on_pB_Analog9_10_clicked();
    void on_pB_Solo9_clicked();
    void on_pB_Solo10_clicked();
    void on_pB_Solo9_10_clicked();
    void on_pB_Mute9_clicked();
    void on_pB_Mute10_clicked();
    void on_pB_Mute9_10_clicked();
    void on_pB_EQ9_clicked();
    void on_pB_EQ10_clicked();
    void on_pB_EQ9_10_clicked();
    void on_pB_Comp9_clicked();
    void on_pB_Comp10_clicked();
    void on_pB_Comp9_10_clicked();
    void on_pB_Phase9_clicked();
    void on_pB_Phase10_clicked();
    void on_pB_Phase9_10_L_clicked();
    void on_pB_Phase9_10_R_clicked();
    void on_pB_LinkOn9_10_clicked();
    void on_pB_LinkOff9_10_clicked();
    void on_pB_Analog11_clicked();
    void on_pB_Analog12_clicked();
    void on_pB_Analog11_12_clicked();
    void on_pB_Solo11_clicked();
    void on_pB_Solo12_clicked();
    void on_pB_Solo11_12_clicked();
    void on_pB_Mute11_clicked();
    void on_pB_Mute12_clicked();
    void on_pB_Mute11_12_clicked();
    void on_pB_EQ11_clicked();
    void on_pB_EQ12_clicked();
    void on_pB_EQ11_12_clicked();
    void on_pB_Comp11_clicked();
    void on_pB_Comp12_clicked();
    void on_pB_Comp11_12_clicked();
    void on_pB_Phase11_clicked();
    void on_pB_Phase12_clicked();
    void on_pB_Phase11_12_L_clicked();
    void on_pB_Phase11_12_R_clicked();
    void on_pB_LinkOn11_12_clicked();
    void on_pB_LinkOff11_12_clicked();
    void on_pB_Analog13_clicked();
    void on_pB_Analog14_clicked();
    void on_pB_Analog13_14_clicked();
    void on_pB_Solo13_clicked();
    void on_pB_Solo14_clicked();
    void on_pB_Solo13_14_clicked();
    void on_pB_Mute13_clicked();
    void on_pB_Mute14_clicked();
    void on_pB_Mute13_14_clicked();
    void on_pB_EQ13_clicked();
    void on_pB_EQ14_clicked();
    void on_pB_EQ13_14_clicked();
    void on_pB_Comp13_clicked();
    void on_pB_Comp14_clicked();
    void on_pB_Comp13_14_clicked();
    void on_pB_Phase13_clicked();
    void on_pB_Phase14_clicked();
    void on_pB_Phase13_14_L_clicked();
    void on_pB_Phase13_14_R_clicked();
    void on_pB_LinkOn13_14_clicked();
    void on_pB_LinkOff13_14_clicked();
    void on_pB_Analog15_clicked();
    void on_pB_Analog16_clicked();
    void on_pB_Analog15_16_clicked();
    void on_pB_Solo15_clicked();
    void on_pB_Solo16_clicked();
    void on_pB_Solo15_16_clicked();
    void on_pB_Mute15_clicked();
    void on_pB_Mute16_clicked();
    void on_pB_Mute15_16_clicked();
    void on_pB_EQ15_clicked();
    void on_pB_EQ16_clicked();
    void on_pB_EQ15_16_clicked();
    void on_pB_Comp15_clicked();
    void on_pB_Comp16_clicked();
    void on_pB_Comp15_16_clicked();
    void on_pB_Phase15_clicked();
    void on_pB_Phase16_clicked();
    void on_pB_Phase15_16_L_clicked();
    void on_pB_Phase15_16_R_clicked();
    void on_pB_LinkOn15_16_clicked();
    void on_pB_LinkOff15_16_clicked();
    void on_pB_masterMute_clicked();
    // Unlike clicked, currentIndexChanged is also sent when code selects another entry. Since
    // setupUi() has already connected these slots, loading a stored routing sets them off too, but
    // only if the index really changes.
    void on_cB_LineOut1_currentIndexChanged(int index);
    void on_cB_LineOut2_currentIndexChanged(int index);
    void on_cB_LineOut3_currentIndexChanged(int index);
    void on_cB_LineOut4_currentIndexChanged(int index);
    void on_cB_LineOut5_currentIndexChanged(int index);
    void on_cB_LineOut6_currentIndexChanged(int index);
    void on_cB_LineOut7_currentIndexChanged(int index);
    void on_cB_LineOut8_currentIndexChanged(int index);
    // Sent only when Return or Enter is pressed in the field. A name that is typed and then left
    // with the mouse or the Tab key does not arrive here.
    void on_lineEdit_ch1_returnPressed();
    void on_lineEdit_ch2_returnPressed();
    void on_lineEdit_ch3_returnPressed();
    void on_lineEdit_ch4_returnPressed();
    void on_lineEdit_ch5_returnPressed();
    void on_lineEdit_ch6_returnPressed();
    void on_lineEdit_ch7_returnPressed();
    void on_lineEdit_ch8_returnPressed();
    void on_lineEdit_ch9_returnPressed();
    void on_lineEdit_ch10_returnPressed();
    void on_lineEdit_ch11_returnPressed();
    void on_lineEdit_ch12_returnPressed();
    void on_lineEdit_ch13_returnPressed();
    void on_lineEdit_ch14_returnPressed();
    void on_lineEdit_ch15_returnPressed();
    void on_lineEdit_ch16_returnPressed();
    // The thirty scene slots are found by setConnectRename(), which joins rename, save or load,
    // then SceneMemory and the number. They take no argument because triggered() is connected
    // without one, so the number has to be in the name.
    void renameSceneMemory1();
    void renameSceneMemory2();
    void renameSceneMemory3();
    void renameSceneMemory4();
    void renameSceneMemory5();
    void renameSceneMemory6();
    void renameSceneMemory7();
    void renameSceneMemory8();
    void renameSceneMemory9();
    void renameSceneMemory10();
    // Differs from saveSceneMemory(unsigned char) above only by the digit in the name: that one
    // takes the scene as a parameter, these have it fixed.
    void saveSceneMemory1();
    void saveSceneMemory2();
    void saveSceneMemory3();
    void saveSceneMemory4();
    void saveSceneMemory5();
    void saveSceneMemory6();
    void saveSceneMemory7();
    void saveSceneMemory8();
    void saveSceneMemory9();
    void saveSceneMemory10();
    // Connected to actionLoad_1; the action has a capital and an underscore where the slot has
    // neither.
    void loadSceneMemory1();
    void loadSceneMemory2();
    void loadSceneMemory3();
    void loadSceneMemory4();
    void loadSceneMemory5();
    void loadSceneMemory6();
    void loadSceneMemory7();
    void loadSceneMemory8();
    void loadSceneMemory9();
    void loadSceneMemory10();
    // END generated slots

public:
    // Created before the constructor body and deleted in the destructor. It holds only pointers to
    // the widgets, so they become unusable through it once it is gone.
    Ui_MainWindow *ui;
    // Sends the low-cut and repaint signals that setConnectEQ() and setConnectCompressor() tie to
    // this window. As a member it lives exactly as long as the window, so those connections need
    // no cleaning up.
    ChannelControl controller;
    DialControl eqDial;
    DialControl compDial;
    // The timers are members, so they are destroyed after the destructor body has deleted ui. No
    // tick can arrive in between, because ticks are delivered only by a running event loop.
    QTimer timer1000ms;
    QTimer timer100ms;
    QTimer timer10ms;
    DrawLevelMeter meterEngine;
    // Null until the last statement of the constructor, and owned by the window, whose destructor
    // deletes it. closeEvent() and doUpdate() use it without a test, so it has to stay set for as
    // long as the window can receive events.
    UpdateSoftware *updateSoftware;

private:
    // Index 0 is channel 1; monoStrip() does the shift. The constructor gives the pointers no
    // starting value, so they hold nothing usable until the lookup has run.
    MonoStrip mono[16];
    // Indexed by the zero-based pair number k: pair[3] is the strip of channels 7 and 8.
    PairStrip pair[8];
    // One row for each EditorKnob value, with KnobThreshold at 0 and KnobLowMidQ at 14.
    EditorKnobInfo editor[KnobCount];
    // Mute states when the first solo engaged, by kMuteTrack.
    bool muteStatus[kMuteTrackCount] = {};
};
