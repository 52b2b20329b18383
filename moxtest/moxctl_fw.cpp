// Firmware upload, checksum, debug-text read, debug commands and the auto
// power save query, over the same ready poll, send and receive as the
// parameter commands.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moxctl.h"
#include "moxctl_diag.h"

using namespace moxctl_diag;

namespace {

// The receive limits bound polling loops that pause 5 ms between tries, so 100 receives give up
// after about 0.5 s of pauses, 2000 after about 10 s and 10000 after about 50 s, plus the time of
// the transfers themselves.
const int kAnswerReceives = 100;     // auto power save
const int kChecksumReceives = 2000;
const int kStatusReceives = 10000;   // waiting for room and offset
const int kGrantWaits = 2000;        // status queries without permission to send
const int kFinalTries = 10;
const unsigned long kPollPauseMs = 5;
const unsigned long kFinalPauseMs = 1000;
const uint32_t kPieceMax = 61;       // a full 64-byte message, no end item
const uint32_t kNoRoomAnswer = 255;  // final status without a room item

// Clears and re-initialises the message before each receive, because moxctl_recv shrinks its
// capacity to the bytes that arrived; without this, a short answer would limit the next one.
t_err_t receive(moxctl_t *mox, moxmsg_t *msg, uint8_t *buf)
{
    memset(buf, 0, kMessageSize);
    moxmsg_init(msg, buf, kMessageSize);
    return moxctl_recv(mox, msg);
}

// One-item command: the item, the end item, ready poll, send.
t_err_t send_single(moxctl_t *mox, const int lines[5], uint8_t tag, moxmsg_type_t type,
                    uint64_t value)
{
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
        return fail(lines[0]);
    // put and finish_and_send print their own line numbers, so their failures are passed up
    // without a second report. The lines array must therefore run setup, item, end, ready, send.
    if (!put(&msg, lines[1], tag, type, value))
        return T_ERR_FAIL;
    return finish_and_send(mox, &msg, lines[2], lines[3], lines[4]);
}

// Only sends the query; the caller has to receive the answer. The line numbers are parameters so
// that the log tells the upload loop from the closing poll.
t_err_t send_status_query(moxctl_t *mox, int item_line, int end_line, int ready_line,
                          int send_line)
{
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    moxmsg_init(&msg, buf, kMessageSize);
    if (!put(&msg, item_line, MOXMSG_CMD_FW_STATUS, MOXMSG_TYPE_BARE))
        return T_ERR_FAIL;
    return finish_and_send(mox, &msg, end_line, ready_line, send_line);
}

// The text is written by length because nothing here relies on a terminating null.
void print_upload_debug(const uint8_t *text, uint8_t len)
{
    fputs("\n\n--debug--\n", stdout);
    fwrite(text, 1, len, stdout);
    fputs("\n---------\n", stdout);
    fflush(stdout);
}

// Sends one piece of the image as a byte-array item.
t_err_t send_piece(moxctl_t *mox, uint8_t tag, const uint8_t *data, uint8_t len)
{
    uint8_t buf[kMessageSize] = {};
    moxmsg_t msg;
    moxmsg_init(&msg, buf, kMessageSize);
    // An array item takes the address of its bytes through the 64-bit value argument, with the
    // length passed separately.
    if (!put(&msg, kFwDataItem, tag, MOXMSG_TYPE_U8_ARRAY, uint64_t(uintptr_t(data)), len))
        return T_ERR_FAIL;
    return finish_and_send(mox, &msg, kFwDataEnd, kFwDataReady, kFwDataSend);
}

} // namespace

// Stops at count characters or at the first null, whichever comes first, so count can be the size
// of a buffer that is only partly filled.
void print_chars(const char *text, int count)
{
    if (!text)
        return;
    for (int i = 0; i < count && text[i]; ++i)
        putchar(text[i]);
    fflush(stdout);
}

// Like the two setters below, this reads no reply: T_ERR_OK means the command was sent, not that
// the unit acted on it.
t_err_t moxctl_debug_led_allon(moxctl_t *mox)
{
    static const int lines[5] = {kLedSetup, kLedItem, kLedEnd, kLedReady, kLedSend};
    return send_single(mox, lines, MOXMSG_CMD_DEBUG_LED_ALLON, MOXMSG_TYPE_BARE, 0);
}

t_err_t moxctl_debug_set_through_mode(moxctl_t *mox, uint8_t mode)
{
    static const int lines[5] = {kThroughSetup, kThroughItem, kThroughEnd, kThroughReady,
                                 kThroughSend};
    return send_single(mox, lines, MOXMSG_CMD_DEBUG_THROUGH_MODE, MOXMSG_TYPE_U8, mode);
}

t_err_t moxctl_debug_set_hz(moxctl_t *mox, uint32_t hz)
{
    static const int lines[5] = {kHzSetup, kHzItem, kHzEnd, kHzReady, kHzSend};
    return send_single(mox, lines, MOXMSG_CMD_DEBUG_HZ, MOXMSG_TYPE_U32, hz);
}

