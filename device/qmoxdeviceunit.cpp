/*
 * Turns queued requests into blocking device calls and sends each outcome back as a signal, except
 * for two switches that report nothing. The constructor fills in version, build and name before
 * any request can arrive; later reads refresh the two atomic numbers, while a later name travels
 * only in its signal. Apart from the selection slots, every request ends in a pause that spaces
 * out the traffic. That pause, like the device operations below it, watches the shared stop flag,
 * so raising the flag lets the queue drain quickly.
 */
#include "qmoxdeviceunit.h"

#include <string>

#include <QThread>

namespace {

// The explicit size makes the conversion cover the whole string, without relying on a terminating
// zero.
QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace

QMoxDeviceUnit::QMoxDeviceUnit(QObject *parent) : QObject(parent)
{
    // The identity of a unit present at start-up is read here, on the
    // constructing thread, before the device thread exists.
    if (device.is_selected()) {
        // A failed read leaves the stored number at its initial 0, since only a successful one is
        // stored.
        unsigned short value = 0;
        if (device.get_version(&value))
            m_version.store(value, std::memory_order_relaxed);
        value = 0;
        if (device.get_build(&value))
            m_build.store(value, std::memory_order_relaxed);
        std::string name;
        if (device.get_device_name(name))
            product_name = fromUtf8(name);
    }
}

QMoxDeviceUnit::~QMoxDeviceUnit() = default;

void QMoxDeviceUnit::wait(unsigned long ms)
{
    // The count is of 1 ms sleeps, not of measured time, so with the default of 10 the pause lasts
    // at least about 10 ms. If stop is already requested, the loop body never runs.
    if (ms == 0)
        ms = wait_time;
    // Short steps, so shutdown is never held up by the pacing.
    for (unsigned long slept = 0; slept < ms && !moxctl_stop_requested(); ++slept)
        QThread::msleep(1);
}

void QMoxDeviceUnit::pause()
{
    wait(wait_time);
}

// This slot and the next two emit without pausing afterwards, so the next queued request can start
// at once.
void QMoxDeviceUnit::deselect()
{
    emit ret_deselect(device.deselect());
}

void QMoxDeviceUnit::is_selected()
{
    emit ret_is_selected(device.is_selected());
}

void QMoxDeviceUnit::select_default()
{
    emit ret_select_default(device.select_default());
}

void QMoxDeviceUnit::get_version()
{
    unsigned short value = 0;
    const bool ret = device.get_version(&value);
    // On failure the stored version keeps its last good value, and the signal carries that old
    // value together with ret false.
    if (ret)
        m_version.store(value, std::memory_order_relaxed);
    emit ret_get_version(ret, version());
    pause();
}

void QMoxDeviceUnit::get_build()
{
    unsigned short value = 0;
    const bool ret = device.get_build(&value);
    if (ret)
        m_build.store(value, std::memory_order_relaxed);
    emit ret_get_build(ret, build());
    pause();
}

void QMoxDeviceUnit::get_product_name()
{
    std::string name;
    const bool ret = device.get_device_name(name);
    // The name is emitted even on failure, so ret tells the receiver whether to use it.
    emit ret_get_product_name(ret, fromUtf8(name));
    pause();
}

void QMoxDeviceUnit::get_debugprint()
{
    std::string text;
    const bool ret = device.get_debugprint(text);
    emit ret_get_debugprint(ret, fromUtf8(text));
    pause();
}

void QMoxDeviceUnit::set_assign_ch(int in_type, uchar in_ch, int out_type, uchar out_ch)
{
    // Enums cross the thread boundary as int, which a queued connection can copy without type
    // registration, and are cast back here. The result is emitted before the pause, so the GUI
    // thread can react while this thread sleeps.
    emit ret_set_assign_ch(device.set_assign_ch(static_cast<moxmsg_data_ch_t>(in_type), in_ch,
                                                static_cast<moxmsg_data_ch_t>(out_type), out_ch));
    pause();
}

void QMoxDeviceUnit::set_eq(int ch_type, uchar ch_no, uchar on, int band, uchar gain, uchar freq,
                            uchar q)
{
    emit ret_set_eq(device.set_eq(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, on,
                                  static_cast<moxmsg_data_eq_band_t>(band), gain, freq, q));
    pause();
}

void QMoxDeviceUnit::set_comp(int ch_type, uchar ch_no, uchar on, uchar threshold, uchar ratio,
                              uchar attack, uchar release, uchar gain, int link)
{
    emit ret_set_comp(device.set_comp(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, on,
                                      threshold, ratio, attack, release, gain,
                                      static_cast<moxmsg_data_ch_type_t>(link)));
    pause();
}

void QMoxDeviceUnit::set_fader(int ch_type, uchar ch_no, uchar data)
{
    emit ret_set_fader(device.set_fader(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, data));
    pause();
}

void QMoxDeviceUnit::set_pan(int ch_type, uchar ch_no, uchar data)
{
    emit ret_set_pan(device.set_pan(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, data));
    pause();
}

void QMoxDeviceUnit::set_mute(int ch_type, uchar ch_no, bool on)
{
    emit ret_set_mute(device.set_mute(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, on));
    pause();
}

void QMoxDeviceUnit::set_solo(int ch_type, uchar ch_no, bool on)
{
    emit ret_set_solo(device.set_solo(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, on));
    pause();
}

void QMoxDeviceUnit::set_phase(int ch_type, uchar ch_no, bool on)
{
    emit ret_set_phase(device.set_phase(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, on));
    pause();
}

void QMoxDeviceUnit::set_send_stereobus(bool on)
{
    // The switch is sent as exactly 1 or 0 and the result is dropped, because no signal exists for
    // it.
    device.set_u8(MOXMSG_CMD_SEND_STEREOBUS, on ? 1 : 0);
    pause();
}

void QMoxDeviceUnit::set_truebypass(bool on)
{
    device.set_u8(MOXMSG_CMD_TRUEBYPASS, on ? 1 : 0);
    pause();
}

void QMoxDeviceUnit::get_meter()
{
    moxctl_meter_info_t meter[MOXCTL_METER_COUNT] = {};
    unsigned char num = 0;
    bool ret = device.get_meter(meter, MOXCTL_METER_COUNT, &num);
    if (!ret)
        num = 0; // records completed before the failure still travel
    // QByteArray copies the records, so the signal stays valid after this stack array is gone. The
    // full array is sent even when num is smaller; entries beyond num are not results.
    emit ret_get_meter(ret,
                       QByteArray(reinterpret_cast<const char *>(meter), sizeof(meter)), num);
    pause();
}

void QMoxDeviceUnit::get_grmeter(int ch_type, uchar ch_no)
{
    unsigned short level = 0;
    const bool ret = device.get_grmeter(static_cast<moxmsg_data_ch_t>(ch_type), ch_no, &level);
    if (!ret)
        level = 0;
    // The channel is echoed back so that the receiver can tell which channel's request this
    // answers; a failed read carries level 0.
    emit ret_get_grmeter(ret, ch_type, ch_no, level);
    pause();
}
