// usbfs emulation of the simulated units on top of umockdev. Each unit is a
// sysfs device plus a device node whose ioctls (URB submit, reap, discard)
// are answered here, on umockdev's own thread, by the unit's firmware model.
// GLib first: its headers use names that Qt defines as macros.
#include <umockdev.h>

#include "unitsim.h"

#include "firmware.h"

#include <QCoreApplication>
#include <QThread>

#include <sys/ioctl.h>
#include <linux/usbdevice_fs.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace unitsim {

namespace {

// Set by the constructor and cleared by the destructor of Testbed; a second testbed in the process
// aborts while it is set.
Testbed *g_instance = nullptr;

constexpr uint8_t kRequestOut = 0x1D;
constexpr uint8_t kRequestIn = 0x1E;
// When a unit's log reaches this size, addLog() drops the oldest tenth: 20000 entries go and
// 180000 stay. Erasing at the front of a vector moves the rest, so it is done in large, rare
// steps.
constexpr size_t kLogCap = 200000;
// Key under which onConnected() marks a client object and onIoctl() finds the mark again.
constexpr char kDeadClient[] = "unitsim-dead-client";

// Device, configuration and one vendor interface without endpoints: all the
// product needs, since it speaks on the default pipe only.
QByteArray descriptors()
{
    const uint16_t vid = Testbed::vendorId(), pid = Testbed::productId();
    // process() answers descriptor requests with the first 18 bytes or with all that follows them,
    // so the device part must keep that length. The ids go in low byte first: 0x1234 would be
    // stored as 0x34, 0x12.
    const uint8_t d[] = {
        18, 1, 0x00, 0x02, 0, 0, 0, 64, uint8_t(vid & 0xff), uint8_t(vid >> 8),
        uint8_t(pid & 0xff), uint8_t(pid >> 8), 0x00, 0x01, 0, 0, 0, 1,
        9, 2, 18, 0, 1, 1, 0, 0x80, 50,
        9, 4, 0, 0, 0, 0xff, 0, 0, 0,
    };
    return QByteArray(reinterpret_cast<const char *>(d), sizeof d);
}

} // namespace

// One log line without its newline, such as "250 OUT 1d 00" for two bytes sent at 250 ms. A
// message without data ends after the direction.
QString LogEntry::line() const
{
    QString s = QStringLiteral("%1 %2").arg(ms).arg(in ? QStringLiteral("IN") : QStringLiteral("OUT"));
    if (!bytes.isEmpty())
        s += QLatin1Char(' ') + QString::fromLatin1(bytes.toHex(' '));
    return s;
}

// Judges by the environment variable alone. The match leaves out the library's version suffix and
// accepts a full path or a longer list.
bool inMockEnvironment()
{
    const char *preload = getenv("LD_PRELOAD");
    return preload && strstr(preload, "libumockdev-preload");
}

// ---------------------------------------------------------------------------

struct Testbed::Private {
    UMockdevTestbed *tb = nullptr;
    // Taken while a unit's own lock is held (addLog() calls emitLog()), so the opposite order, a
    // unit lock under this one, could deadlock.
    std::mutex m; // units list, log file, listener, device numbers
    std::vector<Unit *> units;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    FILE *logFile = nullptr;
    std::function<void(const QString &)> listener;
    // Counts from 2 to 127 and starts over; on a Linux bus, number 1 belongs to the root hub.
    int nextDevnum = 2;
    // Node paths that have an ioctl handler attached; umockdev asserts on a
    // second attach, and numbers come round again after 126 plug-ins.
    std::set<QString> attached;

    // Runs on the thread that handled the transfer, with both the unit's lock and this one held.
    // The listener must therefore not call locking methods of Unit or Testbed.
    void emitLog(const LogEntry &e)
    {
        std::lock_guard<std::mutex> lock(m);
        if (!logFile && !listener)
            return;
        const QString line = e.line();
        if (logFile) {
            fprintf(logFile, "%s\n", line.toLatin1().constData());
            // Flushed line by line, so the file can be followed during a run and loses nothing if
            // the process is killed.
            fflush(logFile);
        }
        if (listener)
            listener(line);
    }
};

// One submitted transfer. handleSubmit() creates it and puts it in its client's queue; it stays
// there, even through an unplug, until handleReap() hands it back or onVanished() drops the
// client. It holds a reference on both data objects, and dropUrb() releases them.
struct Urb {
    UMockdevIoctlClient *client = nullptr;
    UMockdevIoctlData *urb = nullptr; // the client's usbdevfs_urb
    UMockdevIoctlData *buf = nullptr; // its buffer: setup packet + data
    // Set with a result, a failure, a discard or an unplug. A transfer that is not ready is
    // waiting for its stall timer.
    bool ready = false;               // reapable
    bool processed = false;
    // Zero or a negative errno, copied into the client's URB when it is reaped.
    int status = 0;
    int actual = 0;
    QByteArray inData;
    GSource *timer = nullptr; // delayed answer
    Unit::Private *unit = nullptr;
};

