// Control message codec. Items are tag, type, payload; multi-byte values are
// little-endian whatever the host. Nothing here ever touches a byte outside
// buffer[0 .. capacity).
#include "moxmsg.h"

#include <cstdio>
#include <cstring>

namespace {

const char kSource[] = "../moxtest/moxmsg";

// Diagnostic line numbers; tools that read the log match on them.
enum : int {
    kLineNoRoom = 55,
    kLinePutBadType = 64,
    kLineEndWithTag = 69,
    kLineNoRoomU8 = 84,
    kLineNoRoomU16 = 93,
    kLineNoRoomU32 = 102,
    kLineNoRoomArray = 115,
    kLineGetBadType = 177,
};

// The types run without a gap from 0, so moxmsg_get needs just this upper bound. A new type has to
// raise it and get a case in both switches.
const int kMaxType = MOXMSG_TYPE_U8_ARRAY;

void report(int line)
{
    printf("%s:%d:ERROR\n", kSource, line);
    fflush(stdout);
}

void report_value(int line, unsigned value)
{
    printf("%s:%d:ERROR %#x\n", kSource, line, value);
    fflush(stdout);
}

// Bytes left after the position. A record whose position ran past its
// capacity (only possible by writing the fields directly) has no room
// rather than a wrapped-around 8-bit one.
unsigned room_of(const moxmsg_t *msg)
{
    // Equal position and capacity give 0; capacity 64 with position 10 gives 54.
    return msg->position >= msg->capacity ? 0u : unsigned(msg->capacity - msg->position);
}

} // namespace

t_err_t moxmsg_init(moxmsg_t *msg, uint8_t *buffer, uint8_t capacity)
{
    msg->buffer = buffer;
    msg->capacity = capacity;
    msg->position = 0;
    return T_ERR_OK;
}

// Capacity stays as it was, so a reader then sees the whole buffer and not just the bytes written.
// In a message shorter than its buffer, the end item is what stops it.
t_err_t moxmsg_rewind(moxmsg_t *msg)
{
    msg->position = 0;
    return T_ERR_OK;
}

// The position moves only once the item is accepted, so after a failure the next put starts at the
// same place. The outputs are then left unwritten too.
t_err_t moxmsg_put_alloc(moxmsg_t *msg, uint8_t tag, moxmsg_type_t type, uint8_t array_len,
                         uint8_t **payload, uint8_t *payload_len)
{
    const unsigned room = room_of(msg);
    if (room < 2) {
        // A full message simply carries no end item.
        if (tag == 0)
            return T_ERR_OK;
        report(kLineNoRoom);
        return T_ERR_FAIL;
    }

    uint8_t *item = msg->buffer + msg->position;
    item[0] = tag;
    item[1] = uint8_t(type);

    unsigned size = 0;
    unsigned len = 0;
    unsigned header = 2;
    switch (int(type)) {
    case MOXMSG_TYPE_END:
        if (tag != 0) {
            report(kLineEndWithTag);
            return T_ERR_FAIL;
        }
        size = 2;
        break;
    case MOXMSG_TYPE_BARE:
        size = 2;
        break;
    case MOXMSG_TYPE_U8:
        if (room < 3) {
            report(kLineNoRoomU8);
            return T_ERR_FAIL;
        }
        len = 1;
        size = 3;
        break;
    case MOXMSG_TYPE_U16:
        if (room < 4) {
            report(kLineNoRoomU16);
            return T_ERR_FAIL;
        }
        len = 2;
        size = 4;
        break;
    case MOXMSG_TYPE_U32:
        if (room < 6) {
            report(kLineNoRoomU32);
            return T_ERR_FAIL;
        }
        len = 4;
        size = 6;
        break;
    case MOXMSG_TYPE_U8_ARRAY:
        header = 3;
        if (array_len == 0) {
            // Length 0 asks for an array that takes all the room left.
            if (room < 3) {
                report(kLineNoRoomArray);
                return T_ERR_FAIL;
            }
            // With 20 bytes left this gives a payload of 17 and fills the message. With exactly 3
            // left it gives an empty array.
            len = room - 3;
            size = room;
        } else {
            // The sum is done in unsigned: a length of 255 makes 258 and is refused, where 8 bits
            // would wrap to 2.
            if (unsigned(array_len) + 3 > room) {
                report(kLineNoRoomArray);
                return T_ERR_FAIL;
            }
            len = array_len;
            size = len + 3;
        }
        item[2] = uint8_t(len);
        break;
    default:
        report(kLinePutBadType);
        return T_ERR_FAIL;
    }

    if (payload)
        *payload = len ? item + header : nullptr;
    if (payload_len)
        *payload_len = uint8_t(len);
    // Each case has checked that size is at most room, so the sum cannot pass capacity and the
    // cast loses nothing.
    msg->position = uint8_t(msg->position + size);
    return T_ERR_OK;
}

