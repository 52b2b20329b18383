// The worker of the device thread: each slot performs one synchronous device
// operation, emits its result and pauses before the next request is taken
// up. Requests come only as queued signals from QMoxDevice.
#pragma once

#include <atomic>
#include <cstdint>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "moxdevice.h"

class QMoxDevice;

class QMoxDeviceUnit : public QObject
{
    Q_OBJECT

public:
    // Runs on the constructing thread: starts discovery there and reads the
    // identity of a unit that is already present.
    explicit QMoxDeviceUnit(QObject *parent = nullptr);
    ~QMoxDeviceUnit() override;

    // Read directly by the proxy on the GUI thread while the device thread
    // writes them, hence atomic: never a torn value.
    uint16_t version() const { return m_version.load(std::memory_order_relaxed); }
    uint16_t build() const { return m_build.load(std::memory_order_relaxed); }

    // Sleeps ms milliseconds, or the wait time when ms is 0; a stop request
    // cuts it short.
    void wait(unsigned long ms);

signals:
    void ret_deselect(bool ret);
    void ret_is_selected(bool ret);
    void ret_select_default(bool ret);
    void ret_get_version(bool ret, uint16_t version);
    void ret_get_build(bool ret, uint16_t build);
    void ret_get_product_name(bool ret, QString name);
    // By value: a reference would not survive the queued connection.
    void ret_get_debugprint(bool ret, QString dbg);
    void ret_set_assign_ch(bool ret);
    void ret_set_eq(bool ret);
    void ret_set_comp(bool ret);
    void ret_set_fader(bool ret);
    void ret_set_pan(bool ret);
    void ret_set_mute(bool ret);
    void ret_set_solo(bool ret);
    void ret_set_phase(bool ret);
    // meter holds the raw memory of MOXCTL_METER_COUNT moxctl_meter_info_t records.
    void ret_get_meter(bool ret, QByteArray meter, int num);
    void ret_get_grmeter(bool ret, int ch_type, uchar ch_no, uint meter);

public slots:
    void deselect();
    void is_selected();
    void select_default();
    void get_version();
    void get_build();
    void get_product_name();
    void get_debugprint();
    void set_assign_ch(int in_type, uchar in_ch, int out_type, uchar out_ch);
    void set_eq(int ch_type, uchar ch_no, uchar on, int band, uchar gain, uchar freq, uchar q);
    void set_comp(int ch_type, uchar ch_no, uchar on, uchar threshold, uchar ratio, uchar attack,
                  uchar release, uchar gain, int link);
    void set_fader(int ch_type, uchar ch_no, uchar data);
    void set_pan(int ch_type, uchar ch_no, uchar data);
    void set_mute(int ch_type, uchar ch_no, bool on);
    void set_solo(int ch_type, uchar ch_no, bool on);
    void set_phase(int ch_type, uchar ch_no, bool on);
    void set_send_stereobus(bool on);
    void set_truebypass(bool on);
    void get_meter();
    void get_grmeter(int ch_type, uchar ch_no);

private:
    // The proxy takes over the product name after construction.
    friend class QMoxDevice;

    void pause();

    MoxDevice device;
    std::atomic<uint16_t> m_version{0};
    std::atomic<uint16_t> m_build{0};
    QString product_name; // written by the constructor, then only by the proxy
    unsigned long wait_time = 10;
};