// All state of one unit. Ioctls arrive on umockdev's thread while tests or the runner call the
// public methods from their own, so m guards the changing fields. The helpers below expect the
// caller to hold it; std::mutex is not recursive, so they must not call a method that locks.
struct Unit::Private {
    Testbed *bed = nullptr;
    int index = 0;
    mutable std::mutex m;
    Firmware fw;
    // False from the start of an unplug, while sysPath may still name a device that has to be
    // removed from the testbed.
    bool plugged = false;
    int devnum = 0;
    // Non-empty while the testbed still has a device to remove; finishUnplug() empties it so the
    // removal happens once.
    QString sysPath;
    // Kept after an unplug. The next plug() replaces it, which is how clients of the old node are
    // told apart.
    QString devPath;
    // One handler serves the unit for its whole life and is attached to the new node at each
    // plug-in.
    UMockdevIoctlBase *handler = nullptr;
    // Transfers of each client in the order of submission.
    std::map<UMockdevIoctlClient *, std::deque<Urb *>> queues;
    int clients = 0; // on the current node
    // The node each client opened. A handle from before a replug stays listed under its old path
    // until it is closed.
    std::map<UMockdevIoctlClient *, QString> clientNode;

    // Fault injection.
    int failN = 0, failStatus = -EPIPE;
    int stallN = 0, stallMs = 0;
    int shortN = 0, shortBytes = 0;
    // Counts down on submit; zero means no unplug is planned.
    int unplugAfterN = 0;
    int deadOpensN = 0;    // not reset by a plug-in
    int refuseOpensMs = 0; // likewise
    QString heldNode; // the FIFO, moved aside while opens are refused
    guint refuseTimer = 0;

    std::vector<LogEntry> log;
    // Submits accepted since the last plug-in. Injected failures count; the submit that sets off
    // an unplug does not.
    int transfers = 0;

    // The unit's own read and write handle on the node's FIFO, or -1 while there is none.
    int fifoFd = -1;
    guint deferredUnplug = 0; // idle source finishing an unplug begun mid-transfer

    // Starts unplugged whatever the options say; Testbed::addUnit() reads opts.plugged and calls
    // plug().
    explicit Private(const UnitOptions &o) : fw(o) {}

    // Called by plug(), so faults meant for a freshly plugged unit must be set after it. "fail 3"
    // followed by unplug and plug leaves no failure behind.
    void resetFaults()
    {
        failN = 0;
        failStatus = -EPIPE;
        stallN = stallMs = 0;
        shortN = shortBytes = 0;
        unplugAfterN = 0;
    }

    // Tells whether the client opened the node the unit has now. After a replug under another
    // number, an old handle fails the path comparison and gets ENODEV although the unit is plugged
    // in.
    bool current(UMockdevIoctlClient *c) const
    {
        auto it = clientNode.find(c);
        return plugged && it != clientNode.end() && it->second == devPath;
    }

    // Node readability follows the URB queues: the FIFO behind the node is
    // kept full (not writable) while nothing is reapable, and drained (so
    // poll reports POLLOUT, as usbfs does) when something is.
    void updateFifo()
    {
        if (fifoFd < 0)
            return;
        bool any = false;
        for (auto &q : queues)
            for (Urb *u : q.second)
                any = any || u->ready;
        char buf[4096];
        // Called after changes to the queues or to a ready flag. Without the call a client could
        // sleep in poll beside a finished transfer, or keep waking up with nothing to reap.
        if (any) {
            while (read(fifoFd, buf, sizeof buf) > 0) {
            }
        } else {
            memset(buf, 0, sizeof buf);
            while (write(fifoFd, buf, sizeof buf) > 0) {
            }
            // A non-blocking pipe write of up to PIPE_BUF bytes is done whole or not at all, so
            // single bytes fill whatever gap the blocks left.
            while (write(fifoFd, buf, 1) > 0) {
            }
        }
    }

    void addLog(LogEntry e)
    {
        e.ms = bed->elapsedMs();
        // A panel left running against the runner polls meters for hours;
        // keep the most recent messages only (the file keeps them all).
        if (log.size() >= kLogCap)
            log.erase(log.begin(), log.begin() + kLogCap / 10);
        log.push_back(e);
        bed->d->emitLog(e);
    }

    void process(Urb *u);
    // Frees the transfer but leaves the queue alone: the caller must take it out of its queue or
    // erase that queue, or a dangling pointer stays behind.
    void dropUrb(Urb *u)
    {
        if (u->timer) {
            // Destroying the source stops a pending onStallDone(), which would otherwise use the
            // freed transfer; the unref gives back the reference kept since its creation.
            g_source_destroy(u->timer);
            g_source_unref(u->timer);
        }
        g_object_unref(u->urb);
        g_object_unref(u->buf);
        delete u;
    }
    // Ends the waiting transfers with -ESHUTDOWN. Those already finished keep their result, and
    // all of them stay queued for the client to reap.
    void shutdownPending()
    {
        for (auto &q : queues)
            for (Urb *u : q.second)
                if (!u->ready) {
                    if (u->timer) {
                        g_source_destroy(u->timer);
                        g_source_unref(u->timer);
                        u->timer = nullptr;
                    }
                    u->ready = true;
                    u->status = -ESHUTDOWN;
                    u->actual = 0;
                }
        updateFifo();
    }
};

