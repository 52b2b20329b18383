// Helpers shared by the device tests: reading back what the simulated unit
// received, and waiting until the proxy has taken up every result.
#pragma once

#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

#include "qmoxdevice.h"
#include "unitsim.h"

namespace devicetest {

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

// Returns once every result the worker has produced for requests emitted
// before this call has been taken up by the proxy. The product-name read is
// the probe (initializeParameter leaves its state alone): asked again while
// in flight, the proxy sends exactly one more request when the answer
// arrives. Seeing that re-request for a request emitted by this call means
// its answer has been taken up, and the worker carries requests out in
// order, so everything emitted earlier was answered before. Only waiting,
// not asking, between the steps keeps the chain finite. Consumes the held
// name and leaves one name request in flight.
inline bool settle(QMoxDevice &proxy, int timeoutMs = 15000)
{
    std::string junk;
    QSignalSpy spy(&proxy, &QMoxDevice::sig_get_product_name);
    proxy.get_product_name(junk);
    const bool emitted = spy.count() == 1;
    // Not emitted: an older request is in flight; its answer re-requests,
    // and the answer to that one is what counts.
    const int rounds = emitted ? 1 : 2;
    if (emitted)
        proxy.get_product_name(junk);
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < rounds; ++r) {
        const int before = spy.count();
        while (spy.count() == before) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(2);
        }
        if (r + 1 < rounds)
            proxy.get_product_name(junk);
    }
    return true;
}

} // namespace devicetest
