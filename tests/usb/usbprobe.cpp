// A small libusb program for the runner's test: finds the unit through the
// product's discovery layer, sends one fader message and reads one reply.
//   usbprobe [--wait MS] [--until-removed MS]
#include "usbdevs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Polls the discovery until the presence of a unit equals the one asked for, and reports whether
// that happened within ms milliseconds. A null mox is allowed for a caller that needs no handle,
// as when waiting for removal.
bool wait_for(moxctl_group_t *group, moxctl_t *mox, bool present, long ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        moxctl_group_get_init(group);
        moxctl_t found = {nullptr};
        const bool there = moxctl_group_get_mox(group, &found) == T_ERR_OK;
        if (there == present) {
            if (mox)
                *mox = found;
            return true;
        }
        // The deadline is tested after the look, so ms 0 still gives one full look at the bus.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

int main(int argc, char **argv)
{
    long wait_ms = 0, removed_ms = -1;
    // Options are read as name and value pairs; an unknown pair is skipped, and so is a last name
    // without a value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--wait"))
            wait_ms = atol(argv[i + 1]);
        else if (!strcmp(argv[i], "--until-removed"))
            removed_ms = atol(argv[i + 1]);
    }
    static moxctl_group_t group;
    moxctl_group_init(&group);
    moxctl_t mox = {nullptr};
    if (!wait_for(&group, &mox, true, wait_ms)) {
        fprintf(stderr, "usbprobe: no unit\n");
        return 1;
    }
    const uint8_t fader[] = {0x61, 0x02, 0x04, 0x62, 0x02, 0x01, 0x81, 0x02, 0xfa, 0x00, 0x00};
    if (usbdevs_dev_vendor_request_out(mox.dev, 0x1D, 0, 0, sizeof fader, fader) != T_ERR_OK)
        return 1;
    uint8_t reply[64];
    uint16_t got = 0;
    if (usbdevs_dev_vendor_request_in(mox.dev, 0x1E, 0, 0, sizeof reply, reply, &got) != T_ERR_OK)
        return 1;
    printf("usbprobe: %u bytes\n", got);
    // The default of -1 skips this wait. The removal is watched after the transfers, which need
    // the unit present.
    if (removed_ms >= 0 && !wait_for(&group, nullptr, false, removed_ms)) {
        fprintf(stderr, "usbprobe: unit not removed\n");
        return 1;
    }
    return 0;
}