// Runs one transfer through the firmware model.
void Unit::Private::process(Urb *u)
{
    auto *urb = reinterpret_cast<usbdevfs_urb *>(u->urb->data);
    const uint8_t *setup = u->buf->data;
    LogEntry e;
    e.requestType = setup[0];
    e.request = setup[1];
    // Setup fields are little-endian: bytes 0x00, 0x01 give 0x0100.
    e.value = setup[2] | (setup[3] << 8);
    e.index = setup[4] | (setup[5] << 8);
    e.length = setup[6] | (setup[7] << 8);
    e.in = (e.requestType & 0x80) != 0;
    // The buffer starts with the 8 setup bytes, and the rest is room for data. With a requested
    // length of 64 and buffer_length 40, room is 32 and so is the transfer.
    const int room = std::max(0, urb->buffer_length - 8);
    const int length = std::min<int>(e.length, room);
    u->processed = true;
    u->ready = true;
    u->status = 0;

    if (e.in) {
        QByteArray reply;
        if (e.requestType == 0xC0 && e.request == kRequestIn) {
            reply = fw.reply();
        } else if (e.requestType == 0x80 && e.request == 6 && (e.value >> 8) == 1) {
            reply = descriptors().left(18); // GET_DESCRIPTOR(device)
        } else if (e.requestType == 0x80 && e.request == 6 && (e.value >> 8) == 2) {
            reply = descriptors().mid(18);
        } else if ((e.requestType & 0x60) == 0x40) {
            // The bits under 0x60 hold the request type, and 0x40 means vendor. Such a read
            // succeeds with no data.
            reply = QByteArray(); // other vendor reads: nothing to say
        } else {
            // Answers like a stalled pipe and returns before addLog(), so refused requests do not
            // show in the log.
            u->status = -EPIPE;
            u->actual = 0;
            return;
        }
        reply = reply.left(length);
        // The cut comes after the one to the requested length, so the smaller limit wins: a
        // 64-byte reply with shortBytes 10 arrives as 10 bytes. The log gets the shortened reply
        // too.
        if (shortN > 0) {
            shortN--;
            reply = reply.left(shortBytes);
        }
        u->inData = reply;
        u->actual = reply.size();
        e.bytes = reply;
    } else {
        const QByteArray data(reinterpret_cast<const char *>(setup + 8), length);
        e.bytes = data;
        // Other OUT requests also succeed and are logged, but the firmware model does not see
        // them.
        if (e.requestType == 0x40 && e.request == kRequestOut)
            fw.receive(data);
        // Counts data bytes without the setup packet, as usbfs does for control transfers.
        u->actual = length;
    }
    // Transfers ended by an injected failure, a discard or an unplug before they got here leave no
    // log entry.
    addLog(e);
}

// ---------------------------------------------------------------------------
// ioctl handling, on umockdev's thread.

namespace {

// Ends a stall. The transfer goes through the firmware only now, so a stalled command takes effect
// after the delay, not at submit.
gboolean onStallDone(gpointer data)
{
    auto *u = static_cast<Urb *>(data);
    Unit::Private *p = u->unit;
    std::lock_guard<std::mutex> lock(p->m);
    // Gives back the reference from g_timeout_source_new(). GLib holds its own during the
    // callback, and G_SOURCE_REMOVE then ends the source.
    g_source_unref(u->timer);
    u->timer = nullptr;
    if (!u->ready)
        p->process(u);
    p->updateFifo();
    return G_SOURCE_REMOVE;
}

void finishUnplug(Unit::Private *p);

// The end of a refused-open spell: the node is back where it belongs.
gboolean onOpensAllowed(gpointer data)
{
    auto *p = static_cast<Unit::Private *>(data);
    std::lock_guard<std::mutex> lock(p->m);
    p->refuseTimer = 0;
    if (!p->heldNode.isEmpty()) {
        const QByteArray node = (p->bed->rootDir() + p->devPath).toLocal8Bit();
        // The folder has to go first, since a FIFO cannot be renamed onto a directory.
        rmdir(node.constData());
        rename(p->heldNode.toLocal8Bit().constData(), node.constData());
        p->heldNode.clear();
    }
    return G_SOURCE_REMOVE;
}

gboolean onDeferredUnplug(gpointer data)
{
    auto *p = static_cast<Unit::Private *>(data);
    {
        std::lock_guard<std::mutex> lock(p->m);
        // Cleared before finishUnplug(), which would otherwise remove the very source that is
        // running. The block ends first because finishUnplug() takes the lock itself.
        p->deferredUnplug = 0;
    }
    finishUnplug(p);
    return G_SOURCE_REMOVE;
}

// Accepts a control transfer and decides its fate: an injected unplug, then an injected failure,
// then a stall, then a normal run through process(). Apart from the unplug, the submit itself
// succeeds and the outcome reaches the client when it reaps.
void handleSubmit(Unit::Private *p, UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    GError *err = nullptr;
    UMockdevIoctlData *urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &err);
    if (!urbData) {
        g_clear_error(&err);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
    // process() reads 8 setup bytes without checking, so a shorter buffer is refused here.
    if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->endpoint != 0 || urb->buffer_length < 8) {
        umockdev_ioctl_client_complete(client, -1, EINVAL);
        return;
    }
    // Follows the buffer pointer inside the client's URB and fetches the bytes behind it.
    UMockdevIoctlData *buf = umockdev_ioctl_data_resolve(
        urbData, offsetof(usbdevfs_urb, buffer), urb->buffer_length, &err);
    if (!buf) {
        g_clear_error(&err);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }

    std::lock_guard<std::mutex> lock(p->m);
    if (!p->current(client)) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    // With N = 3 two submits pass, and the third finds the unit gone with ENODEV.
    if (p->unplugAfterN > 0 && --p->unplugAfterN == 0) {
        p->plugged = false;
        p->shutdownPending();
        // finishUnplug() takes the lock held here, so the removal is left to an idle source on the
        // default main context. That context must be iterated for the "remove" event to go out.
        if (!p->deferredUnplug)
            p->deferredUnplug = g_idle_add(onDeferredUnplug, p);
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return;
    }
    p->transfers++;
    auto *u = new Urb;
    u->client = client;
    // The transfer outlives this ioctl and is written to at reap time, so it keeps its own
    // references.
    u->urb = G_TYPE_CHECK_INSTANCE_CAST(g_object_ref(urbData), UMOCKDEV_TYPE_IOCTL_DATA, UMockdevIoctlData);
    u->buf = G_TYPE_CHECK_INSTANCE_CAST(g_object_ref(buf), UMOCKDEV_TYPE_IOCTL_DATA, UMockdevIoctlData);
    u->unit = p;
    p->queues[client].push_back(u);
    // Failures are used up before stalls: with one failure and two stalls set, the first transfer
    // fails at once and the next two are delayed.
    if (p->failN > 0) {
        p->failN--;
        u->ready = true;
        u->processed = true;
        u->status = p->failStatus;
        u->actual = 0;
    } else if (p->stallN > 0) {
        p->stallN--;
        u->timer = g_timeout_source_new(guint(p->stallMs));
        g_source_set_callback(u->timer, onStallDone, u, nullptr);
        // Attached to the context of the thread handling this ioctl. g_timeout_add() would put it
        // on the default context instead, and the answer would depend on someone iterating that
        // one.
        g_source_attach(u->timer, g_main_context_get_thread_default());
    } else {
        p->process(u);
    }
    p->updateFifo();
    umockdev_ioctl_client_complete(client, 0, 0);
}

// Hands one finished transfer back to the client: result fields, then data, then the URB's
// address. The blocking and the non-blocking request both come here, and neither waits.
void handleReap(Unit::Private *p, UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    std::unique_lock<std::mutex> lock(p->m);
    auto &q = p->queues[client];
    // Takes the earliest finished transfer, so one that is still stalled does not hold up later
    // ones.
    auto it = std::find_if(q.begin(), q.end(), [](Urb *u) { return u->ready; });
    if (it == q.end()) {
        // Looked at only when nothing is ready: after an unplug the client first collects its
        // ended transfers and then gets ENODEV.
        const bool gone = !p->current(client);
        lock.unlock();
        umockdev_ioctl_client_complete(client, -1, gone ? ENODEV : EAGAIN);
        return;
    }
    Urb *u = *it;
    // Taken out while the lock is held, so that onVanished() cannot free the same transfer again.
    q.erase(it);
    auto *urb = reinterpret_cast<usbdevfs_urb *>(u->urb->data);
    urb->status = u->status;
    urb->actual_length = u->actual;
    // Data goes behind the 8 setup bytes and is limited to what the buffer holds.
    if (!u->inData.isEmpty())
        memcpy(u->buf->data + 8, u->inData.constData(),
               std::min<size_t>(u->inData.size(), size_t(u->buf->data_len - 8)));
    GError *err = nullptr;
    UMockdevIoctlData *slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), &err);
    if (slot)
        umockdev_ioctl_data_set_ptr(slot, 0, u->urb);
    g_clear_error(&err);
    // If this was the last finished transfer, the FIFO is filled again and poll goes quiet.
    p->updateFifo();
    lock.unlock();
    umockdev_ioctl_client_complete(client, slot ? 0 : -1, slot ? 0 : EFAULT);
    // The reply slot refers to the URB's data, so the references are dropped only after the call
    // has been answered.
    p->dropUrb(u);
}

// Cancels a waiting transfer, which then has to be reaped like any other and carries -ENOENT. A
// stalled transfer cancelled this way does not reach the firmware. One that is already finished,
// or an unknown address, gives EINVAL.
void handleDiscard(Unit::Private *p, UMockdevIoctlClient *client, UMockdevIoctlData *arg)
{
    gulong addr = 0;
    // The ioctl argument is itself the URB's address in the client's memory, not a pointer to
    // follow.
    memcpy(&addr, arg->data, std::min<size_t>(sizeof addr, size_t(arg->data_len)));
    std::lock_guard<std::mutex> lock(p->m);
    for (Urb *u : p->queues[client]) {
        if (u->urb->client_addr == addr && !u->ready) {
            if (u->timer) {
                g_source_destroy(u->timer);
                g_source_unref(u->timer);
                u->timer = nullptr;
            }
            u->ready = true;
            u->status = -ENOENT;
            u->actual = 0;
            p->updateFifo();
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL);
}

// Entry point for the node's ioctls. Each path answers the client once and returns TRUE, which
// tells umockdev that the request was handled.
gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer data)
{
    auto *p = static_cast<Unit::Private *>(data);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);

    // Marked on the client object itself: a freed client's address can
    // come round again for a healthy one.
    if (g_object_get_data(G_OBJECT(client), kDeadClient)) {
        // Opening the node worked, but each ioctl on this handle fails, submits included.
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }

    // These come before the check for a live unit, because a client must be able to reap and
    // discard after an unplug. handleSubmit() makes the check itself.
    switch (request) {
    case USBDEVFS_SUBMITURB:
        handleSubmit(p, client, arg);
        return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        handleReap(p, client, arg);
        return TRUE;
    case USBDEVFS_DISCARDURB:
        handleDiscard(p, client, arg);
        return TRUE;
    default:
        break;
    }

    bool live;
    {
        std::lock_guard<std::mutex> lock(p->m);
        live = p->current(client);
    }
    if (!live) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        GError *err = nullptr;
        UMockdevIoctlData *caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(uint32_t), &err);
        g_clear_error(&err);
        if (caps) {
            const uint32_t v = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            memcpy(caps->data, &v, sizeof v);
        }
        umockdev_ioctl_client_complete(client, caps ? 0 : -1, caps ? 0 : EFAULT);
        return TRUE;
    }
    // Claims are not tracked: they succeed for each live client, even for two at the same time.
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        // Means that no kernel driver is bound to the interface, so there is nothing to detach.
        umockdev_ioctl_client_complete(client, -1, ENODATA);
        return TRUE;
    default:
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return TRUE;
    }
}

