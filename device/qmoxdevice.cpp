/*
 * Lets callers operate the unit without waiting for it, by passing requests to a worker object on
 * its own thread. A setter compares the new value with its cache entry, then queues a request or,
 * while one of that kind is in flight, marks the entry; the recv_set_ slots send marked entries
 * when a result returns. Reads hand out the last stored answer and ask for a fresh one, so callers
 * poll to see changes. Requests and answers cross as queued signals, which keeps the caches on
 * this object's thread; that thread must run an event loop for answers to arrive.
 */
#include "qmoxdevice.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QMetaType>
#include <QThread>

#include "qmoxdeviceunit.h"

namespace {

// The drain wait is part of this time and is subtracted from it, so kDrainWaitMs must stay the
// smaller one or the unsigned difference wraps. The destructor waits 300 + 1700 + 1000 = 3000 ms
// at worst.
const unsigned long kQuitWaitMs = 2000;
const unsigned long kTerminateWaitMs = 1000;
// Part of the quit wait in which the worker may finish what is queued (the
// last changes before the window closed) before anything is cut short. A
// request takes a few milliseconds plus the 10 ms pause; one that hangs
// ends by its transfer timeout anyway, so this keeps shutdown within that.
const unsigned long kDrainWaitMs = 300;

// Callers index their tables with ch_no - 1 after this test; refusing 0 and anything above 16
// keeps that index within 0..15.
bool isInput(int ch_type, uchar ch_no)
{
    return ch_type == MOXMSG_DATA_CH_INPUT && ch_no >= 1 && ch_no <= 16;
}

// Inputs 1..16, then stereo bus left and right; -1 for anything else.
int inputOrBusIndex(int ch_type, uchar ch_no)
{
    if (isInput(ch_type, ch_no))
        return ch_no - 1;
    // Bus channel 1 gives 16 + 1 - 1 = 16 and channel 2 gives 17, right behind the last input at
    // 15.
    if (ch_type == MOXMSG_DATA_CH_STEREOBUS && ch_no >= 1 && ch_no <= 2)
        return 16 + ch_no - 1;
    return -1;
}

const unsigned long kAppPollMs = 5;

// The proxy is built during static initialisation, before the application
// object exists, and an event loop cannot run without one: the thread holds
// its loop back until the application is there. Requests queued meanwhile
// wait in the worker's event queue.
class DeviceThread : public QThread
{
protected:
    void run() override
    {
        // The interruption test on each pass lets a proxy that is destroyed before any application
        // exists end this thread within about one poll interval. That return skips exec, so
        // requests queued by then are not carried out.
        while (!QCoreApplication::instance()) {
            if (isInterruptionRequested())
                return;
            msleep(kAppPollMs);
        }
        exec();
    }
};

} // namespace

