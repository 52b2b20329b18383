// The settings file and the scene-name file: key spellings and defaults,
// stored values of the wrong form, and a file replaced or deleted between
// two calls. No unit is plugged in, so this also covers the device facts
// without a unit.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <functional>
#include <memory>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datamanager.h"
#include "fullsettings.h"
#include "settingsfile.h"
#include "unitsim.h"

// No unit: the testbed must exist before the store's proxy starts discovery.
static unitsim::Testbed testbed(0);

namespace {

QString settingsPath(const QString &application)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, application);
    return s.fileName();
}

QByteArray fileText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(text) == text.size();
}

using storetest::sectionLines;

// What the store says on standard error while it lives. A pipe, not a
// file, so a limit on file sizes does not cut it short.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        if (::pipe2(pipe, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        saved = ::dup(STDERR_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
    }
    ~StderrCapture() { text(); }
    QByteArray text()
    {
        if (saved >= 0) {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
            ::close(pipe[1]);
            saved = -1;
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(pipe[0], buffer, sizeof buffer)) > 0)
                said.append(buffer, int(n));
            ::close(pipe[0]);
        }
        return said;
    }

private:
    int pipe[2] = {-1, -1};
    int saved = -1;
    QByteArray said;
};

// A folder in which no file can be made, also for root: first by its
// permissions, and where they do not hold, by the immutable flag.
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path) : path(QFile::encodeName(path))
    {
        ::chmod(this->path.constData(), 0555);
        if (!canCreate()) {
            works = true;
            return;
        }
        const int fd = ::open(this->path.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
        works = !canCreate();
    }
    ~UnwritableFolder()
    {
        if (immutable) {
            const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
        ::chmod(path.constData(), 0755);
    }
    bool works = false;

private:
    bool canCreate() const
    {
        const QByteArray probe = path + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.constData());
        return true;
    }
    QByteArray path;
    bool immutable = false;
};

// A disk that fills up after a few bytes: writes of this process past the
// limit fail (with EFBIG) as they would with ENOSPC.
class FullDisk
{
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = saved;
        tiny.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    struct rlimit saved;
    void (*previous)(int);
};

// Sets a file's modification time (the access time is left alone).
bool setModificationTime(const QString &path, const struct timespec &mtime)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// One getter of the store, its group and key where it reads an integer, and
// what it gives on an empty folder.
struct Getter {
    const char *name;
    std::function<QVariant(DataManager &)> get;
    QVariant absent;
    const char *group = nullptr; // integer getters: where a raw value can be planted
    const char *key = nullptr;
};

QList<Getter> getters()
{
    using D = DataManager;
    return {
        {"getPanelIndex", [](D &d) { return QVariant(int(d.getPanelIndex())); }, 157, "Panel",
         "MainWindowPanel"},
        {"getAudioPeformanceIndex", [](D &d) { return QVariant(int(d.getAudioPeformanceIndex())); },
         0, "Interface", "AudioPeformanceIndex"},
        {"getDigitalOutputFormatIndex",
         [](D &d) { return QVariant(int(d.getDigitalOutputFormatIndex())); }, 157, "Interface",
         "DigitalOutputFormatIndex"},
        {"getDoNotInfoMessage", [](D &d) { return QVariant(d.getDoNotInfoMessage()); }, false},
        {"getMixerTrueBypass", [](D &d) { return QVariant(d.getMixerTrueBypass()); }, false},
        {"getComputerOutToStereoBus", [](D &d) { return QVariant(d.getComputerOutToStereoBus()); },
         true},
        {"getDoNotUpdateSoftDialog", [](D &d) { return QVariant(d.getDoNotUpdateSoftDialog()); },
         QString()},
        {"getDoNotUpdateFirmDialog", [](D &d) { return QVariant(d.getDoNotUpdateFirmDialog()); },
         QString()},
        {"getDoNotUpdateInfoDialog", [](D &d) { return QVariant(d.getDoNotUpdateInfoDialog()); },
         QString()},
        {"getSceneMemoryName", [](D &d) { return QVariant(d.getSceneMemoryName("SceneMemory3")); },
         QString("SceneMemory3")},
        {"getTrackSelect", [](D &d) { return QVariant(d.getTrackSelect("Track1")); }, false},
        {"getTrackPhase", [](D &d) { return QVariant(d.getTrackPhase("Track1_2_L")); }, false},
        {"getTrackEq", [](D &d) { return QVariant(d.getTrackEq("Track1_2")); }, false},
        {"getTrackComp", [](D &d) { return QVariant(d.getTrackComp("Track5")); }, false},
        {"getTrackSolo", [](D &d) { return QVariant(d.getTrackSolo("Track3_4")); }, false},
        {"getTrackMute", [](D &d) { return QVariant(d.getTrackMute("Master")); }, false},
        {"getTrackLink", [](D &d) { return QVariant(d.getTrackLink("Track5_6")); }, false},
        {"getEqLowCutFilter", [](D &d) { return QVariant(d.getEqLowCutFilter("Track2")); }, false},
        {"getTrackFaderPosition", [](D &d) { return QVariant(int(d.getTrackFaderPosition("Master"))); },
         157, "Master", "Fader_pos"},
        {"getTrackFaderValue", [](D &d) { return QVariant(d.getTrackFaderValue("Track1")); },
         QString("0")},
        {"getTrackPanPosition odd",
         [](D &d) { return QVariant(int(d.getTrackPanPosition("Track1", kTrackOdd))); }, 20,
         "Track1", "Pan_pos"},
        {"getTrackPanPosition even",
         [](D &d) { return QVariant(int(d.getTrackPanPosition("Track2", kTrackEven))); }, 79,
         "Track2", "Pan_pos"},
        {"getTrackPanPosition linked kind",
         [](D &d) { return QVariant(int(d.getTrackPanPosition("Track3", kTrackStereo))); }, 79,
         "Track3", "Pan_pos"},
        {"getTrackPanValue", [](D &d) { return QVariant(d.getTrackPanValue("Track1")); },
         QString("C")},
        {"getChannelName", [](D &d) { return QVariant(d.getChannelName("Track1")); }, QString()},
        {"getLineOutSetting LineOut1", [](D &d) { return QVariant(int(d.getLineOutSetting("LineOut1"))); },
         2, "LineOut1", "LineOutSettings"},
        {"getLineOutSetting LineOut8", [](D &d) { return QVariant(int(d.getLineOutSetting("LineOut8"))); },
         9, "LineOut8", "LineOutSettings"},
        {"getLineOutSetting other key", [](D &d) { return QVariant(int(d.getLineOutSetting("LineOut9"))); },
         0, "LineOut9", "LineOutSettings"},
        {"getCompThresholdPosition", [](D &d) { return QVariant(int(d.getCompThresholdPosition("Track1"))); },
         127, "Track1", "CompThresholdPos"},
        {"getCompRatioPosition", [](D &d) { return QVariant(int(d.getCompRatioPosition("Track1"))); }, 0,
         "Track1", "CompRatioPos"},
        {"getCompGainPosition", [](D &d) { return QVariant(int(d.getCompGainPosition("Track1"))); }, 0,
         "Track1", "CompGainPos"},
        {"getCompAttackPosition", [](D &d) { return QVariant(int(d.getCompAttackPosition("Track1"))); }, 0,
         "Track1", "CompAttackPos"},
        {"getCompReleasePosition", [](D &d) { return QVariant(int(d.getCompReleasePosition("Track1"))); },
         0, "Track1", "CompReleasePos"},
        {"getEqHighGainPosition", [](D &d) { return QVariant(int(d.getEqHighGainPosition("Track1"))); }, 61,
         "Track1", "EqHighGainPos"},
        {"getEqHighMidGainPosition", [](D &d) { return QVariant(int(d.getEqHighMidGainPosition("Track1"))); },
         61, "Track1", "EqHighMidGainPos"},
        {"getEqLowMidGainPosition", [](D &d) { return QVariant(int(d.getEqLowMidGainPosition("Track1"))); },
         61, "Track1", "EqLowMidGainPos"},
        {"getEqLowGainPosition", [](D &d) { return QVariant(int(d.getEqLowGainPosition("Track1_2"))); }, 61,
         "Track1_2", "EqLowGainPos"},
        {"getEqHighFreqPosition", [](D &d) { return QVariant(int(d.getEqHighFreqPosition("Track1"))); }, 60,
         "Track1", "EqHighFreqPos"},
        {"getEqHighMidFreqPosition", [](D &d) { return QVariant(int(d.getEqHighMidFreqPosition("Track1"))); },
         54, "Track1", "EqHighMidFreqPos"},
        {"getEqLowMidFreqPosition", [](D &d) { return QVariant(int(d.getEqLowMidFreqPosition("Track1"))); },
         28, "Track1", "EqLowMidFreqPos"},
        {"getEqLowFreqPosition", [](D &d) { return QVariant(int(d.getEqLowFreqPosition("Track1"))); }, 20,
         "Track1", "EqLowFreqPos"},
        {"getEqHighMidQPosition", [](D &d) { return QVariant(int(d.getEqHighMidQPosition("Track1"))); }, 36,
         "Track1", "EqHighMidQFreqPos"},
        {"getEqLowMidQPosition", [](D &d) { return QVariant(int(d.getEqLowMidQPosition("Track1"))); }, 36,
         "Track1", "EqLowMidQFreqPos"},
    };
}