// Notes which node the client opened and, if a dead open is due, marks the client. A dead client
// still counts in clients, so waitForClients() sees it.
void onConnected(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer data)
{
    auto *p = static_cast<Unit::Private *>(data);
    std::lock_guard<std::mutex> lock(p->m);
    const QString node = QString::fromUtf8(umockdev_ioctl_client_get_devnode(client));
    p->clientNode[client] = node;
    if (node == p->devPath) {
        p->clients++;
        if (p->deadOpensN > 0) {
            p->deadOpensN--;
            g_object_set_data(G_OBJECT(client), kDeadClient, GINT_TO_POINTER(1));
        }
    }
}

void onVanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer data)
{
    auto *p = static_cast<Unit::Private *>(data);
    std::lock_guard<std::mutex> lock(p->m);
    auto it = p->clientNode.find(client);
    if (it != p->clientNode.end()) {
        // finishUnplug() and plug() set the count to zero while old handles may still be open, so
        // closing one of those must not count down for the new node or go below zero.
        if (it->second == p->devPath && p->clients > 0)
            p->clients--;
        p->clientNode.erase(it);
    }
    auto q = p->queues.find(client);
    if (q != p->queues.end()) {
        // The client can no longer reap these, so finished and waiting transfers are both freed.
        for (Urb *u : q->second)
            p->dropUrb(u);
        p->queues.erase(q);
    }
    p->updateFifo();
}

// Second half of an unplug: removes device and node from the testbed. Callers have already cleared
// plugged and ended the waiting transfers. The lock must not be held, as it is taken here and
// released before umockdev is called.
void finishUnplug(Unit::Private *p)
{
    QString sys, node;
    {
        std::lock_guard<std::mutex> lock(p->m);
        if (p->deferredUnplug) { // done here and now instead
            g_source_remove(p->deferredUnplug);
            p->deferredUnplug = 0;
        }
        sys = p->sysPath;
        // Whoever comes first takes the path and does the work; later calls find it empty and
        // return.
        if (sys.isEmpty())
            return;
        p->sysPath.clear();
        node = p->devPath;
        if (p->refuseTimer) {
            g_source_remove(p->refuseTimer);
            p->refuseTimer = 0;
        }
        // During a refused-open spell a folder stands in the node's place and the FIFO lies beside
        // it, so both are cleared away.
        if (!p->heldNode.isEmpty()) {
            rmdir((p->bed->rootDir() + node).toLocal8Bit().constData());
            unlink(p->heldNode.toLocal8Bit().constData());
            p->heldNode.clear();
        }
        p->clients = 0;
        if (p->fifoFd >= 0) {
            // Let every holder of the node wake up and find it gone.
            char buf[4096];
            // An emptied FIFO is writable, which wakes clients that wait in poll.
            while (read(p->fifoFd, buf, sizeof buf) > 0) {
            }
            close(p->fifoFd);
            p->fifoFd = -1;
        }
    }
    UMockdevTestbed *tb = p->bed->d->tb;
    // Sent while the device still exists, since the event is about an entry in the testbed's
    // sysfs.
    umockdev_testbed_uevent(tb, sys.toUtf8().constData(), "remove");
    umockdev_testbed_remove_device(tb, sys.toUtf8().constData());
    // The node is the unit's own FIFO, not umockdev's: it goes here.
    unlink((p->bed->rootDir() + node).toLocal8Bit().constData());
}

} // namespace

// ---------------------------------------------------------------------------

Unit::Unit(Testbed *bed, int index, const UnitOptions &opts) : d(new Private(opts))
{
    d->bed = bed;
    d->index = index;
    d->handler = umockdev_ioctl_base_new();
    // The callbacks get the Private itself, so it must stay at this address until the destructor
    // disconnects them.
    g_signal_connect(d->handler, "handle-ioctl", G_CALLBACK(onIoctl), d.get());
    g_signal_connect(d->handler, "client-connected", G_CALLBACK(onConnected), d.get());
    g_signal_connect(d->handler, "client-vanished", G_CALLBACK(onVanished), d.get());
}

// unplug() needs the testbed, so ~Testbed() deletes its units before it lets go of umockdev's
// object.
Unit::~Unit()
{
    unplug();
    // The handler stays attached to the testbed, which outlives nothing here;
    // disconnect so a late ioctl never reaches freed memory.
    g_signal_handlers_disconnect_by_data(d->handler, d.get());
}

