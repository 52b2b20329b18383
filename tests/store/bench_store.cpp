// Cost of the store's settings access as the settings file grows to its
// full size, and one fader step against the least any atomic replacement of
// a file of that size costs. Not a test: run by hand, under umockdev's
// preload, e.g.
//   LD_PRELOAD=libumockdev-preload.so.0 build/tests/store/bench_store
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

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
    void faderStepAgainstFloor();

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
    // Past the first 0.1 s after a change, in which the store compares the
    // file's bytes besides its identity: a read is then one stat.
    QThread::msleep(200);
    unsigned short position = 0;
    QBENCHMARK {
        position = store->getTrackFaderPosition("Track5");
    }
    // Stored as 157, or missing: both read as the 0 dB position.
    QCOMPARE(int(position), 157);
}

namespace {

// The floor of a settings write: the text written to a temporary beside the
// file, flushed to disk and renamed over it.
bool replaceAtomically(const QByteArray &path, const QByteArray &text)
{
    const QByteArray temp = path + ".tmp";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size()
                    && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok && ::rename(temp.constData(), path.constData()) == 0;
}

double medianMs(QVector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.at(ns.size() / 2) / 1e6;
}

} // namespace

// Side by side in one run, taken in turns so both see the same disk: one
// notifyTrackFader with every key present, and one plain atomic replacement
// of a file of the same size.
void BenchStore::faderStepAgainstFloor()
{
    fill(storetest::fullKeyCount());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    const QByteArray floorPath = QFile::encodeName(dir.filePath("floor.ini"));
    QVector<qint64> fader, floor;
    QElapsedTimer t;
    for (int step = 0; step < 300; ++step) {
        t.start();
        store->notifyTrackFader("Track1", 144 + step % 100, QString::number(-(step % 90)));
        fader << t.nsecsElapsed();
        t.start();
        QVERIFY(replaceAtomically(floorPath, text));
        floor << t.nsecsElapsed();
    }
    QCOMPARE(store->getTrackFaderValue("Track1"), QString::number(-(299 % 90)));
    const double a = medianMs(fader);
    const double b = medianMs(floor);
    std::printf("notifyTrackFader, %d keys (%lld bytes): median %.3f ms\n"
                "atomic replace of a file of that size (temporary, fdatasync, rename): median %.3f ms\n"
                "ratio: %.2f\n",
                storetest::fullKeyCount(), static_cast<long long>(text.size()), a, b, a / b);
}

QTEST_GUILESS_MAIN(BenchStore)
#include "bench_store.moc"
