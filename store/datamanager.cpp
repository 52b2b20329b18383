/*
 * Keeps the mixer panel's settings in two INI files and passes changes on to the unit through
 * device. A notify call stores its value in the group named by the key and, where it also drives
 * the unit, turns the panel's text or key into the numbers the unit takes. The getters read the
 * files back, many of them putting a default in place of a missing or out-of-range value. EQ and
 * compressor knobs are stored only; sendEqParam and sendCompParam translate the positions they are
 * handed. The rest finds the unit's sound card to report its sample rate and sorts meter records
 * into channel order.
 */
#include "datamanager.h"

#include <QAudioDeviceInfo>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "inifile.h"
#include "settingsfile.h"

// Keys and groups of the settings files. Plain character constants, so they
// are ready before any static initialisation runs.
namespace {

// Group and key texts are the layout of the files on disk. Changing one, spelling included, makes
// a value already stored under it read as missing, so its default comes back.
constexpr const char kGroupPanel[] = "Panel";
constexpr const char kGroupInterface[] = "Interface";
constexpr const char kGroupMisc[] = "Misc";
constexpr const char kGroupUpdate[] = "Update";
constexpr const char kGroupSceneMemory[] = "SceneMemory";

constexpr const char kMainWindowPanel[] = "MainWindowPanel";
constexpr const char kAudioPeformanceIndex[] = "AudioPeformanceIndex";
constexpr const char kDigitalOutputFormatIndex[] = "DigitalOutputFormatIndex";
constexpr const char kInformationDialog[] = "Information_Dialog";
constexpr const char kMixerTrueBypass[] = "MixerTrueBypass";
constexpr const char kComputerOutToStereoBus[] = "ComputerOutToStereoBus";
constexpr const char kSoftDialog[] = "SoftDialog";
constexpr const char kFirmDialog[] = "FirmDialog";
constexpr const char kInfoDialog[] = "InfoDialog";

// These keys live in a group named by the key the panel passes, such as "Track3" or "Track3_4". A
// pair therefore has values of its own, separate from those of its two single channels.
constexpr const char kSelect[] = "Select";
constexpr const char kPhase[] = "Phase";
constexpr const char kEq[] = "Eq";
constexpr const char kComp[] = "Comp";
constexpr const char kSolo[] = "Solo";
constexpr const char kMute[] = "Mute";
constexpr const char kLink[] = "Link";
constexpr const char kFaderPos[] = "Fader_pos";
constexpr const char kFaderValue[] = "Fader_value";
constexpr const char kPanPos[] = "Pan_pos";
constexpr const char kPanValue[] = "Pan_value";
constexpr const char kName[] = "Name";
constexpr const char kEqLowCutFilter[] = "EqLowCutFilter";
constexpr const char kLineOutSettings[] = "LineOutSettings";

// The fifteen editor knobs: position key, display-value key, default position.
struct KnobKeys {
    const char *position;
    const char *value;
    // Handed back by knobPosition without a further check, so it has to lie within 0..kMaxKnob
    // itself.
    unsigned short defaultPosition;
};
// Position 127 lies past the last table entry of exchangeCompThreshold and gives a threshold of 0.
// The other four compressor knobs start at the bottom of their scales.
constexpr KnobKeys kCompThreshold = {"CompThresholdPos", "CompThresholdText", 127};
constexpr KnobKeys kCompRatio = {"CompRatioPos", "CompRatioText", 0};
constexpr KnobKeys kCompGain = {"CompGainPos", "CompGainText", 0};
constexpr KnobKeys kCompAttack = {"CompAttackPos", "CompAttackText", 0};
constexpr KnobKeys kCompRelease = {"CompReleasePos", "CompReleaseText", 0};
// Position 61 gives (61 - 1) / 5 = 12 in exchangeEqGain, which is kEqGainZero, so an untouched
// band sits at 0 dB.
constexpr KnobKeys kEqHighGain = {"EqHighGainPos", "EqHighGainValue", 61};
constexpr KnobKeys kEqHighMidGain = {"EqHighMidGainPos", "EqHighMidGainValue", 61};
constexpr KnobKeys kEqLowMidGain = {"EqLowMidGainPos", "EqLowMidGainValue", 61};
constexpr KnobKeys kEqLowGain = {"EqLowGainPos", "EqLowGainValue", 61};
// The exchange functions turn the frequency defaults into 32 + 60 / 4 = 47, 54 / 2 = 27, 28 / 2 =
// 14 and 20 / 4 = 5. The Q default of 36 becomes 36 / 18 = 2.
constexpr KnobKeys kEqHighFreq = {"EqHighFreqPos", "EqHighFreqText", 60};
constexpr KnobKeys kEqHighMidFreq = {"EqHighMidFreqPos", "EqHighMidFreqText", 54};
constexpr KnobKeys kEqLowMidFreq = {"EqLowMidFreqPos", "EqLowMidFreqText", 28};
constexpr KnobKeys kEqLowFreq = {"EqLowFreqPos", "EqLowFreqText", 20};
constexpr KnobKeys kEqHighMidQ = {"EqHighMidQFreqPos", "EqHighMidQFreqText", 36};
constexpr KnobKeys kEqLowMidQ = {"EqLowMidQFreqPos", "EqLowMidQFreqText", 36};

// An integer setting that is missing reads as this.
constexpr unsigned short kAbsent = 157;
// Channel numbers run from 1 to 16, so 255 is free to mark a key that names no single channel and,
// in exchangeTrackNum, an unused second number.
constexpr unsigned char kNoChannel = 255;
// One above the eight real line outputs.
constexpr unsigned char kNoLineOut = 9;
// Sources are counted from 0: two sides of the stereo bus, then eight computer channels. kAbsent
// lies above this limit, which getLineOutSetting relies on.
constexpr unsigned char kLastSourceIndex = 9;
// Sixteen inputs and the two sides of the stereo bus.
constexpr int kMeterRecords = 18;
constexpr int kFullScale = 32768;

constexpr const char kInfinity[] = "infinity ";
// Both ends of the range fit a signed byte, so a clamped level survives the cast; -127 reaches the
// unit as the byte 129.
constexpr int kFaderMin = -127; // minus infinity
constexpr int kFaderMax = 6;

constexpr const char kNoDevice[] = "No Device";

// The compressor's ratio at the top of its scale ("inf:1").
constexpr unsigned char kRatioInfinite = 255;
constexpr unsigned char kEqGainZero = 12;
// The same number as kEqNoQ but for another argument of set_eq: here it takes the place of a gain,
// whose real steps end at 24, there of a Q, whose steps end at 6.
constexpr unsigned char kEqLowCut = 255;
constexpr unsigned char kEqNoQ = 255;
constexpr unsigned char kMaxKnob = 127;

// The two settings files, each parsed once and read again only when the
// file on disk is another one (see SettingsFile). They lie where QSettings
// puts user-scope INI files of FILE_DIR; the folder is asked of QSettings for
// the organisation alone, so the settings file itself is never read by it.
SettingsFile &settingsFile(const QString &application)
{
    // Entries are added on first use and not removed, so the references returned from here and the
    // pointers kept in heldFiles stay valid while the program runs.
    static std::map<QString, std::unique_ptr<SettingsFile>> files;
    std::unique_ptr<SettingsFile> &file = files[application];
    if (!file) {
        // The path is handed over as a function. It captures the name by value, because the
        // parameter is a reference that may be gone by the time the function is called.
        file = std::make_unique<SettingsFile>([application] {
            // For an organisation alone QSettings answers with a path like base/Org.ini. Cutting
            // off the suffix leaves the folder base/Org, and the settings file becomes
            // base/Org/App.ini.
            QString path = QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR).fileName();
            path.chop(int(std::strlen(".ini")));
            return path + QLatin1Char('/') + application + QStringLiteral(".ini");
        });
    }
    return *file;
}