// Gives the unit a new device number, resets its state, attaches the ioctl handler, makes the FIFO
// and only then adds the device. A unit that is already plugged in is left as it is, with its
// faults and counters.
void Unit::plug()
{
    auto bed = [this] { return d->bed; };
    Testbed::Private *bp = d->bed->d.get();
    bool pending;
    {
        std::lock_guard<std::mutex> lock(d->m);
        if (d->plugged)
            return;
        pending = !d->sysPath.isEmpty();
    }
    if (pending) // an unplug begun mid-transfer is not finished yet
        finishUnplug(d.get());
    int devnum;
    bool reused;
    {
        // The next number no plugged unit holds, as the kernel hands them out.
        // (Unit locks are never taken under the testbed lock.)
        std::vector<Unit *> units;
        {
            std::lock_guard<std::mutex> lock(bp->m);
            units = bp->units;
        }
        std::set<int> taken;
        for (Unit *u : units)
            if (u != this && u->isPlugged())
                taken.insert(u->deviceNumber());
        std::lock_guard<std::mutex> lock(bp->m);
        // Skips numbers of plugged units and wraps after the last: if nextDevnum is 127, this
        // plug-in gets 127 and the next one tries 2.
        do {
            devnum = bp->nextDevnum;
            bp->nextDevnum = bp->nextDevnum >= 127 ? 2 : bp->nextDevnum + 1;
        } while (taken.count(devnum));
        // The path had a handler in an earlier plug-in, perhaps of another unit, which must be
        // detached before the new one is attached.
        reused = bp->attached.count(QStringLiteral("/dev/bus/usb/001/%1").arg(devnum, 3, 10, QLatin1Char('0'))) > 0;
    }
    const int port = portNumber();
    const QString sys = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/1-%1").arg(port);
    const QString node = QStringLiteral("/dev/bus/usb/001/%1").arg(devnum, 3, 10, QLatin1Char('0'));
    const QString vid = QStringLiteral("%1").arg(Testbed::vendorId(), 4, 16, QLatin1Char('0'));
    const QString pid = QStringLiteral("%1").arg(Testbed::productId(), 4, 16, QLatin1Char('0'));
    // No "N:" line: umockdev would write its own plain node over the FIFO
    // made below. The node is ours, made before the device is announced.
    QString rec;
    // Device records name the path without its "/sys" prefix, which is 4 characters long.
    rec += QStringLiteral("P: %1\n").arg(sys.mid(4));
    rec += QStringLiteral("E: DEVNAME=%1\n").arg(node);
    rec += QStringLiteral("E: DEVTYPE=usb_device\n");
    rec += QStringLiteral("E: DRIVER=usb\n");
    rec += QStringLiteral("E: PRODUCT=%1/%2/100\n").arg(Testbed::vendorId(), 0, 16).arg(Testbed::productId(), 0, 16);
    rec += QStringLiteral("E: SUBSYSTEM=usb\n");
    rec += QStringLiteral("E: BUSNUM=001\n");
    rec += QStringLiteral("E: DEVNUM=%1\n").arg(devnum, 3, 10, QLatin1Char('0'));
    rec += QStringLiteral("E: MAJOR=189\n");
    // Linux counts minors from 0 on the first bus, so device 5 has minor 4.
    rec += QStringLiteral("E: MINOR=%1\n").arg(devnum - 1);
    rec += QStringLiteral("A: busnum=1\n");
    rec += QStringLiteral("A: devnum=%1\n").arg(devnum);
    rec += QStringLiteral("A: speed=480\n");
    rec += QStringLiteral("A: bConfigurationValue=1\n");
    rec += QStringLiteral("A: bNumConfigurations=1\n");
    rec += QStringLiteral("A: idVendor=%1\n").arg(vid);
    rec += QStringLiteral("A: idProduct=%1\n").arg(pid);
    rec += QStringLiteral("A: product=Mox-Tessor\n");
    rec += QStringLiteral("H: descriptors=%1\n").arg(QString::fromLatin1(descriptors().toHex()));

    {
        // Old handles fail current() from here on if the path has changed, and the counters start
        // at zero for the new node.
        std::lock_guard<std::mutex> lock(d->m);
        d->fw.reset();
        d->resetFaults();
        d->devnum = devnum;
        d->devPath = node;
        d->sysPath = sys;
        d->transfers = 0;
        d->clients = 0;
    }

    // Everything that answers on the node is in place before the device is
    // added, since adding it announces it ("add" uevent): a product that
    // opens the node at once must never get one nobody answers on.
    GError *err = nullptr;
    UMockdevTestbed *tb = bp->tb;
    if (reused)
        umockdev_testbed_detach_ioctl(tb, node.toUtf8().constData(), nullptr);
    if (!umockdev_testbed_attach_ioctl(tb, node.toUtf8().constData(), d->handler, &err)) {
        fprintf(stderr, "unitsim: cannot attach unit %d: %s\n", d->index, err ? err->message : "?");
        g_clear_error(&err);
        std::lock_guard<std::mutex> lock(bp->m);
        // Nothing is attached to the path now, so a later plug-in must not try to detach it.
        bp->attached.erase(node);
    } else {
        std::lock_guard<std::mutex> lock(bp->m);
        bp->attached.insert(node);
    }
    // umockdev's node would be a plain file, always ready for poll; a FIFO
    // lets poll report POLLOUT only while a URB is reapable, so the
    // product's event handling idles as it does on real hardware.
    const QByteArray fifo = (bed()->rootDir() + node).toLocal8Bit();
    int fd = -1;
    const QByteArray dir = fifo.left(fifo.lastIndexOf('/'));
    g_mkdir_with_parents(dir.constData(), 0755);
    // A node left from earlier use of the number would make mkfifo() fail.
    unlink(fifo.constData());
    if (mkfifo(fifo.constData(), 0666) == 0)
        fd = open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Without a FIFO the plug-in goes on with fifoFd at -1, and updateFifo() does nothing.
    // Otherwise the pipe is shrunk, so that filling it takes little writing.
    if (fd < 0)
        fprintf(stderr, "unitsim: no FIFO for %s: %s\n", fifo.constData(), strerror(errno));
    else
        fcntl(fd, F_SETPIPE_SZ, 4096);
    {
        std::lock_guard<std::mutex> lock(d->m);
        d->fifoFd = fd;
        // A new pipe is empty and therefore writable; this brings it in line with the queues
        // before anyone can poll it.
        d->updateFifo();
        d->plugged = true;
        if (d->refuseOpensMs > 0 && fd >= 0) {
            // A folder in the node's place: it is there, but opening it
            // fails (EISDIR, an I/O error to libusb; a missing node would
            // count as the unit gone). The FIFO is moved aside, not
            // removed, and comes back as it is.
            d->heldNode = QString::fromLocal8Bit(fifo) + QStringLiteral(".held");
            if (rename(fifo.constData(), d->heldNode.toLocal8Bit().constData()) == 0 &&
                mkdir(fifo.constData(), 0755) == 0)
                d->refuseTimer = g_timeout_add(guint(d->refuseOpensMs), onOpensAllowed, d.get());
            else
                d->heldNode.clear();
            // Holds for one plug-in; the next one opens normally unless refuseOpens() is called
            // again.
            d->refuseOpensMs = 0;
        }
    }
    if (!umockdev_testbed_add_from_string(tb, rec.toUtf8().constData(), &err)) {
        fprintf(stderr, "unitsim: cannot add unit %d: %s\n", d->index, err ? err->message : "?");
        g_clear_error(&err);
        std::lock_guard<std::mutex> lock(d->m);
        // Undoes the plug-in. The empty sysPath keeps finishUnplug() from removing a device that
        // was not added.
        d->plugged = false;
        d->sysPath.clear();
        if (d->fifoFd >= 0) {
            close(d->fifoFd);
            d->fifoFd = -1;
        }
        unlink(fifo.constData());
    }
}

