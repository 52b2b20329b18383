/*
 * Plays the device side of a tag/type/value protocol. receive() parses a host message into items,
 * applies them in order to mixer and lets the query items put finished messages in outbox_.
 * reply() then hands out one message per call, from rawReplies first, then from outbox_, and
 * otherwise a ready report. The channel address and the EQ band are items too and hold only within
 * their message, so the order of items matters. Unusable input is recorded in mixer.rejected and
 * does not stop the other items from being applied.
 */
#include "firmware.h"

#include <algorithm>

namespace unitsim {

namespace {

constexpr int kMessageSize = 64;

struct Item {
    int tag = 0;
    int type = 0;
    uint32_t value = 0;
    QByteArray bytes; // type 5
};

// Reads items up to the end item; a truncated or unknown item ends the
// message like the end item would.
std::vector<Item> parse(const QByteArray &m, QString *problem)
{
    std::vector<Item> items;
    int pos = 0;
    const int n = m.size();
    while (n - pos >= 2) {
        Item it;
        it.tag = uint8_t(m[pos]);
        it.type = uint8_t(m[pos + 1]);
        int size = 0;
        // size counts the whole item including its tag and type bytes: type 3 with a 16-bit value
        // takes 4 bytes, type 5 takes 3 plus its length byte.
        switch (it.type) {
        case 0:
            return items;
        case 1: size = 2; break;
        case 2: size = 3; break;
        case 3: size = 4; break;
        case 4: size = 6; break;
        case 5:
            // The length byte itself has to be present before it can be read for size.
            if (n - pos < 3) {
                *problem = QStringLiteral("truncated byte array at %1").arg(pos);
                return items;
            }
            size = 3 + uint8_t(m[pos + 2]);
            break;
        default:
            *problem = QStringLiteral("item type %1 at %2").arg(it.type).arg(pos);
            return items;
        }
        if (n - pos < size) {
            *problem = QStringLiteral("truncated item at %1").arg(pos);
            // The items before the cut are still returned, so receive() applies them as well as
            // recording the problem.
            return items;
        }
        // p points just past tag and type. Numbers arrive lowest byte first, so a type 4 payload
        // of 40 9c 00 00 reads as 40000; for type 5, p[0] is the length and the data starts one
        // byte later.
        const auto *p = reinterpret_cast<const uint8_t *>(m.constData()) + pos + 2;
        if (it.type == 2)
            it.value = p[0];
        else if (it.type == 3)
            it.value = p[0] | (p[1] << 8);
        else if (it.type == 4)
            it.value = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
        else if (it.type == 5)
            it.bytes = m.mid(pos + 3, size - 3);
        items.push_back(it);
        pos += size;
    }
    return items;
}

QString hexOf(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' '));
}

// Faders and pans travel as two's complement bytes: 0xfa becomes -6 and 0x81 becomes -127.
int signedByte(uint32_t v) { return int8_t(uint8_t(v)); }

} // namespace

Reply &Reply::u8(uint8_t tag, uint8_t v)
{
    bytes_.append(char(tag)).append(char(2)).append(char(v));
    return *this;
}

Reply &Reply::u16(uint8_t tag, uint16_t v)
{
    bytes_.append(char(tag)).append(char(3)).append(char(v & 0xff)).append(char(v >> 8));
    return *this;
}

Reply &Reply::u32(uint8_t tag, uint32_t v)
{
    bytes_.append(char(tag)).append(char(4));
    // Lowest byte first, the order in which parse() reads a type 4 value.
    for (int i = 0; i < 4; ++i)
        bytes_.append(char((v >> (8 * i)) & 0xff));
    return *this;
}

Reply &Reply::text(uint8_t tag, const QByteArray &bytes)
{
    // Tag, type and length take 3 bytes, so at most 61 bytes of text fit a message; the length
    // byte counts what is left after the cut.
    const QByteArray b = bytes.left(kMessageSize - 3);
    bytes_.append(char(tag)).append(char(5)).append(char(b.size())).append(b);
    return *this;
}

QByteArray Reply::end() const
{
    // Works on a copy, so the builder itself stays without an end item. Up to 62 bytes leave room
    // for it; a full 61-byte text makes 64 and goes out without one.
    QByteArray b = bytes_;
    if (b.size() <= kMessageSize - 2)
        b.append(char(0)).append(char(0));
    return b;
}

