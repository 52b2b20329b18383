// The parameter store: every mixer and panel parameter lives in the settings
// file; every read sees the file as it is on disk, and every change is on
// disk before the operation returns (or, inside a SettingsBatch, before the
// batch ends; reads see it at once all the same). What the unit holds is converted to
// device values and handed to the device proxy. Called from the GUI thread
// only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "defines.h"
#include "qmoxdevice.h"

// One audio output of the platform, as getSampleRate sees it.
struct AudioOutputDevice {
    QString name;
    int preferredSampleRate;
};

class DataManager
{
public:
    DataManager();
    ~DataManager();
    DataManager(const DataManager &) = delete;
    DataManager &operator=(const DataManager &) = delete;

    // While one of these lives, changes are held in memory, where every read
    // sees them, and each file gets all of them in one replacement when the
    // outermost batch ends. A reload that stores its defaults so writes the
    // file once instead of once per default. Batches nest.
    class SettingsBatch
    {
    public:
        SettingsBatch();
        ~SettingsBatch();
        SettingsBatch(const SettingsBatch &) = delete;
        SettingsBatch &operator=(const SettingsBatch &) = delete;
    };

    // Settings file access. A parse of the file is kept only while the file
    // on disk is provably the one parsed (see SettingsFile).
    void saveSetting(QString group, QString key, QVariant value);
    unsigned short loadSetting(QString group, QString key); // 157 when missing
    bool loadSettingBool(QString group, QString key);       // false when missing
    bool loadSettingBool_True(QString group, QString key);  // true when missing
    QString loadSettingString(QString group, QString key);  // "" when missing

    // Panel page and update-dialog choices.
    void notifyPanelIndex(kPanelIndex index);
    unsigned short getPanelIndex();
    void setDoNotUpdateSoftDialog(QString version);
    QString getDoNotUpdateSoftDialog();
    void setDoNotUpdateFirmDialog(QString version);
    QString getDoNotUpdateFirmDialog();
    void setDoNotUpdateInfoDialog(QString text);
    QString getDoNotUpdateInfoDialog();
    void notifyAudioPeformanceIndex(unsigned char index);
    unsigned char getAudioPeformanceIndex();
    void notifyDigitalOutputFormatIndex(unsigned char index);
    unsigned char getDigitalOutputFormatIndex();
    void setDoNotInfoMessage(bool on);
    bool getDoNotInfoMessage();

    // Scene-name file.
    void notifySceneMemoryName(QString key, QString name);
    QString getSceneMemoryName(QString key);

    // Track keys to device channel numbers; 255 names no channel.
    static void exchangeTrackNumForSeparate(QString key, unsigned char *number);
    static void exchangeTrackNum(QString key, unsigned char *numbers);

    // Track flags.
    void notifyTrackSelect(QString key, bool on);
    void notifyTrackPhase(QString key, bool on);
    void notifyTrackEq(QString key, bool on);
    void notifyTrackComp(QString key, bool on);
    void notifyTrackSolo(QString key, bool on);
    void notifyTrackMute(QString key, bool on);
    void notifyTrackLink(QString key, bool on);
    bool getTrackSelect(QString key);
    bool getTrackPhase(QString key);
    bool getTrackEq(QString key);
    bool getTrackComp(QString key);
    bool getTrackSolo(QString key);
    bool getTrackMute(QString key);
    bool getTrackLink(QString key);

    // Fader, pan, names, routing and the two switches.
    void notifyTrackFader(QString key, int position, QString value);
    unsigned short getTrackFaderPosition(QString key);
    QString getTrackFaderValue(QString key);
    static signed char exchangeFaderValueToLevel(QString value);
    void notifyTrackPan(QString key, int position, QString value);
    static unsigned char exchangePanLabelToNum(QString label);
    unsigned short getTrackPanPosition(QString key, kTrackType type);
    QString getTrackPanValue(QString key);
    void notifyChannelName(QString key, QString name);
    QString getChannelName(QString key);
    void notifyEqLowCutFilter(QString key, bool on);
    bool getEqLowCutFilter(QString key);
    void notifyLineOutSetting(QString key, unsigned char index);
    static void exchangeLineOutNum(QString key, moxmsg_data_ch_t &type, unsigned char &number);
    static void exchangeOutputSignal(unsigned char index, moxmsg_data_ch_t &group,
                                     unsigned char &number);
    unsigned short getLineOutSetting(QString key);
    void setMixerTrueBypass(bool on);
    bool getMixerTrueBypass();
    void notifyComputerOutToStereoBus(bool on);
    bool getComputerOutToStereoBus();

