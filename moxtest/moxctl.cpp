// Control protocol: every operation builds one message, polls the unit's
// ready flag, sends with the vendor OUT request and, for reads, collects the
// answer from vendor IN requests. Synchronous; runs on one thread at a time.
#include "moxctl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "moxctl_diag.h"

using namespace moxctl_diag;

namespace {

// Prefix of every error line: report(12) prints "../moxtest/moxctl:12:ERROR".
const char kSource[] = "../moxtest/moxctl";

const uint8_t kRequestOut = 0x1D;
const uint8_t kRequestIn = 0x1E;
// Ten failed sends, each followed by a 5 ms pause, take at least 50 ms before the send is given
// up.
const int kSendAttempts = 10;
// With 5 ms between polls, 100 polls make 99 pauses, so a busy unit is waited for about 495 ms
// plus the transfer times.
const int kReadyPolls = 100;
// The same arithmetic bounds the wait for an answer; the meter read starts this budget afresh
// after each message that completes a record.
const int kReadReceives = 100;
const unsigned long kPollPauseMs = 5;

// Shared by all threads and all devices. Once set it stays set, and every ready wait fails until
// moxctl_request_stop(false) clears it.
std::atomic<bool> g_stop{false};

usbdevs_dev_t *slot_of(moxctl_t *mox)
{
    return mox ? mox->dev : nullptr;
}

// A fresh zeroed 64-byte message, then one receive into it.
t_err_t receive(moxctl_t *mox, moxmsg_t *msg, uint8_t *buf)
{
    // The re-initialisation is needed for every receive, because moxctl_recv shrinks the message's
    // capacity to the length of the last reply. Without it a 10-byte reply would limit the next
    // request to 10 bytes.
    memset(buf, 0, kMessageSize);
    moxmsg_init(msg, buf, kMessageSize);
    return moxctl_recv(mox, msg);
}

void print_debug_text(const uint8_t *text, uint8_t len)
{
    // The text ends at its first zero byte or after len bytes, whichever comes first: the five
    // bytes "ab", 0, "cd" print as "ab". No terminator is required, which is why fwrite is used
    // with a length.
    const void *zero = memchr(text, 0, len);
    const size_t n = zero ? size_t(static_cast<const uint8_t *>(zero) - text) : len;
    fputs("\ndbg:", stdout);
    fwrite(text, 1, n, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// The three commands that differ only in their items share the tail.
t_err_t send_ch_items(moxctl_t *mox, moxmsg_t *msg)
{
    return finish_and_send(mox, msg, kChEnd, kChReady, kChSend);
}

} // namespace

namespace moxctl_diag {

// The number is a label passed in by the caller, one for each step that can fail, so the printed
// line identifies the step. Flushing makes it appear at once even when stdout is buffered.
void report(int line)
{
    printf("%s:%d:ERROR\n", kSource, line);
    fflush(stdout);
}

// Lets a caller report and leave in one statement.
t_err_t fail(int line)
{
    report(line);
    return T_ERR_FAIL;
}

// Returns true after the full time and false as soon as a stop is seen, so callers can tell "try
// again" from "give up".
bool pause(unsigned long ms)
{
    // Slices keep a stop request prompt even during the long upload waits.
    using namespace std::chrono;
    // The steady clock keeps the length right even if the system time is changed meanwhile.
    const auto end = steady_clock::now() + milliseconds(ms);
    while (!g_stop.load(std::memory_order_relaxed)) {
        const auto now = steady_clock::now();
        if (now >= end)
            return true;
        // The last slice is shortened to what remains: a 12 ms pause sleeps 5, 5 and about 2 ms,
        // and notices a stop after roughly 5 ms at the latest.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(end - now, milliseconds(5)));
    }
    return false;
}

// Accepts only the three plain integer types. The value of an array item is an address, as
// moxctl_get_version_common shows, and must not be taken for a number. On false, *out is left
// unchanged.
bool item_number(int type, uint64_t value, uint32_t *out)
{
    if (type != MOXMSG_TYPE_U8 && type != MOXMSG_TYPE_U16 && type != MOXMSG_TYPE_U32)
        return false;
    *out = uint32_t(value);
    return true;
}

// Appends one item and reports a failure under the given label. Returning bool lets callers chain
// items with ||, so the first failure skips the rest and nothing incomplete is sent.
bool put(moxmsg_t *msg, int line, uint8_t tag, moxmsg_type_t type, uint64_t value,
         uint8_t array_len)
{
    if (moxmsg_put(msg, tag, type, value, array_len) == T_ERR_OK)
        return true;
    report(line);
    return false;
}

// Common tail of all commands and read requests. The end item must come last in the message, and
// the ready wait must come before the send. The wait receives into a buffer of its own, so the
// finished message survives it. A stop during the wait surfaces here as a failure under
// ready_line.
t_err_t finish_and_send(moxctl_t *mox, moxmsg_t *msg, int end_line, int ready_line,
                        int send_line)
{
    if (moxmsg_put(msg, MOXMSG_CMD_END, MOXMSG_TYPE_END, 0, 0) != T_ERR_OK)
        return fail(end_line);
    if (moxctl_wait_ready(mox) != T_ERR_OK)
        return fail(ready_line);
    if (moxctl_send(mox, msg) != T_ERR_OK)
        return fail(send_line);
    return T_ERR_OK;
}

} // namespace moxctl_diag

void moxctl_request_stop(bool stop)
{
    g_stop.store(stop);
}

bool moxctl_stop_requested(void)
{
    return g_stop.load();
}

// A plain sleep that ignores the stop flag; code that must end promptly on a stop uses pause()
// instead.
void msleep(unsigned long ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Only the pointer is stored; nothing is sent to the unit.
t_err_t moxctl_init(moxctl_t *mox, usbdevs_dev_t *dev)
{
    mox->dev = dev;
    return T_ERR_OK;
}

// Fails unconditionally and does not contact the unit.
t_err_t moxctl_get_samplerate(void)
{
    return T_ERR_FAIL;
}

// ---------------------------------------------------------------- transport

t_err_t moxctl_send(moxctl_t *mox, moxmsg_t *msg)
{
    // The write position is the number of bytes to transmit, so only the filled part of the buffer
    // goes out, and it must fit one 64-byte message.
    if (msg->position > kMessageSize)
        return fail(kSendTooLong);
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        if (usbdevs_dev_vendor_request_out(slot_of(mox), kRequestOut, 0, 0, msg->position,
                                           msg->buffer) == T_ERR_OK)
            return T_ERR_OK;
        // Every failed attempt is logged, even if a later one succeeds. A stop during the pause
        // ends the retries without the final "gave up" report.
        report(kSendAttempt);
        if (!pause(kPollPauseMs))
            return T_ERR_FAIL;
    }
    return fail(kSendGaveUp);
}

t_err_t moxctl_recv(moxctl_t *mox, moxmsg_t *msg)
{
    // Resets the read position so that the caller's first moxmsg_get starts at the first item of
    // the reply.
    moxmsg_rewind(msg);
    // Capacity is input and output here: it says how much to ask for and afterwards how much
    // arrived. A buffer claiming more than 64 bytes is reported, but the read still goes on with
    // 64.
    uint16_t length = msg->capacity;
    if (length > kMessageSize) {
        report(kRecvCapacity);
        length = kMessageSize;
    }
    uint16_t received = 0;
    if (usbdevs_dev_vendor_request_in(slot_of(mox), kRequestIn, 0, 0, length, msg->buffer,
                                      &received) != T_ERR_OK)
        return fail(kRecvFailed);
    // Only what the unit sent is read: a short reply ends where it ends, and
    // a cut-off last item is not completed from stale buffer bytes.
    msg->capacity = uint8_t(std::min<uint16_t>(received, length));
    return T_ERR_OK;
}

// Polls until the unit says it can take a message. A nonzero flag means ready, a zero flag means
// poll again, and a failed receive ends the wait without a retry.
t_err_t moxctl_wait_ready(moxctl_t *mox)
{
    for (int poll = 0; poll < kReadyPolls; ++poll) {
        if (g_stop.load())
            return T_ERR_FAIL;
        // A separate buffer, because the caller is holding a finished message that has not been
        // sent yet.
        uint8_t buf[kMessageSize];
        moxmsg_t msg;
        memset(buf, 0, sizeof buf);
        if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
            return fail(kReadySetup);
        if (moxctl_recv(mox, &msg) != T_ERR_OK)
            return fail(kReadyRecv);

        // Set only by a ready flag of zero. A nonzero flag later in the same reply still wins,
        // since it returns at once.
        bool busy = false;
        int tag = 0, type = 0;
        uint64_t value = 0;
        while (moxmsg_get(&msg, &tag, &type, &value, nullptr) == T_ERR_OK) {
            uint32_t flag = 0;
            // Other items in the reply are skipped and lost; a ready flag that is not a plain
            // number counts as no flag.
            if (tag != MOXMSG_CMD_READY || !item_number(type, value, &flag))
                continue;
            if (flag)
                return T_ERR_OK;
            busy = true;
        }
        // A reply without a ready flag counts as ready.
        if (!busy)
            return T_ERR_OK;
        // There is no pause after the last poll, as nothing would follow it.
        if (poll + 1 < kReadyPolls && !pause(kPollPauseMs))
            return T_ERR_FAIL;
    }
    // Still busy after all polls. No report is made here; finish_and_send adds one under the label
    // of its caller.
    return T_ERR_FAIL;
}

// ---------------------------------------------------------------- commands

t_err_t moxctl_set_ch_common_u8(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no,
                                moxmsg_cmd_t tag, uint8_t value)
{
    // Addresses one channel and sets one byte on it. Fader value 100 for channel 3 becomes the
    // items group, number 3, FADER 100 and end. The tag decides what the value means, so the
    // setters below differ in nothing else.
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kChSetup);
    if (!put(&msg, kChGroup, MOXMSG_CMD_CH_TYPE, MOXMSG_TYPE_U8, uint8_t(ch_type))
        || !put(&msg, kChNo, MOXMSG_CMD_CH_NO, MOXMSG_TYPE_U8, ch_no)
        || !put(&msg, kChValue, uint8_t(tag), MOXMSG_TYPE_U8, value))
        return T_ERR_FAIL;
    return send_ch_items(mox, &msg);
}

t_err_t moxctl_set_fader(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t value)
{
    return moxctl_set_ch_common_u8(mox, ch_type, ch_no, MOXMSG_CMD_FADER, value);
}

t_err_t moxctl_set_pan(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t value)
{
    return moxctl_set_ch_common_u8(mox, ch_type, ch_no, MOXMSG_CMD_PAN, value);
}

// The byte goes out as given; it is not reduced to 0 or 1 here, nor for solo and phase.
t_err_t moxctl_set_mute(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on)
{
    return moxctl_set_ch_common_u8(mox, ch_type, ch_no, MOXMSG_CMD_MUTE, on);
}

t_err_t moxctl_set_solo(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on)
{
    return moxctl_set_ch_common_u8(mox, ch_type, ch_no, MOXMSG_CMD_SOLO, on);
}

t_err_t moxctl_set_phase(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on)
{
    return moxctl_set_ch_common_u8(mox, ch_type, ch_no, MOXMSG_CMD_PHASE, on);
}

t_err_t moxctl_set_eq(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on,
                      moxmsg_data_eq_band_t band, uint8_t gain, uint8_t freq, uint8_t q)
{
    // One message sets a single band, so a channel with several bands needs one call for each.
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kEqSetup);
    // The unit applies the values first and the on flag last.
    if (!put(&msg, kEqGroup, MOXMSG_CMD_CH_TYPE, MOXMSG_TYPE_U8, uint8_t(ch_type))
        || !put(&msg, kEqNo, MOXMSG_CMD_CH_NO, MOXMSG_TYPE_U8, ch_no)
        || !put(&msg, kEqBand, MOXMSG_CMD_EQ_BAND, MOXMSG_TYPE_U8, uint8_t(band))
        || !put(&msg, kEqGain, MOXMSG_CMD_EQ_GAIN, MOXMSG_TYPE_U8, gain)
        || !put(&msg, kEqFreq, MOXMSG_CMD_EQ_FREQ, MOXMSG_TYPE_U8, freq)
        || !put(&msg, kEqQ, MOXMSG_CMD_EQ_Q, MOXMSG_TYPE_U8, q)
        || !put(&msg, kEqOn, MOXMSG_CMD_EQ_ON, MOXMSG_TYPE_U8, on))
        return T_ERR_FAIL;
    return finish_and_send(mox, &msg, kEqEnd, kEqReady, kEqSend);
}