// Ends the waiting transfers under the lock, then removes the device without it. Calling it on an
// absent unit does no harm, and it also completes an unplug that still waits for its idle source.
void Unit::unplug()
{
    {
        std::lock_guard<std::mutex> lock(d->m);
        d->plugged = false;
        d->shutdownPending();
    }
    finishUnplug(d.get());
}

bool Unit::isPlugged() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->plugged;
}

int Unit::index() const { return d->index; }
int Unit::busNumber() const { return 1; }
// Ports count from 1, so unit 0 sits on port 1 and its registryName() is "usb 1-1".
int Unit::portNumber() const { return d->index + 1; }

// Keeps the last number after an unplug, so plug() asks isPlugged() before it treats the number as
// taken.
int Unit::deviceNumber() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->devnum;
}

QString Unit::registryName() const
{
    return QStringLiteral("usb 1-%1").arg(portNumber());
}

QString Unit::devNode() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->devPath;
}

// Counts handles on the current node; those left from before an unplug are not included.
int Unit::openClients() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->clients;
}

// Checks about once a millisecond until n handles are open or the time is up. The count is looked
// at first, so a timeout of 0 still succeeds if enough clients are there.
bool Unit::waitForClients(int n, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (openClients() < n) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // The client being waited for may live on this same thread, so its events must keep
        // running: through Qt on the application's thread, through GLib's default context
        // elsewhere.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        else
            g_main_context_iteration(nullptr, FALSE);
        QThread::msleep(1);
    }
    return true;
}

MixerState Unit::mixer() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->fw.mixer;
}

UnitOptions Unit::options() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->fw.options;
}

// Replaces the firmware's options as a whole. The plugged field has no effect here, since
// addUnit() is what acts on it.
void Unit::setOptions(const UnitOptions &opts)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.options = opts;
}

// Numbers count from 1: group 4, number 16 goes to levels[0][15]. Other groups and numbers out of
// range are ignored.
void Unit::setLevel(int group, int number, uint16_t level)
{
    std::lock_guard<std::mutex> lock(d->m);
    if (group == 4 && number >= 1 && number <= 16)
        d->fw.levels[0][number - 1] = level;
    else if (group == 2 && number >= 1 && number <= 2)
        d->fw.levels[1][number - 1] = level;
}

void Unit::setGainReduction(int input, uint16_t level)
{
    std::lock_guard<std::mutex> lock(d->m);
    if (input >= 1 && input <= 16)
        d->fw.gainReduction[input - 1] = level;
}

void Unit::setRecordsPerMessage(int n)
{
    std::lock_guard<std::mutex> lock(d->m);
    // Keeps the value from 1 to 6: 0 becomes 1 and 9 becomes 6.
    d->fw.options.recordsPerMessage = std::max(1, std::min(6, n));
}

void Unit::setExtraRecords(int n)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.extraRecords = std::max(0, n);
}

void Unit::setGainReductionListAll(bool all)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.grListAll = all;
}

// Sets the count anew rather than adding to it, so 0 cancels what is left. The status is a
// negative errno, as the client will find it in its URB.
void Unit::failNext(int n, int urbStatus)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->failN = n;
    d->failStatus = urbStatus;
}

void Unit::stallNext(int n, int ms)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->stallN = n;
    d->stallMs = ms;
}