using SettingValues = QVector<QPair<QString, QVariant>>;

// Open settings batches, and the files that hold changes for their end.
int batchDepth = 0;
// Holds a file once, however many changes it received in the batch. Neither this list nor the
// depth is locked, so batches and writes belong on one thread.
QVector<SettingsFile *> heldFiles;

// Every key of one change goes to the file in one replacement, at once or
// when the open batch ends.
void writeSettings(const QString &application, const QString &group, const SettingValues &values)
{
    // Keys are brought to their full form first, and those that come out empty are dropped, so one
    // unusable key does not keep the others from being written.
    SettingValues full;
    for (const auto &kv : values) {
        const QString key = IniDocument::fullKey(group, kv.first);
        if (!key.isEmpty())
            full.append(qMakePair(key, kv.second));
    }
    // With no usable key left, return before settingsFile creates an entry and the file is
    // involved at all.
    if (full.isEmpty())
        return;
    SettingsFile &file = settingsFile(application);
    if (batchDepth == 0) {
        file.setValues(full);
        return;
    }
    // Inside a batch the change is only handed over. The file then has to be in heldFiles, or the
    // end of the batch would not flush it.
    file.setValues(full, SettingsFile::Write::Later);
    if (!heldFiles.contains(&file))
        heldFiles.append(&file);
}

// The fallback applies to a key that is not in the file. A key without a full form gives an
// invalid QVariant instead, which loadSetting turns into 0 rather than 157, and which reads as
// false even in loadSettingBool_True.
QVariant readSetting(const QString &application, const QString &group, const QString &key,
                     const QVariant &fallback)
{
    const QString full = IniDocument::fullKey(group, key);
    if (full.isEmpty())
        return QVariant(); // as QSettings answers an empty key
    QVariant value;
    return settingsFile(application).value(full, &value) ? value : fallback;
}

// Indexes 0..15 are the single channels, 16..23 the pairs and 24 the master. exchangeTrackNum
// calculates channel numbers from these places, so the order of the list must stay. The index has
// to be within 0..24, as at() offers no fallback for another one. The list lives as long as the
// program, so the reference can be kept.
const QString &trackKey(int index)
{
    // "Track1".."Track16", "Track1_2".."Track15_16", "Master".
    static const QStringList keys = [] {
        QStringList list;
        for (int n = 1; n <= 16; ++n)
            list << QStringLiteral("Track%1").arg(n);
        for (int n = 1; n <= 15; n += 2)
            list << QStringLiteral("Track%1_%2").arg(n).arg(n + 1);
        list << QStringLiteral("Master");
        return list;
    }();
    return keys.at(index);
}
// 16 single channels, 8 pairs and the master; the master comes last, at kMasterIndex.
constexpr int kTrackKeys = 25;
constexpr int kMasterIndex = 24;

bool isMaster(const QString &key)
{
    return key == trackKey(kMasterIndex);
}

} // namespace

// The batch lasts as long as the object. Batches may be nested: each one raises the depth, and
// writeSettings holds changes back while the depth is above 0.
DataManager::SettingsBatch::SettingsBatch()
{
    ++batchDepth;
}

// An inner batch only lowers the depth again. The outermost one flushes the files, so changes made
// in nested batches reach the disk together with its own.
DataManager::SettingsBatch::~SettingsBatch()
{
    if (--batchDepth > 0)
        return;
    // The list is copied and emptied before the first flush, so it is ready for new entries should
    // a flush lead to further writes.
    const QVector<SettingsFile *> files = heldFiles;
    heldFiles.clear();
    for (SettingsFile *file : files)
        file->flush();
}

DataManager::DataManager() : device(nullptr) {}

DataManager::~DataManager() = default;

// ---------------------------------------------------------------- access

void DataManager::saveSetting(QString group, QString key, QVariant value)
{
    // Writes a single key. Values that belong together, such as a fader's position and its text,
    // go through writeSettings in one call so that they share one replacement of the file.
    writeSettings(FILE_NAME, group, {qMakePair(key, value)});
}

// A missing key gives kAbsent. Text that is no number gives 0, and the cast keeps the low 16 bits:
// a stored -1 comes back as 65535, which range checks like the one in knobPosition then turn into
// a default.
unsigned short DataManager::loadSetting(QString group, QString key)
{
    return static_cast<unsigned short>(readSetting(FILE_NAME, group, key, kAbsent).toInt());
}

bool DataManager::loadSettingBool(QString group, QString key)
{
    return readSetting(FILE_NAME, group, key, false).toBool();
}

// For switches that count as on until they are stored as off; in loadSettingBool a missing key
// means off.
bool DataManager::loadSettingBool_True(QString group, QString key)
{
    return readSetting(FILE_NAME, group, key, true).toBool();
}

// A missing key and a stored empty text look the same to the caller. getTrackFaderValue and
// getTrackPanValue build on that and put their default in for both.
QString DataManager::loadSettingString(QString group, QString key)
{
    return readSetting(FILE_NAME, group, key, QString()).toString();
}

// ---------------------------------------------------------------- panel

void DataManager::notifyPanelIndex(kPanelIndex index)
{
    saveSetting(kGroupPanel, kMainWindowPanel, static_cast<int>(index));
}

// No default is put in here: until notifyPanelIndex has stored something, the caller receives
// kAbsent.
unsigned short DataManager::getPanelIndex()
{
    return loadSetting(kGroupPanel, kMainWindowPanel);
}

void DataManager::setDoNotUpdateSoftDialog(QString version)
{
    saveSetting(kGroupUpdate, kSoftDialog, version);
}

QString DataManager::getDoNotUpdateSoftDialog()
{
    return loadSettingString(kGroupUpdate, kSoftDialog);
}

void DataManager::setDoNotUpdateFirmDialog(QString version)
{
    saveSetting(kGroupUpdate, kFirmDialog, version);
}