t_err_t moxctl_set_comp(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on,
                        uint8_t threshold, uint8_t ratio, uint8_t attack, uint8_t release,
                        uint8_t gain, moxmsg_data_ch_type_t link)
{
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kCompSetup);
    // As with the equaliser, the channel comes first and the on flag after all the values. The
    // group and link enums are narrowed to one byte each.
    if (!put(&msg, kCompGroup, MOXMSG_CMD_CH_TYPE, MOXMSG_TYPE_U8, uint8_t(ch_type))
        || !put(&msg, kCompNo, MOXMSG_CMD_CH_NO, MOXMSG_TYPE_U8, ch_no)
        || !put(&msg, kCompThreshold, MOXMSG_CMD_COMP_THRESHOLD, MOXMSG_TYPE_U8, threshold)
        || !put(&msg, kCompRatio, MOXMSG_CMD_COMP_RATIO, MOXMSG_TYPE_U8, ratio)
        || !put(&msg, kCompAttack, MOXMSG_CMD_COMP_ATTACK, MOXMSG_TYPE_U8, attack)
        || !put(&msg, kCompRelease, MOXMSG_CMD_COMP_RELEASE, MOXMSG_TYPE_U8, release)
        || !put(&msg, kCompGain, MOXMSG_CMD_COMP_GAIN, MOXMSG_TYPE_U8, gain)
        || !put(&msg, kCompLink, MOXMSG_CMD_COMP_LINK, MOXMSG_TYPE_U8, uint8_t(link))
        || !put(&msg, kCompOn, MOXMSG_CMD_COMP_ON, MOXMSG_TYPE_U8, on))
        return T_ERR_FAIL;
    return finish_and_send(mox, &msg, kCompEnd, kCompReady, kCompSend);
}