// Kept by the firmware model, not the transfer layer: failNext() ends transfers with an error,
// whereas here they still go through process().
void Unit::busyPolls(int n)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.busyPolls = n;
}

void Unit::setNoReadyItem(bool on)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.noReadyItem = on;
}

void Unit::shortReplies(int n, int bytes)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->shortN = n;
    d->shortBytes = bytes;
}

// Messages queue up behind each other, unlike pushDebugText(), which replaces the text still
// waiting.
void Unit::queueRawReply(const QByteArray &message)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.rawReplies.push_back(message);
}

void Unit::pushDebugText(const QByteArray &text)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.pendingDebugText = text;
}

void Unit::unplugAfter(int n)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->unplugAfterN = n;
}

// Applies to the next clients that connect to the unit's node. A plug-in does not clear it, so it
// can be set while the unit is absent.
void Unit::deadOpens(int n)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->deadOpensN = std::max(0, n);
}

// Takes effect at the next plug(); a unit that is plugged in now stays open to clients until then.
void Unit::refuseOpens(int ms)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->refuseOpensMs = std::max(0, ms);
}

void Unit::setUploadPolicy(const UploadPolicy &policy)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->fw.uploadPolicy = policy;
}

// Returns a copy, because umockdev's thread may add entries at any time.
std::vector<LogEntry> Unit::log() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->log;
}

void Unit::clearLog()
{
    std::lock_guard<std::mutex> lock(d->m);
    d->log.clear();
}

// Payloads of the OUT messages still in the log, oldest first. Those dropped at kLogCap or by
// clearLog() are missing.
std::vector<QByteArray> Unit::outMessages() const
{
    std::lock_guard<std::mutex> lock(d->m);
    std::vector<QByteArray> out;
    for (const LogEntry &e : d->log)
        if (!e.in && e.request == kRequestOut)
            out.push_back(e.bytes);
    return out;
}

int Unit::transfers() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return d->transfers;
}

// ---------------------------------------------------------------------------

Testbed::Testbed(int units, const UnitOptions &opts) : d(new Private)
{
    // Without the preload, programs would look at the machine's real /sys and /dev instead of the
    // testbed.
    if (!inMockEnvironment()) {
        fprintf(stderr, "unitsim: this process must run under LD_PRELOAD=libumockdev-preload.so.0\n");
        abort();
    }
    if (g_instance) {
        fprintf(stderr, "unitsim: only one testbed per process\n");
        abort();
    }
    d->tb = umockdev_testbed_new();
    g_instance = this;
    for (int i = 0; i < units; ++i)
        addUnit(opts);
}

Testbed::~Testbed()
{
    std::vector<Unit *> units;
    {
        std::lock_guard<std::mutex> lock(d->m);
        // The list is emptied under the lock and the units are deleted outside it, because their
        // destructor takes unit locks.
        units.swap(d->units);
    }
    for (Unit *u : units)
        delete u;
    // Closed after the units are gone, since their transfers write to it.
    if (d->logFile)
        fclose(d->logFile);
    g_instance = nullptr;
    // Stops umockdev's thread and removes the testbed's folder under /tmp.
    g_object_unref(d->tb);
}

Testbed *Testbed::instance() { return g_instance; }

// The testbed owns the unit, and the reference stays valid until the testbed is destroyed, however
// many units follow. The index is the unit's place in the list and settles its port.
Unit &Testbed::addUnit(const UnitOptions &opts)
{
    Unit *u;
    {
        std::lock_guard<std::mutex> lock(d->m);
        u = new Unit(this, int(d->units.size()), opts);
        d->units.push_back(u);
    }
    // Done after the lock is released, because plug() takes it again.
    if (opts.plugged)
        u->plug();
    return *u;
}

Unit &Testbed::unit(int index)
{
    std::lock_guard<std::mutex> lock(d->m);
    // at() throws for an index out of range; a negative one turns into a huge size_t and throws as
    // well.
    return *d->units.at(size_t(index));
}

int Testbed::unitCount() const
{
    std::lock_guard<std::mutex> lock(d->m);
    return int(d->units.size());
}

// Closes the file in use and starts the new one empty. If it cannot be opened, logging to a file
// stops and false is returned.
bool Testbed::setLogFile(const QString &path)
{
    std::lock_guard<std::mutex> lock(d->m);
    if (d->logFile)
        fclose(d->logFile);
    d->logFile = fopen(path.toLocal8Bit().constData(), "w");
    return d->logFile != nullptr;
}

// Milliseconds since the testbed was made, by a clock that does not jump. It takes no lock, so
// addLog() can call it while holding the unit's.
int64_t Testbed::elapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now() - d->start).count();
}

// The folder that stands for "/" in the testbed; putting it before a node path gives the real
// file, as plug() does for the FIFO.
QString Testbed::rootDir() const
{
    gchar *r = umockdev_testbed_get_root_dir(d->tb);
    const QString s = QString::fromUtf8(r);
    g_free(r);
    return s;
}

// Replaces the listener; an empty function turns it off. It is called from emitLog() with locks
// held.
void Testbed::setLogListener(std::function<void(const QString &)> listener)
{
    std::lock_guard<std::mutex> lock(d->m);
    d->listener = std::move(listener);
}

uint16_t Testbed::vendorId() { return MOX_USB_VENDOR_ID; }
uint16_t Testbed::productId() { return MOX_USB_PRODUCT_ID; }

} // namespace unitsim