// One notify operation and the lines it leaves in its group of the file.
struct Writer {
    const char *name;
    std::function<void(DataManager &)> write;
    const char *group;
    QList<QByteArray> lines;
};

QList<Writer> writers()
{
    using D = DataManager;
    return {
        {"notifyPanelIndex", [](D &d) { d.notifyPanelIndex(kPanelOutput); }, "Panel",
         {"MainWindowPanel=2"}},
        {"notifyAudioPeformanceIndex", [](D &d) { d.notifyAudioPeformanceIndex(3); }, "Interface",
         {"AudioPeformanceIndex=3"}},
        {"notifyDigitalOutputFormatIndex", [](D &d) { d.notifyDigitalOutputFormatIndex(4); },
         "Interface", {"DigitalOutputFormatIndex=4"}},
        {"setDoNotInfoMessage", [](D &d) { d.setDoNotInfoMessage(true); }, "Misc",
         {"Information_Dialog=true"}},
        {"setMixerTrueBypass", [](D &d) { d.setMixerTrueBypass(true); }, "Misc",
         {"MixerTrueBypass=true"}},
        {"notifyComputerOutToStereoBus", [](D &d) { d.notifyComputerOutToStereoBus(false); }, "Misc",
         {"ComputerOutToStereoBus=false"}},
        {"setDoNotUpdateSoftDialog", [](D &d) { d.setDoNotUpdateSoftDialog("2.11 0050"); }, "Update",
         {"SoftDialog=2.11 0050"}},
        {"setDoNotUpdateFirmDialog", [](D &d) { d.setDoNotUpdateFirmDialog("1.03 0009"); }, "Update",
         {"FirmDialog=1.03 0009"}},
        {"setDoNotUpdateInfoDialog", [](D &d) { d.setDoNotUpdateInfoDialog("news"); }, "Update",
         {"InfoDialog=news"}},
        {"notifyTrackSelect", [](D &d) { d.notifyTrackSelect("Track5", true); }, "Track5",
         {"Select=true"}},
        {"notifyTrackPhase", [](D &d) { d.notifyTrackPhase("Track1_2_L", true); }, "Track1_2_L",
         {"Phase=true"}},
        {"notifyTrackEq", [](D &d) { d.notifyTrackEq("Track7_8", true); }, "Track7_8", {"Eq=true"}},
        {"notifyTrackComp", [](D &d) { d.notifyTrackComp("Track9", true); }, "Track9", {"Comp=true"}},
        {"notifyTrackSolo", [](D &d) { d.notifyTrackSolo("Track3_4", true); }, "Track3_4",
         {"Solo=true"}},
        {"notifyTrackMute", [](D &d) { d.notifyTrackMute("Master", true); }, "Master", {"Mute=true"}},
        {"notifyTrackLink", [](D &d) { d.notifyTrackLink("Track5_6", true); }, "Track5_6",
         {"Link=true"}},
        {"notifyTrackFader", [](D &d) { d.notifyTrackFader("Track3_4", 200, "-20"); }, "Track3_4",
         {"Fader_pos=200", "Fader_value=-20"}},
        {"notifyTrackFader infinity", [](D &d) { d.notifyTrackFader("Master", 245, "infinity "); },
         "Master", {"Fader_pos=245", "Fader_value=\"infinity \""}},
        {"notifyTrackPan", [](D &d) { d.notifyTrackPan("Track2", 69, "L10"); }, "Track2",
         {"Pan_pos=69", "Pan_value=L10"}},
        {"notifyChannelName", [](D &d) { d.notifyChannelName("Track4", "Bass"); }, "Track4",
         {"Name=Bass"}},
        {"notifyEqLowCutFilter", [](D &d) { d.notifyEqLowCutFilter("Track1_2", true); }, "Track1_2",
         {"EqLowCutFilter=true"}},
        {"notifyLineOutSetting", [](D &d) { d.notifyLineOutSetting("LineOut3", 4); }, "LineOut3",
         {"LineOutSettings=4"}},
        {"notifyCompThreshold", [](D &d) { d.notifyCompThreshold("Track1", 40, "-22"); }, "Track1",
         {"CompThresholdPos=40", "CompThresholdText=-22"}},
        {"notifyCompRatio", [](D &d) { d.notifyCompRatio("Track1", 30, "2.0:1"); }, "Track1",
         {"CompRatioPos=30", "CompRatioText=2.0:1"}},
        {"notifyCompGain", [](D &d) { d.notifyCompGain("Track1", 12, 2); }, "Track1",
         {"CompGainPos=12", "CompGainText=2"}},
        {"notifyCompAttack", [](D &d) { d.notifyCompAttack("Track1", 9, 20); }, "Track1",
         {"CompAttackPos=9", "CompAttackText=20"}},
        {"notifyCompRelease", [](D &d) { d.notifyCompRelease("Track1", 19, 200); }, "Track1",
         {"CompReleasePos=19", "CompReleaseText=200"}},
        {"notifyEqHighGain", [](D &d) { d.notifyEqHighGain("Track1", 70, 2); }, "Track1",
         {"EqHighGainPos=70", "EqHighGainValue=2"}},
        {"notifyEqHighMidGain", [](D &d) { d.notifyEqHighMidGain("Track1", 71, 3); }, "Track1",
         {"EqHighMidGainPos=71", "EqHighMidGainValue=3"}},
        {"notifyEqLowMidGain", [](D &d) { d.notifyEqLowMidGain("Track1", 72, 4); }, "Track1",
         {"EqLowMidGainPos=72", "EqLowMidGainValue=4"}},
        {"notifyEqLowGain", [](D &d) { d.notifyEqLowGain("Track4", 0, -12); }, "Track4",
         {"EqLowGainPos=0", "EqLowGainValue=-12"}},
        {"notifyEqHighFreq", [](D &d) { d.notifyEqHighFreq("Track1", 64, "6.0k"); }, "Track1",
         {"EqHighFreqPos=64", "EqHighFreqText=6.0k"}},
        {"notifyEqHighMidFreq", [](D &d) { d.notifyEqHighMidFreq("Track1", 50, "1.0k"); }, "Track1",
         {"EqHighMidFreqPos=50", "EqHighMidFreqText=1.0k"}},
        {"notifyEqLowMidFreq", [](D &d) { d.notifyEqLowMidFreq("Track1", 30, "320"); }, "Track1",
         {"EqLowMidFreqPos=30", "EqLowMidFreqText=320"}},
        {"notifyEqLowFreq", [](D &d) { d.notifyEqLowFreq("Track1", 24, "100"); }, "Track1",
         {"EqLowFreqPos=24", "EqLowFreqText=100"}},
        {"notifyEqHighMidQPosition", [](D &d) { d.notifyEqHighMidQPosition("Track1", 90, "4.00"); },
         "Track1", {"EqHighMidQFreqPos=90", "EqHighMidQFreqText=4.00"}},
        {"notifyEqLowMidQPosition", [](D &d) { d.notifyEqLowMidQPosition("Track1", 10, "0.50"); },
         "Track1", {"EqLowMidQFreqPos=10", "EqLowMidQFreqText=0.50"}},
    };
}

} // namespace

class TestStoreSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void defaults_data();
    void defaults();
    void stored157ReadsAsDefault_data();
    void stored157ReadsAsDefault();
    void keySpellings_data();
    void keySpellings();
    void valuesReadBack();
    void wrongForms_data();
    void wrongForms();
    void lineOutOutOfRange_data();
    void lineOutOutOfRange();
    void emptyTexts();
    void utf8Texts();
    void sceneNames();
    void replacedFileIsSeen();
    void replacedWithSameTimeAndSize_data();
    void replacedWithSameTimeAndSize();
    void deletedFileReadsDefaults();
    void passingOpenFailureIsTriedAgain();
    void knobOutOfScale_data();
    void knobOutOfScale();
    void restoredCopyIsSeen_data();
    void restoredCopyIsSeen();
    void failedWriteKeepsFile_data();
    void failedWriteKeepsFile();
    void oversizedFileMovedAside_data();
    void oversizedFileMovedAside();
    void unchangedValueNotRewritten();
    void movedFolderIsFollowed();
    void missingFolderAskedOnce();
    void batchWritesOnce();
    void batchOverFileChangedMeanwhile();
    void batchFailedWriteKeepsFile();
    void qsettingsSeesEveryWrite();
    void writtenAsQSettingsWrites_data();
    void writtenAsQSettingsWrites();
    void readAsQSettingsReads_data();
    void readAsQSettingsReads();
    void deviceFactsWithoutUnit();

private:
    QTemporaryDir dir;
    std::unique_ptr<DataManager> store;
    QString settingsFile;
    QString sceneFile;
};

void TestStoreSettings::initTestCase()
{
    QVERIFY(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    settingsFile = settingsPath(FILE_NAME);
    sceneFile = settingsPath(SCENE_FILE_NAME);
    QCOMPARE(settingsFile, dir.filePath("ORVANE/Mox-Tessor_Setting.ini"));
    QCOMPARE(sceneFile, dir.filePath("ORVANE/Mox-Tessor_SceneMemory.ini"));
    store = std::make_unique<DataManager>();
}

void TestStoreSettings::init()
{
    QFile::remove(settingsFile);
    QFile::remove(sceneFile);
}

void TestStoreSettings::defaults_data()
{
    QTest::addColumn<int>("row");
    const QList<Getter> all = getters();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i;
}

void TestStoreSettings::defaults()
{
    QFETCH(int, row);
    const Getter g = getters().at(row);
    QCOMPARE(g.get(*store), g.absent);
    QVERIFY2(!QFile::exists(settingsFile), "a read must not create the settings file");
}

void TestStoreSettings::stored157ReadsAsDefault_data()
{
    QTest::addColumn<int>("row");
    const QList<Getter> all = getters();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].key)
            QTest::newRow(all[i].name) << i;
    }
}

void TestStoreSettings::stored157ReadsAsDefault()
{
    QFETCH(int, row);
    const Getter g = getters().at(row);
    store->saveSetting(g.group, g.key, 157);
    QCOMPARE(g.get(*store), g.absent);
}

void TestStoreSettings::keySpellings_data()
{
    QTest::addColumn<int>("row");
    const QList<Writer> all = writers();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name) << i;
}

// The file's text itself, as another program (or an older panel) reads it.
void TestStoreSettings::keySpellings()
{
    QFETCH(int, row);
    const Writer w = writers().at(row);
    w.write(*store);
    QCOMPARE(sectionLines(fileText(settingsFile), w.group), w.lines);
}

void TestStoreSettings::valuesReadBack()
{
    for (const Writer &w : writers())
        w.write(*store);
    DataManager &d = *store;
    QCOMPARE(int(d.getPanelIndex()), 2);
    QCOMPARE(int(d.getAudioPeformanceIndex()), 3);
    QCOMPARE(int(d.getDigitalOutputFormatIndex()), 4);
    QVERIFY(d.getDoNotInfoMessage());
    QVERIFY(d.getMixerTrueBypass());
    QVERIFY(!d.getComputerOutToStereoBus());
    QCOMPARE(d.getDoNotUpdateSoftDialog(), QStringLiteral("2.11 0050"));
    QCOMPARE(d.getDoNotUpdateFirmDialog(), QStringLiteral("1.03 0009"));
    QCOMPARE(d.getDoNotUpdateInfoDialog(), QStringLiteral("news"));
    QVERIFY(d.getTrackSelect("Track5"));
    QVERIFY(d.getTrackPhase("Track1_2_L"));
    QVERIFY(!d.getTrackPhase("Track1"));
    QVERIFY(d.getTrackEq("Track7_8"));
    QVERIFY(d.getTrackComp("Track9"));
    QVERIFY(d.getTrackSolo("Track3_4"));
    QVERIFY(d.getTrackMute("Master"));
    QVERIFY(d.getTrackLink("Track5_6"));
    QCOMPARE(int(d.getTrackFaderPosition("Track3_4")), 200);
    QCOMPARE(d.getTrackFaderValue("Track3_4"), QStringLiteral("-20"));
    QCOMPARE(int(d.getTrackFaderPosition("Master")), 245);
    QCOMPARE(d.getTrackFaderValue("Master"), QStringLiteral("infinity "));
    QCOMPARE(int(d.getTrackPanPosition("Track2", kTrackEven)), 69);
    QCOMPARE(d.getTrackPanValue("Track2"), QStringLiteral("L10"));
    QCOMPARE(d.getChannelName("Track4"), QStringLiteral("Bass"));
    QVERIFY(d.getEqLowCutFilter("Track1_2"));
    QCOMPARE(int(d.getLineOutSetting("LineOut3")), 4);
    QCOMPARE(int(d.getCompThresholdPosition("Track1")), 40);
    QCOMPARE(int(d.getCompRatioPosition("Track1")), 30);
    QCOMPARE(int(d.getCompGainPosition("Track1")), 12);
    QCOMPARE(int(d.getCompAttackPosition("Track1")), 9);
    QCOMPARE(int(d.getCompReleasePosition("Track1")), 19);
    QCOMPARE(int(d.getEqHighGainPosition("Track1")), 70);
    QCOMPARE(int(d.getEqHighMidGainPosition("Track1")), 71);
    QCOMPARE(int(d.getEqLowMidGainPosition("Track1")), 72);
    QCOMPARE(int(d.getEqLowGainPosition("Track4")), 0);
    QCOMPARE(int(d.getEqHighFreqPosition("Track1")), 64);
    QCOMPARE(int(d.getEqHighMidFreqPosition("Track1")), 50);
    QCOMPARE(int(d.getEqLowMidFreqPosition("Track1")), 30);
    QCOMPARE(int(d.getEqLowFreqPosition("Track1")), 24);
    QCOMPARE(int(d.getEqHighMidQPosition("Track1")), 90);
    QCOMPARE(int(d.getEqLowMidQPosition("Track1")), 10);
    // A pair key and its channel keys are separate entries.
    QCOMPARE(int(d.getEqLowGainPosition("Track1_2")), 61);
    QCOMPARE(int(d.getEqLowGainPosition("Track1")), 61);
}