t_err_t moxctl_set_assign_ch(moxctl_t *mox, moxmsg_data_ch_t in_type, uint8_t in_ch,
                             moxmsg_data_ch_t out_type, uint8_t out_ch)
{
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kAssignSetup);
    // The same two channel tags appear twice, so order carries the meaning: the bare SRC item
    // follows the source pair, and the bare DST item follows the destination pair. Swapping items
    // would change which channel is which. EXEC comes after both ends have been named.
    if (!put(&msg, kAssignSrcGroup, MOXMSG_CMD_CH_TYPE, MOXMSG_TYPE_U8, uint8_t(in_type))
        || !put(&msg, kAssignSrcNo, MOXMSG_CMD_CH_NO, MOXMSG_TYPE_U8, in_ch)
        || !put(&msg, kAssignSrc, MOXMSG_CMD_ASSIGN_SRC, MOXMSG_TYPE_BARE)
        || !put(&msg, kAssignDstGroup, MOXMSG_CMD_CH_TYPE, MOXMSG_TYPE_U8, uint8_t(out_type))
        || !put(&msg, kAssignDstNo, MOXMSG_CMD_CH_NO, MOXMSG_TYPE_U8, out_ch)
        || !put(&msg, kAssignDst, MOXMSG_CMD_ASSIGN_DST, MOXMSG_TYPE_BARE)
        || !put(&msg, kAssignExec, MOXMSG_CMD_ASSIGN_EXEC, MOXMSG_TYPE_BARE))
        return T_ERR_FAIL;
    return finish_and_send(mox, &msg, kAssignEnd, kAssignReady, kAssignSend);
}