QMoxDevice::QMoxDevice(QObject *parent)
    : QObject(parent), worker(new QMoxDeviceUnit(nullptr)), thread(new DeviceThread())
{
    // The worker is constructed above, on this thread: discovery and the
    // start-up identity reads have run by now.
    qRegisterMetaType<uint16_t>("uint16_t");

    // moveToThread refuses an object that has a parent, which is why the worker is built with a
    // null one. From here on its slots run in the thread's event loop.
    worker->moveToThread(thread.get());
    thread->start(QThread::InheritPriority);

    // connect needs a plain pointer; ownership stays with the member. The default connection type
    // is resolved at each emit, and as sender and receiver live on different threads, calls are
    // queued in both directions.
    QMoxDeviceUnit *w = worker.get();
    connect(this, &QMoxDevice::sig_deselect, w, &QMoxDeviceUnit::deselect);
    connect(w, &QMoxDeviceUnit::ret_deselect, this, &QMoxDevice::recv_deselect);
    connect(this, &QMoxDevice::sig_is_selected, w, &QMoxDeviceUnit::is_selected);
    connect(w, &QMoxDeviceUnit::ret_is_selected, this, &QMoxDevice::recv_is_selected);
    connect(this, &QMoxDevice::sig_get_version, w, &QMoxDeviceUnit::get_version);
    connect(this, &QMoxDevice::sig_get_build, w, &QMoxDeviceUnit::get_build);
    connect(this, &QMoxDevice::sig_get_product_name, w, &QMoxDeviceUnit::get_product_name);
    connect(w, &QMoxDeviceUnit::ret_get_product_name, this, &QMoxDevice::recv_get_product_name);
    connect(this, &QMoxDevice::sig_get_debugprint, w, &QMoxDeviceUnit::get_debugprint);
    connect(w, &QMoxDeviceUnit::ret_get_debugprint, this, &QMoxDevice::recv_get_debugprint);
    connect(this, &QMoxDevice::sig_set_assign_ch, w, &QMoxDeviceUnit::set_assign_ch);
    connect(w, &QMoxDeviceUnit::ret_set_assign_ch, this, &QMoxDevice::recv_set_assign_ch);
    // Connected by signature text, so a changed argument type is noticed only at run time, as a
    // failed connect and a warning. The texts here and for set_comp must be kept in step with the
    // declarations.
    connect(this,
            SIGNAL(sig_set_eq(int, unsigned char, unsigned char, int, unsigned char,
                              unsigned char, unsigned char)),
            w,
            SLOT(set_eq(int, unsigned char, unsigned char, int, unsigned char, unsigned char,
                        unsigned char)));
    connect(w, &QMoxDeviceUnit::ret_set_eq, this, &QMoxDevice::recv_set_eq);
    connect(this,
            SIGNAL(sig_set_comp(int, unsigned char, unsigned char, unsigned char, unsigned char,
                                unsigned char, unsigned char, unsigned char, int)),
            w,
            SLOT(set_comp(int, unsigned char, unsigned char, unsigned char, unsigned char,
                          unsigned char, unsigned char, unsigned char, int)));
    connect(w, &QMoxDeviceUnit::ret_set_comp, this, &QMoxDevice::recv_set_comp);
    connect(this, &QMoxDevice::sig_set_fader, w, &QMoxDeviceUnit::set_fader);
    connect(w, &QMoxDeviceUnit::ret_set_fader, this, &QMoxDevice::recv_set_fader);
    connect(this, &QMoxDevice::sig_set_pan, w, &QMoxDeviceUnit::set_pan);
    connect(w, &QMoxDeviceUnit::ret_set_pan, this, &QMoxDevice::recv_set_pan);
    connect(this, &QMoxDevice::sig_set_mute, w, &QMoxDeviceUnit::set_mute);
    connect(w, &QMoxDeviceUnit::ret_set_mute, this, &QMoxDevice::recv_set_mute);
    connect(this, &QMoxDevice::sig_set_solo, w, &QMoxDeviceUnit::set_solo);
    connect(w, &QMoxDeviceUnit::ret_set_solo, this, &QMoxDevice::recv_set_solo);
    connect(this, &QMoxDevice::sig_set_phase, w, &QMoxDeviceUnit::set_phase);
    connect(w, &QMoxDeviceUnit::ret_set_phase, this, &QMoxDevice::recv_set_phase);
    connect(this, &QMoxDevice::sig_set_send_stereobus, w, &QMoxDeviceUnit::set_send_stereobus);
    connect(this, &QMoxDevice::sig_set_truebypass, w, &QMoxDeviceUnit::set_truebypass);
    connect(this, &QMoxDevice::sig_get_meter, w, &QMoxDeviceUnit::get_meter);
    connect(w, &QMoxDeviceUnit::ret_get_meter, this, &QMoxDevice::recv_get_meter);
    connect(this, &QMoxDevice::sig_get_grmeter, w, &QMoxDeviceUnit::get_grmeter);
    connect(w, &QMoxDeviceUnit::ret_get_grmeter, this, &QMoxDevice::recv_get_grmeter);
}