QString DataManager::getDoNotUpdateFirmDialog()
{
    return loadSettingString(kGroupUpdate, kFirmDialog);
}

void DataManager::setDoNotUpdateInfoDialog(QString text)
{
    saveSetting(kGroupUpdate, kInfoDialog, text);
}

QString DataManager::getDoNotUpdateInfoDialog()
{
    return loadSettingString(kGroupUpdate, kInfoDialog);
}

void DataManager::notifyAudioPeformanceIndex(unsigned char index)
{
    saveSetting(kGroupInterface, kAudioPeformanceIndex, static_cast<int>(index));
}

unsigned char DataManager::getAudioPeformanceIndex()
{
    // Index 0 is the default. It has to be put in before the cast, because 157 fits a byte and
    // would pass for a stored index.
    const unsigned short value = loadSetting(kGroupInterface, kAudioPeformanceIndex);
    return value == kAbsent ? 0 : static_cast<unsigned char>(value);
}

void DataManager::notifyDigitalOutputFormatIndex(unsigned char index)
{
    saveSetting(kGroupInterface, kDigitalOutputFormatIndex, static_cast<int>(index));
}

unsigned char DataManager::getDigitalOutputFormatIndex()
{
    return static_cast<unsigned char>(loadSetting(kGroupInterface, kDigitalOutputFormatIndex));
}

void DataManager::setDoNotInfoMessage(bool on)
{
    saveSetting(kGroupMisc, kInformationDialog, on);
}

bool DataManager::getDoNotInfoMessage()
{
    return loadSettingBool(kGroupMisc, kInformationDialog);
}

// Scene names are kept in a file of their own, apart from the panel's settings. An open
// SettingsBatch holds them back as well, since they take the same path through writeSettings.
void DataManager::notifySceneMemoryName(QString key, QString name)
{
    writeSettings(SCENE_FILE_NAME, kGroupSceneMemory, {qMakePair(key, QVariant(name))});
}

// The key doubles as the fallback, so a scene that was never named shows its own key. A name
// stored as empty comes back empty.
QString DataManager::getSceneMemoryName(QString key)
{
    return readSetting(SCENE_FILE_NAME, kGroupSceneMemory, key, key).toString();
}

// ---------------------------------------------------------------- track keys and flags

void DataManager::exchangeTrackNumForSeparate(QString key, unsigned char *number)
{
    *number = kNoChannel;
    // Only the first 16 entries of trackKey are tried. "Track7" stands at index 6 and gives 7,
    // while a pair key, "Master" or an unknown key finds no match and leaves 255.
    for (int i = 0; i < 16; ++i) {
        if (key == trackKey(i)) {
            *number = static_cast<unsigned char>(i + 1);
            return;
        }
    }
}

// Writes two numbers, so the caller must pass room for both. A single channel sets the first, a
// pair or the master sets both, and an unknown key leaves both at 255.
void DataManager::exchangeTrackNum(QString key, unsigned char *numbers)
{
    numbers[0] = kNoChannel;
    numbers[1] = kNoChannel;
    for (int i = 0; i < kTrackKeys; ++i) {
        if (key != trackKey(i))
            continue;
        if (i < 16) {
            numbers[0] = static_cast<unsigned char>(i + 1);
        } else if (i < kMasterIndex) {
            // "Track3_4" stands at index 17: 2 * (17 - 16) + 1 = 3 for the first channel, and 4
            // for the second.
            numbers[0] = static_cast<unsigned char>(2 * (i - 16) + 1);
            numbers[1] = static_cast<unsigned char>(numbers[0] + 1);
        } else {
            // These are the two sides of the stereo bus. The numbers alone look like inputs 1 and
            // 2, so notifyTrackMute and notifyTrackFader ask isMaster which channel type to send.
            numbers[0] = 1;
            numbers[1] = 2;
        }
        return;
    }
}

void DataManager::notifyTrackSelect(QString key, bool on)
{
    saveSetting(key, kSelect, on);
}

void DataManager::notifyTrackPhase(QString key, bool on)
{
    saveSetting(key, kPhase, on);
    // Pair and phase keys are only stored: a linked channel's phase reaches
    // the unit through its single-channel key.
    unsigned char number;
    exchangeTrackNumForSeparate(key, &number);
    if (number != kNoChannel)
        device.set_phase(MOXMSG_DATA_CH_INPUT, number, on);
}

void DataManager::notifyTrackEq(QString key, bool on)
{
    saveSetting(key, kEq, on);
}

void DataManager::notifyTrackComp(QString key, bool on)
{
    saveSetting(key, kComp, on);
}

// A pair key is stored once under its own name but sent twice, as set_solo takes one channel at a
// time: "Track3_4" goes out for channels 3 and 4.
void DataManager::notifyTrackSolo(QString key, bool on)
{
    saveSetting(key, kSolo, on);
    unsigned char numbers[2];
    exchangeTrackNum(key, numbers);
    device.set_solo(MOXMSG_DATA_CH_INPUT, numbers[0], on);
    if (numbers[1] != kNoChannel)
        device.set_solo(MOXMSG_DATA_CH_INPUT, numbers[1], on);
}

void DataManager::notifyTrackMute(QString key, bool on)
{
    saveSetting(key, kMute, on);
    unsigned char numbers[2];
    exchangeTrackNum(key, numbers);
    // The master has to be handled before the inputs. Its numbers are 1 and 2, so falling through
    // would mute the first two inputs instead of the bus.
    if (isMaster(key)) {
        device.set_mute(MOXMSG_DATA_CH_STEREOBUS, numbers[0], on);
        device.set_mute(MOXMSG_DATA_CH_STEREOBUS, numbers[1], on);
        return;
    }
    device.set_mute(MOXMSG_DATA_CH_INPUT, numbers[0], on);
    if (numbers[1] != kNoChannel)
        device.set_mute(MOXMSG_DATA_CH_INPUT, numbers[1], on);
}

void DataManager::notifyTrackLink(QString key, bool on)
{
    saveSetting(key, kLink, on);
}

bool DataManager::getTrackSelect(QString key)
{
    return loadSettingBool(key, kSelect);
}

bool DataManager::getTrackPhase(QString key)
{
    return loadSettingBool(key, kPhase);
}

bool DataManager::getTrackEq(QString key)
{
    return loadSettingBool(key, kEq);
}

bool DataManager::getTrackComp(QString key)
{
    return loadSettingBool(key, kComp);
}

bool DataManager::getTrackSolo(QString key)
{
    return loadSettingBool(key, kSolo);
}

bool DataManager::getTrackMute(QString key)
{
    return loadSettingBool(key, kMute);
}

bool DataManager::getTrackLink(QString key)
{
    return loadSettingBool(key, kLink);
}

// ---------------------------------------------------------------- fader and pan

