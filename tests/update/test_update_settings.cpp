// Where the update checker's and the help menu's settings live (the panel's
// own file, not the settings file that scenes copy), how the copies an
// earlier version left in the settings file are taken over, and which
// public keys are trusted. Each case runs on a settings folder of its own.
#include <QSettings>
#include <QtTest>

#include "datamanager.h"
#include "defines.h"
#include "updatesettings.h"
#include "updatetestkit.h"

using namespace updtest;

DataManager dm;

namespace {

// The pinned release key, as the README gives it.
const char *const kBuiltInKey = "VN7py2YB4DrcY256MZSs0abzzLzd8zuHkPgLGlqhxs0=";
const char *const kRefusedKey =
    "Update/PublicKey is not a usable Ed25519 public key; the built-in key is used instead";

QStringList warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUpdateSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keptInThePanelsOwnFile();
    void settingsFileCopiesTakenOverOnce_data();
    void settingsFileCopiesTakenOverOnce();
    void publicKeySetting_data();
    void publicKeySetting();

private:
    QString settingsFile() const { return folder->path() + "/ORVANE/Mox-Tessor_Setting.ini"; }
    QString panelFile() const { return folder->path() + "/ORVANE/Mox-Tessor.conf"; }

    std::unique_ptr<QTemporaryDir> folder;
};

void TestUpdateSettings::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder->path());
    warnings.clear();
}

void TestUpdateSettings::cleanup()
{
    qInstallMessageHandler(nullptr);
    folder.reset();
}

// Every one of them is read from the panel's own file, beside the window
// geometry, and none is written to the settings file.
void TestUpdateSettings::keptInThePanelsOwnFile()
{
    const UpdateSettings defaults = loadUpdateSettings();
    QCOMPARE(defaults.host, QString("orvane.com"));
    QCOMPARE(defaults.englishSite, QString("https://orvane.com"));
    QCOMPARE(defaults.japaneseSite, QString("https://orvane.jp"));
    QCOMPARE(defaults.publicKey, QByteArray::fromBase64(kBuiltInKey));

    dm.setDoNotUpdateSoftDialog("2.11"); // the settings file exists
    storePortSetting("Update", "Host", "updates.example:8443");
    storePortSetting("Update", "VolumesFolder", "/srv/vol\u00fcmes");
    storePortSetting("Help", "EnglishSite", "https://en.example");
    storePortSetting("Help", "JapaneseSite", "https://ja.example");
    const SigningKey signer;
    storePortSetting("Update", "PublicKey", QString::fromLatin1(signer.publicKey().toBase64()));

    const UpdateSettings s = loadUpdateSettings();
    QCOMPARE(s.host, QString("updates.example:8443"));
    QCOMPARE(s.volumesFolder, QString("/srv/vol\u00fcmes"));
    QCOMPARE(s.englishSite, QString("https://en.example"));
    QCOMPARE(s.japaneseSite, QString("https://ja.example"));
    QCOMPARE(s.publicKey, signer.publicKey());

    const QByteArray panel = contents(panelFile());
    QVERIFY2(panel.contains("Host=updates.example:8443"), panel.constData());
    QVERIFY2(panel.contains("VolumesFolder=/srv/vol\xc3\xbcmes"), panel.constData()); // UTF-8, as written
    const QByteArray settings = contents(settingsFile());
    QCOMPARE(settings, QByteArray("[Update]\nSoftDialog=2.11\n"));
}

void TestUpdateSettings::settingsFileCopiesTakenOverOnce_data()
{
    QTest::addColumn<QString>("panelHost"); // already in the panel's file; empty: none
    QTest::addColumn<QString>("host");
    QTest::newRow("only in the settings file") << "" << "old.example:1";
    QTest::newRow("both: the panel's file wins") << "panel.example:2" << "panel.example:2";
}

// A settings file from an earlier version still holds the settings: they
// are taken over once, so the scenes it was copied into, loaded later, no
// longer change them.
void TestUpdateSettings::settingsFileCopiesTakenOverOnce()
{
    QFETCH(QString, panelHost);
    QFETCH(QString, host);
    {
        QSettings old(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
        old.setValue("Update/Host", "old.example:1");
        old.setValue("Update/VolumesFolder", "/old/volumes");
        old.setValue("Help/EnglishSite", "https://old.example");
        old.setValue("Update/SoftDialog", "2.11");
    }
    if (!panelHost.isEmpty()) {
        QSettings panel(QSettings::NativeFormat, QSettings::UserScope, FILE_DIR, REG_NAME);
        panel.setValue("Update/Host", panelHost);
    }

    UpdateSettings s = loadUpdateSettings();
    QCOMPARE(s.host, host);
    QCOMPARE(s.volumesFolder, QString("/old/volumes"));
    QCOMPARE(s.englishSite, QString("https://old.example"));
    QCOMPARE(s.japaneseSite, QString("https://orvane.jp"));
    QCOMPARE(dm.getDoNotUpdateSoftDialog(), QString("2.11")); // the mixer's file keeps its own

    // What a scene saved long ago brings back into the settings file.
    dm.saveSetting("Update", "Host", "scene.example:3");
    dm.saveSetting("Help", "JapaneseSite", "https://scene.example");
    s = loadUpdateSettings();
    QCOMPARE(s.host, host);
    QCOMPARE(s.japaneseSite, QString("https://orvane.jp"));

    // Taken over, they are the panel's file's alone: removing one there
    // means its default, whatever the settings file says.
    {
        QSettings panel(QSettings::NativeFormat, QSettings::UserScope, FILE_DIR, REG_NAME);
        QCOMPARE(panel.value("Update/VolumesFolder").toString(), QString("/old/volumes"));
        panel.remove("Update/Host");
    }
    QCOMPARE(loadUpdateSettings().host, QString("orvane.com"));
}

void TestUpdateSettings::publicKeySetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("refused");
    for (const char *point : kSmallOrderPoints)
        QTest::newRow(smallOrderTag(point).constData())
            << QString::fromLatin1(QByteArray::fromHex(point).toBase64()) << true;
    QTest::newRow("y = p") << QString::fromLatin1(
        QByteArray::fromHex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f").toBase64())
                           << true;
    QTest::newRow("31 bytes") << QString::fromLatin1(QByteArray(31, 'k').toBase64()) << true;
    QTest::newRow("not base64") << "VN7py2YB4DrcY256MZSs0abzzLzd8zuHkPgLGlqhxs0!" << true;
    QTest::newRow("the built-in key itself") << kBuiltInKey << false;
    QTest::newRow("another sound key")
        << QString::fromLatin1(
               QByteArray::fromHex("5866666666666666666666666666666666666666666666666666666666666666").toBase64())
        << false;
}

// A key that is not sound is refused, once on standard error, and the
// built-in key is kept; a sound one is used.
void TestUpdateSettings::publicKeySetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, refused);
    storePortSetting("Update", "PublicKey", setting);
    qInstallMessageHandler(collectWarnings);
    const QByteArray first = loadUpdateSettings().publicKey;
    const QByteArray second = loadUpdateSettings().publicKey;
    qInstallMessageHandler(nullptr);
    QCOMPARE(first, refused ? QByteArray::fromBase64(kBuiltInKey) : QByteArray::fromBase64(setting.toLatin1()));
    QCOMPARE(second, first);
    QCOMPARE(warnings, refused ? QStringList{kRefusedKey} : QStringList());
}

QTEST_MAIN(TestUpdateSettings)
#include "test_update_settings.moc"