QMoxDevice::~QMoxDevice()
{
    // Values held back behind a request in flight are the latest ones the
    // user set; no result will come to send them, so they are queued now.
    sendMarked();
    // A thread still waiting for the application object ends here.
    thread->requestInterruption();
    // The worker first carries out what is queued: the quit is queued
    // behind it. Only what is still running after that gets a stop
    // request, so a hanging transfer loop gives up at its next step.
    QThread *t = thread.get();
    // The worker is the context object, so the lambda runs on the worker's thread after the events
    // posted to it earlier, including those sendMarked has just queued. The thread pointer is
    // captured plainly because the member keeps ownership.
    QMetaObject::invokeMethod(worker.get(), [t] { t->quit(); }, Qt::QueuedConnection);
    // Returns as soon as the thread ends, so an idle worker does not cost the full drain time. A
    // false result means the queue was not finished in time, and only then is the stop request
    // raised.
    if (!thread->wait(kDrainWaitMs)) {
        moxctl_request_stop(true);
        thread->quit();
    }
    if (!thread->wait(kQuitWaitMs - kDrainWaitMs)) {
        // Last resort after the remaining 1700 ms. Termination may take effect late, hence one
        // more wait before anything is destroyed.
        thread->terminate();
        if (!thread->wait(kTerminateWaitMs)) {
            // Destroying a running thread aborts the program; leaving it is
            // the lesser harm this close to exit.
            (void)worker.release();
            (void)thread.release();
            return;
        }
    }
    // The worker can be deleted from this thread only because its own thread has ended; the same
    // goes for the thread object, whose destructor must not meet a running thread.
    worker.reset();
    thread.reset();
    // Withdrawn only once no worker loop is left that could miss it. The early return above leaves
    // the request standing for a thread that may still be running.
    moxctl_request_stop(false);
}

// Sends every marked entry at once, unlike resultOne, which lets one go per result. The mark is
// cleared before sending, so an entry goes out once for each time it was held back.
template <typename Cache, typename Send>
static void sendAllMarked(Cache &cache, Send send)
{
    for (auto &e : cache.entry) {
        if (e.marked) {
            e.marked = 0;
            cache.state = QMoxDevice::kInFlight;
            send(e);
        }
    }
}

// Flushes all eight set kinds without regard to requests already in flight. The destructor depends
// on this, as it handles no further results that would release the marked entries one by one.
void QMoxDevice::sendMarked()
{
    sendAllMarked(assign_cache, [this](const AssignEntry &e) { sendAssign(e); });
    sendAllMarked(eq_cache, [this](const EqEntry &e) { sendEq(e); });
    sendAllMarked(comp_cache, [this](const CompEntry &e) { sendComp(e); });
    sendAllMarked(fader_cache, [this](const ValueEntry &e) { sendFader(e); });
    sendAllMarked(pan_cache, [this](const ValueEntry &e) { sendPan(e); });
    sendAllMarked(mute_cache, [this](const FlagEntry &e) { sendMute(e); });
    sendAllMarked(solo_cache, [this](const FlagEntry &e) { sendSolo(e); });
    sendAllMarked(phase_cache, [this](const FlagEntry &e) { sendPhase(e); });
}

// Keeps a polled read to one outstanding request however often it is called. The receiving slot of
// the read finishes the cycle: it returns the state to kIdle or, after kAskedAgain, emits again
// and goes back to kInFlight.
void QMoxDevice::requestRead(int &state, void (QMoxDevice::*request)())
{
    if (state == kIdle) {
        state = kInFlight;
        emit(this->*request)();
    } else {
        state = kAskedAgain; // exactly one more request follows the answer
    }
}

// The queued signal carries copies of the fields, so the entry may be overwritten by a newer value
// as soon as this returns.
void QMoxDevice::sendAssign(const AssignEntry &e)
{
    emit sig_set_assign_ch(e.in_type, e.in_ch, e.out_type, e.out_ch);
}

