// The unit as the layers above see it: owns USB discovery, keeps the handle
// of the selected unit and offers every control-protocol operation as a
// synchronous call. Used from the device thread only, after start-up.
#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "moxctl.h"
#include "usbdevs.h"

// Bus and line-output target of the line-output call, which does nothing.
enum kBusName { kBusMaster = 0 };
enum kLineOutTarget { kLineOutTarget1 = 0 };

// One per strip; kept for the interface, nothing reads or writes it.
class MoxDeviceChannel
{
public:
    bool set_select(bool on) { return on; }
    bool set_phase(bool on) { return on; }
    bool set_eq(bool on) { return on; }
    bool set_comp(bool on) { return on; }
    bool set_solo(bool on) { return on; }
    bool set_mute(bool on) { return on; }
    bool set_link(bool on) { return on; }

    bool set_fader(int value) { return value != 0; }
    bool set_pan(int value) { return value != 0 && m_value != 255; }
    bool set_comp_threshold(int value) { return value != 0; }
    bool set_comp_ratio(int value) { return value != 0; }
    bool set_comp_gain(int value) { return value != 0; }
    bool set_comp_attack(int value) { return value != 0; }
    bool set_comp_release(int value) { return value != 0; }
    bool set_eq_highgain(int value) { return value != 0; }
    bool set_eq_highmidgain(int value) { return value != 0; }
    bool set_eq_lowmidgain(int value) { return value != 0; }
    bool set_eq_lowgain(int value) { return value != 0; }
    bool set_eq_highfreq(int value) { return value != 0; }
    bool set_eq_highmidfreq(int value) { return value != 0; }
    bool set_eq_lowmidfreq(int value) { return value != 0; }
    bool set_eq_lowfreq(int value) { return value != 0; }
    bool set_eq_highmidq(int value) { return value != 0; }
    bool set_eq_lowmidq(int value) { return value != 0; }

    int32_t value() const { return m_value; }

private:
    int32_t m_value = 0;
};

// Inputs 1..16, the eight linked pairs, the stereo bus.
#define MOXDEVICE_CHANNEL_COUNT 25
#define MOXDEVICE_NO_CHANNEL 255

// Signature of the per-channel one-byte commands of the control layer.
typedef t_err_t (*moxdevice_ch_u8_func_t)(moxctl_t *mox, moxmsg_data_ch_t ch_type,
                                          uint8_t ch_no, uint8_t value);

class MoxDevice
{
public:
    MoxDevice();
    MoxDevice(const MoxDevice &) = delete;
    MoxDevice &operator=(const MoxDevice &) = delete;

    // Selection: sticky until deselect (or select_default) clears it.
    bool select_default();
    bool deselect();
    bool is_selected();

    bool get_version(unsigned short *version);
    bool get_build(unsigned short *build);
    bool get_device_name(std::string &name);
    bool get_debugprint(std::string &text);
    bool get_sample_rate(std::string &rate);

    bool set_assign_ch(moxmsg_data_ch_t in_type, unsigned char in_ch, moxmsg_data_ch_t out_type,
                       unsigned char out_ch);
    bool set_eq(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char on,
                moxmsg_data_eq_band_t band, unsigned char gain, unsigned char freq,
                unsigned char q);
    bool set_comp(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char on,
                  unsigned char threshold, unsigned char ratio, unsigned char attack,
                  unsigned char release, unsigned char gain, moxmsg_data_ch_type_t link);
    bool set_fader(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char value);
    bool set_pan(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char value);
    bool set_mute(moxmsg_data_ch_t ch_type, unsigned char ch_no, bool on);
    bool set_solo(moxmsg_data_ch_t ch_type, unsigned char ch_no, bool on);
    bool set_phase(moxmsg_data_ch_t ch_type, unsigned char ch_no, bool on);
    bool set_u8(moxmsg_cmd_t tag, unsigned char value);
    bool set_ch_u8(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char value,
                   moxdevice_ch_u8_func_t func);

    bool get_meter(moxctl_meter_info_t *meter, unsigned char count, unsigned char *count_out);
    bool get_grmeter(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned short *level);

    bool set_audio_peformance(int value);
    bool set_lineout(kBusName bus, kLineOutTarget target);

    // Track key to channel index: "Track1".."Track16" 0..15, "Track1_2".."Track15_16"
    // 16..23, "Master" 24, anything else MOXDEVICE_NO_CHANNEL.
    static int exchangeFromQStringToDeviveChannel(const QString &key);
    // The channel record's integer; -1 for a key that names no record.
    int get_ch_qstr(const QString &key) const;

private:
    void rescan();
    bool ensure_selected();

    MoxDeviceChannel channels[MOXDEVICE_CHANNEL_COUNT];
    // The hot-plug callbacks keep a pointer to the table for the rest of the
    // run, so it is never freed, not even with this object.
    moxctl_group_t *group;
    moxctl_t handle; // handle.dev null: no unit selected
};
