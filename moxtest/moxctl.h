// Control protocol of the unit over the two vendor requests: parameter
// commands, identity, meter and gain-reduction reads, firmware upload and
// debug commands. Every operation is synchronous and blocks its thread.
#pragma once

#include <cstdint>

#include "moxmsg.h"
#include "usbdevs.h"

// Item tags.
typedef enum {
    MOXMSG_CMD_END = 0x00,
    MOXMSG_CMD_DEBUG_PRINT = 0x12,
    MOXMSG_CMD_DEBUG_LED_ALLON = 0x13,
    MOXMSG_CMD_GET_AUTOPOWERSAVE = 0x14,
    MOXMSG_CMD_AUTOPOWERSAVE = 0x15,
    MOXMSG_CMD_DEBUG_THROUGH_MODE = 0x16,
    MOXMSG_CMD_DEBUG_HZ = 0x17,
    MOXMSG_CMD_FW_SIZE = 0x21,
    MOXMSG_CMD_FW_STATUS = 0x22,
    MOXMSG_CMD_FW_ROOM = 0x23,
    MOXMSG_CMD_FW_OFFSET = 0x24,
    MOXMSG_CMD_FW_DATA = 0x25,
    MOXMSG_CMD_FW_DATA_LAST = 0x26,
    MOXMSG_CMD_FW_CHECKSUM_REQ = 0x27,
    MOXMSG_CMD_FW_CHECKSUM = 0x28,
    MOXMSG_CMD_GET_INFO = 0x31,
    MOXMSG_CMD_VERSION = 0x32,
    MOXMSG_CMD_BUILD = 0x33,
    MOXMSG_CMD_PRODUCTNAME = 0x34,
    MOXMSG_CMD_BUILDDATE = 0x35,
    MOXMSG_CMD_BUILDTIME = 0x36,
    MOXMSG_CMD_ASSIGN_SRC = 0x41,
    MOXMSG_CMD_ASSIGN_DST = 0x42,
    MOXMSG_CMD_ASSIGN_EXEC = 0x43,
    MOXMSG_CMD_SEND_STEREOBUS = 0x44,
    MOXMSG_CMD_TRUEBYPASS = 0x45,
    MOXMSG_CMD_EQ_BAND = 0x51,
    MOXMSG_CMD_EQ_GAIN = 0x52,
    MOXMSG_CMD_EQ_FREQ = 0x53,
    MOXMSG_CMD_EQ_Q = 0x54,
    MOXMSG_CMD_EQ_ON = 0x55,
    MOXMSG_CMD_CH_TYPE = 0x61,
    MOXMSG_CMD_CH_NO = 0x62,
    MOXMSG_CMD_GET_METER = 0x71,
    MOXMSG_CMD_METER = 0x72,
    MOXMSG_CMD_FADER = 0x81,
    MOXMSG_CMD_PAN = 0x82,
    MOXMSG_CMD_MUTE = 0x83,
    MOXMSG_CMD_SOLO = 0x84,
    MOXMSG_CMD_PHASE = 0x85,
    MOXMSG_CMD_COMP_THRESHOLD = 0x91,
    MOXMSG_CMD_COMP_RATIO = 0x92,
    MOXMSG_CMD_COMP_ATTACK = 0x93,
    MOXMSG_CMD_COMP_RELEASE = 0x94,
    MOXMSG_CMD_COMP_GAIN = 0x95,
    MOXMSG_CMD_COMP_LINK = 0x96,
    MOXMSG_CMD_COMP_ON = 0x97,
    MOXMSG_CMD_READY = 0xA1,
    MOXMSG_CMD_GET_GRMETER = 0xB1,
    MOXMSG_CMD_GRMETER = 0xB2,
} moxmsg_cmd_t;

// Channel group (item 0x61); the channel number goes as item 0x62.
typedef enum {
    MOXMSG_DATA_CH_LINEOUT = 1,   // line outputs 1..8
    MOXMSG_DATA_CH_STEREOBUS = 2, // 1 left, 2 right
    MOXMSG_DATA_CH_COMPUTER = 3,  // computer playback 1..8
    MOXMSG_DATA_CH_INPUT = 4,     // inputs 1..16
} moxmsg_data_ch_t;

// Compressor link type (item 0x96).
typedef enum {
    MOXMSG_DATA_CH_TYPE_UNLINKED = 1,
    MOXMSG_DATA_CH_TYPE_LINK_ODD = 2,
    MOXMSG_DATA_CH_TYPE_LINK_EVEN = 3,
} moxmsg_data_ch_type_t;

