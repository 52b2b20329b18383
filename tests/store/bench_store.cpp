// Cost of the store's settings access as the settings file grows to its
// full size. Not a test: run by hand, under umockdev's preload, e.g.
//   LD_PRELOAD=libumockdev-preload.so.0 build/tests/store/bench_store
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "datamanager.h"
#include "fullsettings.h"
#include "unitsim.h"

static unitsim::Testbed testbed(1);

class BenchStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void notifyTrackFader_data();
    void notifyTrackFader();
    void getTrackFaderPosition_data();
    void getTrackFaderPosition();

private:
    void fill(int keys);
    void sizes();

    QTemporaryDir dir;
    std::unique_ptr<DataManager> store;
    QString path;
};

void BenchStore::initTestCase()
{
    QVERIFY(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    path = QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME).fileName();
    QDir().mkpath(QFileInfo(path).path());
    store = std::make_unique<DataManager>();
    QTRY_VERIFY(store->queryExistDevice());
}

void BenchStore::fill(int keys)
{
    QFile::remove(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(storetest::settingsText(keys));
}

void BenchStore::sizes()
{
    QTest::addColumn<int>("keys");
    const int full = storetest::fullKeyCount();
    for (int keys : {0, 100, 300, 600, full})
        QTest::addRow("%d keys", keys) << keys;
}

void BenchStore::notifyTrackFader_data()
{
    sizes();
}

// One fader step of a drag: two settings writes and one proxy call.
void BenchStore::notifyTrackFader()
{
    QFETCH(int, keys);
    fill(keys);
    int step = 0;
    QBENCHMARK {
        ++step;
        store->notifyTrackFader("Track1", 144 + step % 100, QString::number(-(step % 90)));
    }
    QCOMPARE(store->getTrackFaderValue("Track1"), QString::number(-(step % 90)));
}

void BenchStore::getTrackFaderPosition_data()
{
    sizes();
}

void BenchStore::getTrackFaderPosition()
{
    QFETCH(int, keys);
    fill(keys);
    unsigned short position = 0;
    QBENCHMARK {
        position = store->getTrackFaderPosition("Track5");
    }
    // Stored as 157, or missing: both read as the 0 dB position.
    QCOMPARE(int(position), 157);
}

QTEST_GUILESS_MAIN(BenchStore)
#include "bench_store.moc"
