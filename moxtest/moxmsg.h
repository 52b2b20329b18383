// Control message codec: builds and reads the tagged items of one control
// message (at most 64 bytes) in a caller's buffer. No I/O, no state beyond
// the message record.
#pragma once

#include <cstdint>

// Result of every function of the C-style device layers.
typedef int t_err_t;
enum { T_ERR_OK = 0, T_ERR_FAIL = 1 };

typedef enum {
    MOXMSG_TYPE_END = 0,      // end of message, tag 0
    MOXMSG_TYPE_BARE = 1,     // request or mark, no value
    MOXMSG_TYPE_U8 = 2,
    MOXMSG_TYPE_U16 = 3,      // little-endian
    MOXMSG_TYPE_U32 = 4,      // little-endian
    MOXMSG_TYPE_U8_ARRAY = 5, // length byte n, then n bytes
} moxmsg_type_t;

typedef struct {
    uint8_t *buffer;  // not owned
    uint8_t capacity; // usable size of buffer
    uint8_t position; // bytes written (building) or next item (reading)
} moxmsg_t;

t_err_t moxmsg_init(moxmsg_t *msg, uint8_t *buffer, uint8_t capacity);
t_err_t moxmsg_rewind(moxmsg_t *msg);
// Reserves one item; hands back where its payload goes and how long it is.
t_err_t moxmsg_put_alloc(moxmsg_t *msg, uint8_t tag, moxmsg_type_t type, uint8_t array_len,
                         uint8_t **payload, uint8_t *payload_len);
// For MOXMSG_TYPE_U8_ARRAY, value holds the address of the bytes to copy.
t_err_t moxmsg_put(moxmsg_t *msg, uint8_t tag, moxmsg_type_t type, uint64_t value,
                   uint8_t array_len);
// For MOXMSG_TYPE_U8_ARRAY, value receives the payload's address inside the
// message buffer (nothing is copied).
t_err_t moxmsg_get(moxmsg_t *msg, int *tag, int *type, uint64_t *value, uint8_t *len);
uint8_t moxmsg_remain_u8_array_put_size(moxmsg_t *msg);
