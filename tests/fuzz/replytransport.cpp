/*
 * Answers the two vendor requests of the USB layer from a byte script kept in file-wide state.
 * replytransport_load has to run before the requests: it borrows the script, which must outlive
 * them, resets the reply count and lowers the stop request. An IN consumes one reply; an OUT
 * consumes nothing, yet fails once the script is empty.
 */
#include "replytransport.h"

#include <algorithm>
#include <cstring>

#include "moxctl.h"
#include "usbdevs.h"

namespace {

// The upload's final status loop waits a second between its answers; a
// bound on the answers keeps one input's run short.
const int kMaxReplies = 32;

const uint8_t *g_script = nullptr;
size_t g_left = 0;
int g_replies = 0;

t_err_t exhausted()
{
    moxctl_request_stop(true);
    return T_ERR_FAIL;
}

} // namespace

void replytransport_load(const uint8_t *script, size_t size)
{
    g_script = script;
    g_left = size;
    g_replies = 0;
    moxctl_request_stop(false);
}

t_err_t usbdevs_dev_vendor_request_out(usbdevs_dev_t *, uint8_t, uint16_t, uint16_t, uint16_t,
                                       const void *)
{
    return g_left ? T_ERR_OK : exhausted();
}

t_err_t usbdevs_dev_vendor_request_in(usbdevs_dev_t *, uint8_t, uint16_t, uint16_t,
                                      uint16_t length, void *data, uint16_t *transferred)
{
    if (!g_left || ++g_replies > kMaxReplies)
        return exhausted();
    const uint8_t announced = *g_script++;
    --g_left;
    if (announced == 0xFF)
        return T_ERR_FAIL;
    const size_t n = std::min<size_t>({announced, g_left, length});
    memcpy(data, g_script, n);
    // The script moves past the whole announced reply, not the n bytes copied: 10 announced for a
    // length of 4 drops the other 6.
    g_script += announced <= g_left ? announced : g_left;
    g_left -= announced <= g_left ? announced : g_left;
    if (transferred)
        *transferred = uint16_t(n);
    return T_ERR_OK;
}