void QMoxDevice::sendEq(const EqEntry &e)
{
    emit sig_set_eq(e.ch_type, e.ch_no, e.on, e.band, e.gain, e.freq, e.q);
}

void QMoxDevice::sendComp(const CompEntry &e)
{
    emit sig_set_comp(e.ch_type, e.ch_no, e.on, e.threshold, e.ratio, e.attack, e.release,
                      e.gain, e.link);
}

// ---- parameter operations ----

bool QMoxDevice::set_assign_ch(moxmsg_data_ch_t in_type, uchar in_ch, moxmsg_data_ch_t out_type,
                               uchar out_ch)
{
    if (out_type != MOXMSG_DATA_CH_LINEOUT || out_ch < 1 || out_ch > kLineOuts)
        return false;
    // One entry per output: if output 3 is set to a second source while a request is in flight,
    // the new source replaces the waiting one and only the latest route is sent.
    AssignEntry &e = assign_cache.entry[out_ch - 1];
    // True here means that the entry already holds this route; it may still be waiting or
    // unanswered.
    if (e.out_type == out_type && e.out_ch == out_ch && e.in_type == in_type && e.in_ch == in_ch)
        return true;
    e.out_type = MOXMSG_DATA_CH_LINEOUT;
    e.out_ch = out_ch;
    e.in_type = in_type;
    e.in_ch = in_ch;
    // The state belongs to the whole kind, so a request for one output also holds back changes for
    // the others. Each held value stays in its own entry until a result releases it.
    if (assign_cache.state != kIdle) {
        e.marked = 1;
    } else {
        assign_cache.state = kInFlight;
        e.marked = 0;
        sendAssign(e);
    }
    // The outcome of an earlier request, as the one just queued has no answer yet. The other
    // cached setters return their results in the same way.
    return assign_cache.result;
}

bool QMoxDevice::set_eq(moxmsg_data_ch_t ch_type, uchar ch_no, uchar on,
                        moxmsg_data_eq_band_t band, uchar gain, uchar freq, uchar q)
{
    if (!isInput(ch_type, ch_no) || band < 1 || band > kBands)
        return false;
    // Bands lie together per input: input 3, band 2 is entry 2 * kBands + 1. recv_set_eq walks the
    // table by the same formula, so both must change together.
    EqEntry &e = eq_cache.entry[(ch_no - 1) * kBands + (band - 1)];
    if (e.ch_type == ch_type && e.ch_no == ch_no && e.on == on && e.band == band &&
        e.gain == gain && e.freq == freq && e.q == q)
        return true;
    e.ch_type = MOXMSG_DATA_CH_INPUT;
    e.ch_no = ch_no;
    e.on = on;
    e.band = band;
    e.gain = gain;
    e.freq = freq;
    e.q = q;
    // A mark covers the whole band record, so gain, freq and q changed one after another during a
    // flight leave in a single request with their final values.
    if (eq_cache.state != kIdle) {
        e.marked = 1;
    } else {
        eq_cache.state = kInFlight;
        e.marked = 0;
        sendEq(e);
    }
    return eq_cache.result;
}

bool QMoxDevice::set_comp(moxmsg_data_ch_t ch_type, uchar ch_no, uchar on, uchar threshold,
                          uchar ratio, uchar attack, uchar release, uchar gain,
                          moxmsg_data_ch_type_t link)
{
    if (!isInput(ch_type, ch_no))
        return false;
    CompEntry &e = comp_cache.entry[ch_no - 1];
    // Narrowed once and used for both the comparison and the store, so a repeated link value
    // matches its entry.
    const uchar link_byte = static_cast<uchar>(link);
    if (e.ch_type == ch_type && e.ch_no == ch_no && e.on == on && e.threshold == threshold &&
        e.ratio == ratio && e.attack == attack && e.release == release && e.gain == gain &&
        e.link == link_byte)
        return true;
    e.ch_type = MOXMSG_DATA_CH_INPUT;
    e.ch_no = ch_no;
    e.on = on;
    e.threshold = threshold;
    e.ratio = ratio;
    e.attack = attack;
    e.release = release;
    e.gain = gain;
    e.link = link_byte;
    // As with the equalizer, later changes of any compressor field collect in the entry and leave
    // together.
    if (comp_cache.state != kIdle) {
        e.marked = 1;
    } else {
        comp_cache.state = kInFlight;
        e.marked = 0;
        sendComp(e);
    }
    return comp_cache.result;
}