// What a corrupt or hand-edited file reads as: integers are taken as their
// low 16 bits, texts that are no number as 0, and only 157 is the marker; a
// knob position outside the knob's scale reads as the knob's default.
void TestStoreSettings::wrongForms_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("position");   // getCompRatioPosition("Track1")
    QTest::addColumn<int>("fader");      // getTrackFaderPosition("Track1")
    QTest::addColumn<int>("page");       // getPanelIndex()
    QTest::newRow("no number") << QByteArray("abc") << 0 << 0 << 0;
    QTest::newRow("decimal fraction") << QByteArray("2.5") << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray("") << 0 << 0 << 0;
    QTest::newRow("negative") << QByteArray("-1") << 0 << 65535 << 65535;
    QTest::newRow("oversized") << QByteArray("70000") << 0 << 4464 << 4464;
    QTest::newRow("157 above 16 bits") << QByteArray("65693") << 0 << 157 << 157;
    QTest::newRow("above the knob") << QByteArray("200") << 0 << 200 << 200;
    QTest::newRow("top of the knob") << QByteArray("127") << 127 << 127 << 127;
}

void TestStoreSettings::wrongForms()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, position);
    QFETCH(int, fader);
    QFETCH(int, page);
    QVERIFY(writeFile(settingsFile, "[Track1]\nCompRatioPos=" + stored + "\nFader_pos=" + stored
                                        + "\n\n[Panel]\nMainWindowPanel=" + stored + "\n"));
    QCOMPARE(int(store->getCompRatioPosition("Track1")), position);
    QCOMPARE(int(store->getTrackFaderPosition("Track1")), fader);
    QCOMPARE(int(store->getPanelIndex()), page);
}

// A line-out source that names no source reads as the output's default.
void TestStoreSettings::lineOutOutOfRange_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("lineOut3");
    QTest::newRow("last source") << QByteArray("9") << 9;
    QTest::newRow("MASTER L") << QByteArray("0") << 0;
    QTest::newRow("10") << QByteArray("10") << 4;
    QTest::newRow("255") << QByteArray("255") << 4;
    QTest::newRow("negative") << QByteArray("-1") << 4;
    QTest::newRow("157") << QByteArray("157") << 4;
}

void TestStoreSettings::lineOutOutOfRange()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, lineOut3);
    QVERIFY(writeFile(settingsFile, "[LineOut3]\nLineOutSettings=" + stored + "\n\n[Track1]\n"
                                    "LineOutSettings=" + stored + "\n"));
    QCOMPARE(int(store->getLineOutSetting("LineOut3")), lineOut3);
    QCOMPARE(int(store->getLineOutSetting("Track1")), lineOut3 == 4 ? 0 : lineOut3);
}

void TestStoreSettings::emptyTexts()
{
    store->notifyTrackFader("Track1", 157, "");
    store->notifyTrackPan("Track1", 20, "");
    store->notifyChannelName("Track1", "");
    store->setDoNotUpdateSoftDialog("");
    QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("0"));
    QCOMPARE(store->getTrackPanValue("Track1"), QStringLiteral("C"));
    QCOMPARE(store->getChannelName("Track1"), QString());
    QCOMPARE(store->getDoNotUpdateSoftDialog(), QString());
}

void TestStoreSettings::utf8Texts()
{
    const QString name = QStringLiteral("Gesang \u00e4 \u65e5\u672c");
    store->notifyChannelName("Track6", name);
    store->notifySceneMemoryName("SceneMemory2", name);
    QCOMPARE(store->getChannelName("Track6"), name);
    QCOMPARE(store->getSceneMemoryName("SceneMemory2"), name);
    QVERIFY(sectionLines(fileText(settingsFile), "Track6").contains("Name=" + name.toUtf8()));
    QVERIFY(sectionLines(fileText(sceneFile), "SceneMemory").contains("SceneMemory2=" + name.toUtf8()));
}

void TestStoreSettings::sceneNames()
{
    for (int n = 1; n <= 10; ++n) {
        const QString key = QStringLiteral("SceneMemory%1").arg(n);
        QCOMPARE(store->getSceneMemoryName(key), key);
    }
    store->notifySceneMemoryName("SceneMemory10", "Live");
    QCOMPARE(store->getSceneMemoryName("SceneMemory10"), QStringLiteral("Live"));
    QCOMPARE(store->getSceneMemoryName("SceneMemory1"), QStringLiteral("SceneMemory1"));
    // Scene names live in their own file, never in the settings file.
    QCOMPARE(sectionLines(fileText(sceneFile), "SceneMemory"), QList<QByteArray>{"SceneMemory10=Live"});
    QVERIFY(!QFile::exists(settingsFile));
    store->notifySceneMemoryName("SceneMemory10", "");
    QCOMPARE(store->getSceneMemoryName("SceneMemory10"), QString());
}

// A file copied over the settings file (a scene load) is what the next read
// sees and what the next write builds on, also when it is copied at once
// after a write and has the same size as the file it replaces.
void TestStoreSettings::replacedFileIsSeen()
{
    const QString scene = dir.filePath("scene.ini");
    for (int round = 0; round < 200; ++round) {
        const bool odd = round % 2;
        store->notifyTrackFader("Track1", 200, odd ? "-20" : "-30");
        store->notifyTrackMute("Track2", odd);
        QByteArray text = fileText(settingsFile);
        QVERIFY(text.contains(odd ? "Fader_value=-20" : "Fader_value=-30"));
        text.replace(odd ? "Fader_value=-20" : "Fader_value=-30", odd ? "Fader_value=-40" : "Fader_value=-50");
        QVERIFY(writeFile(scene, text));

        QVERIFY(QFile::remove(settingsFile));
        QVERIFY(QFile::copy(scene, settingsFile));
        QCOMPARE(QFileInfo(settingsFile).size(), QFileInfo(scene).size());

        QCOMPARE(store->getTrackFaderValue("Track1"), QString(odd ? "-40" : "-50"));
        // A write keeps the replacement's other keys.
        store->notifyChannelName("Track3", QStringLiteral("round %1").arg(round));
        QCOMPARE(store->getTrackFaderValue("Track1"), QString(odd ? "-40" : "-50"));
        QCOMPARE(store->getTrackMute("Track2"), odd);
        QCOMPARE(store->getChannelName("Track3"), QStringLiteral("round %1").arg(round));
        QVERIFY(QFile::remove(settingsFile));
    }
}

void TestStoreSettings::replacedWithSameTimeAndSize_data()
{
    QTest::addColumn<bool>("writeFirst");
    QTest::newRow("next access reads") << false;
    QTest::newRow("next access writes") << true;
}