// For settings without a channel: the message holds just this item and the end item.
t_err_t moxctl_set_u8(moxctl_t *mox, moxmsg_cmd_t tag, uint8_t value)
{
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kU8Setup);
    if (!put(&msg, kU8Item, uint8_t(tag), MOXMSG_TYPE_U8, value))
        return T_ERR_FAIL;
    return finish_and_send(mox, &msg, kU8End, kU8Ready, kU8Send);
}

// ---------------------------------------------------------------- reads

t_err_t moxctl_get_version_common(moxctl_t *mox, void *out, uint8_t max_len, uint8_t *len,
                                  moxmsg_cmd_t tag)
{
    // All identity reads send the same GET_INFO request; the tag is not sent but only picks the
    // wanted item out of the answer. Reading two fields therefore takes two full requests.
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kInfoSetup);
    if (!put(&msg, kInfoItem, MOXMSG_CMD_GET_INFO, MOXMSG_TYPE_BARE))
        return T_ERR_FAIL;
    if (finish_and_send(mox, &msg, kInfoEnd, kInfoReady, kInfoSend) != T_ERR_OK)
        return T_ERR_FAIL;

    // Version and build are 16-bit numbers, the rest are texts; an item of
    // the other kind is never copied into the caller's field.
    const int wanted_type = (tag == MOXMSG_CMD_VERSION || tag == MOXMSG_CMD_BUILD)
                                ? MOXMSG_TYPE_U16
                                : MOXMSG_TYPE_U8_ARRAY;

    // The answer may arrive late or behind other messages, so receives repeat until the item turns
    // up. A failed receive, unlike a missing item, ends the read at once.
    for (int n = 0; n < kReadReceives; ++n) {
        if (receive(mox, &msg, buf) != T_ERR_OK)
            return fail(kInfoRecv);

        int item_tag = 0, type = 0;
        uint64_t value = 0;
        uint8_t item_len = 0;
        while (moxmsg_get(&msg, &item_tag, &type, &value, &item_len) == T_ERR_OK) {
            // Debug text can be mixed in with the answer; it is printed and the search goes on in
            // the same message.
            if (item_tag == MOXMSG_CMD_DEBUG_PRINT) {
                // For an array item, value holds the address of the bytes and item_len their
                // number, hence the casts.
                if (type == MOXMSG_TYPE_U8_ARRAY)
                    print_debug_text(reinterpret_cast<const uint8_t *>(uintptr_t(value)),
                                     item_len);
                continue;
            }
            if (item_tag != int(tag))
                continue;
            // The size check keeps a two-byte number from being written into a smaller field.
            // After a mismatch the rest of this message is dropped, but later messages are still
            // searched.
            if (type != wanted_type || (type == MOXMSG_TYPE_U16 && max_len < 2)) {
                report(kInfoWrongType);
                break;
            }
            uint8_t got = 0;
            if (type == MOXMSG_TYPE_U16) {
                const uint16_t number = uint16_t(value);
                got = 2;
                if (out)
                    memcpy(out, &number, sizeof number);
            } else {
                // Text longer than the caller's buffer is cut and no terminator is added: 20 bytes
                // into a 16-byte buffer give the first 16 and a length of 16.
                got = std::min(item_len, max_len);
                if (out)
                    memcpy(out, reinterpret_cast<const void *>(uintptr_t(value)), got);
            }
            // The length is written even when it is 0, but an empty text does not count as an
            // answer, so the search continues.
            if (len)
                *len = got;
            if (got)
                return T_ERR_OK;
        }
        if (n + 1 < kReadReceives && !pause(kPollPauseMs))
            return T_ERR_FAIL;
    }
    // Reached when no receive brought a usable item; a stop leaves earlier, without this report.
    return fail(kInfoTimeout);
}