signed char DataManager::exchangeFaderValueToLevel(QString value)
{
    // The panel writes "infinity " with a trailing blank; a hand-edited or
    // older file may have lost the blank. Numbers outside the fader's range
    // are clamped rather than wrapped into the byte.
    if (value == QLatin1String(kInfinity) || value == QLatin1String(kInfinity).trimmed())
        return static_cast<signed char>(kFaderMin);
    bool ok = false;
    const qlonglong level = value.toLongLong(&ok);
    // Empty text, a fraction or a number too long for 64 bits counts as level 0, in line with the
    // "0" that getTrackFaderValue gives when nothing is stored.
    if (!ok)
        return 0;
    // "12" becomes 6 and "-200" becomes -127. The clamp works on the 64-bit number, since a cast
    // to a byte beforehand could already have wrapped it into the range.
    return static_cast<signed char>(std::clamp<qlonglong>(level, kFaderMin, kFaderMax));
}

void DataManager::notifyTrackFader(QString key, int position, QString value)
{
    // Position and text are written together, so the file does not pair a new position with an old
    // text.
    writeSettings(FILE_NAME, key, {{kFaderPos, position}, {kFaderValue, value}});

    // The level is signed, but set_fader is given its byte: -10 goes out as 246.
    const auto level = static_cast<unsigned char>(exchangeFaderValueToLevel(value));
    unsigned char numbers[2];
    exchangeTrackNum(key, numbers);
    // As with mute, the master's numbers 1 and 2 are bus sides here, and both receive the same
    // level.
    if (isMaster(key)) {
        device.set_fader(MOXMSG_DATA_CH_STEREOBUS, numbers[0], level);
        device.set_fader(MOXMSG_DATA_CH_STEREOBUS, numbers[1], level);
        return;
    }
    device.set_fader(MOXMSG_DATA_CH_INPUT, numbers[0], level);
    if (numbers[1] != kNoChannel)
        device.set_fader(MOXMSG_DATA_CH_INPUT, numbers[1], level);
}

unsigned short DataManager::getTrackFaderPosition(QString key)
{
    // 157 is also the 0 dB position, so it is handed on as it is.
    return loadSetting(key, kFaderPos);
}

// The "0" belongs to a fader that was never moved and matches getTrackFaderPosition, whose value
// for a missing key is the 0 dB position.
QString DataManager::getTrackFaderValue(QString key)
{
    const QString value = loadSettingString(key, kFaderValue);
    return value.isEmpty() ? QStringLiteral("0") : value;
}

unsigned char DataManager::exchangePanLabelToNum(QString label)
{
    // "L20".."L1", "C", "R1".."R20" stand for k = -20..20; the unit takes
    // k * 127 / 20 rounded half away from zero.
    int k;
    if (label == QLatin1String("C")) {
        k = 0;
    } else {
        // The expression is anchored at both ends and allows no leading zero, so "L0", "L05" and
        // "R21" are refused and answered with 255.
        static const QRegularExpression form(QStringLiteral("\\A([LR])([1-9]|1[0-9]|20)\\z"));
        const QRegularExpressionMatch m = form.match(label);
        if (!m.hasMatch())
            return 255;
        k = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("L"))
            k = -k;
    }
    // Doubling the product and adding half the divisor rounds without fractions: k = 10 gives
    // (2540 + 20) / 40 = 64 for 63.5, and k = 20 gives 5100 / 40 = 127. The sign is put back
    // afterwards, so both sides round alike. The smallest step, k = 1, already gives 6, which is
    // why the byte 255 (-1) cannot come out as a pan value.
    const int magnitude = (std::abs(k) * 127 * 2 + 20) / 40;
    // A left position travels as the byte of a negative number: "L10" is -64 and leaves as 192.
    return static_cast<unsigned char>(static_cast<signed char>(k < 0 ? -magnitude : magnitude));
}

void DataManager::notifyTrackPan(QString key, int position, QString value)
{
    // The label is stored even if it cannot be turned into a pan value; just the device call is
    // left out then.
    writeSettings(FILE_NAME, key, {{kPanPos, position}, {kPanValue, value}});

    const unsigned char pan = exchangePanLabelToNum(value);
    // No label gives 255 (-1 is never a pan value): send nothing rather than
    // a position the user never chose.
    if (pan == 255)
        return;
    unsigned char number;
    exchangeTrackNumForSeparate(key, &number);
    device.set_pan(MOXMSG_DATA_CH_INPUT, number, pan);
}

// Without a stored position the channel starts at the panX that trackParam holds for its side. A
// type other than kTrackOdd is treated as the even side.
unsigned short DataManager::getTrackPanPosition(QString key, kTrackType type)
{
    const unsigned short value = loadSetting(key, kPanPos);
    if (value != kAbsent)
        return value;
    return type == kTrackOdd ? trackParam[kTrackOdd].panX : trackParam[kTrackEven].panX;
}

QString DataManager::getTrackPanValue(QString key)
{
    const QString value = loadSettingString(key, kPanValue);
    return value.isEmpty() ? QStringLiteral("C") : value;
}

void DataManager::notifyChannelName(QString key, QString name)
{
    saveSetting(key, kName, name);
}

QString DataManager::getChannelName(QString key)
{
    return loadSettingString(key, kName);
}

void DataManager::notifyEqLowCutFilter(QString key, bool on)
{
    saveSetting(key, kEqLowCutFilter, on);
}

bool DataManager::getEqLowCutFilter(QString key)
{
    return loadSettingBool(key, kEqLowCutFilter);
}

// ---------------------------------------------------------------- routing and switches

void DataManager::exchangeLineOutNum(QString key, moxmsg_data_ch_t &type, unsigned char &number)
{
    // The type is a line output whatever the key says. An unknown key shows in the number alone,
    // so a caller that cares has to compare it with kNoLineOut, as getLineOutSetting does.
    type = MOXMSG_DATA_CH_LINEOUT;
    number = kNoLineOut;
    for (unsigned char n = 1; n <= 8; ++n) {
        if (key == QStringLiteral("LineOut%1").arg(n)) {
            number = n;
            return;
        }
    }
}

void DataManager::exchangeOutputSignal(unsigned char index, moxmsg_data_ch_t &group,
                                       unsigned char &number)
{
    // Indexes 0 and 1 are sides 1 and 2 of the stereo bus, and 2..9 are computer channels 1..8:
    // index 4 gives 4 - 1 = 3.
    if (index <= 1) {
        group = MOXMSG_DATA_CH_STEREOBUS;
        number = static_cast<unsigned char>(index + 1);
    } else if (index <= kLastSourceIndex) {
        group = MOXMSG_DATA_CH_COMPUTER;
        number = static_cast<unsigned char>(index - 1);
    } else {
        // The outputs are set here too, so they hold a defined value for an index that names no
        // source. notifyLineOutSetting returns before it gets this far with such an index.
        group = static_cast<moxmsg_data_ch_t>(0);
        number = 0;
    }
}

