// USB discovery on libusb. libusb forbids synchronous calls inside a hot-plug
// callback and may report an arrival twice or a removal of a device it never
// reported, so the callback only queues the event; the thread that started
// discovery applies the queue to the slot table. One mutex guards the table:
// every slot change and every vendor request hold it, so a request never
// uses a handle that a removal is closing.
#include "usbdevs.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <libusb.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const char kSource[] = "../moxtest/usbdevs";

// Diagnostic line numbers.
enum : int {
    kLineRemoved = 25,
    kLineNotified = 56,
    kLineOpen = 84,
    kLineLocation = 99,
    kLineAdded = 130,
    kLineAddFailed = 143,
    kLineMatching = 170,
    kLineOut = 235,
    kLineIn = 260,
};

const uint8_t kTypeOut = 0x40; // host to device, vendor, device recipient
const uint8_t kTypeIn = 0xC0;  // device to host, vendor, device recipient

// Well under the device proxy's 2000 ms shutdown wait.
const unsigned int kTransferTimeoutMs = 500;

struct Event {
    libusb_device *device; // referenced
    libusb_hotplug_event what;
};

using Clock = std::chrono::steady_clock;

// A unit can enumerate before it answers (a fast re-plug, firmware still
// starting): its node then opens but every transfer fails with an I/O error,
// or the open itself fails. Such a handle is given up after this long of
// nothing but I/O errors (and at least kDeadFailures of them, so that two
// failures far apart are not taken for a dead handle) and the device is
// opened again.
const Clock::duration kDeadAfter = std::chrono::milliseconds(1000);
const int kDeadFailures = 3;
// Opens are tried this many times, the first at once, then after 100, 200,
// 400 and 800 ms.
const int kOpenAttempts = 5;
const int kFirstRetryMs = 100;
// A unit whose fresh handle fails the same way again is given up after this
// many re-opens without one transfer getting through in between, so a
// broken unit does not come and go for ever.
const int kMaxReopens = 3;

// How the transfers on one slot's handle have been going. Guarded by the
// table mutex, like the slot.
struct SlotHealth {
    bool failing = false;   // every transfer since `since` failed with an I/O error
    Clock::time_point since;
    int failures = 0;
    bool dead = false;      // due to be opened again by the owner thread
    bool reopened = false;  // opened again; not yet seen by a presence look-up
    int reopens = 0;        // re-opens with no transfer through since
};

// A device waiting to be opened (again).
struct PendingOpen {
    libusb_device *device = nullptr; // referenced
    int attempts = 0;
    Clock::time_point due;
    bool held = false;  // was in a slot: announced, and announced as removed if it goes
    int reopens = 0;
    int preferred = -1; // the slot it had
    char name[64] = {};
};

// Discovery state of one table. Never freed: a late hot-plug callback may
// still point at it.
struct Discovery {
    usbdevs_t *table = nullptr;
    std::thread::id owner; // the thread that applies events
    libusb_hotplug_callback_handle callback = 0;
    bool released = false;
    std::mutex queue_mutex;
    std::deque<Event> queue;
    SlotHealth health[USBDEVS_MAX_DEVS]; // under the table mutex
    std::vector<PendingOpen> pending;     // the owner thread's only
};

// Discovery starts during static initialisation, possibly before this file's
// own dynamic initialisers have run: everything here is either constant-
// initialised or built on first use (and never destroyed, since the tables
// live until exit).
std::mutex g_table_mutex; // every slot of every table
libusb_context *g_context = nullptr;
int g_wake_fd = -1; // written by the callback so the owner thread wakes up

struct Registry {
    std::mutex mutex;
    std::vector<Discovery *> discoveries;
    QPointer<QObject> notifiers; // child of the application object
    QPointer<QTimer> retry;      // wakes the owner thread for a due open
};

Registry &registry()
{
    static Registry *r = new Registry;
    return *r;
}

void print_line(int line, const char *text)
{
    printf("%s:%d:%s", kSource, line, text);
    fflush(stdout);
}

void print_error(int line)
{
    printf("%s:%d:ERROR\n", kSource, line);
    fflush(stdout);
}

void print_error_code(int line, unsigned int code)
{
    printf("%s:%d:ERROR %#x\n", kSource, line, code);
    fflush(stdout);
}

