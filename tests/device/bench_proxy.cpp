// Benchmark of the proxy against the simulated unit (run by hand):
//  - the time a GUI-thread set_fader call takes, with the unit answering and
//    while it stalls every transfer;
//  - the USB traffic of a 1000-step fader sweep, paced like a mouse drag and
//    all at once, and that the last value arrives.
//
//   LD_PRELOAD=libumockdev-preload.so.0 QT_QPA_PLATFORM=offscreen ./bench_proxy
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "devicetest.h"
#include "qmoxdevice.h"
#include "unitsim.h"

using namespace devicetest;
using Clock = std::chrono::steady_clock;

namespace {

const moxmsg_data_ch_t IN = MOXMSG_DATA_CH_INPUT;

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int faderCommands(unitsim::Unit &unit, int channel)
{
    int n = 0;
    for (const Command &c : commands(unit, 0x81))
        if (c.ch_type == 4 && c.ch_no == channel)
            ++n;
    return n;
}

// Times `calls` set_fader calls, letting the event loop run every 50 calls so
// results come back and requests go out as in the running panel.
void timeCalls(QMoxDevice &proxy, const char *label, int calls, uchar channel)
{
    std::vector<double> ns;
    ns.reserve(size_t(calls));
    for (int i = 0; i < calls; ++i) {
        const uchar v = uchar(i % 200);
        const auto t0 = Clock::now();
        proxy.set_fader(IN, channel, v);
        const auto t1 = Clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        if (i % 50 == 49)
            QCoreApplication::processEvents();
    }
    std::sort(ns.begin(), ns.end());
    double sum = 0;
    int slow = 0;
    for (double v : ns) {
        sum += v;
        if (v > 5000)
            ++slow;
    }
    printf("set_fader %-27s calls %d  mean %.0f ns  median %.0f ns  p99.9 %.0f ns  "
           "max %.0f ns  over 5 us: %d\n",
           label, calls, sum / ns.size(), ns[ns.size() / 2], ns[size_t(ns.size() * 0.999)],
           ns.back(), slow);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!unitsim::inMockEnvironment()) {
        fprintf(stderr, "run under LD_PRELOAD=libumockdev-preload.so.0\n");
        return 2;
    }
    unitsim::Testbed bed(1);
    unitsim::Unit &unit = bed.unit(0);
    std::unique_ptr<QMoxDevice> proxy(new QMoxDevice());
    proxy->is_selected();
    settle(*proxy);
    if (!proxy->is_selected()) {
        fprintf(stderr, "unit not found\n");
        return 1;
    }

    // Sweep paced at one step per millisecond (a fast mouse drag).
    {
        settle(*proxy);
        const int cmd0 = faderCommands(unit, 1);
        const int xfer0 = unit.transfers();
        int step = 0;
        const int steps = 1000;
        QElapsedTimer t;
        t.start();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (step < steps) {
                proxy->set_fader(IN, 1, uchar(step % 251));
                ++step;
            }
        });
        timer.start();
        const int last = int(int8_t(uchar((steps - 1) % 251)));
        const bool arrived = waitFor(
            [&] { return step >= steps && unit.mixer().input(1).fader == last; }, 60000);
        timer.stop();
        const qint64 ms = t.elapsed();
        const int cmds = faderCommands(unit, 1) - cmd0;
        const int xfers = unit.transfers() - xfer0;
        printf("paced sweep: %d steps (1 per ms) over %lld ms -> %d fader commands, "
               "%d USB transfers, last value %s\n",
               steps, static_cast<long long>(ms), cmds, xfers, arrived ? "arrived" : "MISSING");
    }

    // The same sweep without the event loop running in between.
    {
        settle(*proxy);
        const int cmd0 = faderCommands(unit, 2);
        const int xfer0 = unit.transfers();
        for (int step = 0; step < 1000; ++step)
            proxy->set_fader(IN, 2, uchar(step % 251));
        const int last = int(int8_t(uchar(999 % 251)));
        const bool arrived = waitFor([&] { return unit.mixer().input(2).fader == last; }, 60000);
        printf("burst sweep: 1000 steps at once -> %d fader commands, %d USB transfers, "
               "last value %s\n",
               faderCommands(unit, 2) - cmd0, unit.transfers() - xfer0,
               arrived ? "arrived" : "MISSING");
    }

    settle(*proxy);
    timeCalls(*proxy, "(unit answering)", 200000, 3);

    // Every transfer now takes 300 ms to be answered.
    settle(*proxy);
    unit.stallNext(1000000, 300);
    timeCalls(*proxy, "(unit stalling transfers)", 200000, 4);

    QElapsedTimer t;
    t.start();
    proxy.reset();
    printf("proxy destroyed in %lld ms while the unit stalls\n",
           static_cast<long long>(t.elapsed()));
    return 0;
}