// The worst case of a replacement: same size and the very modification time
// the file had after the store's write (a copy within the same clock tick,
// or one that keeps its source's time).
void TestStoreSettings::replacedWithSameTimeAndSize()
{
    QFETCH(bool, writeFirst);
    store->notifyTrackFader("Track1", 200, "-20");
    store->notifyTrackMute("Track2", true);
    const QDateTime written = QFileInfo(settingsFile).lastModified();
    QByteArray text = fileText(settingsFile);
    QVERIFY(text.contains("Fader_value=-20"));
    text.replace("Fader_value=-20", "Fader_value=-40");
    {
        QFile f(settingsFile);
        QVERIFY(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(f.write(text), text.size());
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    QCOMPARE(QFileInfo(settingsFile).lastModified(), written);
    if (writeFirst)
        store->notifyChannelName("Track3", "Keys");
    QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("-40"));
    QVERIFY(store->getTrackMute("Track2"));
    if (writeFirst) {
        QCOMPARE(store->getChannelName("Track3"), QStringLiteral("Keys"));
        QVERIFY(fileText(settingsFile).contains("Fader_value=-40"));
    }
}

void TestStoreSettings::deletedFileReadsDefaults()
{
    store->notifyTrackFader("Track1", 200, "-20");
    store->notifyEqHighGain("Track1", 90, 5);
    QCOMPARE(int(store->getTrackFaderPosition("Track1")), 200);
    QVERIFY(QFile::remove(settingsFile));
    QCOMPARE(int(store->getTrackFaderPosition("Track1")), 157);
    QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("0"));
    QCOMPARE(int(store->getEqHighGainPosition("Track1")), 61);

    // Deleted right after a write, with no read in between: the next write
    // starts a new file holding only its own key.
    store->notifyEqHighGain("Track1", 90, 5);
    QVERIFY(QFile::remove(settingsFile));
    store->notifyTrackSolo("Track2", true);
    QCOMPARE(sectionLines(fileText(settingsFile), "Track1"), QList<QByteArray>());
    QCOMPARE(sectionLines(fileText(settingsFile), "Track2"), QList<QByteArray>{"Solo=true"});
}

// A failure to open the file that passes (here: no descriptor left) is tried
// again at the next access; only a refusal of access holds the file shut.
void TestStoreSettings::passingOpenFailureIsTriedAgain()
{
    store->notifyTrackFader("Track1", 200, "-20");
    QByteArray text = fileText(settingsFile);
    QVERIFY(text.contains("Fader_value=-20"));
    text.replace("Fader_value=-20", "Fader_value=-40");
    const QString copy = dir.filePath("other.ini");
    QVERIFY(writeFile(copy, text));
    QCOMPARE(std::rename(QFile::encodeName(copy).constData(),
                         QFile::encodeName(settingsFile).constData()),
             0);
    // Past the short window in which the store compares a fresh file's
    // bytes, so from now on it goes by the file's identity alone.
    QTest::qSleep(300);
    {
        struct rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        // No descriptor above the highest one open now: filling the gaps
        // below it leaves none. The folder is opened, not a device node,
        // which the emulation's preload would keep a table of.
        int highest = 2;
        for (const QString &name : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System))
            highest = std::max(highest, name.toInt());
        struct rlimit low = saved;
        low.rlim_cur = rlim_t(highest) + 1;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
        QList<int> held;
        const QByteArray folder = QFile::encodeName(dir.path());
        for (int fd; (fd = ::open(folder.constData(), O_RDONLY | O_CLOEXEC)) >= 0;)
            held << fd;
        const int openError = errno;
        const QString seen = store->getTrackFaderValue("Track1");
        for (int fd : held)
            ::close(fd);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        QCOMPARE(openError, EMFILE);
        QCOMPARE(seen, QStringLiteral("0")); // unreadable this once: the default
    }
    QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("-40"));
    store->notifyTrackMute("Track2", true);
    QVERIFY(fileText(settingsFile).contains("Fader_value=-40"));
    QVERIFY(store->getTrackMute("Track2"));
}

// Knob positions outside 0..127 read as the knob's default: the channel
// records hold them in a byte, where 256 and more would wrap (511 to 255,
// the low-cut marker of the low gain; 267 to 11).
void TestStoreSettings::knobOutOfScale_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expected"); // -1: the knob's default
    const QList<Getter> all = getters();
    for (int i = 0; i < all.size(); ++i) {
        const QByteArray key = all[i].key ? QByteArray(all[i].key) : QByteArray();
        if (!key.endsWith("Pos") || key == "Fader_pos" || key == "Pan_pos")
            continue;
        for (const char *stored : {"0", "127", "128", "255", "256", "267", "511", "-1", "70000"}) {
            const int value = QByteArray(stored).toInt();
            QTest::addRow("%s %s", all[i].name, stored)
                << i << QByteArray(stored) << (value >= 0 && value <= 127 ? value : -1);
        }
    }
}

void TestStoreSettings::knobOutOfScale()
{
    QFETCH(int, row);
    QFETCH(QByteArray, stored);
    QFETCH(int, expected);
    const Getter g = getters().at(row);
    QVERIFY(writeFile(settingsFile, '[' + QByteArray(g.group) + "]\n" + g.key + '=' + stored + '\n'));
    QCOMPARE(g.get(*store), expected < 0 ? g.absent : QVariant(expected));
}

// A copy restored over the settings file with the same size and the same or
// an earlier modification time (as "cp -p" or a restore from a backup
// leaves it), at once after a write: the next read sees it and the next
// write keeps it.
void TestStoreSettings::restoredCopyIsSeen_data()
{
    QTest::addColumn<bool>("aged");    // the file was last changed seconds ago
    QTest::addColumn<bool>("inPlace"); // written into the file, or renamed over it
    QTest::addColumn<int>("shift");    // seconds added to the file's modification time
    QTest::addColumn<bool>("writeFirst");
    for (bool aged : {false, true}) {
        for (bool inPlace : {true, false}) {
            for (int shift : {0, -10}) {
                for (bool writeFirst : {false, true}) {
                    QTest::addRow("%s, %s, %s time, then %s", aged ? "old file" : "just written",
                                  inPlace ? "in place" : "renamed", shift ? "earlier" : "same",
                                  writeFirst ? "a write" : "a read")
                        << aged << inPlace << shift << writeFirst;
                }
            }
        }
    }
}

void TestStoreSettings::restoredCopyIsSeen()
{
    QFETCH(bool, aged);
    QFETCH(bool, inPlace);
    QFETCH(int, shift);
    QFETCH(bool, writeFirst);
    const QString copy = dir.filePath("restore.ini");
    for (int round = 0; round < 20; ++round) {
        store->notifyTrackFader("Track1", 200, "-20");
        store->notifyTrackMute("Track2", true);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(settingsFile).constData(), &st), 0);
        if (aged) {
            // As if the last change was a while ago; the store has read it since.
            st.st_mtim.tv_sec -= 5;
            QVERIFY(setModificationTime(settingsFile, st.st_mtim));
        }
        QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("-20"));
        struct timespec mtime = st.st_mtim;
        mtime.tv_sec += shift;
        QByteArray text = fileText(settingsFile);
        QVERIFY(text.contains("Fader_value=-20"));
        text.replace("Fader_value=-20", "Fader_value=-40");
        if (inPlace) {
            QVERIFY(writeFile(settingsFile, text));
            QVERIFY(setModificationTime(settingsFile, mtime));
        } else {
            QVERIFY(writeFile(copy, text));
            QVERIFY(setModificationTime(copy, mtime));
            QCOMPARE(std::rename(QFile::encodeName(copy).constData(),
                                 QFile::encodeName(settingsFile).constData()),
                     0);
        }
        QCOMPARE(QFileInfo(settingsFile).size(), qint64(st.st_size));
        if (writeFirst)
            store->notifyChannelName("Track3", QStringLiteral("round %1").arg(round));
        QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("-40"));
        QVERIFY(store->getTrackMute("Track2"));
        if (writeFirst) {
            QCOMPARE(store->getChannelName("Track3"), QStringLiteral("round %1").arg(round));
            QVERIFY(fileText(settingsFile).contains("Fader_value=-40"));
        }
    }
}