void print_name(const char *name)
{
    fprintf(stderr, "%s\n", name ? name : "");
    fflush(stderr);
}

Discovery *discovery_of(usbdevs_t *table)
{
    return table ? static_cast<Discovery *>(table->notification_port) : nullptr;
}

// Wakes the thread that applies events to the table (its event loop
// watches this descriptor).
void wake_owner()
{
    if (g_wake_fd >= 0) {
        const uint64_t one = 1;
        ssize_t ignored = write(g_wake_fd, &one, sizeof one);
        (void)ignored;
    }
}

int LIBUSB_CALL on_hotplug(libusb_context *, libusb_device *device, libusb_hotplug_event what,
                           void *user_data)
{
    auto *d = static_cast<Discovery *>(user_data);
    {
        std::lock_guard<std::mutex> lock(d->queue_mutex);
        if (d->released)
            return 1; // deregisters
        d->queue.push_back({libusb_ref_device(device), what});
    }
    wake_owner();
    return 0;
}

// Applies the queues of every table owned by the calling thread.
void apply_owned()
{
    std::vector<Discovery *> owned;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        for (Discovery *d : registry().discoveries)
            if (d->owner == std::this_thread::get_id() && !d->released)
                owned.push_back(d);
    }
    for (Discovery *d : owned)
        usbdevs_added(d->table);
}

void drain_wake_fd()
{
    if (g_wake_fd < 0)
        return;
    uint64_t count;
    while (read(g_wake_fd, &count, sizeof count) > 0) {
    }
}

// Watches libusb's readable descriptors (hot-plug monitor wake-ups, timers)
// and our own wake-up from the event loop of the application thread. The
// device descriptors need no watching: every transfer is synchronous and
// reaps its own completion.
void arm_notifiers()
{
    QCoreApplication *app = QCoreApplication::instance();
    QPointer<QObject> &notifiers = registry().notifiers;
    if (!app || QThread::currentThread() != app->thread() || !g_context || notifiers)
        return;
    notifiers = new QObject(app);
    std::vector<int> fds;
    if (const libusb_pollfd **list = libusb_get_pollfds(g_context)) {
        for (const libusb_pollfd **p = list; *p; ++p)
            if ((*p)->events & POLLIN)
                fds.push_back((*p)->fd);
        libusb_free_pollfds(list);
    }
    if (g_wake_fd >= 0)
        fds.push_back(g_wake_fd);
    for (int fd : fds) {
        auto *n = new QSocketNotifier(fd, QSocketNotifier::Read, notifiers.data());
        QObject::connect(n, &QSocketNotifier::activated, notifiers.data(),
                         [] { usbdevs_refresh(); });
    }
    auto *retry = new QTimer(notifiers.data());
    retry->setSingleShot(true);
    QObject::connect(retry, &QTimer::timeout, notifiers.data(), [] { usbdevs_refresh(); });
    registry().retry = retry;
    // Events may have queued before the application object existed.
    usbdevs_refresh();
}

bool start_libusb()
{
    if (g_context)
        return true;
    if (libusb_init(&g_context) != LIBUSB_SUCCESS) {
        g_context = nullptr;
        return false;
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
        libusb_exit(g_context);
        g_context = nullptr;
        return false;
    }
    g_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Runs now if the application object exists, and in the constructor of
    // every later one (the panel starts discovery during static
    // initialisation, before there is an event loop to watch with).
    qAddPreRoutine(arm_notifiers);
    return true;
}

// "usb <bus>-<port>.<port>..." and the location word.
void describe(libusb_device *device, char *name, size_t size, uint32_t *location, bool *ok)
{
    uint8_t ports[8];
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    const int bus = libusb_get_bus_number(device);
    int used = snprintf(name, size, "usb %d-", bus);
    *location = uint32_t(bus & 0xff) << 24;
    *ok = n > 0;
    if (n <= 0) {
        snprintf(name + used, size - size_t(used), "%d", libusb_get_device_address(device));
        return;
    }
    for (int i = 0; i < n && used < int(size); ++i) {
        used += snprintf(name + used, size - size_t(used), i ? ".%d" : "%d", ports[i]);
        if (i < 6)
            *location |= uint32_t(ports[i] & 0xf) << (20 - 4 * i);
    }
}