// The value field differs in name between fader/pan and the flags; this
// keeps one algorithm for all five kinds.
struct ValueRef {
    static uchar &of(QMoxDevice::ValueEntry &e) { return e.data; }
    static uchar &of(QMoxDevice::FlagEntry &e) { return e.on; }
};

// Shared set path of fader, pan, mute, solo and phase; the caller has checked the channel and
// worked out index. If 10 is in flight and 11, 12 and 13 follow, the entry ends at 13 with its
// mark set: 13 goes out after the result, while 11 and 12 are never sent.
template <typename Cache, typename Send>
static bool setOne(Cache &cache, int index, int ch_type, uchar ch_no, uchar value, Send send)
{
    auto &e = cache.entry[index];
    if (e.ch_type == ch_type && e.ch_no == ch_no && ValueRef::of(e) == value)
        return true;
    e.ch_type = ch_type;
    e.ch_no = ch_no;
    // Stored before the state is looked at, because both branches rely on it: send reads the entry
    // now, resultOne reads it later.
    ValueRef::of(e) = value;
    if (cache.state != QMoxDevice::kIdle) {
        e.marked = 1;
    } else {
        cache.state = QMoxDevice::kInFlight;
        e.marked = 0;
        send(e);
    }
    return cache.result;
}

// One result of a one-at-a-time kind: the first marked entry in table order
// goes out next; the others wait for the following results.
template <typename Cache, typename Send>
static void resultOne(Cache &cache, bool ret, Send send)
{
    cache.result = ret;
    // Idle is set before the scan and stays if no entry is marked, so the next setter call sends
    // directly. The scan starts at entry 0 each time: with inputs 2 and 5 marked, input 2 goes now
    // and input 5 waits for a later result.
    cache.state = QMoxDevice::kIdle;
    for (auto &e : cache.entry) {
        if (e.marked) {
            e.marked = 0;
            cache.state = QMoxDevice::kInFlight;
            send(e);
            return;
        }
    }
}

bool QMoxDevice::set_fader(moxmsg_data_ch_t ch_type, uchar ch_no, uchar data)
{
    // Fader and mute accept the stereo bus besides the inputs; pan, solo and phase take inputs
    // only and use ch_no - 1 directly.
    const int index = inputOrBusIndex(ch_type, ch_no);
    if (index < 0)
        return false;
    return setOne(fader_cache, index, ch_type, ch_no, data,
                  [this](const ValueEntry &e) { sendFader(e); });
}

bool QMoxDevice::set_pan(moxmsg_data_ch_t ch_type, uchar ch_no, uchar data)
{
    if (!isInput(ch_type, ch_no))
        return false;
    return setOne(pan_cache, ch_no - 1, ch_type, ch_no, data,
                  [this](const ValueEntry &e) { sendPan(e); });
}

bool QMoxDevice::set_mute(moxmsg_data_ch_t ch_type, uchar ch_no, bool on)
{
    const int index = inputOrBusIndex(ch_type, ch_no);
    if (index < 0)
        return false;
    // The flag becomes exactly 1 or 0 here, so equal states compare equal in the cache and a
    // repeated click state sends nothing.
    return setOne(mute_cache, index, ch_type, ch_no, on ? 1 : 0,
                  [this](const FlagEntry &e) { sendMute(e); });
}