void DataManager::notifyLineOutSetting(QString key, unsigned char index)
{
    // The index is stored before it is checked. One outside 0..9 is replaced by the output's
    // default when getLineOutSetting reads it.
    saveSetting(key, kLineOutSettings, static_cast<int>(index));
    // An index that names no source would route "group 0" to the output.
    if (index > kLastSourceIndex)
        return;
    moxmsg_data_ch_t outType;
    unsigned char outNumber;
    exchangeLineOutNum(key, outType, outNumber);
    moxmsg_data_ch_t inType;
    unsigned char inNumber;
    exchangeOutputSignal(index, inType, inNumber);
    device.set_assign_ch(inType, inNumber, outType, outNumber);
}

unsigned short DataManager::getLineOutSetting(QString key)
{
    const unsigned short value = loadSetting(key, kLineOutSettings);
    // One comparison covers both cases below, because kAbsent is larger than the last source
    // index.
    if (value <= kLastSourceIndex)
        return value;
    // Missing, or no source index at all: the output's default, so line
    // output N plays computer playback N.
    moxmsg_data_ch_t type;
    unsigned char number;
    exchangeLineOutNum(key, type, number);
    // "LineOut3" gives 4, which exchangeOutputSignal turns back into computer channel 3. A key
    // that is no line output gives source 0, the first side of the stereo bus.
    return number == kNoLineOut ? 0 : static_cast<unsigned short>(number + 1);
}

void DataManager::setMixerTrueBypass(bool on)
{
    device.set_truebypass(on);
    saveSetting(kGroupMisc, kMixerTrueBypass, on);
}

bool DataManager::getMixerTrueBypass()
{
    return loadSettingBool(kGroupMisc, kMixerTrueBypass);
}

void DataManager::notifyComputerOutToStereoBus(bool on)
{
    device.set_send_stereobus(on);
    saveSetting(kGroupMisc, kComputerOutToStereoBus, on);
}

// On until the user has stored something else, unlike the true bypass above, which starts as off.
bool DataManager::getComputerOutToStereoBus()
{
    return loadSettingBool_True(kGroupMisc, kComputerOutToStereoBus);
}

// ---------------------------------------------------------------- knob storage

namespace {

// A position outside the knob's scale (a hand-edited file) reads as the
// knob's default, as a missing one does: the channel records hold a byte,
// where 256 would wrap to 0 and a low gain of 255 would switch low cut on.
unsigned short knobPosition(DataManager &store, const QString &key, const KnobKeys &knob)
{
    // A missing key arrives as 157, which is above kMaxKnob, so the range check handles it without
    // a test of its own. Raising kMaxKnob to 157 or more would break that.
    const unsigned short value = store.loadSetting(key, knob.position);
    return value > kMaxKnob ? knob.defaultPosition : value;
}

// Writes the position and the value shown beside the knob in one change. The position is not
// checked here; knobPosition does that on reading.
void storeKnob(const QString &key, const KnobKeys &knob, int position, const QVariant &value)
{
    writeSettings(FILE_NAME, key, {{knob.position, position}, {knob.value, value}});
}

} // namespace

// The fifteen methods from here on only store. The unit hears of a turned knob when sendEqParam or
// sendCompParam is called with the new positions.
void DataManager::notifyCompThreshold(QString key, int position, QString text)
{
    storeKnob(key, kCompThreshold, position, text);
}

void DataManager::notifyCompRatio(QString key, int position, QString text)
{
    storeKnob(key, kCompRatio, position, text);
}

// Some knobs show a number and others a text; storeKnob takes the value as a QVariant, so both
// kinds share one path.
void DataManager::notifyCompGain(QString key, int position, int value)
{
    storeKnob(key, kCompGain, position, value);
}

void DataManager::notifyCompAttack(QString key, int position, int value)
{
    storeKnob(key, kCompAttack, position, value);
}

void DataManager::notifyCompRelease(QString key, int position, int value)
{
    storeKnob(key, kCompRelease, position, value);
}

void DataManager::notifyEqHighGain(QString key, int position, int value)
{
    storeKnob(key, kEqHighGain, position, value);
}

void DataManager::notifyEqHighMidGain(QString key, int position, int value)
{
    storeKnob(key, kEqHighMidGain, position, value);
}

void DataManager::notifyEqLowMidGain(QString key, int position, int value)
{
    storeKnob(key, kEqLowMidGain, position, value);
}

void DataManager::notifyEqLowGain(QString key, int position, int value)
{
    storeKnob(key, kEqLowGain, position, value);
}

void DataManager::notifyEqHighFreq(QString key, int position, QString text)
{
    storeKnob(key, kEqHighFreq, position, text);
}

void DataManager::notifyEqHighMidFreq(QString key, int position, QString text)
{
    storeKnob(key, kEqHighMidFreq, position, text);
}

void DataManager::notifyEqLowMidFreq(QString key, int position, QString text)
{
    storeKnob(key, kEqLowMidFreq, position, text);
}

void DataManager::notifyEqLowFreq(QString key, int position, QString text)
{
    storeKnob(key, kEqLowFreq, position, text);
}

void DataManager::notifyEqHighMidQPosition(QString key, int position, QString text)
{
    storeKnob(key, kEqHighMidQ, position, text);
}

void DataManager::notifyEqLowMidQPosition(QString key, int position, QString text)
{
    storeKnob(key, kEqLowMidQ, position, text);
}

// Whatever the file holds, the position getters answer within 0..127, so the result can be put
// into the byte that the exchange functions take.
unsigned short DataManager::getCompThresholdPosition(QString key)
{
    return knobPosition(*this, key, kCompThreshold);
}

unsigned short DataManager::getCompRatioPosition(QString key)
{
    return knobPosition(*this, key, kCompRatio);
}

unsigned short DataManager::getCompGainPosition(QString key)
{
    return knobPosition(*this, key, kCompGain);
}

unsigned short DataManager::getCompAttackPosition(QString key)
{
    return knobPosition(*this, key, kCompAttack);
}

unsigned short DataManager::getCompReleasePosition(QString key)
{
    return knobPosition(*this, key, kCompRelease);
}

unsigned short DataManager::getEqHighGainPosition(QString key)
{
    return knobPosition(*this, key, kEqHighGain);
}

unsigned short DataManager::getEqHighMidGainPosition(QString key)
{
    return knobPosition(*this, key, kEqHighMidGain);
}

unsigned short DataManager::getEqLowMidGainPosition(QString key)
{
    return knobPosition(*this, key, kEqLowMidGain);
}

unsigned short DataManager::getEqLowGainPosition(QString key)
{
    return knobPosition(*this, key, kEqLowGain);
}

unsigned short DataManager::getEqHighFreqPosition(QString key)
{
    return knobPosition(*this, key, kEqHighFreq);
}

unsigned short DataManager::getEqHighMidFreqPosition(QString key)
{
    return knobPosition(*this, key, kEqHighMidFreq);
}