usbdevs_dev_t *slot_of_device(usbdevs_t *table, libusb_device *device)
{
    for (usbdevs_dev_t &slot : table->devs)
        if (slot.interface && slot.notification == device)
            return &slot;
    return nullptr;
}

// The health record of a slot; null for a slot of no started table. Table
// mutex held.
SlotHealth *health_of(usbdevs_dev_t *dev)
{
    Discovery *d = dev ? discovery_of(dev->table) : nullptr;
    if (!d || dev < dev->table->devs || dev >= dev->table->devs + USBDEVS_MAX_DEVS)
        return nullptr;
    return &d->health[dev - dev->table->devs];
}

// Books one transfer's outcome on its slot (table mutex held). Only I/O
// errors count against a handle: a stall or a timeout is the unit answering,
// or busy, not a handle nobody answers on.
void note_transfer(usbdevs_dev_t *dev, int result)
{
    SlotHealth *h = health_of(dev);
    if (!h)
        return;
    if (result != LIBUSB_ERROR_IO) {
        h->failing = false;
        h->failures = 0;
        if (result >= 0)
            h->reopens = 0;
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!h->failing) {
        h->failing = true;
        h->since = now;
        h->failures = 0;
    }
    h->failures++;
    if (!h->dead && h->reopens < kMaxReopens && h->failures >= kDeadFailures &&
        now - h->since >= kDeadAfter) {
        h->dead = true;
        wake_owner(); // the owner thread closes and reopens it
    }
}

// A note on standard error beside the registry names; standard output keeps
// its defined lines.
void print_note(const char *name, const char *what)
{
    fprintf(stderr, "%s: %s\n", name, what);
    fflush(stderr);
}

PendingOpen *pending_of(Discovery *d, libusb_device *device)
{
    for (PendingOpen &p : d->pending)
        if (p.device == device)
            return &p;
    return nullptr;
}

// Closes the handles found dead, keeping their devices for opening again.
// Owner thread.
void close_dead(Discovery *d)
{
    usbdevs_t *table = d->table;
    for (int i = 0; i < USBDEVS_MAX_DEVS; ++i) {
        usbdevs_dev_t &slot = table->devs[i];
        PendingOpen p;
        libusb_device_handle *handle;
        {
            std::lock_guard<std::mutex> lock(g_table_mutex);
            SlotHealth &h = d->health[i];
            if (!slot.interface || !h.dead)
                continue;
            handle = slot.interface;
            p.device = slot.notification;
            p.held = true;
            p.reopens = h.reopens + 1;
            p.preferred = i;
            p.due = Clock::now();
            snprintf(p.name, sizeof p.name, "%s", slot.name ? slot.name : "");
            free(slot.name);
            slot.name = nullptr;
            slot.interface = nullptr;
            slot.notification = nullptr;
            slot.location = 0;
            h = SlotHealth();
        }
        // No request can be using the handle: they hold the table mutex.
        libusb_close(handle);
        print_note(p.name, "every transfer failed for a second; opening the unit again");
        d->pending.push_back(p);
    }
}

// Fills a free slot, the preferred one if it is free, with an opened device.
// False when no slot is free. Owner thread.
bool fill_slot(Discovery *d, const PendingOpen &p, libusb_device_handle *handle)
{
    usbdevs_t *table = d->table;
    char name[64];
    uint32_t location = 0;
    bool located = false;
    describe(p.device, name, sizeof name, &location, &located);
    std::lock_guard<std::mutex> lock(g_table_mutex);
    usbdevs_dev_t *slot = nullptr;
    if (p.preferred >= 0 && !table->devs[p.preferred].interface)
        slot = &table->devs[p.preferred];
    for (int i = 0; !slot && i < USBDEVS_MAX_DEVS; ++i)
        if (!table->devs[i].interface)
            slot = &table->devs[i];
    if (!slot)
        return false;
    SlotHealth &h = d->health[slot - table->devs];
    h = SlotHealth();
    h.reopens = p.reopens;
    // What was sent to the dead handle never arrived: the layers above must
    // see this as a new arrival of the unit.
    h.reopened = p.held;
    slot->table = table;
    slot->name = strdup(name);
    slot->location = location;
    slot->notification = libusb_ref_device(p.device);
    slot->interface = handle; // last: the slot is occupied from here
    return true;
}

