// The message codec on arbitrary bytes: reading every item of a message the
// unit could send, and building messages whose items the input chooses. No
// read or write may leave the message's buffer, and what is read back must
// lie inside the part of the buffer the reader was given.
#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "moxmsg.h"

namespace {

const uint8_t kMessageSize = 64;

// Reads a message of the input's bytes; the buffer is exactly as long as
// the message so a read past its end is a sanitizer report.
void readAll(const uint8_t *data, size_t size)
{
    const uint8_t length = uint8_t(size < kMessageSize ? size : kMessageSize);
    uint8_t *buffer = static_cast<uint8_t *>(malloc(length ? length : 1));
    memcpy(buffer, data, length);
    moxmsg_t msg;
    check(moxmsg_init(&msg, buffer, length) == T_ERR_OK);
    int tag = 0, type = 0;
    uint64_t value = 0;
    uint8_t len = 0;
    int items = 0;
    while (moxmsg_get(&msg, &tag, &type, &value, &len) == T_ERR_OK) {
        check(msg.position <= length);
        if (type == MOXMSG_TYPE_U8_ARRAY) {
            // The payload's address points into what was read.
            const uint8_t *payload = reinterpret_cast<const uint8_t *>(uintptr_t(value));
            check(payload >= buffer && payload + len <= buffer + length);
        }
        check(++items <= length); // every item takes at least one byte
    }
    free(buffer);
}

// Builds a message from items the input names, into a buffer of the
// capacity the input names; puts that do not fit must fail, not overrun.
void build(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    const uint8_t capacity = data[0] % (kMessageSize + 1);
    uint8_t *buffer = static_cast<uint8_t *>(malloc(capacity ? capacity : 1));
    moxmsg_t msg;
    check(moxmsg_init(&msg, buffer, capacity) == T_ERR_OK);
    size_t at = 1;
    uint8_t bytes[255];
    memset(bytes, 0xA5, sizeof bytes);
    while (at + 3 <= size) {
        const uint8_t tag = data[at];
        const moxmsg_type_t type = moxmsg_type_t(data[at + 1] % 6);
        const uint8_t arrayLen = data[at + 2];
        at += 3;
        uint64_t value = 0;
        if (type == MOXMSG_TYPE_U8_ARRAY)
            value = uint64_t(uintptr_t(bytes));
        else
            for (int i = 0; i < 4 && at < size; ++i)
                value = value << 8 | data[at++];
        const uint8_t before = msg.position;
        const uint8_t room = moxmsg_remain_u8_array_put_size(&msg);
        const bool put = moxmsg_put(&msg, tag, type, value, arrayLen) == T_ERR_OK;
        check(msg.position <= capacity);
        if (!put || msg.position == before) {
            // Refused, or the end item of a full message, which is left out.
            check(msg.position == before);
            check(put == (tag == 0 && before + 2 > capacity) || !put);
        } else if (type == MOXMSG_TYPE_U8_ARRAY) {
            check(arrayLen <= room);
        }
    }
    // Whatever was built reads back within what was written.
    moxmsg_t back;
    check(moxmsg_init(&back, buffer, msg.position) == T_ERR_OK);
    int tag = 0, type = 0;
    uint64_t value = 0;
    uint8_t len = 0;
    while (moxmsg_get(&back, &tag, &type, &value, &len) == T_ERR_OK)
        check(back.position <= msg.position);
    free(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    readAll(data, size);
    build(data, size);
    return 0;
}