bool QMoxDevice::set_solo(moxmsg_data_ch_t ch_type, uchar ch_no, bool on)
{
    if (!isInput(ch_type, ch_no))
        return false;
    return setOne(solo_cache, ch_no - 1, ch_type, ch_no, on ? 1 : 0,
                  [this](const FlagEntry &e) { sendSolo(e); });
}

bool QMoxDevice::set_phase(moxmsg_data_ch_t ch_type, uchar ch_no, bool on)
{
    if (!isInput(ch_type, ch_no))
        return false;
    return setOne(phase_cache, ch_no - 1, ch_type, ch_no, on ? 1 : 0,
                  [this](const FlagEntry &e) { sendPhase(e); });
}

void QMoxDevice::set_send_stereobus(bool on)
{
    // Sent on each call, with no cache, duplicate test or result slot; set_truebypass works the
    // same way. Repeated calls therefore all reach the worker's queue.
    emit sig_set_send_stereobus(on);
}

void QMoxDevice::set_truebypass(bool on)
{
    emit sig_set_truebypass(on);
}

// ---- results of the set kinds ----

void QMoxDevice::recv_set_assign_ch(bool ret)
{
    resultOne(assign_cache, ret, [this](const AssignEntry &e) { sendAssign(e); });
}

void QMoxDevice::recv_set_comp(bool ret)
{
    resultOne(comp_cache, ret, [this](const CompEntry &e) { sendComp(e); });
}

void QMoxDevice::recv_set_fader(bool ret)
{
    resultOne(fader_cache, ret, [this](const ValueEntry &e) { sendFader(e); });
}

void QMoxDevice::recv_set_pan(bool ret)
{
    resultOne(pan_cache, ret, [this](const ValueEntry &e) { sendPan(e); });
}

void QMoxDevice::recv_set_mute(bool ret)
{
    resultOne(mute_cache, ret, [this](const FlagEntry &e) { sendMute(e); });
}

void QMoxDevice::recv_set_solo(bool ret)
{
    resultOne(solo_cache, ret, [this](const FlagEntry &e) { sendSolo(e); });
}

void QMoxDevice::recv_set_phase(bool ret)
{
    resultOne(phase_cache, ret, [this](const FlagEntry &e) { sendPhase(e); });
}

void QMoxDevice::recv_set_eq(bool ret)
{
    eq_cache.result = ret;
    // The state turns idle on each result and goes back to kInFlight if the scan below sends
    // anything.
    eq_cache.state = kIdle;
    // One band per input per result: the first marked band of every input.
    for (int input = 0; input < kInputs; ++input) {
        for (int band = 0; band < kBands; ++band) {
            EqEntry &e = eq_cache.entry[input * kBands + band];
            if (e.marked) {
                e.marked = 0;
                eq_cache.state = kInFlight;
                sendEq(e);
                // Leaves the band loop only, so the next input still gets its turn: with bands
                // marked on inputs 1 and 4, this one result sends two requests, and further bands
                // of either input wait for a later result.
                break;
            }
        }
    }
}

// ---- reads ----

bool QMoxDevice::get_version(unsigned short *version)
{
    // Hands out what the worker holds at this moment, then queues a request without waiting. A
    // null pointer skips the copy but not the request, and true says nothing about the unit.
    // get_build follows the same pattern.
    if (version)
        *version = worker->version();
    emit sig_get_version();
    return true;
}

bool QMoxDevice::get_build(unsigned short *build)
{
    if (build)
        *build = worker->build();
    emit sig_get_build();
    return true;
}

bool QMoxDevice::get_product_name(std::string &name)
{
    // The worker does not touch its product name after construction; from
    // then on it is this object's, on this thread.
    const QByteArray held = worker->product_name.toUtf8();
    // Appends the name and then empties the store, so a name is delivered once. The first call
    // gets what the worker read at construction; later calls add nothing until another answer has
    // come in.
    name.append(held.constData(), static_cast<size_t>(held.size()));
    worker->product_name.clear();
    requestRead(name_state, &QMoxDevice::sig_get_product_name);
    return name_result;
}