// Tries the opens that are due, and arms the retry timer for the next one.
// Owner thread.
void open_pending(Discovery *d)
{
    const Clock::time_point now = Clock::now();

    for (size_t k = 0; k < d->pending.size();) {
        PendingOpen &p = d->pending[k];
        if (p.due > now) {
            ++k;
            continue;
        }
        libusb_device_handle *handle = nullptr;
        const int r = libusb_open(p.device, &handle);
        bool done = false;
        if (r == LIBUSB_SUCCESS && handle) {
            if (fill_slot(d, p, handle)) {
                print_note(p.name, p.held ? "opened again" : "opened");
            } else {
                libusb_close(handle);
                print_note(p.name, "opened again, but no slot is free; ignored");
            }
            done = true;
        } else if (++p.attempts >= kOpenAttempts) {
            print_note(p.name, "cannot be opened; unplug it and plug it in again");
            if (p.held) { // it was in a slot: it is gone now
                print_line(kLineRemoved, "removed\n");
                print_name(p.name);
            }
            done = true;
        } else {
            p.due = now + std::chrono::milliseconds(kFirstRetryMs << (p.attempts - 1));
        }
        if (done) {
            libusb_unref_device(p.device);
            d->pending.erase(d->pending.begin() + long(k));
        } else {
            ++k;
        }
    }
    if (d->pending.empty())
        return;
    Clock::time_point next = d->pending.front().due;
    for (const PendingOpen &p : d->pending)
        next = std::min(next, p.due);
    QTimer *retry = registry().retry.data();
    if (retry && QThread::currentThread() == retry->thread()) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        retry->start(int(std::max<long long>(1, ms)));
    }
}

} // namespace

t_err_t usbdevs_init(usbdevs_t *table)
{
    memset(table, 0, sizeof *table);
    if (!start_libusb()) {
        print_error(kLineMatching);
        return T_ERR_OK;
    }
    auto *d = new Discovery;
    d->table = table;
    d->owner = std::this_thread::get_id();
    table->notification_port = d;
    table->run_loop = d;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        registry().discoveries.push_back(d);
    }
    // ENUMERATE reports the units already present right here, into the queue.
    const int r = libusb_hotplug_register_callback(
        g_context, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
        LIBUSB_HOTPLUG_ENUMERATE, MOX_USB_VENDOR_ID, MOX_USB_PRODUCT_ID,
        LIBUSB_HOTPLUG_MATCH_ANY, on_hotplug, d, &d->callback);
    if (r != LIBUSB_SUCCESS) {
        print_error(kLineMatching);
        d->released = true;
        return T_ERR_OK;
    }
    table->arrival_iterator = d->callback;
    arm_notifiers();
    usbdevs_added(table);
    return T_ERR_OK;
}

t_err_t usbdevs_added(usbdevs_t *table)
{
    Discovery *d = discovery_of(table);
    if (!d || d->owner != std::this_thread::get_id())
        return T_ERR_OK;
    for (;;) {
        Event e;
        {
            std::lock_guard<std::mutex> lock(d->queue_mutex);
            if (d->queue.empty() || d->released)
                break;
            e = d->queue.front();
            d->queue.pop_front();
        }
        usbdevs_dev_t *known;
        {
            std::lock_guard<std::mutex> lock(g_table_mutex);
            known = slot_of_device(table, e.device);
        }
        PendingOpen *waiting = pending_of(d, e.device);
        if (e.what == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) {
            // A second report of a device already held, or waiting to be
            // opened, changes nothing.
            if (!known && !waiting) {
                print_line(kLineAdded, "Device added\n");
                usbdevs_dev_t *free_slot = nullptr;
                {
                    std::lock_guard<std::mutex> lock(g_table_mutex);
                    for (usbdevs_dev_t &slot : table->devs)
                        if (!slot.interface) {
                            free_slot = &slot;
                            break;
                        }
                }
                // No free slot: announced and ignored.
                if (free_slot) {
                    free_slot->table = table;
                    if (usbdevs_dev_added(free_slot, e.device) != T_ERR_OK) {
                        print_error_code(kLineAddFailed, T_ERR_FAIL);
                        // Tried again, backing off: the node may not be
                        // ready yet.
                        PendingOpen p;
                        p.device = libusb_ref_device(e.device);
                        p.attempts = 1;
                        p.due = Clock::now() + std::chrono::milliseconds(kFirstRetryMs);
                        uint32_t location;
                        bool located;
                        describe(e.device, p.name, sizeof p.name, &location, &located);
                        d->pending.push_back(p);
                    }
                }
            }
        } else if (known) {
            usbdevs_dev_notified(known, e.what);
        } else if (waiting) {
            // Gone before it could be opened again.
            if (waiting->held) {
                print_line(kLineRemoved, "removed\n");
                print_name(waiting->name);
            }
            libusb_unref_device(waiting->device);
            d->pending.erase(d->pending.begin() + (waiting - d->pending.data()));
        }
        // A removal of a device in no slot changes nothing.
        libusb_unref_device(e.device);
    }
    {
        std::lock_guard<std::mutex> lock(d->queue_mutex);
        if (d->released)
            return T_ERR_OK;
    }
    close_dead(d);
    open_pending(d);
    return T_ERR_OK;
}