// Sends the query, then reads messages until one carries the setting as a number. Other items are
// skipped, a failed receive ends the call at once, and *value is written only on success.
t_err_t moxctl_get_autopowersave(moxctl_t *mox, uint8_t *value)
{
    static const int lines[5] = {kApsSetup, kApsItem, kApsEnd, kApsReady, kApsSend};
    if (send_single(mox, lines, MOXMSG_CMD_GET_AUTOPOWERSAVE, MOXMSG_TYPE_BARE, 0) != T_ERR_OK)
        return T_ERR_FAIL;

    uint8_t buf[kMessageSize];
    moxmsg_t msg;
    for (int n = 0; n < kAnswerReceives; ++n) {
        if (receive(mox, &msg, buf) != T_ERR_OK)
            return fail(kApsRecv);
        int tag = 0, type = 0;
        uint64_t v = 0;
        while (moxmsg_get(&msg, &tag, &type, &v, nullptr) == T_ERR_OK) {
            uint32_t number = 0;
            if (tag == MOXMSG_CMD_AUTOPOWERSAVE && item_number(type, v, &number)) {
                if (value)
                    *value = uint8_t(number);
                return T_ERR_OK;
            }
        }
        // No pause follows the last receive, as nothing would be read after it. A false return
        // means a stop was requested.
        if (n + 1 < kAnswerReceives && !pause(kPollPauseMs))
            return T_ERR_FAIL;
    }
    return T_ERR_FAIL;
}

// Same exchange as the auto power save query, with arg sent along in the request and a much longer
// wait for the answer. Running out of receives fails without printing a line number.
t_err_t moxctl_get_fw_checksum(moxctl_t *mox, uint32_t arg, uint32_t *checksum)
{
    static const int lines[5] = {kSumSetup, kSumItem, kSumEnd, kSumReady, kSumSend};
    if (send_single(mox, lines, MOXMSG_CMD_FW_CHECKSUM_REQ, MOXMSG_TYPE_U32, arg) != T_ERR_OK)
        return T_ERR_FAIL;

    uint8_t buf[kMessageSize];
    moxmsg_t msg;
    for (int n = 0; n < kChecksumReceives; ++n) {
        if (receive(mox, &msg, buf) != T_ERR_OK)
            return fail(kSumRecv);
        int tag = 0, type = 0;
        uint64_t v = 0;
        while (moxmsg_get(&msg, &tag, &type, &v, nullptr) == T_ERR_OK) {
            uint32_t number = 0;
            if (tag == MOXMSG_CMD_FW_CHECKSUM && item_number(type, v, &number)) {
                if (checksum)
                    *checksum = number;
                return T_ERR_OK;
            }
        }
        if (n + 1 < kChecksumReceives && !pause(kPollPauseMs))
            return T_ERR_FAIL;
    }
    return T_ERR_FAIL;
}

// Sends no request and receives just once. T_ERR_OK does not mean there was text: without a text
// item buf and *len stay untouched, so preset *len to 0 to tell the cases apart.
t_err_t moxctl_debugprint(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len)
{
    uint8_t data[kMessageSize] = {};
    moxmsg_t msg;
    if (moxmsg_init(&msg, data, kMessageSize) != T_ERR_OK)
        return fail(kDbgSetup);
    if (moxctl_recv(mox, &msg) != T_ERR_OK)
        return fail(kDbgRecv);

    int tag = 0, type = 0;
    uint64_t v = 0;
    uint8_t item_len = 0;
    while (moxmsg_get(&msg, &tag, &type, &v, &item_len) == T_ERR_OK && tag != MOXMSG_CMD_END) {
        // Only a text item carries text; a later one replaces an earlier one.
        if (tag != MOXMSG_CMD_DEBUG_PRINT || type != MOXMSG_TYPE_U8_ARRAY)
            continue;
        // Longer text is cut to the caller's buffer, so a 40-byte item with max_len 16 gives 16
        // bytes and *len 16. No null is appended.
        const uint8_t n = std::min(item_len, max_len);
        if (buf)
            memcpy(buf, reinterpret_cast<const void *>(uintptr_t(v)), n);
        if (len)
            *len = n;
    }
    return T_ERR_OK;
}