Firmware::Firmware(const UnitOptions &opts) : options(opts) {}

void Firmware::reset()
{
    mixer = MixerState();
    // Both rows of levels lie in one block of 2 x 16 values, so a single fill clears inputs and
    // buses.
    std::fill(&levels[0][0], &levels[0][0] + 32, 0);
    std::fill(gainReduction, gainReduction + 16, 0);
    extraRecords = 0;
    grListAll = false;
    busyPolls = 0;
    noReadyItem = false;
    pendingDebugText.clear();
    rawReplies.clear();
    outbox_.clear();
    // uploadPolicy keeps its script over a reset, and the script plays from its first entry again.
    uploadScriptPos_ = 0;
}

// Maps the protocol's 1-based address to the model: group 4 holds inputs 1 to 16, group 2 the two
// buses. Other addresses give nullptr, which callers have to check.
Channel *Firmware::channel(int group, int number)
{
    if (group == 4 && number >= 1 && number <= 16)
        return &mixer.inputs[number - 1];
    if (group == 2 && number >= 1 && number <= 2)
        return &mixer.bus[number - 1];
    return nullptr;
}

void Firmware::reject(const QString &why)
{
    mixer.rejected.push_back(why);
}

void Firmware::receive(const QByteArray &message)
{
    QString problem;
    const std::vector<Item> items = parse(message, &problem);
    if (!problem.isEmpty())
        reject(QStringLiteral("%1 in %2").arg(problem, hexOf(message)));

    // A new request replaces whatever the host did not read of the last one.
    outbox_.clear();

    // No address is in force when a message starts: -1 matches no channel, so a channel item ahead
    // of items 0x61 and 0x62 is rejected.
    int group = -1, number = -1;
    Route source;
    int band = -1;
    bool touched = false;
    // Looks up the channel addressed so far and records a rejection if there is none. A hit also
    // sets touched, which makes the message count as a command at the end.
    auto chan = [&](const Item &it) -> Channel * {
        Channel *c = channel(group, number);
        if (!c)
            reject(QStringLiteral("tag %1 for channel %2/%3 in %4")
                       .arg(it.tag, 2, 16, QLatin1Char('0'))
                       .arg(group).arg(number).arg(hexOf(message)));
        else
            touched = true;
        return c;
    };
    auto eqBand = [&](const Item &it) -> EqBand * {
        Channel *c = chan(it);
        if (!c)
            return nullptr;
        // Bands are numbered 1 to 4, and item 0x51 has to come before the EQ items it applies to.
        if (band < 1 || band > 4) {
            reject(QStringLiteral("EQ item without band in %1").arg(hexOf(message)));
            return nullptr;
        }
        return &c->eq[band - 1];
    };

    for (const Item &it : items) {
        switch (it.tag) {
        case 0x61: group = int(it.value); break;
        case 0x62: number = int(it.value); break;
        case 0x81: if (Channel *c = chan(it)) c->fader = signedByte(it.value); break;
        case 0x82: if (Channel *c = chan(it)) c->pan = signedByte(it.value); break;
        case 0x83: if (Channel *c = chan(it)) c->mute = int(it.value); break;
        case 0x84: if (Channel *c = chan(it)) c->solo = int(it.value); break;
        case 0x85: if (Channel *c = chan(it)) c->phase = int(it.value); break;
        case 0x51: band = int(it.value); break;
        case 0x52: if (EqBand *b = eqBand(it)) b->gain = int(it.value); break;
        case 0x53: if (EqBand *b = eqBand(it)) b->freq = int(it.value); break;
        case 0x54: if (EqBand *b = eqBand(it)) b->q = int(it.value); break;
        case 0x55: if (EqBand *b = eqBand(it)) b->on = int(it.value); break;
        case 0x91: if (Channel *c = chan(it)) c->comp.threshold = int(it.value); break;
        case 0x92: if (Channel *c = chan(it)) c->comp.ratio = int(it.value); break;
        case 0x93: if (Channel *c = chan(it)) c->comp.attack = int(it.value); break;
        case 0x94: if (Channel *c = chan(it)) c->comp.release = int(it.value); break;
        case 0x95: if (Channel *c = chan(it)) c->comp.gain = int(it.value); break;
        case 0x96: if (Channel *c = chan(it)) c->comp.link = int(it.value); break;
        case 0x97: if (Channel *c = chan(it)) c->comp.on = int(it.value); break;
        // Keeps the current address as the routing source, because the same items 0x61 and 0x62
        // are then sent again for the destination. With 3/3, 0x41, 1/8, 0x42, lineOut[7] receives
        // source 3/3.
        case 0x41:
            source.group = group;
            source.number = number;
            break;
        case 0x42:
            if (group == 1 && number >= 1 && number <= 8 && source.group != kUnset) {
                mixer.lineOut[number - 1] = source;
            } else {
                reject(QStringLiteral("routing to %1/%2 from %3/%4 in %5")
                           .arg(group).arg(number).arg(source.group).arg(source.number)
                           .arg(hexOf(message)));
            }
            break;
        case 0x43: mixer.routings++; break;
        case 0x44: mixer.sendStereoBus = int(it.value); break;
        case 0x45: mixer.trueBypass = int(it.value); break;
        case 0x31: queueInformation(); break;
        case 0x71: queueMeters(); break;
        case 0xB1: queueGainReduction(group, number); break;
        case 0x13: mixer.ledAllOn++; break;
        case 0x14:
            outbox_.push_back(Reply().u8(0x15, options.autoPowerSave).end());
            break;
        case 0x16: mixer.throughMode = int(it.value); break;
        case 0x17: mixer.debugHz = it.value; break;
        // A new upload drops the data and counters of the previous one and starts the status
        // script over.
        case 0x21:
            mixer.upload = Upload();
            mixer.upload.size = it.value;
            uploadScriptPos_ = 0;
            break;
        case 0x22:
            mixer.upload.statusQueries++;
            queueUploadStatus();
            break;
        case 0x25:
        // Both piece tags append data alike; the tag and size of each piece are kept so that a
        // test can check how the host split the image.
        case 0x26:
            mixer.upload.data.append(it.bytes);
            mixer.upload.pieceTags.push_back(it.tag);
            mixer.upload.pieceSizes.push_back(it.bytes.size());
            break;
        case 0x27: {
            mixer.upload.checksumRequests++;
            mixer.upload.checksumArg = it.value;
            // The checksum is the plain sum of all bytes received, modulo 2^32. The cast keeps
            // bytes from 0x80 up from counting as negative; the argument is stored but does not
            // enter the sum.
            uint32_t sum = 0;
            for (char ch : mixer.upload.data)
                sum += uint8_t(ch);
            outbox_.push_back(Reply().u32(0x28, sum).end());
            break;
        }
        default:
            reject(QStringLiteral("unknown tag %1 in %2")
                       .arg(it.tag, 2, 16, QLatin1Char('0')).arg(hexOf(message)));
            break;
        }
    }
    // One message counts once however many items it carried, and it counts for the channel
    // addressed last.
    if (touched)
        if (Channel *c = channel(group, number))
            c->commands++;
}