namespace {

// Operations that store a position with its text: the older or the newer
// change, both keys read back as "position|text", and what the newer reads.
struct TwoKeys {
    const char *name;
    std::function<void(DataManager &, bool newer)> write;
    std::function<QString(DataManager &)> read;
    const char *newer;
};

QList<TwoKeys> twoKeyOperations()
{
    using D = DataManager;
    return {
        {"notifyTrackFader",
         [](D &d, bool newer) { d.notifyTrackFader("Track1", newer ? 180 : 200, newer ? "-10" : "-20"); },
         [](D &d) { return QString::number(d.getTrackFaderPosition("Track1")) + '|' + d.getTrackFaderValue("Track1"); },
         "180|-10"},
        {"notifyTrackPan",
         [](D &d, bool newer) { d.notifyTrackPan("Track2", newer ? 89 : 69, newer ? "R10" : "L10"); },
         [](D &d) {
             return QString::number(d.getTrackPanPosition("Track2", kTrackEven)) + '|' + d.getTrackPanValue("Track2");
         },
         "89|R10"},
        {"notifyEqHighGain", [](D &d, bool newer) { d.notifyEqHighGain("Track3", newer ? 90 : 70, newer ? 6 : 2); },
         [](D &d) {
             return QString::number(d.getEqHighGainPosition("Track3")) + '|'
                    + d.loadSettingString("Track3", "EqHighGainValue");
         },
         "90|6"},
    };
}

} // namespace

// A write that cannot be carried out says so on standard error and leaves
// the file as it was, with neither of the two keys of the change.
void TestStoreSettings::failedWriteKeepsFile_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("fullDisk"); // else a folder that takes no new file
    const QList<TwoKeys> all = twoKeyOperations();
    for (int i = 0; i < all.size(); ++i) {
        QTest::addRow("%s, read-only folder", all[i].name) << i << false;
        QTest::addRow("%s, full disk", all[i].name) << i << true;
    }
}

void TestStoreSettings::failedWriteKeepsFile()
{
    QFETCH(int, operation);
    QFETCH(bool, fullDisk);
    const TwoKeys op = twoKeyOperations().at(operation);
    op.write(*store, false);
    store->notifyChannelName("Track4", "Bass");
    const QString older = op.read(*store);
    const QByteArray before = fileText(settingsFile);
    const QString folder = QFileInfo(settingsFile).path();
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    QByteArray said;
    {
        std::unique_ptr<UnwritableFolder> readOnly;
        std::unique_ptr<FullDisk> full;
        if (fullDisk) {
            full = std::make_unique<FullDisk>();
        } else {
            readOnly = std::make_unique<UnwritableFolder>(folder);
            if (!readOnly->works)
                QSKIP("no way to make a folder read-only here");
        }
        StderrCapture capture;
        op.write(*store, true);
        said = capture.text();
        QCOMPARE(op.read(*store), older);
    }
    QVERIFY2(said.contains("settings: could not") && said.contains(QFile::encodeName(settingsFile)),
             said.constData());
    QCOMPARE(fileText(settingsFile), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), entries); // no temporary left
    QCOMPARE(store->getChannelName("Track4"), QStringLiteral("Bass"));

    // Once the folder takes files again, the same change is stored whole.
    op.write(*store, true);
    QCOMPARE(op.read(*store), QString::fromLatin1(op.newer));
    op.write(*store, false);
    QCOMPARE(op.read(*store), older);
}

// A settings file far larger than the panel ever writes is moved aside
// whole under a name that says why, and the panel starts from defaults.
void TestStoreSettings::oversizedFileMovedAside_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("moved");
    const int limit = 1024 * 1024;
    const QByteArray head = "[Track1]\nFader_pos=200\nName=";
    QTest::newRow("one huge value") << head + QByteArray(2 * limit, 'a') + '\n' << true;
    QByteArray keys = "[Track1]\nFader_pos=200\n";
    for (int n = 0; keys.size() <= limit; ++n)
        keys += "[Group" + QByteArray::number(n) + "]\nKey=" + QByteArray::number(n) + '\n';
    QTest::newRow("many keys") << keys << true;
    QTest::newRow("at the limit") << head + QByteArray(limit - head.size() - 1, 'a') + '\n' << false;
}

void TestStoreSettings::oversizedFileMovedAside()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, moved);
    QVERIFY(writeFile(settingsFile, text));
    const QDir folder(QFileInfo(settingsFile).path());
    QByteArray said;
    {
        StderrCapture capture;
        QCOMPARE(int(store->getTrackFaderPosition("Track1")), moved ? 157 : 200);
        said = capture.text();
    }
    const QStringList aside =
        folder.entryList({QFileInfo(settingsFile).fileName() + ".too-large-*"}, QDir::Files);
    if (!moved) {
        QCOMPARE(store->getChannelName("Track1").size(), text.size() - 29);
        QVERIFY(aside.isEmpty());
        QVERIFY(said.isEmpty());
        return;
    }
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileText(folder.filePath(aside.first())), text); // nothing lost
    QVERIFY(!QFile::exists(settingsFile));
    QVERIFY2(said.contains("moved to") && said.contains(QFile::encodeName(aside.first())), said.constData());
    QCOMPARE(store->getChannelName("Track1"), QString());
    QVERIFY(folder.entryList({"*.lock"}, QDir::Files | QDir::Hidden).isEmpty());

    // The panel carries on with a file of its own.
    store->notifyTrackFader("Track1", 180, "-10");
    QCOMPARE(int(store->getTrackFaderPosition("Track1")), 180);
    QVERIFY(QFileInfo(settingsFile).size() < 100);
    QVERIFY(QFile::remove(folder.filePath(aside.first())));
}

// A change the file already holds is on disk as it stands: the file is not
// replaced for it; any other change replaces it.
void TestStoreSettings::unchangedValueNotRewritten()
{
    const auto inode = [this] {
        struct stat st;
        return ::stat(QFile::encodeName(settingsFile).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    store->notifyTrackFader("Track1", 200, "-20");
    store->notifyTrackMute("Track2", true);
    const ino_t first = inode();
    QVERIFY(first != 0);
    store->notifyTrackFader("Track1", 200, "-20");
    store->notifyTrackMute("Track2", true);
    store->saveSetting("Track2", "Mute", "true"); // the same text
    QCOMPARE(inode(), first);
    store->notifyTrackFader("Track1", 200, "-21");
    QVERIFY(inode() != first);
    QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("-21"));
}

// A settings folder moved with QSettings::setPath is where the store reads
// and writes once the old folder is gone.
void TestStoreSettings::movedFolderIsFollowed()
{
    store->notifyChannelName("Track1", "Old");
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString moved = other.filePath("ORVANE/Mox-Tessor_Setting.ini");
    QVERIFY(writeFile(moved, "[Track1]\nName=New\n"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, other.path());
    QVERIFY(QDir(QFileInfo(settingsFile).path()).removeRecursively());
    const QString name = store->getChannelName("Track1");
    store->notifyTrackMute("Track2", true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QCOMPARE(name, QStringLiteral("New"));
    QVERIFY(sectionLines(fileText(moved), "Track2").contains("Mute=true"));
    QVERIFY(!QFile::exists(settingsFile));
    QVERIFY(QDir(QFileInfo(moved).path()).removeRecursively());
    QCOMPARE(store->getChannelName("Track1"), QString()); // back in the first folder, with no file
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile).path()));
}