    // EQ and compressor knob positions with their display values.
    void notifyCompThreshold(QString key, int position, QString text);
    void notifyCompRatio(QString key, int position, QString text);
    void notifyCompGain(QString key, int position, int value);
    void notifyCompAttack(QString key, int position, int value);
    void notifyCompRelease(QString key, int position, int value);
    void notifyEqHighGain(QString key, int position, int value);
    void notifyEqHighMidGain(QString key, int position, int value);
    void notifyEqLowMidGain(QString key, int position, int value);
    void notifyEqLowGain(QString key, int position, int value);
    void notifyEqHighFreq(QString key, int position, QString text);
    void notifyEqHighMidFreq(QString key, int position, QString text);
    void notifyEqLowMidFreq(QString key, int position, QString text);
    void notifyEqLowFreq(QString key, int position, QString text);
    void notifyEqHighMidQPosition(QString key, int position, QString text);
    void notifyEqLowMidQPosition(QString key, int position, QString text);
    unsigned short getCompThresholdPosition(QString key);
    unsigned short getCompRatioPosition(QString key);
    unsigned short getCompGainPosition(QString key);
    unsigned short getCompAttackPosition(QString key);
    unsigned short getCompReleasePosition(QString key);
    unsigned short getEqHighGainPosition(QString key);
    unsigned short getEqHighMidGainPosition(QString key);
    unsigned short getEqLowMidGainPosition(QString key);
    unsigned short getEqLowGainPosition(QString key);
    unsigned short getEqHighFreqPosition(QString key);
    unsigned short getEqHighMidFreqPosition(QString key);
    unsigned short getEqLowMidFreqPosition(QString key);
    unsigned short getEqLowFreqPosition(QString key);
    unsigned short getEqHighMidQPosition(QString key);
    unsigned short getEqLowMidQPosition(QString key);

    // EQ and compressor: knob positions to device values, and sending.
    void sendEqParam(BandType band, EqParameter p);
    void sendCompParam(CompParameter c);
    static unsigned char exchangeEqGain(unsigned char pos);
    static unsigned char exchangeEqLowFreq(unsigned char pos);
    static unsigned char exchangeEqMidFreq(unsigned char pos);
    static unsigned char exchangeEqMidq(unsigned char pos);
    static unsigned char exchangeEqHighFreq(unsigned char pos);
    static unsigned char exchangeCompThreshold(unsigned char pos); // signed dB as a byte
    static unsigned char exchangeCompRatio(unsigned char pos);
    static unsigned char exchangeCompAttack(unsigned char pos);
    static unsigned char exchangeCompGain(unsigned char pos);
    static unsigned char exchangeCompRelease(unsigned char pos);
    static moxmsg_data_ch_type_t exchangeCompLink(bool linked, unsigned char channel);

    // Device facts, presence and meters.
    void initializeParameterForMoxDevice();
    QString getSoftwareVersion();
    QString getFirmVersion();
    static QString formatFirmVersion(unsigned short version, unsigned short build);
    QString getDeviceName();
    QString getSampleRate();
    static QString exchangeSampleRate(QString rate);
    // The rule of getSampleRate on a given list of outputs.
    static QString sampleRateOf(const QList<AudioOutputDevice> &outputs);
    // The platform's audio outputs. The unit's own sound card is not named
    // DRIVER_NAME on this platform, so its outputs are listed under that name;
    // without that card the list is empty.
    static QList<AudioOutputDevice> audioOutputDevices();
    // Numbers, ids and USB serial ids ("usb-Maker_Model") of the sound cards
    // whose USB identifiers are the unit's, as described under asoundRoot and
    // sysRoot (normally "/proc/asound" and "/sys").
    static QStringList unitSoundCards(const QString &asoundRoot, const QString &sysRoot);
    // The name an output is listed under: DRIVER_NAME for a device of one of
    // unitCards, else the platform's name.
    static QString audioOutputName(const QString &platformName, const QStringList &unitCards);
    bool queryExistDevice();
    bool deselect();
    bool getLevelMeter(levelMeter *meters);
    // Writes the 18 levels of a meter reading into meters (see getLevelMeter).
    static bool mapLevelMeter(const moxctl_meter_info_t *records, int count, levelMeter *meters);
    bool getGrMeter(unsigned char channel, unsigned short *level);

private:
    QMoxDevice device;
};

// The one store of the program, defined beside the main window.
extern DataManager dm;
