/*
 * Offers the control protocol as synchronous calls that answer true or false, all working on one
 * shared handle. A null handle.dev means that no unit is selected; the calls that send something
 * first go through ensure_selected, which searches once in that case and makes them fail unsent if
 * nothing turns up. Otherwise the protocol's error code is reduced to success or failure.
 * is_selected is the poll that also notices a reopened unit. The track key functions at the end
 * need no unit at all.
 */
#include "moxdevice.h"

#include <algorithm>

namespace {

const unsigned char kNameMax = 64;

} // namespace

MoxDevice::MoxDevice() : group(new moxctl_group_t())
{
    // Discovery goes to the run loop of the constructing thread.
    moxctl_group_init(group);
    // The handle gets no value from the initialiser list, and the selection tests go by this
    // pointer alone, so it has to be null before the first search.
    handle.dev = nullptr;
    rescan();
}

void MoxDevice::rescan()
{
    moxctl_group_get_init(group);
    moxctl_group_get_mox(group, &handle);
}

bool MoxDevice::ensure_selected()
{
    // Searches only while nothing is selected: a unit plugged in later can be found by the next
    // request, and a handle already held costs no search.
    if (!handle.dev)
        rescan();
    return handle.dev != nullptr;
}

bool MoxDevice::select_default()
{
    // With the old handle dropped first, a true result comes from this search and not from an
    // earlier selection.
    handle.dev = nullptr;
    rescan();
    return handle.dev != nullptr;
}

bool MoxDevice::deselect()
{
    // Drops the handle but keeps the group. The next request or is_selected poll searches again,
    // so the deselection lasts only until then.
    handle.dev = nullptr;
    return true;
}

bool MoxDevice::is_selected()
{
    // Sticky: a selected handle counts as present even if the unit has gone;
    // a failing request tells the layers above.
    if (!handle.dev)
        rescan();
    if (!handle.dev)
        return false;
    // The USB layer had to open the unit again after its handle went dead:
    // nothing sent in between arrived. Answering absent once makes the
    // layers above reload it as after a re-plug; the next poll selects it
    // again.
    if (usbdevs_dev_take_reopened(handle.dev)) {
        handle.dev = nullptr;
        return false;
    }
    return true;
}

bool MoxDevice::get_version(unsigned short *version)
{
    if (!ensure_selected())
        return false;
    return moxctl_get_version(&handle, version) == T_ERR_OK;
}

bool MoxDevice::get_build(unsigned short *build)
{
    if (!ensure_selected())
        return false;
    return moxctl_get_build(&handle, build) == T_ERR_OK;
}

bool MoxDevice::get_device_name(std::string &name)
{
    if (!ensure_selected())
        return false;
    // The cap below keeps the copy inside this buffer: a reported length of 80 would be cut to 64.
    // The text is appended, so a caller wanting the bare name passes an empty string; on failure
    // the string is unchanged.
    uint8_t buf[kNameMax] = {};
    uint8_t len = 0;
    if (moxctl_get_productname(&handle, buf, kNameMax, &len) != T_ERR_OK)
        return false;
    name.append(reinterpret_cast<const char *>(buf), std::min<uint8_t>(len, kNameMax));
    return true;
}

bool MoxDevice::get_debugprint(std::string &text)
{
    if (!ensure_selected())
        return false;
    uint8_t buf[kNameMax] = {};
    uint8_t len = 0; // stays 0 when the message holds no debug text
    if (moxctl_debugprint(&handle, buf, kNameMax, &len) != T_ERR_OK)
        return false;
    // Appended as in get_device_name, so a caller can gather several messages in one string. A
    // length of 0 adds nothing and still counts as success.
    text.append(reinterpret_cast<const char *>(buf), std::min<uint8_t>(len, kNameMax));
    return true;
}

bool MoxDevice::get_sample_rate(std::string &rate)
{
    // A fixed text that replaces the caller's string instead of extending it, and is given even
    // with no unit selected.
    rate = "48.0 kHz";
    return true;
}

bool MoxDevice::set_assign_ch(moxmsg_data_ch_t in_type, unsigned char in_ch,
                              moxmsg_data_ch_t out_type, unsigned char out_ch)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_assign_ch(&handle, in_type, in_ch, out_type, out_ch) == T_ERR_OK;
}

bool MoxDevice::set_eq(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char on,
                       moxmsg_data_eq_band_t band, unsigned char gain, unsigned char freq,
                       unsigned char q)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_eq(&handle, ch_type, ch_no, on, band, gain, freq, q) == T_ERR_OK;
}