unsigned short DataManager::getEqLowMidFreqPosition(QString key)
{
    return knobPosition(*this, key, kEqLowMidFreq);
}

unsigned short DataManager::getEqLowFreqPosition(QString key)
{
    return knobPosition(*this, key, kEqLowFreq);
}

unsigned short DataManager::getEqHighMidQPosition(QString key)
{
    return knobPosition(*this, key, kEqHighMidQ);
}

unsigned short DataManager::getEqLowMidQPosition(QString key)
{
    return knobPosition(*this, key, kEqLowMidQ);
}

// ---------------------------------------------------------------- EQ and compressor values

unsigned char DataManager::exchangeEqGain(unsigned char pos)
{
    // Positions above the knob's range read as 0 dB. The low-cut marker 255
    // belongs to the low band only and is handled by sendEqParam, so a
    // corrupt position on another band never switches anything on.
    if (pos > kMaxKnob)
        return kEqGainZero;
    // Five positions make one step, counted from 1, and position 0 is treated as 1. So 61 gives 60
    // / 5 = 12, and 127 gives 126 / 5 = 25, which is cut to the last step, 24.
    return static_cast<unsigned char>(std::min((std::max<int>(pos, 1) - 1) / 5, 24));
}

// Four positions make one step, so 0..127 gives 0..31, and 20 gives 5. The limit takes effect for
// positions above 127.
unsigned char DataManager::exchangeEqLowFreq(unsigned char pos)
{
    return static_cast<unsigned char>(std::min(pos / 4, 31));
}

// Two positions make one step, so a mid band reaches 0..63, the low and the high band's steps
// taken together. Position 54 gives 27.
unsigned char DataManager::exchangeEqMidFreq(unsigned char pos)
{
    return static_cast<unsigned char>(std::min(pos / 2, 63));
}

// Eighteen positions make one step: 36 gives 2, and 108 is the first position to give 6. The limit
// is needed inside the knob's range, as 126 and 127 would otherwise give 7.
unsigned char DataManager::exchangeEqMidq(unsigned char pos)
{
    return static_cast<unsigned char>(std::min(pos / 18, 6));
}

// The high band's steps begin where the low band's end: position 0 gives 32, 60 gives 32 + 15 =
// 47, and 127 gives 63.
unsigned char DataManager::exchangeEqHighFreq(unsigned char pos)
{
    return static_cast<unsigned char>(32 + std::min(pos / 4, 31));
}

// The compressor tables: the first position entry greater than the knob's
// position picks the value.
unsigned char DataManager::exchangeCompThreshold(unsigned char pos)
{
    // Each entry is the first position that no longer belongs to its step. Some steps are three
    // positions wide instead of four, so a plain division would not do. The entries must keep
    // rising, and the value table must keep the same length, because the index found here is used
    // there.
    static constexpr unsigned char tThresold[32] = {4,  8,  12, 16, 20,  24,  28,  32,
                                                    36, 40, 43, 47, 50,  54,  58,  62,
                                                    65, 69, 72, 76, 80,  84,  88,  92,
                                                    96, 100, 104, 108, 112, 116, 120, 124};
    static constexpr signed char tThresVal[32] = {-32, -31, -30, -29, -28, -27, -26, -25,
                                                  -24, -23, -22, -21, -20, -19, -18, -17,
                                                  -16, -15, -14, -13, -12, -11, -10, -9,
                                                  -8,  -7,  -6,  -5,  -4,  -3,  -2,  -1};
    // Position 42 passes 40 and stops at 43, index 10, which gives -22 and leaves as the byte 234.
    for (int i = 0; i < 32; ++i) {
        if (tThresold[i] > pos)
            return static_cast<unsigned char>(tThresVal[i]);
    }
    // From position 124 on no entry is greater, and the threshold is 0, the step after -1.
    return 0;
}

unsigned char DataManager::exchangeCompRatio(unsigned char pos)
{
    static constexpr unsigned char tRatio[14] = {6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 66, 72, 78, 84};
    static constexpr unsigned char tRatioVal[14] = {10, 11, 13, 15, 17, 20, 25,
                                                    30, 35, 40, 50, 60, 80, 160};
    // An entry equal to the position does not count: 30 moves on to 36, index 5, and gives 20.
    // From position 84 on the loop ends without a match and the ratio is infinite.
    for (int i = 0; i < 14; ++i) {
        if (tRatio[i] > pos)
            return tRatioVal[i];
    }
    return kRatioInfinite;
}

unsigned char DataManager::exchangeCompAttack(unsigned char pos)
{
    // Runs from 2 in steps of 2 and reaches 200 at position 99. The sum is an int, so 2 * 127 + 2
    // = 256 is still seen as too large; as a byte it would have wrapped to 0 and slipped under the
    // limit.
    return static_cast<unsigned char>(std::min(2 * pos + 2, 200));
}

unsigned char DataManager::exchangeCompGain(unsigned char pos)
{
    static constexpr unsigned char tCompGain[20] = {6,  12, 18, 24, 30, 36,  42,  48,  54,  60,
                                                    66, 72, 78, 84, 90, 96, 102, 108, 114, 120};
    // The index itself is the gain, one step for six positions: 13 stops at 18, index 2. From
    // position 120 on the result is the top step, 20.
    for (int i = 0; i < 20; ++i) {
        if (tCompGain[i] > pos)
            return static_cast<unsigned char>(i);
    }
    return 20;
}

unsigned char DataManager::exchangeCompRelease(unsigned char pos)
{
    // Summed as an int: as a byte, 255 + 1 would wrap to 0, below the unit's
    // range of 1..100.
    return static_cast<unsigned char>(std::min(pos + 1, 100));
}

// In a pair such as "Track3_4" the odd channel comes first, so the channel number alone tells
// which side of the link it is.
moxmsg_data_ch_type_t DataManager::exchangeCompLink(bool linked, unsigned char channel)
{
    if (!linked)
        return MOXMSG_DATA_CH_TYPE_UNLINKED;
    return channel % 2 ? MOXMSG_DATA_CH_TYPE_LINK_ODD : MOXMSG_DATA_CH_TYPE_LINK_EVEN;
}