t_err_t moxctl_get_version(moxctl_t *mox, uint16_t *version)
{
    // The length is required by no one here: success already implies that both bytes were written.
    uint8_t len = 0;
    return moxctl_get_version_common(mox, version, sizeof *version, &len, MOXMSG_CMD_VERSION);
}

t_err_t moxctl_get_build(moxctl_t *mox, uint16_t *build)
{
    uint8_t len = 0;
    return moxctl_get_version_common(mox, build, sizeof *build, &len, MOXMSG_CMD_BUILD);
}

// The result is raw bytes without a terminating zero, so the caller needs *len to know where the
// text ends. The same holds for the two reads below.
t_err_t moxctl_get_productname(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len)
{
    return moxctl_get_version_common(mox, buf, max_len, len, MOXMSG_CMD_PRODUCTNAME);
}

t_err_t moxctl_get_builddate(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len)
{
    return moxctl_get_version_common(mox, buf, max_len, len, MOXMSG_CMD_BUILDDATE);
}

t_err_t moxctl_get_buildtime(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len)
{
    return moxctl_get_version_common(mox, buf, max_len, len, MOXMSG_CMD_BUILDTIME);
}

t_err_t moxctl_get_meter(moxctl_t *mox, moxctl_meter_info_t *meter, uint8_t count,
                         uint8_t *count_out)
{
    // Fills exactly count records or fails. With a count of 0 the request is still sent, but
    // nothing is received and the result is success with 0 records.
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kMeterSetup);
    if (!put(&msg, kMeterItem, MOXMSG_CMD_GET_METER, MOXMSG_TYPE_BARE))
        return T_ERR_FAIL;
    if (finish_and_send(mox, &msg, kMeterEnd, kMeterReady, kMeterSend) != T_ERR_OK)
        return T_ERR_FAIL;

    // A record may be spread over several messages; c is the one being
    // filled. Nothing is written past the count asked for, however many
    // records the unit sends.
    uint8_t c = 0;
    while (c < count) {
        // Each round must complete at least one record within its own 100 receives, so a slow but
        // steady unit does not run into the limit.
        bool progressed = false;
        for (int n = 0; n < kReadReceives && !progressed; ++n) {
            if (receive(mox, &msg, buf) != T_ERR_OK)
                return fail(kMeterRecv);
            // Progress is measured in completed records; a message holding only channel items is
            // kept but does not count.
            const uint8_t before = c;
            int tag = 0, type = 0;
            uint64_t value = 0;
            // Checking c first stops the reading once the array is full; further items in that
            // message are dropped.
            while (c < count && moxmsg_get(&msg, &tag, &type, &value, nullptr) == T_ERR_OK) {
                uint32_t number = 0;
                if (!item_number(type, value, &number))
                    continue;
                if (tag == MOXMSG_CMD_CH_TYPE) {
                    meter[c].ch_type = int32_t(number);
                } else if (tag == MOXMSG_CMD_CH_NO) {
                    meter[c].ch_no = uint8_t(number);
                } else if (tag == MOXMSG_CMD_METER) {
                    // The level closes a record, so the channel items must come before it. If one
                    // message brings group and number and the next brings level 300, all three
                    // land in the same entry. A channel item that never arrives leaves the
                    // caller's field as it was, so callers should pass a cleared array.
                    meter[c].meter = uint16_t(number);
                    ++c;
                }
            }
            progressed = c > before;
            if (!progressed && n + 1 < kReadReceives && !pause(kPollPauseMs))
                return T_ERR_FAIL;
        }
        // On failure, records already completed stay in the array but *count_out is not written,
        // so the caller cannot take a count from it.
        if (!progressed)
            return fail(kMeterTimeout);
    }
    if (count_out)
        *count_out = c;
    return T_ERR_OK;
}