t_err_t usbdevs_dev_added(usbdevs_dev_t *dev, libusb_device *device)
{
    char name[64];
    uint32_t location = 0;
    bool located = false;
    describe(device, name, sizeof name, &location, &located);
    print_name(name);

    libusb_device_handle *handle = nullptr;
    const int r = libusb_open(device, &handle);
    if (r != LIBUSB_SUCCESS || !handle) {
        print_error_code(kLineOpen, unsigned(r));
        if (r == LIBUSB_ERROR_ACCESS)
            fprintf(stderr, "%s: no access to the device node; install the udev rule "
                            "70-mox-tessor.rules and replug the unit\n", name);
        return T_ERR_FAIL;
    }
    if (!located)
        print_error(kLineLocation);

    std::lock_guard<std::mutex> lock(g_table_mutex);
    if (SlotHealth *h = health_of(dev))
        *h = SlotHealth();
    dev->name = strdup(name);
    dev->location = location;
    dev->notification = libusb_ref_device(device);
    dev->interface = handle; // last: the slot is occupied from here
    return T_ERR_OK;
}

t_err_t usbdevs_dev_notified(usbdevs_dev_t *dev, int event)
{
    if (event != LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) {
        print_error_code(kLineNotified, unsigned(event));
        return T_ERR_OK;
    }
    return usbdevs_dev_terminated(dev);
}

t_err_t usbdevs_dev_terminated(usbdevs_dev_t *dev)
{
    libusb_device_handle *handle;
    libusb_device *device;
    char *name;
    {
        std::lock_guard<std::mutex> lock(g_table_mutex);
        handle = dev->interface;
        device = dev->notification;
        name = dev->name;
        if (SlotHealth *h = health_of(dev))
            *h = SlotHealth();
        dev->interface = nullptr;
        dev->notification = nullptr;
        dev->name = nullptr;
        dev->location = 0;
    }
    if (!handle)
        return T_ERR_OK;
    print_line(kLineRemoved, "removed\n");
    print_name(name);
    free(name);
    // No request can be using the handle: they hold the table mutex for
    // their whole duration and find the slot empty from now on.
    libusb_close(handle);
    if (device)
        libusb_unref_device(device);
    return T_ERR_OK;
}

int usbdevs_dev_exist(usbdevs_dev_t *dev)
{
    std::lock_guard<std::mutex> lock(g_table_mutex);
    return dev->interface == nullptr ? 1 : 0;
}

t_err_t usbdevs_refresh(void)
{
    bool owner = false;
    {
        std::lock_guard<std::mutex> lock(registry().mutex);
        for (Discovery *d : registry().discoveries)
            owner = owner || (d->owner == std::this_thread::get_id() && !d->released);
    }
    if (!owner || !g_context)
        return T_ERR_OK;
    drain_wake_fd();
    timeval zero = {0, 0};
    libusb_handle_events_timeout_completed(g_context, &zero, nullptr);
    apply_owned();
    return T_ERR_OK;
}

int usbdevs_dev_take_reopened(usbdevs_dev_t *dev)
{
    std::lock_guard<std::mutex> lock(g_table_mutex);
    SlotHealth *h = dev && dev->interface ? health_of(dev) : nullptr;
    if (!h || !h->reopened)
        return 0;
    h->reopened = false;
    return 1;
}

