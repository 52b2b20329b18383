// Helpers shared by the device tests: reading back what the simulated unit
// received, and waiting until the proxy has taken up every result.
#pragma once

#include <cstdio>
#include <unistd.h>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include "qmoxdevice.h"
#include "testtiming.h"
#include "unitsim.h"

namespace devicetest {

// What this process prints on standard output while it lives (the device
// layers' diagnostics).
class StdoutCapture
{
public:
    StdoutCapture()
    {
        fflush(stdout);
        file_ = tmpfile();
        saved_ = dup(1);
        dup2(fileno(file_), 1);
    }
    // What was caught, the test's own failure messages included, shows
    // after all if the test failed.
    ~StdoutCapture()
    {
        const QByteArray caught = text();
        dup2(saved_, 1);
        if (QTest::currentTestFailed())
            fwrite(caught.constData(), 1, size_t(caught.size()), stdout);
        close(saved_);
        fclose(file_);
    }
    QByteArray text()
    {
        fflush(stdout);
        QByteArray b;
        char buf[4096];
        ssize_t n;
        for (off_t at = 0; (n = pread(fileno(file_), buf, sizeof buf, at)) > 0; at += n)
            b.append(buf, int(n));
        return b;
    }

private:
    FILE *file_ = nullptr;
    int saved_ = -1;
};

// One item of a control message: tag and value (byte arrays give their length).
struct Item {
    int tag;
    int type;
    quint64 value;
};

inline std::vector<Item> items(const QByteArray &msg)
{
    std::vector<Item> out;
    int p = 0;
    while (p + 1 < msg.size()) {
        const int tag = static_cast<uchar>(msg[p]);
        const int type = static_cast<uchar>(msg[p + 1]);
        p += 2;
        if (tag == 0)
            break;
        quint64 v = 0;
        int len = 0;
        switch (type) {
        case 1: len = 0; break;
        case 2: len = 1; break;
        case 3: len = 2; break;
        case 4: len = 4; break;
        case 5:
            if (p >= msg.size())
                return out;
            v = static_cast<uchar>(msg[p]);
            p += 1 + static_cast<int>(v);
            out.push_back({tag, type, v});
            continue;
        default: return out;
        }
        for (int i = 0; i < len && p + i < msg.size(); ++i)
            v |= quint64(static_cast<uchar>(msg[p + i])) << (8 * i);
        p += len;
        out.push_back({tag, type, v});
    }
    return out;
}

// A parameter command as the unit received it: channel items and the value
// of the given tag.
struct Command {
    int ch_type;
    int ch_no;
    int value;
    QByteArray raw;
};

inline std::vector<Command> commands(unitsim::Unit &unit, int tag, int from = 0)
{
    std::vector<Command> out;
    const std::vector<QByteArray> msgs = unit.outMessages();
    for (size_t m = static_cast<size_t>(from); m < msgs.size(); ++m) {
        Command c{0, 0, -1, msgs[m]};
        bool found = false;
        for (const Item &it : items(msgs[m])) {
            if (it.tag == 0x61)
                c.ch_type = static_cast<int>(it.value);
            else if (it.tag == 0x62)
                c.ch_no = static_cast<int>(it.value);
            if (it.tag == tag) {
                c.value = static_cast<int>(it.value);
                found = true;
            }
        }
        if (found)
            out.push_back(c);
    }
    return out;
}

inline int outCount(unitsim::Unit &unit)
{
    return static_cast<int>(unit.outMessages().size());
}

// Waiting for the device thread without fixed sleeps. A read asked again
// while in flight makes the proxy send exactly one more request when the
// answer arrives. Seeing that re-request for a request emitted here means
// its answer has been taken up; the worker carries requests out in order, so
// everything emitted earlier was answered before. Only waiting, not asking,
// between the steps keeps the chain finite. `ask` makes one read, `count`
// counts the read's requests.
template <typename Ask, typename Count>
bool settleWith(Ask ask, Count count, int timeoutMs)
{
    const int c0 = count();
    ask();
    const bool emitted = count() > c0;
    // Not emitted: an older request is in flight; its answer re-requests,
    // and the answer to that one is what counts.
    const int rounds = emitted ? 1 : 2;
    if (emitted)
        ask();
    const int allowedMs = testtime::allowed(timeoutMs);
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rounds; ++r) {
        const int before = count();
        while (count() == before) {
            if (t.elapsed() > allowedMs)
                return false;
            QTest::qWait(2);
        }
        if (r + 1 < rounds)
            ask();
    }
    return true;
}

// Probes with the product-name read, whose state initializeParameter leaves
// alone (it shares it with the debug-text read, so both count). Consumes the
// held name and leaves one name request in flight.
inline bool settle(QMoxDevice &proxy, int timeoutMs = 15000)
{
    QSignalSpy names(&proxy, &QMoxDevice::sig_get_product_name);
    QSignalSpy texts(&proxy, &QMoxDevice::sig_get_debugprint);
    std::string junk;
    return settleWith([&] { proxy.get_product_name(junk); },
                      [&] { return names.count() + texts.count(); }, timeoutMs);
}

// Probes with the gain-reduction read of input 16, for tests that watch the
// name and meter reads. Valid while no request for input 16 from before an
// initializeParameter is still under way.
inline bool settleGr(QMoxDevice &proxy, int timeoutMs = 15000)
{
    QSignalSpy gr(&proxy, &QMoxDevice::sig_get_grmeter);
    unsigned short level = 0;
    auto count = [&] {
        int n = 0;
        for (const QList<QVariant> &args : gr)
            if (args.at(1).value<uchar>() == 16)
                ++n;
        return n;
    };
    return settleWith([&] { proxy.get_grmeter(MOXMSG_DATA_CH_INPUT, 16, &level); }, count,
                      timeoutMs);
}

} // namespace devicetest
