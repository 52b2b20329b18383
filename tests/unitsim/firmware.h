// Firmware model of one simulated unit: reads the control messages the host
// sends, applies them to the mixer model and queues the replies it reads back.
// Written from the protocol's definition; it shares no code with the product's
// codec so that a fault there cannot hide itself here. Not thread-safe: the
// owning Unit serialises every call.
#pragma once

#include "unitsim.h"

#include <deque>

namespace unitsim {

class Firmware {
public:
    explicit Firmware(const UnitOptions &opts);

    // Back to the state after power-on; options and policy stay.
    void reset();

    UnitOptions options;
    UploadPolicy uploadPolicy;
    MixerState mixer;

    uint16_t levels[2][16] = {}; // [0] inputs 1..16, [1] bus 1..2
    uint16_t gainReduction[16] = {};
    int extraRecords = 0;
    bool grListAll = false;
    int busyPolls = 0;
    bool noReadyItem = false;
    QByteArray pendingDebugText;
    std::deque<QByteArray> rawReplies;

    // One message from the host (vendor request 0x1D).
    void receive(const QByteArray &message);
    // The message the unit hands to the next vendor request 0x1E (at most
    // 64 bytes; the caller cuts it to wLength).
    QByteArray reply();

private:
    std::deque<QByteArray> outbox_;
    size_t uploadScriptPos_ = 0;

    Channel *channel(int group, int number);
    void reject(const QString &why);
    void queueInformation();
    void queueMeters();
    void queueGainReduction(int group, int number);
    void queueUploadStatus();
};

// Item builder for the unit's replies.
class Reply {
public:
    Reply &u8(uint8_t tag, uint8_t v);
    Reply &u16(uint8_t tag, uint16_t v);
    Reply &u32(uint8_t tag, uint32_t v);
    Reply &text(uint8_t tag, const QByteArray &bytes);
    int size() const { return bytes_.size(); }
    QByteArray end() const; // with the end item when it fits
private:
    QByteArray bytes_;
};

} // namespace unitsim