// Sends one band per call, so a complete EQ takes four calls. The on flag goes along with each
// band.
void DataManager::sendEqParam(BandType band, EqParameter p)
{
    const unsigned char on = p.eqOn ? 1 : 0;
    unsigned char gain;
    unsigned char freq;
    unsigned char q;
    moxmsg_data_eq_band_t deviceBand;
    switch (band) {
    case kBandLow:
        deviceBand = MOXMSG_DATA_EQ_BAND_LOW;
        // The marker has to be tested before the conversion, since exchangeEqGain would turn 255
        // into 0 dB and the low cut would be lost.
        gain = p.lowGain == kEqLowCut ? kEqLowCut : exchangeEqGain(p.lowGain);
        freq = exchangeEqLowFreq(p.lowFreq);
        // The two outer bands have no Q knob, but set_eq still expects the argument, so they pass
        // the marker.
        q = kEqNoQ;
        break;
    case kBandLowMid:
        deviceBand = MOXMSG_DATA_EQ_BAND_LOWMID;
        gain = exchangeEqGain(p.lowMidGain);
        freq = exchangeEqMidFreq(p.lowMidFreq);
        q = exchangeEqMidq(p.lowMidQ);
        break;
    case kBandHighMid:
        deviceBand = MOXMSG_DATA_EQ_BAND_HIGHMID;
        gain = exchangeEqGain(p.highMidGain);
        freq = exchangeEqMidFreq(p.highMidFreq);
        q = exchangeEqMidq(p.highMidQ);
        break;
    case kBandHigh:
        deviceBand = MOXMSG_DATA_EQ_BAND_HIGH;
        gain = exchangeEqGain(p.highGain);
        freq = exchangeEqHighFreq(p.highFreq);
        q = kEqNoQ;
        break;
    // An unknown band must leave here, because the band and its three values would go into the
    // call below without having been set.
    default:
        return;
    }
    device.set_eq(MOXMSG_DATA_CH_INPUT, p.channel, on, deviceBand, gain, freq, q);
}

// Sends the whole compressor in one call. The fields of c are knob positions and are converted
// here, so they must not be converted beforehand. The link type describes c.channel alone; the
// call does not reach the other channel of the pair.
void DataManager::sendCompParam(CompParameter c)
{
    device.set_comp(MOXMSG_DATA_CH_INPUT, c.channel, c.compOn ? 1 : 0,
                    exchangeCompThreshold(c.threshold), exchangeCompRatio(c.ratio),
                    exchangeCompAttack(c.attack), exchangeCompRelease(c.release),
                    exchangeCompGain(c.gain), exchangeCompLink(c.linked, c.channel));
}

// ---------------------------------------------------------------- device facts and meters

void DataManager::initializeParameterForMoxDevice()
{
    device.initializeParameter();
}

QString DataManager::getSoftwareVersion()
{
    return SOFTWARE_VERSION;
}

// Version 105 with build 42 reads "1.05 0042": the last two digits stand behind the point and are
// padded to two places, the build to four. Version 0 stands for no unit at all.
QString DataManager::formatFirmVersion(unsigned short version, unsigned short build)
{
    if (version == 0)
        return QLatin1String(kNoDevice);
    return QStringLiteral("%1.%2 %3")
        .arg(version / 100)
        .arg(version % 100, 2, 10, QLatin1Char('0'))
        .arg(build, 4, 10, QLatin1Char('0'));
}

QString DataManager::getFirmVersion()
{
    // Both start at 0, so if get_version leaves its variable untouched, the text is "No Device".
    unsigned short version = 0;
    unsigned short build = 0;
    device.get_version(&version);
    device.get_build(&build);
    return formatFirmVersion(version, build);
}

QString DataManager::getDeviceName()
{
    std::string name;
    device.get_product_name(name);
    if (name.empty())
        return QLatin1String(kNoDevice);
    return QString::fromStdString(name);
}

// A rate outside the table is returned as it came, as the bare number without a unit.
QString DataManager::exchangeSampleRate(QString rate)
{
    static const struct {
        const char *rate;
        const char *text;
    } rates[] = {
        {"44100", "44.1 kHz"},   {"48000", "48.0 kHz"},   {"88200", "88.2 kHz"},
        {"96000", "96.0 kHz"},   {"176400", "176.4 kHz"}, {"192000", "192.0 kHz"},
    };
    for (const auto &r : rates) {
        if (rate == QLatin1String(r.rate))
            return QLatin1String(r.text);
    }
    return rate;
}

// The first output carrying the driver's name decides, so the order that audioOutputDevices sets
// up is part of the result.
QString DataManager::sampleRateOf(const QList<AudioOutputDevice> &outputs)
{
    for (const AudioOutputDevice &output : outputs) {
        if (output.name == DRIVER_NAME)
            return exchangeSampleRate(QString::number(output.preferredSampleRate));
    }
    return QLatin1String(kNoDevice);
}

namespace {

// A file that cannot be opened and an empty first line both give an empty result, which the
// callers treat as an attribute the device does not have. Trimming removes the line end.
QByteArray firstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readLine().trimmed();
}

// A USB descriptor string as udev puts it into a device's serial id (and a
// sound server into its output names): blanks become one '_', every other
// character outside [0-9A-Za-z#+-.:=@_] becomes '_'.
QString udevSafe(const QByteArray &text)
{
    QString out;
    // A blank is only remembered and written in front of the next character, so a run of them
    // yields a single '_'. "USB  Mixer (v2)" becomes "USB_Mixer__v2_": one '_' for the blank
    // before the bracket and one for the bracket itself.
    bool blank = false;
    for (const char c : text.trimmed()) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        if (blank)
            out += QLatin1Char('_');
        blank = false;
        // The test works on bytes, so a letter that takes two bytes in UTF-8 becomes two '_'.
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')
                           || (c >= 'a' && c <= 'z') || std::strchr("#+-.:=@_", c);
        out += plain ? QLatin1Char(c) : QLatin1Char('_');
    }
    return out;
}

// "usb-<vendor>_<product>[_<serial>]" of the USB device at "bus/device"
// ("001/005"), as a sound server's output names carry it, or empty.
QString usbSerialId(const QString &sysRoot, const QByteArray &busAndDevice)
{
    const QList<QByteArray> parts = busAndDevice.split('/');
    if (parts.size() != 2)
        return QString();
    bool busOk = false, devOk = false;
    // Bus and device are compared as numbers, since "005" here has to match a plain "5" in the
    // devnum file.
    const int bus = parts[0].toInt(&busOk);
    const int dev = parts[1].toInt(&devOk);
    if (!busOk || !devOk)
        return QString();
    const QDir devices(sysRoot + QStringLiteral("/bus/usb/devices"));
    const QStringList entries = devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString dir = devices.filePath(entry);
        // The folder also lists interfaces, which have no busnum or devnum file. Their empty text
        // reads as 0, which is no real bus number, so they are passed over.
        if (firstLine(dir + QStringLiteral("/busnum")).toInt() != bus
            || firstLine(dir + QStringLiteral("/devnum")).toInt() != dev)
            continue;
        // A device without descriptor strings is named by its hexadecimal ids instead, for the
        // maker and the product separately.
        QByteArray vendor = firstLine(dir + QStringLiteral("/manufacturer"));
        if (vendor.isEmpty())
            vendor = firstLine(dir + QStringLiteral("/idVendor"));
        QByteArray model = firstLine(dir + QStringLiteral("/product"));
        if (model.isEmpty())
            model = firstLine(dir + QStringLiteral("/idProduct"));
        QString id = QStringLiteral("usb-") + udevSafe(vendor) + QLatin1Char('_') + udevSafe(model);
        const QByteArray serial = firstLine(dir + QStringLiteral("/serial"));
        if (!serial.isEmpty())
            id += QLatin1Char('_') + udevSafe(serial);
        return id;
    }
    return QString();
}

} // namespace

