// The device link's face on the GUI thread. No call waits for the USB: a
// changed value goes to the worker as a queued request at once, or, while a
// request of the same kind is in flight, is only marked and sent when that
// request's result comes back; an unchanged value is dropped. Reads answer
// from what the previous request brought back and ask for a fresh answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "moxctl.h"
#include "moxdevice.h"

class QThread;
class QMoxDeviceUnit;

class QMoxDevice : public QObject
{
    Q_OBJECT

public:
    // Builds the worker (USB discovery and the start-up identity reads run
    // here, on the calling thread), then the device thread.
    explicit QMoxDevice(QObject *parent = nullptr);
    // Stops the device thread: it finishes what is queued (up to 300 ms),
    // then a stop request cuts short what still hangs; quit within 2000 ms
    // in all, else terminate and 1000 ms more.
    ~QMoxDevice() override;

    // Parameter operations: false at once for a target outside the accepted
    // ones; otherwise the result of the last completed request of the kind.
    bool set_assign_ch(moxmsg_data_ch_t in_type, uchar in_ch, moxmsg_data_ch_t out_type,
                       uchar out_ch);
    bool set_eq(moxmsg_data_ch_t ch_type, uchar ch_no, uchar on, moxmsg_data_eq_band_t band,
                uchar gain, uchar freq, uchar q);
    bool set_comp(moxmsg_data_ch_t ch_type, uchar ch_no, uchar on, uchar threshold, uchar ratio,
                  uchar attack, uchar release, uchar gain, moxmsg_data_ch_type_t link);
    bool set_fader(moxmsg_data_ch_t ch_type, uchar ch_no, uchar data);
    bool set_pan(moxmsg_data_ch_t ch_type, uchar ch_no, uchar data);
    bool set_mute(moxmsg_data_ch_t ch_type, uchar ch_no, bool on);
    bool set_solo(moxmsg_data_ch_t ch_type, uchar ch_no, bool on);
    bool set_phase(moxmsg_data_ch_t ch_type, uchar ch_no, bool on);
    // Sent every time; no cache, no result.
    void set_send_stereobus(bool on);
    void set_truebypass(bool on);

    // Reads: one request behind.
    bool get_version(unsigned short *version);
    bool get_build(unsigned short *build);
    // Appends the held name (UTF-8) and hands it out only once.
    bool get_product_name(std::string &name);
    bool get_debugprint(std::string &text);
    bool get_meter(moxctl_meter_info_t *meter, uchar count, uchar *num);
    bool get_grmeter(moxmsg_data_ch_t ch_type, uchar ch_no, unsigned short *level);
    // The answer to the previous poll; false before the first answer.
    bool is_selected();
    // Always false: the worker's answer is only stored.
    bool deselect();
    bool select_default();
    // Forgets every value sent, so the next value of each target is sent again.
    void initializeParameter();

    int exchangeFromQStringToDeviveChannel(QString key);
    int get_ch_qstr(QString key);

signals:
    void sig_deselect();
    void sig_is_selected();
    void sig_get_version();
    void sig_get_build();
    void sig_get_debugprint();
    void sig_get_product_name();
    void sig_set_assign_ch(int in_type, uchar in_ch, int out_type, uchar out_ch);
    void sig_set_eq(int ch_type, uchar ch_no, uchar on, int band, uchar gain, uchar freq, uchar q);
    void sig_set_comp(int ch_type, uchar ch_no, uchar on, uchar threshold, uchar ratio,
                      uchar attack, uchar release, uchar gain, int link);
    void sig_set_fader(int ch_type, uchar ch_no, uchar data);
    void sig_set_pan(int ch_type, uchar ch_no, uchar data);
    void sig_set_mute(int ch_type, uchar ch_no, bool on);
    void sig_set_solo(int ch_type, uchar ch_no, bool on);
    void sig_set_phase(int ch_type, uchar ch_no, bool on);
    void sig_set_send_stereobus(bool on);
    void sig_set_truebypass(bool on);
    void sig_get_meter();
    void sig_get_grmeter(int ch_type, uchar ch_no);

public slots:
    void recv_deselect(bool ret);
    void recv_is_selected(bool ret);
    void recv_get_debugprint(bool ret, QString dbg);
    void recv_get_product_name(bool ret, QString name);
    void recv_set_assign_ch(bool ret);
    void recv_set_eq(bool ret);
    void recv_set_comp(bool ret);
    void recv_set_fader(bool ret);
    void recv_set_pan(bool ret);
    void recv_set_mute(bool ret);
    void recv_set_solo(bool ret);
    void recv_set_phase(bool ret);
    void recv_get_meter(bool ret, QByteArray meter, int num);
    void recv_get_grmeter(bool ret, int ch_type, uchar ch_no, uint meter);

public:
    // Cache layouts. A zeroed entry has group 0, which matches no target, so
    // the first value for every target is always sent.
    enum { kIdle = 0, kAskedAgain = 1, kInFlight = 2 };