bool QMoxDevice::get_debugprint(std::string &text)
{
    // Takes all debug text gathered since the previous call; emptying the store afterwards keeps a
    // message from being delivered twice.
    const QByteArray held = debug_text.toUtf8();
    text.append(held.constData(), static_cast<size_t>(held.size()));
    debug_text.clear();
    requestRead(name_state, &QMoxDevice::sig_get_debugprint);
    return name_result;
}

bool QMoxDevice::get_meter(moxctl_meter_info_t *meter, uchar count, uchar *num)
{
    // Channel type 0 marks a table that has not been labelled yet, at first use or after
    // initializeParameter. Labelling it here gives the caller proper channels at level 0 before
    // the first answer: index kInputs becomes bus channel 1, the next one channel 2.
    if (meter_cache.meter[0].ch_type == 0) {
        for (int i = 0; i < kInputsAndBus; ++i) {
            moxctl_meter_info_t &m = meter_cache.meter[i];
            m.ch_type = i < kInputs ? MOXMSG_DATA_CH_INPUT : MOXMSG_DATA_CH_STEREOBUS;
            m.ch_no = static_cast<uint8_t>(i < kInputs ? i + 1 : i - kInputs + 1);
            m.meter = 0;
        }
    }
    if (meter) {
        // A larger count is cut to the table size, so entries of the caller's array beyond it stay
        // untouched. num is separate from this: it reports the number that came with the last
        // answer.
        const int n = std::min<int>(count, kInputsAndBus);
        std::memcpy(meter, meter_cache.meter, sizeof(moxctl_meter_info_t) * n);
    }
    if (num)
        *num = static_cast<uchar>(meter_cache.num);
    requestRead(meter_cache.state, &QMoxDevice::sig_get_meter);
    return meter_cache.result;
}

bool QMoxDevice::get_grmeter(moxmsg_data_ch_t ch_type, uchar ch_no, unsigned short *level)
{
    // Labelled before the channel test because the requests below take type and number from the
    // entry, and recv_get_grmeter finds the entry by them.
    if (gr_cache[0].ch_type == 0) {
        for (int i = 0; i < kInputs; ++i) {
            gr_cache[i].ch_type = MOXMSG_DATA_CH_INPUT;
            gr_cache[i].ch_no = static_cast<uchar>(i + 1);
            gr_cache[i].level = 0;
        }
    }
    if (!isInput(ch_type, ch_no))
        return false;
    GrEntry &e = gr_cache[ch_no - 1];
    // Each input has its own state, so requests for different inputs may be in flight together,
    // while repeated polls of one input collapse into a single further request. The level returned
    // is from the last answer.
    if (e.state == kIdle) {
        e.state = kInFlight;
        emit sig_get_grmeter(e.ch_type, e.ch_no);
    } else {
        e.state = kAskedAgain;
    }
    if (level)
        *level = e.level;
    return e.result;
}

bool QMoxDevice::is_selected()
{
    emit sig_is_selected();
    // An absence the worker answered is reported to one poll even when a
    // later answer has already overtaken it (answers come in a burst when
    // the worker was busy): the caller's reload after a loss hangs on it.
    const bool present = presence_answer && !absence_unread;
    // Cleared only after it has gone into the result, so one absence makes exactly one poll answer
    // false unless another arrives.
    absence_unread = false;
    return present;
}

bool QMoxDevice::deselect()
{
    deselect_answer = false;
    emit sig_deselect();
    return deselect_answer;
}

bool QMoxDevice::select_default()
{
    // Answers at once without queuing anything to the worker.
    return true;
}

void QMoxDevice::initializeParameter()
{
    // Forgets the remembered values, so the setters no longer take a value as a duplicate of one
    // sent earlier. Marks go too: a change still held back is dropped, not sent. The product name,
    // debug text and presence answers are kept.
    assign_cache = {};
    eq_cache = {};
    comp_cache = {};
    fader_cache = {};
    pan_cache = {};
    mute_cache = {};
    solo_cache = {};
    phase_cache = {};
    meter_cache = {};
    for (GrEntry &e : gr_cache)
        e = {};
}

