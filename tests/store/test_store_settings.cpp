// The settings file and the scene-name file: key spellings and defaults,
// stored values of the wrong form, and a file replaced or deleted between
// two calls. No unit is plugged in, so this also covers the device facts
// without a unit.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "datamanager.h"
#include "fullsettings.h"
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
// low 16 bits, texts that are no number as 0, and only 157 is the marker.
void TestStoreSettings::wrongForms_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("position");   // getCompRatioPosition("Track1")
    QTest::addColumn<int>("fader");      // getTrackFaderPosition("Track1")
    QTest::addColumn<int>("page");       // getPanelIndex()
    QTest::newRow("no number") << QByteArray("abc") << 0 << 0 << 0;
    QTest::newRow("decimal fraction") << QByteArray("2.5") << 0 << 0 << 0;
    QTest::newRow("empty") << QByteArray("") << 0 << 0 << 0;
    QTest::newRow("negative") << QByteArray("-1") << 65535 << 65535 << 65535;
    QTest::newRow("oversized") << QByteArray("70000") << 4464 << 4464 << 4464;
    QTest::newRow("157 above 16 bits") << QByteArray("65693") << 0 << 157 << 157;
    QTest::newRow("above the knob, kept") << QByteArray("200") << 200 << 200 << 200;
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