t_err_t moxmsg_put(moxmsg_t *msg, uint8_t tag, moxmsg_type_t type, uint64_t value,
                   uint8_t array_len)
{
    // Must start null: a tag 0 item on a full message succeeds without setting it, and the test
    // below then returns before any write.
    uint8_t *payload = nullptr;
    uint8_t len = 0;
    if (moxmsg_put_alloc(msg, tag, type, array_len, &payload, &len) != T_ERR_OK)
        return T_ERR_FAIL;
    if (!payload)
        return T_ERR_OK;

    if (type == MOXMSG_TYPE_U8_ARRAY) {
        const void *src = reinterpret_cast<const void *>(uintptr_t(value));
        // A zero address asks for zero bytes. With array_len 0, len is all the room left, so the
        // source must hold that many bytes.
        if (src)
            memcpy(payload, src, len);
        else
            memset(payload, 0, len);
    } else {
        // Low byte first: 0x1234 as a U16 is stored as 0x34, 0x12. Higher bits of value are
        // dropped.
        for (unsigned i = 0; i < len; ++i)
            payload[i] = uint8_t(value >> (8 * i));
    }
    return T_ERR_OK;
}

// The end item, a cut-off item and an unknown type all return T_ERR_FAIL, leaving the position and
// outputs as they were. Each output pointer may be null.
t_err_t moxmsg_get(moxmsg_t *msg, int *tag, int *type, uint64_t *value, uint8_t *len)
{
    const unsigned room = room_of(msg);
    if (room < 2)
        return T_ERR_FAIL;

    const uint8_t *item = msg->buffer + msg->position;
    const unsigned item_type = item[1];
    if (int(item_type) > kMaxType) {
        report_value(kLineGetBadType, item_type);
        return T_ERR_FAIL;
    }

    uint64_t v = 0;
    unsigned n = 0;
    unsigned size = 0;
    switch (item_type) {
    case MOXMSG_TYPE_END:
        // End of message: the position stays on the end item.
        return T_ERR_FAIL;
    case MOXMSG_TYPE_BARE:
        size = 2;
        break;
    case MOXMSG_TYPE_U8:
    case MOXMSG_TYPE_U16:
    case MOXMSG_TYPE_U32:
        n = item_type == MOXMSG_TYPE_U8 ? 1 : item_type == MOXMSG_TYPE_U16 ? 2 : 4;
        size = n + 2;
        if (room < size)
            return T_ERR_FAIL;
        for (unsigned i = 0; i < n; ++i)
            v |= uint64_t(item[2 + i]) << (8 * i);
        break;
    case MOXMSG_TYPE_U8_ARRAY:
        if (room < 3)
            return T_ERR_FAIL;
        // This length comes from the message, so it is checked before use: 8 with 10 bytes left
        // needs 11 and fails.
        n = item[2];
        size = n + 3;
        if (room < size)
            return T_ERR_FAIL;
        v = uint64_t(uintptr_t(item + 3));
        break;
    }

    msg->position = uint8_t(msg->position + size);
    if (tag)
        *tag = item[0];
    if (type)
        *type = int(item_type);
    if (value)
        *value = v;
    if (len)
        *len = uint8_t(n);
    return T_ERR_OK;
}

// Matches the length moxmsg_put_alloc picks for array_len 0. A result of 0 means three bytes left
// or fewer.
uint8_t moxmsg_remain_u8_array_put_size(moxmsg_t *msg)
{
    const unsigned room = room_of(msg);
    return room < 3 ? 0 : uint8_t(room - 3);
}