bool MoxDevice::set_comp(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char on,
                         unsigned char threshold, unsigned char ratio, unsigned char attack,
                         unsigned char release, unsigned char gain, moxmsg_data_ch_type_t link)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_comp(&handle, ch_type, ch_no, on, threshold, ratio, attack, release, gain,
                           link) == T_ERR_OK;
}

bool MoxDevice::set_fader(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char value)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_fader(&handle, ch_type, ch_no, value) == T_ERR_OK;
}

bool MoxDevice::set_pan(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char value)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_pan(&handle, ch_type, ch_no, value) == T_ERR_OK;
}

bool MoxDevice::set_mute(moxmsg_data_ch_t ch_type, unsigned char ch_no, bool on)
{
    if (!ensure_selected())
        return false;
    // The flag travels as a byte, exactly 1 or 0; solo and phase are passed the same way.
    return moxctl_set_mute(&handle, ch_type, ch_no, on ? 1 : 0) == T_ERR_OK;
}

bool MoxDevice::set_solo(moxmsg_data_ch_t ch_type, unsigned char ch_no, bool on)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_solo(&handle, ch_type, ch_no, on ? 1 : 0) == T_ERR_OK;
}

bool MoxDevice::set_phase(moxmsg_data_ch_t ch_type, unsigned char ch_no, bool on)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_phase(&handle, ch_type, ch_no, on ? 1 : 0) == T_ERR_OK;
}

bool MoxDevice::set_u8(moxmsg_cmd_t tag, unsigned char value)
{
    if (!ensure_selected())
        return false;
    return moxctl_set_u8(&handle, tag, value) == T_ERR_OK;
}

bool MoxDevice::set_ch_u8(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned char value,
                          moxdevice_ch_u8_func_t func)
{
    // func is tested first, so a null one ends the call before any search for a unit.
    if (!func || !ensure_selected())
        return false;
    return func(&handle, ch_type, ch_no, value) == T_ERR_OK;
}

bool MoxDevice::get_meter(moxctl_meter_info_t *meter, unsigned char count,
                          unsigned char *count_out)
{
    if (!ensure_selected())
        return false;
    return moxctl_get_meter(&handle, meter, count, count_out) == T_ERR_OK;
}

bool MoxDevice::get_grmeter(moxmsg_data_ch_t ch_type, unsigned char ch_no, unsigned short *level)
{
    if (!ensure_selected())
        return false;
    return moxctl_get_grmeter(&handle, ch_type, ch_no, level) == T_ERR_OK;
}

bool MoxDevice::set_audio_peformance(int)
{
    return true;
}

bool MoxDevice::set_lineout(kBusName, kLineOutTarget)
{
    return true;
}

int MoxDevice::exchangeFromQStringToDeviveChannel(const QString &key)
{
    static const QString kTrack = QStringLiteral("Track");
    // Only the exact word gives 24, the last of the 25 records; "Master1" fails the prefix test
    // below and has no channel.
    if (key == QLatin1String("Master"))
        return 24;
    if (!key.startsWith(kTrack))
        return MOXDEVICE_NO_CHANNEL;
    const QString rest = key.mid(kTrack.size());
    // Exact spellings only: no sign, no leading zero, no blanks.
    auto number = [](const QString &text) {
        // Two digits at most, so toInt cannot overflow. "0", "07" and "100" all give -1, which the
        // range tests below refuse.
        if (text.isEmpty() || text.size() > 2 || text.at(0) == QLatin1Char('0'))
            return -1;
        for (const QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
        return text.toInt();
    };
    const int sep = rest.indexOf(QLatin1Char('_'));
    if (sep < 0) {
        const int n = number(rest);
        return (n >= 1 && n <= 16) ? n - 1 : MOXDEVICE_NO_CHANNEL;
    }
    const int odd = number(rest.left(sep));
    const int even = number(rest.mid(sep + 1));
    // A pair is an odd number and its direct successor: "Track3_4" gives 16 + (3 - 1) / 2 = 17 and
    // "Track15_16" gives 23, while "Track2_3" and "Track3_5" have no channel.
    if (odd >= 1 && odd <= 15 && odd % 2 == 1 && even == odd + 1)
        return 16 + (odd - 1) / 2;
    return MOXDEVICE_NO_CHANNEL;
}

int MoxDevice::get_ch_qstr(const QString &key) const
{
    const int index = exchangeFromQStringToDeviveChannel(key);
    // MOXDEVICE_NO_CHANNEL is 255 and fails the upper bound, so an unknown key never reaches the
    // array.
    if (index < 0 || index >= MOXDEVICE_CHANNEL_COUNT)
        return -1;
    return channels[index].value();
}