t_err_t moxctl_get_grmeter(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no,
                           uint16_t *level)
{
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(kGrSetup);
    // Here the number precedes the group, and the bare request item follows both.
    if (!put(&msg, kGrItemNo, MOXMSG_CMD_CH_NO, MOXMSG_TYPE_U8, ch_no)
        || !put(&msg, kGrItemGroup, MOXMSG_CMD_CH_TYPE, MOXMSG_TYPE_U8, uint8_t(ch_type))
        || !put(&msg, kGrItemReq, MOXMSG_CMD_GET_GRMETER, MOXMSG_TYPE_BARE))
        return T_ERR_FAIL;
    if (finish_and_send(mox, &msg, kGrEnd, kGrReady, kGrSend) != T_ERR_OK)
        return T_ERR_FAIL;

    // The channel named last, possibly in an earlier message, is the one a
    // level belongs to.
    uint32_t last_group = 0;
    // Both start at 0, so a level that arrives before any channel was named matches only a request
    // for group 0, number 0.
    uint32_t last_no = 0;
    for (int n = 0; n < kReadReceives; ++n) {
        if (receive(mox, &msg, buf) != T_ERR_OK)
            return fail(kGrRecv);
        int tag = 0, type = 0;
        uint64_t value = 0;
        while (moxmsg_get(&msg, &tag, &type, &value, nullptr) == T_ERR_OK) {
            uint32_t number = 0;
            if (!item_number(type, value, &number))
                continue;
            if (tag == MOXMSG_CMD_CH_TYPE) {
                last_group = number;
            } else if (tag == MOXMSG_CMD_CH_NO) {
                // Levels of other channels are passed over: when asked for number 3, the sequence
                // number 2, level 10, number 3, level 7 yields 7, provided the group matches too.
                last_no = number;
            } else if (tag == MOXMSG_CMD_GRMETER && last_group == uint32_t(ch_type)
                       && last_no == ch_no) {
                // A null level is allowed; the call then only tells whether an answer came.
                if (level)
                    *level = uint16_t(number);
                return T_ERR_OK;
            }
        }
        if (n + 1 < kReadReceives && !pause(kPollPauseMs))
            return T_ERR_FAIL;
    }
    // No matching level arrived in time. This returns without a report, and *level is unchanged.
    return T_ERR_FAIL;
}