// Before anything is stored on a first start, the settings folder is missing:
// its path is not asked again at every read, only once the folder's own
// folder is gone too, or when a file that was there goes with its folder.
void TestStoreSettings::missingFolderAskedOnce()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString first = root.filePath("config/ORVANE/file.ini");
    QVERIFY(QDir().mkpath(root.filePath("config")));
    QString answer = first;
    int asked = 0;
    SettingsFile file([&] {
        ++asked;
        return answer;
    });
    // The name the file holds now, or "-" with no such key.
    const auto name = [&file] {
        QVariant value;
        return file.value("Track1/Name", &value) ? value.toString() : QStringLiteral("-");
    };
    for (int n = 0; n < 100; ++n)
        QCOMPARE(name(), QStringLiteral("-"));
    QCOMPARE(asked, 1);

    // Written, the folder is there; gone with its folder, the path is asked
    // again and the new place is read.
    QVERIFY(file.setValues({{"Track1/Name", "Old"}}));
    QVERIFY(QFile::exists(first));
    const QString second = root.filePath("elsewhere/ORVANE/file.ini");
    QVERIFY(writeFile(second, "[Track1]\nName=New\n"));
    answer = second;
    QVERIFY(QDir(root.filePath("config/ORVANE")).removeRecursively());
    QCOMPARE(name(), QStringLiteral("New"));
    QCOMPARE(asked, 2);

    // A folder whose own folder is removed (a test's temporary folder) is
    // left even though no file was ever there.
    const QString third = root.filePath("third/ORVANE/file.ini");
    QVERIFY(writeFile(third, "[Track1]\nName=Third\n"));
    QVERIFY(QDir(root.filePath("elsewhere")).removeRecursively());
    answer = root.filePath("fourth/ORVANE/file.ini");
    QVERIFY(QDir().mkpath(root.filePath("fourth")));
    QCOMPARE(name(), QStringLiteral("-")); // the fourth, empty
    QCOMPARE(asked, 3);
    answer = third;
    QVERIFY(QDir(root.filePath("fourth")).removeRecursively());
    QCOMPARE(name(), QStringLiteral("Third"));
    QCOMPARE(asked, 4);

    // A missing folder in a folder that has not changed for a while: a file
    // made there with its folder, by anyone, is read at the next access.
    const QString quiet = root.filePath("quiet/ORVANE/file.ini");
    QVERIFY(QDir().mkpath(root.filePath("quiet")));
    answer = quiet;
    QVERIFY(QDir(root.filePath("third")).removeRecursively());
    QTest::qSleep(150); // past the time in which a change could share its time stamps
    for (int n = 0; n < 10; ++n)
        QCOMPARE(name(), QStringLiteral("-"));
    QCOMPARE(asked, 5);
    QVERIFY(writeFile(quiet, "[Track1]\nName=Quiet\n"));
    QCOMPARE(name(), QStringLiteral("Quiet"));
    QCOMPARE(asked, 5);
}

// Changes made while a batch lives are read at once and reach the file in one
// replacement at its end, with the text the same changes made one by one
// leave.
void TestStoreSettings::batchWritesOnce()
{
    const auto changes = [this] {
        store->notifyTrackFader("Track1", 200, "-20");
        store->notifyTrackPan("Track2", 69, "L10");
        store->notifyChannelName("Track3", "Keys");
        store->notifyLineOutSetting("LineOut2", 4);
        store->notifyTrackMute("Master", true);
        store->notifySceneMemoryName("SceneMemory2", "Live");
    };
    changes();
    const QByteArray oneByOne = fileText(settingsFile);
    const QByteArray scenesOneByOne = fileText(sceneFile);
    QVERIFY(QFile::remove(settingsFile));
    QVERIFY(QFile::remove(sceneFile));

    QVERIFY(writeFile(settingsFile, "[Track9]\nName=Kept\n"));
    const QByteArray before = fileText(settingsFile);
    {
        DataManager::SettingsBatch outer;
        {
            DataManager::SettingsBatch inner;
            changes();
        }
        // Only the outermost batch writes; reads see the changes meanwhile.
        QCOMPARE(fileText(settingsFile), before);
        QVERIFY(!QFile::exists(sceneFile));
        QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("-20"));
        QCOMPARE(store->getTrackPanValue("Track2"), QStringLiteral("L10"));
        QCOMPARE(int(store->getLineOutSetting("LineOut2")), 4);
        QCOMPARE(store->getSceneMemoryName("SceneMemory2"), QStringLiteral("Live"));
        QCOMPARE(store->getChannelName("Track9"), QStringLiteral("Kept"));
    }
    QCOMPARE(sectionLines(fileText(settingsFile), "Track9"), QList<QByteArray>{"Name=Kept"});
    QVERIFY(QFile::remove(settingsFile));
    {
        DataManager::SettingsBatch batch;
        changes();
    }
    QCOMPARE(fileText(settingsFile), oneByOne);
    QCOMPARE(fileText(sceneFile), scenesOneByOne);
}

// A file replaced on disk while changes are held is read again, and the held
// changes are written over it: nothing of either is lost.
void TestStoreSettings::batchOverFileChangedMeanwhile()
{
    store->notifyChannelName("Track1", "Before");
    {
        DataManager::SettingsBatch batch;
        store->notifyTrackFader("Track2", 180, "-10");
        QVERIFY(writeFile(settingsFile, "[Track1]\nName=Restored\n[Track5]\nMute=true\n"));
        QCOMPARE(store->getChannelName("Track1"), QStringLiteral("Restored"));
        QCOMPARE(store->getTrackFaderValue("Track2"), QStringLiteral("-10"));
        store->notifyTrackMute("Track6", true);
    }
    const QByteArray text = fileText(settingsFile);
    QCOMPARE(sectionLines(text, "Track1"), QList<QByteArray>{"Name=Restored"});
    QCOMPARE(sectionLines(text, "Track2"), (QList<QByteArray>{"Fader_pos=180", "Fader_value=-10"}));
    QCOMPARE(sectionLines(text, "Track5"), QList<QByteArray>{"Mute=true"});
    QCOMPARE(sectionLines(text, "Track6"), QList<QByteArray>{"Mute=true"});
}

// A batch whose write fails says so and leaves the file as it was; the
// changes it held are no longer read as stored.
void TestStoreSettings::batchFailedWriteKeepsFile()
{
    store->notifyChannelName("Track1", "Stored");
    const QByteArray before = fileText(settingsFile);
    QByteArray said;
    {
        FullDisk full;
        StderrCapture capture;
        {
            DataManager::SettingsBatch batch;
            store->notifyChannelName("Track1", "Held");
            store->notifyTrackFader("Track2", 180, "-10");
            QCOMPARE(store->getChannelName("Track1"), QStringLiteral("Held"));
        }
        said = capture.text();
    }
    QVERIFY2(said.contains("settings: could not"), said.constData());
    QCOMPARE(fileText(settingsFile), before);
    QCOMPARE(store->getChannelName("Track1"), QStringLiteral("Stored"));
    QCOMPARE(int(store->getTrackFaderPosition("Track2")), 157);
}

// QSettings keeps a parse while a file's size and modification time (to the
// millisecond) stay; whoever reads the file through it sees each of two
// same-size versions written within one millisecond.
void TestStoreSettings::qsettingsSeesEveryWrite()
{
    for (int step = 0; step < 300; ++step) {
        const int position = 100 + step % 2;
        store->notifyCompThreshold("Track1", position, QString::number(position));
        QSettings reader(settingsFile, QSettings::IniFormat);
        QCOMPARE(reader.value("Track1/CompThresholdPos").toInt(), position);
    }
}

namespace {

struct Change {
    QString group;
    QString key;
    QVariant value;
};

QList<Change> variedChanges()
{
    return {
        {"Track1", "Fader_value", "infinity "},
        {"Track1", "Name", "two words"},
        {"Track2", "Name", " lead"},
        {"Track3", "Name", "a,b;c=d"},
        {"Track4", "Name", "quote\" and back\\slash"},
        {"Track5", "Name", "tab\there\nline"},
        {"Track6", "Name", "@at"},
        {"Track7", "Name", QString::fromUtf8("Gesang \xc3\xa4 \xe6\x97\xa5\xe6\x9c\xac")},
        {"Track8", "Name", QString()},
        {"Track9", "Name", QString::fromLatin1("x\x01y\x7f")},
        {"Track1", "Fader_pos", -7},
        {"Track1", "Mute", true},
        {"Zeta", "new key", 0.5},
        {"alpha", "per%cent", 42u},
        {"General", "Key", "in a group named General"},
        {"", "TopLevel", "no group"},
        {"Track1/Sub", "Deep", 1},
        {"Track10", QString::fromUtf8("\xc3\xbcmlaut"), 2},
        {"Track11", "List", QStringList{"a", "b c"}},
        {"Track11", "Bytes", QByteArray("raw\x80")},
        {"Track11", "Size", QSize(3, 4)},
        {"Track11", "Nothing", QVariant()},
        {"Track1", "Fader_value", "-12"},
    };
}

} // namespace

