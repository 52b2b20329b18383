// The settings file as anyone could leave it (hand edits, a damaged disk, a
// file from another program): the input is written as the settings file and
// every value the panel reads from it is read, and turned into what would
// go to the unit. Nothing may crash or step outside a table, and every key
// QSettings finds in the text reads as QSettings reads it.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

#include "datamanager.h"

namespace {

QTemporaryDir *g_dir = nullptr;
DataManager *g_store = nullptr;
QString g_path;

const QStringList &trackKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (int n = 1; n <= 16; ++n)
            list << QStringLiteral("Track%1").arg(n);
        for (int n = 1; n <= 15; n += 2)
            list << QStringLiteral("Track%1_%2").arg(n).arg(n + 1);
        list << QStringLiteral("Master");
        return list;
    }();
    return keys;
}

// Whatever the file holds, a knob position handed on lies on its knob's
// scale (0..127): a byte would wrap 256 and more onto other positions.
uint8_t knob(unsigned short position)
{
    if (position > 127)
        abort();
    return uint8_t(position);
}

void readTrack(DataManager &s, const QString &key)
{
    s.getTrackSelect(key);
    s.getTrackPhase(key);
    s.getTrackSolo(key);
    s.getTrackMute(key);
    s.getTrackLink(key);
    s.getTrackFaderPosition(key);
    DataManager::exchangeFaderValueToLevel(s.getTrackFaderValue(key));
    s.getTrackPanPosition(key, kTrackOdd);
    s.getTrackPanPosition(key, kTrackEven);
    DataManager::exchangePanLabelToNum(s.getTrackPanValue(key));
    s.getChannelName(key);
    s.getLineOutSetting(key);
    moxmsg_data_ch_t group;
    unsigned char number;
    DataManager::exchangeLineOutNum(key, group, number);

    // The knob positions as the reload hands them to the conversions.
    const bool eqOn = s.getTrackEq(key);
    const bool lowCut = s.getEqLowCutFilter(key);
    DataManager::exchangeEqGain(knob(s.getEqHighGainPosition(key)));
    DataManager::exchangeEqGain(knob(s.getEqHighMidGainPosition(key)));
    DataManager::exchangeEqGain(knob(s.getEqLowMidGainPosition(key)));
    DataManager::exchangeEqGain(knob(s.getEqLowGainPosition(key)));
    DataManager::exchangeEqHighFreq(knob(s.getEqHighFreqPosition(key)));
    DataManager::exchangeEqMidFreq(knob(s.getEqHighMidFreqPosition(key)));
    DataManager::exchangeEqMidFreq(knob(s.getEqLowMidFreqPosition(key)));
    DataManager::exchangeEqLowFreq(knob(s.getEqLowFreqPosition(key)));
    DataManager::exchangeEqMidq(knob(s.getEqHighMidQPosition(key)));
    DataManager::exchangeEqMidq(knob(s.getEqLowMidQPosition(key)));
    const bool compOn = s.getTrackComp(key);
    DataManager::exchangeCompThreshold(knob(s.getCompThresholdPosition(key)));
    DataManager::exchangeCompRatio(knob(s.getCompRatioPosition(key)));
    DataManager::exchangeCompGain(knob(s.getCompGainPosition(key)));
    DataManager::exchangeCompAttack(knob(s.getCompAttackPosition(key)));
    DataManager::exchangeCompRelease(knob(s.getCompReleasePosition(key)));
    Q_UNUSED(eqOn);
    Q_UNUSED(lowCut);
    Q_UNUSED(compOn);
}

// The store reads each key of the text as QSettings does (what a key holds
// as text, as a number and as a flag), but for values streamed in the
// "@Variant(" and "@DateTime(" forms: the store takes only plain types from
// those, on purpose.
void compareWithQSettings(DataManager &s, const QByteArray &text)
{
    const QString copy = g_dir->filePath(QStringLiteral("reference.ini"));
    {
        QFile file(copy);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(text);
    }
    const bool streamed = text.contains("@Variant(") || text.contains("@DateTime(");
    // A fresh name each time: QSettings keeps a parse per file name while
    // the file's size and time stay.
    static int serial = 0;
    const QString reference = g_dir->filePath(QStringLiteral("reference%1.ini").arg(++serial % 2));
    QFile::remove(reference);
    if (!QFile::rename(copy, reference))
        abort();
    QSettings qt(reference, QSettings::IniFormat);
    qt.setIniCodec("UTF-8");
    const QStringList keys = qt.allKeys();
    for (const QString &full : keys) {
        const int slash = full.indexOf('/');
        const QString group = slash < 0 ? QString() : full.left(slash);
        const QString key = slash < 0 ? full : full.mid(slash + 1);
        // A name of slashes alone ("=x" in a section, "\\=x") is no key to
        // either.
        if (key.count(QLatin1Char('/')) == key.size())
            continue;
        // Both are asked alike, by group and key.
        qt.beginGroup(group);
        const QVariant value = qt.value(key, 157);
        const QString text = qt.value(key).toString();
        const bool flag = qt.value(key, false).toBool();
        qt.endGroup();
        if (streamed && (value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QVariantMap
                         || value.userType() == QMetaType::QVariantHash || value.userType() == QMetaType::QStringList
                         || value.userType() >= QMetaType::User))
            continue;
        if (s.loadSettingString(group, key) != text
            || s.loadSetting(group, key) != static_cast<unsigned short>(value.toInt())
            || s.loadSettingBool(group, key) != flag) {
            std::fprintf(stderr, "key \"%s\" reads otherwise than QSettings reads it\n",
                         full.toUtf8().toPercentEncoding("/").constData());
            abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g_dir->path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, g_dir->path());
    g_store = new DataManager();
    // Where the store's settings object keeps the file, whatever folder
    // layout the platform gives it.
    g_path = QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME).fileName();
    return QDir().mkpath(QFileInfo(g_path).path()) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(g_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    DataManager &s = *g_store;
    s.getPanelIndex();
    s.getDoNotUpdateSoftDialog();
    s.getDoNotUpdateFirmDialog();
    s.getDoNotUpdateInfoDialog();
    s.getAudioPeformanceIndex();
    s.getDigitalOutputFormatIndex();
    s.getDoNotInfoMessage();
    s.getMixerTrueBypass();
    s.getComputerOutToStereoBus();
    for (const QString &key : trackKeys())
        readTrack(s, key);
    compareWithQSettings(s, QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
