// Internal to the control protocol (moxctl.cpp, moxctl_fw.cpp): the
// diagnostic line numbers and the small helpers both sources share.
#pragma once

#include <cstdint>

#include "moxctl.h"

namespace moxctl_diag {

// Diagnostic line numbers of "../moxtest/moxctl"; log readers match on them.
enum Line : int {
    // transport
    kSendTooLong = 69,
    kSendAttempt = 78,
    kSendGaveUp = 85,
    kRecvCapacity = 102,
    kRecvFailed = 109,
    kReadySetup = 130,
    kReadyRecv = 134,

    // firmware upload
    kFwSizeSetup = 174,
    kFwSizeItem = 185,
    kFwSizeEnd = 189,
    kFwSizeReady = 193,
    kFwSizeSend = 197,
    kFwStatusItem = 210,
    kFwStatusEnd = 214,
    kFwStatusReady = 218,
    kFwStatusSend = 222,
    kFwStatusRecv = 234,
    kFwStatusTimeout = 266,
    kFwNoRoomTimeout = 272,
    kFwOffsetTimeout = 274,
    kFwGrantTimeout = 282,
    kFwDataItem = 308,
    kFwDataEnd = 314,
    kFwDataReady = 318,
    kFwDataSend = 322,
    kFwFinalItem = 338,
    kFwFinalEnd = 342,
    kFwFinalReady = 346,
    kFwFinalSend = 350,
    kFwFinalRecv = 356,

    // checksum
    kSumSetup = 397,
    kSumItem = 405,
    kSumEnd = 409,
    kSumReady = 413,
    kSumSend = 417,
    kSumRecv = 427,

    // debug text read
    kDbgSetup = 455,
    kDbgRecv = 459,

    // debug commands
    kLedSetup = 504,
    kLedItem = 513,
    kLedEnd = 517,
    kLedReady = 521,
    kLedSend = 525,
    kThroughSetup = 546,
    kThroughItem = 555,
    kThroughEnd = 559,
    kThroughReady = 563,
    kThroughSend = 567,
    kHzSetup = 588,
    kHzItem = 597,
    kHzEnd = 601,
    kHzReady = 605,
    kHzSend = 609,

    // auto power save query
    kApsSetup = 631,
    kApsItem = 640,
    kApsEnd = 644,
    kApsReady = 648,
    kApsSend = 652,
    kApsRecv = 658,

    // information read
    kInfoSetup = 702,
    kInfoItem = 711,
    kInfoEnd = 715,
    kInfoReady = 719,
    kInfoSend = 723,
    kInfoRecv = 730,
    kInfoWrongType = 753,
    kInfoTimeout = 766,

    // meter read
    kMeterSetup = 809,
    kMeterItem = 818,
    kMeterEnd = 822,
    kMeterReady = 826,
    kMeterSend = 830,
    kMeterRecv = 842,
    kMeterTimeout = 869,

    // gain-reduction read
    kGrSetup = 896,
    kGrItemNo = 905,
    kGrItemGroup = 914,
    kGrItemReq = 923,
    kGrEnd = 928,
    kGrReady = 932,
    kGrSend = 936,
    kGrRecv = 942,

    // routing
    kAssignSetup = 983,
    kAssignSrcGroup = 992,
    kAssignSrcNo = 1001,
    kAssignSrc = 1010,
    kAssignDstGroup = 1020,
    kAssignDstNo = 1029,
    kAssignDst = 1038,
    kAssignExec = 1047,
    kAssignEnd = 1053,
    kAssignReady = 1057,
    kAssignSend = 1061,

    // EQ band
    kEqSetup = 1079,
    kEqGroup = 1088,
    kEqNo = 1097,
    kEqBand = 1106,
    kEqGain = 1115,
    kEqFreq = 1124,
    kEqQ = 1133,
    kEqOn = 1142,
    kEqEnd = 1147,
    kEqReady = 1151,
    kEqSend = 1155,

    // compressor
    kCompSetup = 1173,
    kCompGroup = 1182,
    kCompNo = 1191,
    kCompThreshold = 1200,
    kCompRatio = 1209,
    kCompAttack = 1218,
    kCompRelease = 1227,
    kCompGain = 1236,
    kCompLink = 1245,
    kCompOn = 1254,
    kCompEnd = 1259,
    kCompReady = 1263,
    kCompSend = 1267,

    // one channel parameter
    kChSetup = 1286,
    kChGroup = 1295,
    kChNo = 1304,
    kChValue = 1313,
    kChEnd = 1318,
    kChReady = 1322,
    kChSend = 1326,

    // global switch
    kU8Setup = 1368,
    kU8Item = 1375,
    kU8End = 1379,
    kU8Ready = 1383,
    kU8Send = 1387,
};

enum : uint8_t { kMessageSize = 64 };

// Prints "../moxtest/moxctl:<line>:ERROR" and returns failure, so a failing
// step reads `return fail(kLine);`.
t_err_t fail(int line);
void report(int line);

// Waits ms milliseconds unless a stop is requested; false when stopped.
bool pause(unsigned long ms);

// A reply value the protocol calls a number may come as any of the three
// numeric types; anything else is not a number.
bool item_number(int type, uint64_t value, uint32_t *out);

// Puts one item and prints `line` when it does not fit.
bool put(moxmsg_t *msg, int line, uint8_t tag, moxmsg_type_t type, uint64_t value = 0,
         uint8_t array_len = 0);

// Puts the end item, waits until the unit is ready and sends the message,
// printing the matching line when a step fails.
t_err_t finish_and_send(moxctl_t *mox, moxmsg_t *msg, int end_line, int ready_line,
                        int send_line);

} // namespace moxctl_diag