// The store writes the very text QSettings writes for the same changes,
// into an empty, a full and a hand-edited file.
void TestStoreSettings::writtenAsQSettingsWrites_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("full settings") << storetest::settingsText();
    QTest::newRow("hand-edited") << QByteArray(
        "; a comment\n[Track2]\n  Name = spaced  \nMute=true\n\n[Misc]\nMixerTrueBypass=false\n"
        "[Track2]\nSolo=true\n[general]\nOld=1\n[Track1]\nName=\"quoted, text\"\n"
        "Fader_value=-3\\\n0\n");
}

void TestStoreSettings::writtenAsQSettingsWrites()
{
    QFETCH(QByteArray, initial);
    static int serial = 0;
    const QString reference = dir.filePath(QStringLiteral("reference%1.ini").arg(++serial));
    if (!initial.isEmpty()) {
        QVERIFY(writeFile(settingsFile, initial));
        QVERIFY(writeFile(reference, initial));
    }
    QSettings qt(reference, QSettings::IniFormat);
    qt.setIniCodec("UTF-8");
    for (const Change &c : variedChanges()) {
        store->saveSetting(c.group, c.key, c.value);
        qt.beginGroup(c.group);
        qt.setValue(c.key, c.value);
        qt.endGroup();
        qt.sync();
        QCOMPARE(qt.status(), QSettings::NoError);
        QCOMPARE(fileText(settingsFile), fileText(reference));
    }
    // What the store answers right after its writes is what the file, read
    // afresh, holds.
    const QString copy = dir.filePath(QStringLiteral("reread%1.ini").arg(serial));
    QVERIFY(writeFile(copy, fileText(settingsFile)));
    QSettings fresh(copy, QSettings::IniFormat);
    fresh.setIniCodec("UTF-8");
    for (const Change &c : variedChanges()) {
        const QString full = c.group.isEmpty() ? c.key : c.group + '/' + c.key;
        QCOMPARE(store->loadSettingString(c.group, c.key), fresh.value(full).toString());
        QCOMPARE(store->loadSetting(c.group, c.key), static_cast<unsigned short>(fresh.value(full).toInt()));
        QCOMPARE(store->loadSettingBool(c.group, c.key), fresh.value(full).toBool());
    }
}

// Every key of a file reads as QSettings reads it: hand-edited forms and a
// few hundred texts made of the characters that matter to the format.
void TestStoreSettings::readAsQSettingsReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("full settings") << storetest::settingsText();
    QTest::newRow("forms") << QByteArray(
        "TopLevel=1\n[General]\nAlso=2\n[%General]\nKey=3\n[Track1]\nName = \"  quoted  \" \n"
        "Pan_value=R5\\n\nFader_value=\"infinity \"\nList=a, b ,c\nAt=@@x\nStr=@String(s)\n"
        "Bytes=@ByteArray(b)\nBad=@Invalid()\nHex=\\x41\\102z\nCut=a;comment\nJoined=a\\\nb\n"
        "Fader_pos=0x10\nMute=1\nSolo=yes\n%41key=4\nsub\\key=5\n[Track1\\Sub]\nDeep=6\n"
        "[Track2]\nName=first\n[Track2]\nName=second\n;[Track3]\nno equals sign\n"
        "\xef\xbb\xbf[Track4]\nName=\xc3\xa4\xe6\x97\xa5\n");
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[Track1]\nName=x\n");
    // Before a key, the mark is part of the key's name; a line break after
    // it leaves the next key alone.
    QTest::newRow("byte order mark before a key") << QByteArray("\xef\xbb\xbfTop=1\n[Track1]\nName=x\n");
    QTest::newRow("byte order mark on a line of its own") << QByteArray("\xef\xbb\xbf\nTop=1\n");
    QTest::newRow("carriage returns") << QByteArray("[Track1]\r\nName=x\r\nMute=true\r\n");
    // A NUL byte is part of a section's name: these are no General section.
    QTest::newRow("NUL in section names")
        << QByteArray("A=1\n[General\0zz]\nB=2\n[%General\0z]\nC=3\n[general]\nD=4\n", 52);
    const char *pieces[] = {"[",   "]",  "=",  "\"", "\\", ";",  ",", "%",  "@",  " ",  "\t",
                            "\n",  "\r", "a",  "B",  "1",  "x",  "#", "U",  "%U00e9", "@@",
                            "@String(", "@ByteArray(", ")", "General", "Track1", "\xc3\xa4", "\x01",
                            "\\x4", "0", "true"};
    QRandomGenerator random(20261218);
    for (int n = 0; n < 300; ++n) {
        QByteArray text;
        const int length = int(random.bounded(1, 60));
        for (int i = 0; i < length; ++i)
            text += pieces[random.bounded(int(sizeof pieces / sizeof *pieces))];
        QTest::addRow("random %d", n) << text;
    }
}

void TestStoreSettings::readAsQSettingsReads()
{
    QFETCH(QByteArray, text);
    static int serial = 0;
    const QString reference = dir.filePath(QStringLiteral("read%1.ini").arg(++serial));
    QVERIFY(writeFile(reference, text));
    QVERIFY(writeFile(settingsFile, text));
    QSettings qt(reference, QSettings::IniFormat);
    qt.setIniCodec("UTF-8");
    for (const QString &full : qt.allKeys()) {
        const int slash = full.indexOf('/');
        const QString group = slash < 0 ? QString() : full.left(slash);
        const QString key = slash < 0 ? full : full.mid(slash + 1);
        const QVariant value = qt.value(full, 157);
        QCOMPARE(store->loadSettingString(group, key), qt.value(full).toString());
        QCOMPARE(store->loadSetting(group, key), static_cast<unsigned short>(value.toInt()));
        QCOMPARE(store->loadSettingBool(group, key), qt.value(full, false).toBool());
    }
    // and what QSettings does not find, the store does not find either
    QCOMPARE(store->loadSetting("Track1", "NoSuchKey"), static_cast<unsigned short>(157));
}

void TestStoreSettings::deviceFactsWithoutUnit()
{
    QCOMPARE(store->getSoftwareVersion(), QStringLiteral("2.10 0048"));
    QCOMPARE(store->getFirmVersion(), QStringLiteral("No Device"));
    QCOMPARE(store->getDeviceName(), QStringLiteral("No Device"));
    QCOMPARE(store->getSampleRate(), QStringLiteral("No Device"));

    levelMeter meters[18];
    for (levelMeter &m : meters)
        m = levelMeter{nullptr, nullptr, 4321, 0, 0};
    unsigned short level = 999;
    // Several polls, with whatever the device thread answered in between.
    for (int poll = 0; poll < 5; ++poll) {
        QVERIFY(!store->queryExistDevice());
        QVERIFY(!store->getLevelMeter(meters));
        QVERIFY(!store->getGrMeter(1, &level));
        QVERIFY(!store->deselect());
        QCoreApplication::processEvents();
    }
    for (const levelMeter &m : meters)
        QCOMPARE(int(m.level), 4321);
    QCOMPARE(store->getFirmVersion(), QStringLiteral("No Device"));
    QCOMPARE(store->getDeviceName(), QStringLiteral("No Device"));

    // Without a unit every change is still stored.
    store->notifyTrackFader("Track1", 180, "-10");
    store->setMixerTrueBypass(true);
    QCOMPARE(store->getTrackFaderValue("Track1"), QStringLiteral("-10"));
    QVERIFY(store->getMixerTrueBypass());
}

QTEST_GUILESS_MAIN(TestStoreSettings)
#include "test_store_settings.moc"