// EQ band (item 0x51).
typedef enum {
    MOXMSG_DATA_EQ_BAND_LOW = 1,
    MOXMSG_DATA_EQ_BAND_LOWMID = 2,
    MOXMSG_DATA_EQ_BAND_HIGHMID = 3,
    MOXMSG_DATA_EQ_BAND_HIGH = 4,
} moxmsg_data_eq_band_t;

// One meter reading. The device thread hands an array of these to the proxy
// as raw bytes, so both ends share this layout.
typedef struct {
    int32_t ch_type; // moxmsg_data_ch_t
    uint8_t ch_no;
    uint16_t meter; // linear, 32768 = 0 dBFS
} moxctl_meter_info_t;

#define MOXCTL_METER_COUNT 18

t_err_t moxctl_init(moxctl_t *mox, usbdevs_dev_t *dev);

// Transport. moxctl_recv asks for the message's capacity (at most 64) and
// then sets the capacity to the bytes actually received, so the reader never
// looks past them; init the message again before reusing it for a receive.
t_err_t moxctl_send(moxctl_t *mox, moxmsg_t *msg);
t_err_t moxctl_recv(moxctl_t *mox, moxmsg_t *msg);
t_err_t moxctl_wait_ready(moxctl_t *mox);

// Asks the blocking loops (ready poll, receive loops, upload) to give up at
// their next step, so the device thread can stop at shutdown. While the
// request stands every command and read fails at its ready poll; withdraw it with
// moxctl_request_stop(false).
void moxctl_request_stop(bool stop);
bool moxctl_stop_requested(void);

// Parameter commands.
t_err_t moxctl_set_ch_common_u8(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no,
                                moxmsg_cmd_t tag, uint8_t value);
t_err_t moxctl_set_fader(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t value);
t_err_t moxctl_set_pan(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t value);
t_err_t moxctl_set_mute(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on);
t_err_t moxctl_set_solo(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on);
t_err_t moxctl_set_phase(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on);
t_err_t moxctl_set_eq(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on,
                      moxmsg_data_eq_band_t band, uint8_t gain, uint8_t freq, uint8_t q);
t_err_t moxctl_set_comp(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no, uint8_t on,
                        uint8_t threshold, uint8_t ratio, uint8_t attack, uint8_t release,
                        uint8_t gain, moxmsg_data_ch_type_t link);
t_err_t moxctl_set_assign_ch(moxctl_t *mox, moxmsg_data_ch_t in_type, uint8_t in_ch,
                             moxmsg_data_ch_t out_type, uint8_t out_ch);
t_err_t moxctl_set_u8(moxctl_t *mox, moxmsg_cmd_t tag, uint8_t value);

// Reads.
t_err_t moxctl_get_version_common(moxctl_t *mox, void *out, uint8_t max_len, uint8_t *len,
                                  moxmsg_cmd_t tag);
t_err_t moxctl_get_version(moxctl_t *mox, uint16_t *version);
t_err_t moxctl_get_build(moxctl_t *mox, uint16_t *build);
t_err_t moxctl_get_productname(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len);
t_err_t moxctl_get_builddate(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len);
t_err_t moxctl_get_buildtime(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len);
t_err_t moxctl_get_meter(moxctl_t *mox, moxctl_meter_info_t *meter, uint8_t count,
                         uint8_t *count_out);
t_err_t moxctl_get_grmeter(moxctl_t *mox, moxmsg_data_ch_t ch_type, uint8_t ch_no,
                           uint16_t *level);
t_err_t moxctl_get_samplerate(void);
void msleep(unsigned long ms);

// Firmware upload and debug commands.
t_err_t moxctl_fwupdate(moxctl_t *mox, const uint8_t *image, uint32_t size, uint32_t *progress);
t_err_t moxctl_get_fw_checksum(moxctl_t *mox, uint32_t arg, uint32_t *checksum);
t_err_t moxctl_debugprint(moxctl_t *mox, uint8_t *buf, uint8_t max_len, uint8_t *len);
t_err_t moxctl_debug_led_allon(moxctl_t *mox);
t_err_t moxctl_debug_set_through_mode(moxctl_t *mox, uint8_t mode);
t_err_t moxctl_debug_set_hz(moxctl_t *mox, uint32_t hz);
t_err_t moxctl_get_autopowersave(moxctl_t *mox, uint8_t *value);
void print_chars(const char *text, int count);