t_err_t usbdevs_get_dev(usbdevs_t *table, usbdevs_dev_t **dev, int n)
{
    std::lock_guard<std::mutex> lock(g_table_mutex);
    int seen = 0;
    for (usbdevs_dev_t &slot : table->devs) {
        if (!slot.interface)
            continue;
        if (seen == n) {
            *dev = &slot;
            return T_ERR_OK;
        }
        ++seen;
    }
    return T_ERR_FAIL;
}

void usbdevs_release(usbdevs_t *table)
{
    Discovery *d = discovery_of(table);
    if (!d)
        return;
    {
        std::lock_guard<std::mutex> lock(d->queue_mutex);
        if (d->released)
            return;
        d->released = true;
        for (Event &e : d->queue)
            libusb_unref_device(e.device);
        d->queue.clear();
    }
    for (PendingOpen &p : d->pending)
        libusb_unref_device(p.device);
    d->pending.clear();
    if (g_context)
        libusb_hotplug_deregister_callback(g_context, d->callback);
    std::vector<std::pair<libusb_device_handle *, libusb_device *>> open;
    {
        std::lock_guard<std::mutex> lock(g_table_mutex);
        for (usbdevs_dev_t &slot : table->devs) {
            if (slot.interface)
                open.emplace_back(slot.interface, slot.notification);
            free(slot.name);
            slot.name = nullptr;
            slot.interface = nullptr;
            slot.notification = nullptr;
            slot.location = 0;
        }
        table->notification_port = nullptr;
        table->run_loop = nullptr;
    }
    for (auto &o : open) {
        libusb_close(o.first);
        if (o.second)
            libusb_unref_device(o.second);
    }
}

t_err_t usbdevs_dev_vendor_request_out(usbdevs_dev_t *dev, uint8_t request, uint16_t value,
                                       uint16_t index, uint16_t length, const void *data)
{
    if (!dev)
        return T_ERR_FAIL;
    std::lock_guard<std::mutex> lock(g_table_mutex);
    if (!dev->interface)
        return T_ERR_FAIL;
    // libusb does not write to the buffer of an OUT transfer.
    const int r = libusb_control_transfer(dev->interface, kTypeOut, request, value, index,
                                          static_cast<unsigned char *>(const_cast<void *>(data)),
                                          length, kTransferTimeoutMs);
    note_transfer(dev, r);
    if (r < 0) {
        print_error_code(kLineOut, unsigned(r));
        return T_ERR_FAIL;
    }
    return T_ERR_OK;
}

t_err_t usbdevs_dev_vendor_request_in(usbdevs_dev_t *dev, uint8_t request, uint16_t value,
                                      uint16_t index, uint16_t length, void *data,
                                      uint16_t *transferred)
{
    if (transferred)
        *transferred = 0;
    if (!dev)
        return T_ERR_FAIL;
    std::lock_guard<std::mutex> lock(g_table_mutex);
    if (!dev->interface)
        return T_ERR_FAIL;
    const int r = libusb_control_transfer(dev->interface, kTypeIn, request, value, index,
                                          static_cast<unsigned char *>(data), length,
                                          kTransferTimeoutMs);
    note_transfer(dev, r);
    if (r < 0) {
        print_error_code(kLineIn, unsigned(r));
        return T_ERR_FAIL;
    }
    if (transferred)
        *transferred = uint16_t(r);
    return T_ERR_OK;
}

t_err_t moxctl_group_init(moxctl_group_t *group)
{
    return usbdevs_init(&group->devs);
}

t_err_t moxctl_group_get_init(moxctl_group_t *group)
{
    usbdevs_refresh();
    group->cursor = 0;
    return T_ERR_OK;
}

t_err_t moxctl_group_get_mox(moxctl_group_t *group, moxctl_t *mox)
{
    while (group->cursor <= USBDEVS_MAX_DEVS - 1) {
        usbdevs_dev_t *slot = nullptr;
        const t_err_t r = usbdevs_get_dev(&group->devs, &slot, group->cursor);
        group->cursor++;
        if (r == T_ERR_OK) {
            mox->dev = slot;
            return T_ERR_OK;
        }
    }
    return T_ERR_FAIL;
}