    struct AssignEntry {
        int out_type;
        uchar out_ch;
        int in_type;
        uchar in_ch;
        uchar marked;
    };
    struct EqEntry {
        int ch_type;
        uchar ch_no;
        uchar on;
        int band;
        uchar gain;
        uchar freq;
        uchar q;
        uchar marked;
    };
    struct CompEntry {
        int ch_type;
        uchar ch_no;
        uchar on;
        uchar threshold;
        uchar ratio;
        uchar attack;
        uchar release;
        uchar gain;
        uchar link;
        uchar marked;
    };
    struct ValueEntry {
        int ch_type;
        uchar ch_no;
        uchar data;
        uchar marked;
    };
    struct FlagEntry {
        int ch_type;
        uchar ch_no;
        uchar on;
        uchar marked;
    };
    template <typename Entry, int N> struct SetCache {
        Entry entry[N];
        int state;
        bool result;
    };
    struct MeterCache {
        moxctl_meter_info_t meter[MOXCTL_METER_COUNT];
        int num;
        bool result;
        int state;
    };
    struct GrEntry {
        int ch_type;
        uchar ch_no;
        uint16_t level;
        int state;
        bool result;
    };

    static constexpr int kLineOuts = 8;
    static constexpr int kInputs = 16;
    static constexpr int kBands = 4;
    static constexpr int kInputsAndBus = 18;

private:
    void requestRead(int &state, void (QMoxDevice::*request)());
    // Queues every marked entry at once (at shutdown, when no result will
    // come to send them one by one).
    void sendMarked();
    void sendFader(const ValueEntry &e) { emit sig_set_fader(e.ch_type, e.ch_no, e.data); }
    void sendPan(const ValueEntry &e) { emit sig_set_pan(e.ch_type, e.ch_no, e.data); }
    void sendMute(const FlagEntry &e) { emit sig_set_mute(e.ch_type, e.ch_no, e.on != 0); }
    void sendSolo(const FlagEntry &e) { emit sig_set_solo(e.ch_type, e.ch_no, e.on != 0); }
    void sendPhase(const FlagEntry &e) { emit sig_set_phase(e.ch_type, e.ch_no, e.on != 0); }
    void sendAssign(const AssignEntry &e);
    void sendEq(const EqEntry &e);
    void sendComp(const CompEntry &e);

    MoxDeviceChannel channels[MOXDEVICE_CHANNEL_COUNT];
    // Heap objects so that a device thread that refuses to stop can be left
    // alive instead of being destroyed while it runs.
    std::unique_ptr<QMoxDeviceUnit> worker;
    std::unique_ptr<QThread> thread;
    QString debug_text;
    int name_state = kIdle;
    bool name_result = false;
    bool deselect_answer = false;
    bool presence_answer = false;
    bool absence_unread = false; // a false presence answer no poll has returned yet

    SetCache<AssignEntry, kLineOuts> assign_cache{};
    SetCache<EqEntry, kInputs * kBands> eq_cache{};
    SetCache<CompEntry, kInputs> comp_cache{};
    SetCache<ValueEntry, kInputsAndBus> fader_cache{};
    SetCache<ValueEntry, kInputs> pan_cache{};
    SetCache<FlagEntry, kInputsAndBus> mute_cache{};
    SetCache<FlagEntry, kInputs> solo_cache{};
    SetCache<FlagEntry, kInputs> phase_cache{};
    MeterCache meter_cache{};
    GrEntry gr_cache[kInputs]{};
};
