// Every read of the control protocol against replies the input makes up: the
// ready poll, the information items, meters, gain reduction, the debug text,
// the power-save answer, the checksum and the upload exchange. Whatever the
// unit sends, nothing is written past what the caller handed in and the
// counts reported stay within what was asked.
#include <cstring>

#include "fuzzsupport.h"
#include "moxctl.h"
#include "replytransport.h"

namespace {

const uint8_t kGuard = 0xE7;
const int kGuardBytes = 16;

bool guardIntact(const uint8_t *from)
{
    for (int i = 0; i < kGuardBytes; ++i)
        if (from[i] != kGuard)
            return false;
    return true;
}

// A text read into a buffer of max_len bytes followed by a guard.
void readText(moxctl_t *mox, int which, uint8_t maxLen)
{
    uint8_t buffer[256 + kGuardBytes];
    memset(buffer, kGuard, sizeof buffer);
    uint8_t len = 0;
    t_err_t r = T_ERR_FAIL;
    switch (which) {
    case 0: r = moxctl_get_productname(mox, buffer, maxLen, &len); break;
    case 1: r = moxctl_get_builddate(mox, buffer, maxLen, &len); break;
    case 2: r = moxctl_get_buildtime(mox, buffer, maxLen, &len); break;
    default: r = moxctl_debugprint(mox, buffer, maxLen, &len); break;
    }
    check(guardIntact(buffer + maxLen));
    if (r == T_ERR_OK)
        check(len <= maxLen);
}

void readMeters(moxctl_t *mox, uint8_t count)
{
    moxctl_meter_info_t meters[MOXCTL_METER_COUNT + 2];
    memset(meters, kGuard, sizeof meters);
    moxctl_meter_info_t untouched;
    memset(&untouched, kGuard, sizeof untouched);
    uint8_t got = 0xFF;
    if (moxctl_get_meter(mox, meters, count, &got) == T_ERR_OK)
        check(got <= count);
    for (int i = count; i < MOXCTL_METER_COUNT + 2; ++i)
        check(memcmp(&meters[i], &untouched, sizeof untouched) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t op = data[0] % 12;
    const uint8_t arg = data[1];
    replytransport_load(data + 2, size - 2);

    usbdevs_dev_t slot = {};
    moxctl_t mox;
    moxctl_init(&mox, &slot);
    switch (op) {
    case 0:
        moxctl_wait_ready(&mox);
        break;
    case 1: {
        uint16_t version = 0;
        moxctl_get_version(&mox, &version);
        break;
    }
    case 2: {
        uint16_t build = 0;
        moxctl_get_build(&mox, &build);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        readText(&mox, op - 3, arg);
        break;
    case 7:
        readMeters(&mox, uint8_t(arg % (MOXCTL_METER_COUNT + 1)));
        break;
    case 8: {
        uint16_t level = 0;
        moxctl_get_grmeter(&mox, MOXMSG_DATA_CH_INPUT, uint8_t(1 + arg % 16), &level);
        break;
    }
    case 9: {
        uint8_t value = 0;
        moxctl_get_autopowersave(&mox, &value);
        break;
    }
    case 10: {
        uint32_t sum = 0;
        moxctl_get_fw_checksum(&mox, arg, &sum);
        break;
    }
    default: {
        // A small image, so the exchange reaches its later steps.
        uint8_t image[300];
        for (size_t i = 0; i < sizeof image; ++i)
            image[i] = uint8_t(i * 7 + arg);
        uint32_t progress = 0;
        moxctl_fwupdate(&mox, image, 1 + arg % sizeof image, &progress);
        check(progress <= 1 + arg % sizeof image);
        break;
    }
    }
    return 0;
}