// Adds up to three names for each sound card of the unit to one flat list: the card number, the
// card id and the USB serial id. audioOutputName tries them all. An empty list means that the unit
// has no sound card here. The two roots are parameters, so the lookup can run on any folder tree
// of the same layout.
QStringList DataManager::unitSoundCards(const QString &asoundRoot, const QString &sysRoot)
{
    const QString usbId = QStringLiteral("%1:%2")
                              .arg(MOX_USB_VENDOR_ID, 4, 16, QLatin1Char('0'))
                              .arg(MOX_USB_PRODUCT_ID, 4, 16, QLatin1Char('0'));
    QStringList cards;
    const QDir root(asoundRoot);
    const QStringList entries =
        root.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The name filter would also let through a folder like "cardX". The expression insists on
    // digits and delivers the card number for the list.
    static const QRegularExpression cardDir(QStringLiteral("^card([0-9]+)$"));
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = cardDir.match(entry);
        if (!m.hasMatch())
            continue;
        const QString dir = root.filePath(entry);
        // compare answers 0 for equal texts, so a difference skips the card. A card that is not a
        // USB device has no usbid file, reads as empty and is skipped as well.
        if (QString::fromLatin1(firstLine(dir + QStringLiteral("/usbid"))).compare(usbId, Qt::CaseInsensitive))
            continue;
        cards << m.captured(1);
        const QString id = QString::fromLatin1(firstLine(dir + QStringLiteral("/id")));
        if (!id.isEmpty())
            cards << id;
        const QString serialId = usbSerialId(sysRoot, firstLine(dir + QStringLiteral("/usbbus")));
        if (!serialId.isEmpty())
            cards << serialId;
    }
    return cards;
}

// Gives any output of the unit the one name DRIVER_NAME, which sampleRateOf and audioOutputDevices
// look for. The name of another output is returned unchanged.
QString DataManager::audioOutputName(const QString &platformName, const QStringList &unitCards)
{
    for (const QString &card : unitCards) {
        // ALSA names a card by id ("front:CARD=Tessor,DEV=0") or by number
        // ("hw:1,0", "plughw:1"); a sound server names its outputs after the
        // USB device ("alsa_output.usb-Maker_Model-00.analog-stereo").
        const QString id = QRegularExpression::escape(card);
        // The ending (,|$) makes the name match as a whole, so card 1 is not found in "CARD=10" or
        // "hw:10". The names are escaped because an id may contain characters such as '.' or '+'
        // that mean something else in an expression.
        const QRegularExpression byCard(QStringLiteral("CARD=%1(,|$)").arg(id));
        const QRegularExpression byNumber(QStringLiteral("^(plug)?hw:%1(,|$)").arg(id));
        const QRegularExpression bySerial(QStringLiteral("^alsa_output\\.%1-").arg(id));
        if (byCard.match(platformName).hasMatch() || byNumber.match(platformName).hasMatch()
            || (card.startsWith(QLatin1String("usb-")) && bySerial.match(platformName).hasMatch()))
            return DRIVER_NAME;
    }
    return platformName;
}

QList<AudioOutputDevice> DataManager::audioOutputDevices()
{
    // Without the unit's sound card no output can be the unit's, and the
    // platform's device list (which probes every card) is not asked for at all.
    const QStringList unitCards =
        unitSoundCards(QStringLiteral("/proc/asound"), QStringLiteral("/sys"));
    QList<AudioOutputDevice> outputs;
    if (unitCards.isEmpty())
        return outputs;
    // The sound server's outputs first: it reports the rate the card runs
    // at, where Qt's plain ALSA backend reports a fixed format.
    auto devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    // The partition is stable, so the platform's order is kept within both groups. Since
    // sampleRateOf takes the first match, this step makes a sound server's rate win over the ALSA
    // one.
    std::stable_partition(devices.begin(), devices.end(), [](const QAudioDeviceInfo &info) {
        return info.realm() != QLatin1String("alsa");
    });
    for (const QAudioDeviceInfo &info : devices) {
        // The rate stays 0 for outputs that do not belong to the unit.
        AudioOutputDevice output{audioOutputName(info.deviceName(), unitCards), 0};
        // Asking a device for its preferred format may open it; only the
        // unit's outputs are ever shown, so only they are asked.
        if (output.name == DRIVER_NAME)
            output.preferredSampleRate = info.preferredFormat().sampleRate();
        outputs << output;
    }
    return outputs;
}

QString DataManager::getSampleRate()
{
    return sampleRateOf(audioOutputDevices());
}

bool DataManager::queryExistDevice()
{
    return device.is_selected();
}

bool DataManager::deselect()
{
    return device.deselect();
}

// meters must have room for 18 entries: inputs 1..16 go to 0..15 and the two bus sides to 16 and
// 17. An entry that no record names keeps what it held before.
bool DataManager::mapLevelMeter(const moxctl_meter_info_t *records, int count, levelMeter *meters)
{
    for (int i = 0; i < count; ++i) {
        const moxctl_meter_info_t &r = records[i];
        // 32768 is the highest reading accepted. A larger one counts as silence and is not cut to
        // full scale.
        const uint16_t level = r.meter > kFullScale ? 0 : r.meter;
        if (r.ch_type == MOXMSG_DATA_CH_STEREOBUS && (r.ch_no == 1 || r.ch_no == 2))
            meters[16 + r.ch_no - 1].level = level;
        else if (r.ch_type == MOXMSG_DATA_CH_INPUT && r.ch_no >= 1 && r.ch_no <= 16)
            meters[r.ch_no - 1].level = level;
        // Anything else, a record the reading did not fill included, is skipped.
    }
    return true;
}

bool DataManager::getLevelMeter(levelMeter *meters)
{
    // Zeroed, so a record that get_meter leaves alone has channel number 0, which fits neither
    // range in mapLevelMeter. That is why all 18 records can be passed on below, whatever the
    // count.
    moxctl_meter_info_t records[kMeterRecords] = {};
    uchar count = 0;
    const bool ok = device.get_meter(records, kMeterRecords, &count);
    // After a failed reading, or a count larger than the array, the caller's meters stay as they
    // were.
    if (!ok || count > kMeterRecords)
        return false;
    return mapLevelMeter(records, kMeterRecords, meters);
}

// Asks for one input channel at a time; the level and the result come straight from the device
// layer.
bool DataManager::getGrMeter(unsigned char channel, unsigned short *level)
{
    return device.get_grmeter(MOXMSG_DATA_CH_INPUT, channel, level);
}