// Announces the size, then repeats a cycle of status query, answer and data burst until p reaches
// size, and finally polls for room 0. The image must stay readable for size bytes during the whole
// call. A requested stop ends it with failure at the next pause or ready poll.
t_err_t moxctl_fwupdate(moxctl_t *mox, const uint8_t *image, uint32_t size, uint32_t *progress)
{
    {
        uint8_t buf[kMessageSize] = {};
        moxmsg_t msg;
        if (moxmsg_init(&msg, buf, kMessageSize) != T_ERR_OK)
            return fail(kFwSizeSetup);
        if (!put(&msg, kFwSizeItem, MOXMSG_CMD_FW_SIZE, MOXMSG_TYPE_U32, size))
            return T_ERR_FAIL;
        if (finish_and_send(mox, &msg, kFwSizeEnd, kFwSizeReady, kFwSizeSend) != T_ERR_OK)
            return T_ERR_FAIL;
    }

    uint32_t p = 0;
    int waits = 0;
    while (p < size) {
        printf("pos = %d/%d\n", int(p), int(size));
        fflush(stdout);
        if (send_status_query(mox, kFwStatusItem, kFwStatusEnd, kFwStatusReady, kFwStatusSend)
            != T_ERR_OK)
            return T_ERR_FAIL;

        // Room and offset may come in separate messages.
        bool have_room = false, have_offset = false;
        uint32_t room = 0, offset = 0;
        uint8_t buf[kMessageSize];
        moxmsg_t msg;
        for (int n = 0; !(have_room && have_offset); ++n) {
            // Tested before the pause and the receive, so exactly 10000 receives are made before
            // giving up; the first one follows the query without delay.
            if (n == kStatusReceives)
                return fail(kFwStatusTimeout);
            if (n > 0 && !pause(kPollPauseMs))
                return T_ERR_FAIL;
            if (receive(mox, &msg, buf) != T_ERR_OK)
                return fail(kFwStatusRecv);
            int tag = 0, type = 0;
            uint64_t v = 0;
            uint8_t len = 0;
            while (moxmsg_get(&msg, &tag, &type, &v, &len) == T_ERR_OK) {
                uint32_t number = 0;
                if (tag == MOXMSG_CMD_DEBUG_PRINT && type == MOXMSG_TYPE_U8_ARRAY) {
                    print_upload_debug(reinterpret_cast<const uint8_t *>(uintptr_t(v)), len);
                } else if (tag == MOXMSG_CMD_FW_ROOM && item_number(type, v, &number)) {
                    room = number;
                    have_room = true;
                } else if (tag == MOXMSG_CMD_FW_OFFSET && item_number(type, v, &number)) {
                    offset = number;
                    have_offset = true;
                }
            }
        }

        // Data goes out only when the unit has room and its offset equals the send position. On a
        // mismatch p is not moved back and nothing is resent; the status is simply asked again.
        if (room != 0 && offset == p) {
            while (p < size && room > 0) {
                const uint32_t n = std::min(room, size - p);
                // The last-piece tag closes each burst, not just the image. With room 128 and
                // plenty of data left, the pieces are 61, 61 and 6, the 6 being tagged last; a
                // remainder of exactly 61 also goes as last, while 62 splits into 61 and 1.
                const bool more = n >= kPieceMax + 1;
                const uint8_t piece = uint8_t(more ? kPieceMax : n);
                if (send_piece(mox, more ? MOXMSG_CMD_FW_DATA : MOXMSG_CMD_FW_DATA_LAST,
                               image + p, piece) != T_ERR_OK)
                    return T_ERR_FAIL;
                p += piece;
                room -= piece;
                // The full size is held back here and stored only after the closing poll, so for a
                // non-empty image *progress equals size only once the upload has succeeded.
                if (progress && p < size)
                    *progress = p;
            }
            // Only refusals in a row count towards the limit; the 2001st without a burst in
            // between fails the upload.
            waits = 0;
            continue;
        }

        if (offset != p) {
            printf("offset = %u, pos = %u\n", unsigned(offset), unsigned(p));
            fflush(stdout);
        }
        if (waits >= kGrantWaits) {
            report(kFwGrantTimeout);
            // The second number tells the cause: 272 when the unit had no room, 274 when it had
            // room but its offset did not match.
            printf("timeout line:%d\n", room == 0 ? int(kFwNoRoomTimeout) : int(kFwOffsetTimeout));
            fflush(stdout);
            return T_ERR_FAIL;
        }
        ++waits;
        if (!pause(kPollPauseMs))
            return T_ERR_FAIL;
    }

    // The unit reports room 0 once it has taken everything; a unit that never
    // does is not held against the upload.
    for (int tries = 0; tries < kFinalTries; ++tries) {
        if (tries > 0 && !pause(kFinalPauseMs))
            return T_ERR_FAIL;
        if (send_status_query(mox, kFwFinalItem, kFwFinalEnd, kFwFinalReady, kFwFinalSend)
            != T_ERR_OK)
            return T_ERR_FAIL;
        uint8_t buf[kMessageSize];
        moxmsg_t msg;
        if (receive(mox, &msg, buf) != T_ERR_OK)
            return fail(kFwFinalRecv);
        // Starts as a non-zero value so that an answer without a room item is not mistaken for
        // room 0.
        uint32_t room = kNoRoomAnswer;
        int tag = 0, type = 0;
        uint64_t v = 0;
        while (moxmsg_get(&msg, &tag, &type, &v, nullptr) == T_ERR_OK && tag != MOXMSG_CMD_END) {
            uint32_t number = 0;
            if (tag == MOXMSG_CMD_FW_ROOM && item_number(type, v, &number)) {
                room = number;
                break;
            }
        }
        if (room == 0)
            break;
    }
    printf("FWUP OK\n");
    fflush(stdout);
    if (progress)
        *progress = p;
    return T_ERR_OK;
}