void Firmware::queueInformation()
{
    if (options.emptyNameFirst)
        outbox_.push_back(Reply().text(0x34, QByteArray()).end());
    Reply a;
    // The text is cut to 51 bytes: 64 less the end item (2), the two 16-bit items below (4 each)
    // and the text's own header (3).
    if (!options.infoDebugText.isEmpty())
        a.text(0x12, options.infoDebugText.left(kMessageSize - 2 - 4 - 4 - 3));
    a.u16(0x32, options.firmwareVersion).u16(0x33, options.build);
    const QByteArray date = options.buildDate, time = options.buildTime;
    // Date and time go in only if they fit whole with their 3-byte header and the end item;
    // otherwise they are left out, not cut.
    if (a.size() + date.size() + 3 + 2 <= kMessageSize)
        a.text(0x35, date);
    if (a.size() + time.size() + 3 + 2 <= kMessageSize)
        a.text(0x36, time);
    outbox_.push_back(a.end());
    outbox_.push_back(Reply().text(0x34, options.productName).end());
}

void Firmware::queueMeters()
{
    struct Rec { int group, number; uint16_t level; };
    std::vector<Rec> recs;
    for (int i = 0; i < 16; ++i)
        recs.push_back({4, i + 1, levels[0][i]});
    recs.push_back({2, 1, levels[1][0]});
    recs.push_back({2, 2, levels[1][1]});
    // Extra records start over at input 1, so two of them repeat inputs 1 and 2.
    for (int i = 0; i < extraRecords; ++i)
        recs.push_back({4, i % 16 + 1, levels[0][i % 16]});
    // A record takes 3 + 3 + 4 = 10 bytes, so six and the end item make 62 of the 64 bytes and a
    // seventh would not fit. The lower bound of 1 keeps the loop below advancing.
    const int per = std::max(1, std::min(6, options.recordsPerMessage));
    for (size_t i = 0; i < recs.size(); i += per) {
        Reply r;
        for (size_t k = i; k < std::min(recs.size(), i + per); ++k)
            r.u8(0x61, recs[k].group).u8(0x62, recs[k].number).u16(0x72, recs[k].level);
        outbox_.push_back(r.end());
    }
}