int QMoxDevice::exchangeFromQStringToDeviveChannel(QString key)
{
    return MoxDevice::exchangeFromQStringToDeviveChannel(key);
}

int QMoxDevice::get_ch_qstr(QString key)
{
    const int index = MoxDevice::exchangeFromQStringToDeviveChannel(key);
    // An unknown key arrives as 255 and fails the upper bound, so the caller gets -1. A valid
    // index reads this object's own records, not those of the worker's device.
    if (index < 0 || index >= MOXDEVICE_CHANNEL_COUNT)
        return -1;
    return channels[index].value();
}

// ---- results of the reads ----

void QMoxDevice::recv_deselect(bool ret)
{
    deselect_answer = ret;
}

void QMoxDevice::recv_is_selected(bool ret)
{
    // Presence follows the newest answer, while the absence flag stays until a poll reads it. If
    // false and true arrive between two polls, the next poll answers false and the one after it
    // true.
    presence_answer = ret;
    if (!ret)
        absence_unread = true;
}

void QMoxDevice::recv_get_product_name(bool ret, QString name)
{
    // Replaces the held name instead of extending it, so an answer arriving before the previous
    // name was read does not double the text.
    worker->product_name.clear();
    worker->product_name.append(name);
    name_result = ret;
    if (name_state == kAskedAgain) {
        name_state = kInFlight;
        emit sig_get_product_name();
    } else {
        name_state = kIdle;
    }
}

void QMoxDevice::recv_get_debugprint(bool ret, QString dbg)
{
    // Extends the held text, so messages arriving between two reads are kept in order until
    // get_debugprint takes them.
    debug_text.append(dbg);
    name_result = ret;
    if (name_state == kAskedAgain) {
        name_state = kInFlight;
        emit sig_get_debugprint();
    } else {
        name_state = kIdle;
    }
}

void QMoxDevice::recv_get_meter(bool ret, QByteArray meter, int num)
{
    meter_cache.result = ret;
    // The bytes are laid over the meter records as they are, cut to the table size. A short or
    // empty answer overwrites only the front it covers, and the remaining records keep their
    // earlier levels.
    const size_t bytes = std::min(static_cast<size_t>(std::max(0, meter.size())),
                                  sizeof(meter_cache.meter));
    std::memcpy(meter_cache.meter, meter.constData(), bytes);
    meter_cache.num = num;
    // Polls made during the flight are served by one new request. It leaves only after the answer
    // is stored, so no second meter request is outstanding.
    if (meter_cache.state == kAskedAgain) {
        meter_cache.state = kInFlight;
        emit sig_get_meter();
    } else {
        meter_cache.state = kIdle;
    }
}

void QMoxDevice::recv_get_grmeter(bool ret, int ch_type, uchar ch_no, uint meter)
{
    for (GrEntry &e : gr_cache) {
        // An answer names its input, so it is matched by type and number and not by order of
        // arrival. If no entry matches, for instance because the table was just cleared, the level
        // is dropped.
        if (e.ch_type == ch_type && e.ch_no == ch_no) {
            e.level = static_cast<uint16_t>(meter & 0xffff);
            e.result = ret;
            // An entry that was asked again keeps that state, so the scan below can still find it.
            if (e.state != kAskedAgain)
                e.state = kIdle;
            break;
        }
    }
    // One follow-up at most leaves per answer, for the first input in table order that was asked
    // again. That need not be the input just answered; the others stay in kAskedAgain until a
    // later answer runs this scan.
    for (GrEntry &e : gr_cache) {
        if (e.state == kAskedAgain) {
            e.state = kInFlight;
            emit sig_get_grmeter(e.ch_type, e.ch_no);
            break;
        }
    }
}