void Firmware::queueGainReduction(int group, int number)
{
    if (!grListAll) {
        // The answer repeats the address asked for, with level 0 when it is not an input.
        const uint16_t level = (group == 4 && number >= 1 && number <= 16)
                                   ? gainReduction[number - 1] : 0;
        outbox_.push_back(Reply().u8(0x61, group).u8(0x62, number).u16(0xB2, level).end());
        return;
    }
    // The address asked for plays no part here: all 16 inputs go out in three messages of 6, 6 and
    // 4 records.
    for (int i = 0; i < 16; i += 6) {
        Reply r;
        for (int k = i; k < std::min(16, i + 6); ++k)
            r.u8(0x61, 4).u8(0x62, k + 1).u16(0xB2, gainReduction[k]);
        outbox_.push_back(r.end());
    }
}

void Firmware::queueUploadStatus()
{
    const Upload &u = mixer.upload;
    const int64_t have = u.data.size();
    // Clamped at 0 for a host that sends more than it announced.
    const int64_t missing = std::max<int64_t>(0, u.size - have);
    UploadAnswer a;
    // Each status query uses up one scripted answer; the computed ones follow once the script has
    // run out.
    if (uploadScriptPos_ < uploadPolicy.script.size()) {
        a = uploadPolicy.script[uploadScriptPos_++];
    } else if (missing > 0) {
        a.room = uint32_t(std::min<int64_t>(uploadPolicy.room, missing));
    } else {
        // Zero room with nothing missing tells the host that the upload is complete; neverFinish
        // withholds that and keeps offering room.
        a.room = uploadPolicy.neverFinish ? uploadPolicy.room : 0;
    }
    // A negative offset in an answer stands for the number of bytes received so far.
    const uint32_t offset = a.offset < 0 ? uint32_t(have) : uint32_t(a.offset);
    Reply r;
    if (!uploadPolicy.statusDebugText.isEmpty())
        r.text(0x12, uploadPolicy.statusDebugText.left(kMessageSize - 2 - 6 - 6 - 3));
    r.u32(0x23, a.room).u32(0x24, offset);
    outbox_.push_back(r.end());
}

QByteArray Firmware::reply()
{
    // These go out ahead of everything else and, unlike outbox_, survive the next request.
    if (!rawReplies.empty()) {
        QByteArray m = rawReplies.front();
        rawReplies.pop_front();
        return m;
    }
    if (!outbox_.empty()) {
        QByteArray m = outbox_.front();
        outbox_.pop_front();
        return m;
    }
    // Nothing to say: the ready report.
    Reply r;
    if (!noReadyItem) {
        // Only ready reports use up a busy poll; queued answers leave the count alone.
        if (busyPolls > 0) {
            busyPolls--;
            r.u8(0xA1, 0);
        } else {
            r.u8(0xA1, 1);
        }
    }
    if (!pendingDebugText.isEmpty()) {
        r.text(0x12, pendingDebugText);
        // Debug text is sent once, behind the ready item if there is one.
        pendingDebugText.clear();
    }
    return r.end();
}

} // namespace unitsim
