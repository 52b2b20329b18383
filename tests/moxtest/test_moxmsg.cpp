// The message codec on its own: byte layout, room checks, the reader's stop
// rules and their diagnostics. Runs without the simulated unit so it can also
// run under AddressSanitizer; buffers are allocated at exactly their capacity
// so any step outside them is caught there.
#include <QRandomGenerator>
#include <QVector>
#include <QtTest>

#include <vector>

#include "moxmsg.h"
#include "stdoutcapture.h"

namespace {

// Builds the diagnostic text a failed put is expected to print. The number is matched exactly, so
// if the numbers in moxmsg's output change, the ones passed in here must change too, including
// those in putRoomChecks_data and fuzzRoundTrip.
QByteArray diag(int line)
{
    return QByteArray("../moxtest/moxmsg:") + QByteArray::number(line) + ":ERROR\n";
}

// Copies the buffer up to the current position. The explicit length keeps zero bytes, such as
// those of the end item, from cutting the result short.
QByteArray bytes(const moxmsg_t &msg)
{
    return QByteArray(reinterpret_cast<const char *>(msg.buffer), msg.position);
}

// A message whose buffer is exactly `capacity` bytes, with `used` bytes
// (not 1) already taken by bare items and, for an odd count, one 8-bit item.
struct Message
{
    // A used count of 61 becomes one 3-byte item and 29 bare items of 2 bytes. A count of 1 would
    // write 3 bytes, hence the exclusion. Capacity 0 still allocates one byte so that there is an
    // element to point at.
    explicit Message(int capacity, int used = 0)
        : storage(size_t(capacity ? capacity : 1), 0)
    {
        moxmsg_init(&msg, storage.data(), uint8_t(capacity));
        if (used % 2) {
            // Results are not checked here, so used must not exceed capacity; otherwise the
            // position would not be the one the test asked for.
            moxmsg_put(&msg, 0x70, MOXMSG_TYPE_U8, 1, 0);
            used -= 3;
        }
        for (; used > 0; used -= 2)
            moxmsg_put(&msg, 0x71, MOXMSG_TYPE_BARE, 0, 0);
    }
    // msg works on this memory through a raw pointer. Resizing the vector, or copying a Message,
    // would leave msg pointing at the wrong storage.
    std::vector<uint8_t> storage;
    moxmsg_t msg;
};

} // namespace

// QtTest runs the private slots as tests and calls a slot named with the suffix _data first, to
// supply the rows for the test of the same name. A renamed test therefore needs its _data slot
// renamed with it.
class TestMoxMsg : public QObject
{
    Q_OBJECT

private slots:
    void valueLayout_data();
    void valueLayout();
    void endItemWithoutRoom_data();
    void endItemWithoutRoom();
    void putRoomChecks_data();
    void putRoomChecks();
    void putAllocHandsOutPayload();
    void arrayFillsRest();
    void arrayLengthLimit_data();
    void arrayLengthLimit();
    void getStopsAtEndItem();
    void getUnknownType();
    void getTruncatedLastItem_data();
    void getTruncatedLastItem();
    void getArrayPointsIntoBuffer();
    void remainArraySize();
    void fuzzRoundTrip();
    void fuzzParseGarbage();
};

// The wire column leaves out the end item, which valueLayout appends itself. Its first two bytes
// are tag and type, and the payload follows with the low byte first, so 258 (0x0102) becomes 02 01
// 00 00.
void TestMoxMsg::valueLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<quint64>("readBack");
    QTest::addColumn<int>("len");

    QTest::newRow("u8") << int(MOXMSG_TYPE_U8) << quint64(0xFA) << QByteArray::fromHex("81 02 fa") << quint64(0xFA) << 1;
    QTest::newRow("u8 keeps low byte") << int(MOXMSG_TYPE_U8) << quint64(0x1FF) << QByteArray::fromHex("81 02 ff") << quint64(0xFF) << 1;
    QTest::newRow("u16 0x1234") << int(MOXMSG_TYPE_U16) << quint64(0x1234) << QByteArray::fromHex("81 03 34 12") << quint64(0x1234) << 2;
    QTest::newRow("u16 keeps low bytes") << int(MOXMSG_TYPE_U16) << quint64(0xABCDEF) << QByteArray::fromHex("81 03 ef cd") << quint64(0xCDEF) << 2;
    QTest::newRow("u32 258") << int(MOXMSG_TYPE_U32) << quint64(258) << QByteArray::fromHex("81 04 02 01 00 00") << quint64(258) << 4;
    QTest::newRow("u32 high bit") << int(MOXMSG_TYPE_U32) << quint64(0xDEADBEEF) << QByteArray::fromHex("81 04 ef be ad de") << quint64(0xDEADBEEF) << 4;
    // A bare item has no payload: the 77 is dropped, and the reader must report value 0 and length
    // 0.
    QTest::newRow("bare") << int(MOXMSG_TYPE_BARE) << quint64(77) << QByteArray::fromHex("81 01") << quint64(0) << 0;
}

void TestMoxMsg::valueLayout()
{
    QFETCH(int, type);
    QFETCH(quint64, value);
    QFETCH(QByteArray, wire);
    QFETCH(quint64, readBack);
    QFETCH(int, len);

    Message m(64);
    QCOMPARE(moxmsg_put(&m.msg, 0x81, moxmsg_type_t(type), value, 0), T_ERR_OK);
    QCOMPARE(moxmsg_put(&m.msg, 0, MOXMSG_TYPE_END, 0, 0), T_ERR_OK);
    QCOMPARE(bytes(m.msg), wire + QByteArray::fromHex("00 00"));

    // Writing and reading share one position, so the message has to be rewound before the first
    // get.
    moxmsg_rewind(&m.msg);
    int tag = -1, gotType = -1;
    // Starting at 99 makes an output that get leaves untouched show up, above all for the bare
    // row, where 0 is expected.
    uint64_t got = 99;
    uint8_t gotLen = 99;
    QCOMPARE(moxmsg_get(&m.msg, &tag, &gotType, &got, &gotLen), T_ERR_OK);
    QCOMPARE(tag, 0x81);
    QCOMPARE(gotType, type);
    QCOMPARE(quint64(got), readBack);
    QCOMPARE(int(gotLen), len);
    QCOMPARE(int(m.msg.position), wire.size());
    // The second get meets the end item, so it reports failure although nothing is wrong with the
    // message.
    QCOMPARE(moxmsg_get(&m.msg, &tag, &gotType, &got, &gotLen), T_ERR_FAIL);
    QCOMPARE(int(m.msg.position), wire.size()); // stays on the end item
}

void TestMoxMsg::endItemWithoutRoom_data()
{
    QTest::addColumn<int>("room");
    QTest::newRow("no room") << 0;
    QTest::newRow("one byte") << 1;
}

// The end item needs two bytes. With less room, put still reports success but writes nothing,
// since a full buffer ends the message by itself.
void TestMoxMsg::endItemWithoutRoom()
{
    QFETCH(int, room);
    Message m(64, 64 - room);
    // Takes all 64 bytes rather than using bytes(), so that a stray write into the single free
    // byte behind the position is noticed as well.
    const QByteArray before = QByteArray(reinterpret_cast<char *>(m.storage.data()), 64);
    const int position = m.msg.position;

    StdoutCapture out;
    QCOMPARE(moxmsg_put(&m.msg, 0, MOXMSG_TYPE_END, 0, 0), T_ERR_OK);
    QCOMPARE(int(m.msg.position), position);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(m.storage.data()), 64), before);

    // Any other item has no place there, whatever its type.
    QCOMPARE(moxmsg_put(&m.msg, 0x31, MOXMSG_TYPE_BARE, 0, 0), T_ERR_FAIL);
    // With a nonzero tag the end type gets no exemption. The room check comes first and reports
    // 55; with enough room the same call reports 69, as the "end with tag" row shows.
    QCOMPARE(moxmsg_put(&m.msg, 0x31, MOXMSG_TYPE_END, 0, 0), T_ERR_FAIL);
    QCOMPARE(int(m.msg.position), position);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(m.storage.data()), 64), before);
    QCOMPARE(out.text(), diag(55) + diag(55));
}

// Rows that fit must use up the room exactly, because the test expects the position to land on 64.
// A room of 63 cannot be used, as Message cannot fill a single byte.
void TestMoxMsg::putRoomChecks_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("arrayLen");
    QTest::addColumn<int>("line"); // 0: fits

    QTest::newRow("u8 fits") << 3 << 0x81 << int(MOXMSG_TYPE_U8) << 0 << 0;
    // Two bytes are enough for tag and type, so the general room check passes and the check for
    // this type has to refuse the item. With less than two bytes the line would be 55.
    QTest::newRow("u8 short") << 2 << 0x81 << int(MOXMSG_TYPE_U8) << 0 << 84;
    QTest::newRow("u16 fits") << 4 << 0x32 << int(MOXMSG_TYPE_U16) << 0 << 0;
    QTest::newRow("u16 short") << 3 << 0x32 << int(MOXMSG_TYPE_U16) << 0 << 93;
    QTest::newRow("u32 fits") << 6 << 0x21 << int(MOXMSG_TYPE_U32) << 0 << 0;
    QTest::newRow("u32 short") << 5 << 0x21 << int(MOXMSG_TYPE_U32) << 0 << 102;
    QTest::newRow("array fits") << 13 << 0x34 << int(MOXMSG_TYPE_U8_ARRAY) << 10 << 0;
    // An array costs tag, type and length byte on top of its data: 3 + 10 = 13, one more than the
    // room here.
    QTest::newRow("array short") << 12 << 0x34 << int(MOXMSG_TYPE_U8_ARRAY) << 10 << 115;
    // 255 + 3 is 258, which wraps to 2 in eight bits. A size check done in a uint8_t would wrongly
    // let this through.
    QTest::newRow("array 255 never fits") << 64 << 0x34 << int(MOXMSG_TYPE_U8_ARRAY) << 255 << 115;
    // Length 0 asks for all the remaining space, but two bytes leave no place for the length byte.
    QTest::newRow("rest-array short") << 2 << 0x34 << int(MOXMSG_TYPE_U8_ARRAY) << 0 << 115;
    QTest::newRow("bare in two bytes") << 2 << 0x31 << int(MOXMSG_TYPE_BARE) << 0 << 0;
    QTest::newRow("type 6") << 64 << 0x31 << 6 << 0 << 64;
    QTest::newRow("type 255") << 64 << 0x31 << 255 << 0 << 64;
    QTest::newRow("end with tag") << 64 << 0x31 << int(MOXMSG_TYPE_END) << 0 << 69;
}

void TestMoxMsg::putRoomChecks()
{
    QFETCH(int, room);
    QFETCH(int, tag);
    QFETCH(int, type);
    QFETCH(int, arrayLen);
    QFETCH(int, line);

    Message m(64, 64 - room);
    const int position = m.msg.position;
    // Large enough for the longest length a uint8_t can express. For arrays its address travels in
    // the value argument; for the fixed-size types that number is simply the value stored.
    std::vector<uint8_t> data(256, 0x5A);

    StdoutCapture out;
    const t_err_t r = moxmsg_put(&m.msg, uint8_t(tag), moxmsg_type_t(type),
                                 uint64_t(uintptr_t(data.data())), uint8_t(arrayLen));
    if (line == 0) {
        QCOMPARE(r, T_ERR_OK);
        QCOMPARE(int(m.msg.position), 64);
        QCOMPARE(out.text(), QByteArray());
    } else {
        QCOMPARE(r, T_ERR_FAIL);
        QCOMPARE(int(m.msg.position), position);
        QCOMPARE(out.text(), diag(line));
    }
}

void TestMoxMsg::putAllocHandsOutPayload()
{
    Message m(64);
    // A non-null start value proves that the call itself sets the pointer to null for an item
    // without payload.
    uint8_t *payload = reinterpret_cast<uint8_t *>(1);
    uint8_t len = 99;
    QCOMPARE(moxmsg_put_alloc(&m.msg, 0x31, MOXMSG_TYPE_BARE, 7, &payload, &len), T_ERR_OK);
    QVERIFY(payload == nullptr);
    QCOMPARE(int(len), 0);

    QCOMPARE(moxmsg_put_alloc(&m.msg, 0x17, MOXMSG_TYPE_U32, 7, &payload, &len), T_ERR_OK);
    // The bare item holds bytes 0 and 1 and the next header 2 and 3, so the payload starts at 4.
    // The length argument 7 has no effect on a fixed-size type.
    QVERIFY(payload == m.storage.data() + 4);
    QCOMPARE(int(len), 4);

    QCOMPARE(moxmsg_put_alloc(&m.msg, 0x34, MOXMSG_TYPE_U8_ARRAY, 5, &payload, &len), T_ERR_OK);
    // The previous item ends at byte 8. Tag, type and length take 8 to 10, the data 11 to 15, and
    // the position moves on to 16.
    QVERIFY(payload == m.storage.data() + 11);
    QCOMPARE(int(len), 5);
    QCOMPARE(int(m.storage[10]), 5);
    QCOMPARE(int(m.msg.position), 16);

    // Out pointers are optional.
    QCOMPARE(moxmsg_put_alloc(&m.msg, 0x81, MOXMSG_TYPE_U8, 0, nullptr, nullptr), T_ERR_OK);
    QCOMPARE(int(m.msg.position), 19);
}

// A requested length of 0 means the rest of the buffer: 64 - 3 = 61 bytes of data in an empty
// message, and 64 - 10 - 3 = 51 after ten used bytes.
void TestMoxMsg::arrayFillsRest()
{
    Message m(64);
    uint8_t *payload = nullptr;
    uint8_t len = 0;
    QCOMPARE(moxmsg_put_alloc(&m.msg, 0x25, MOXMSG_TYPE_U8_ARRAY, 0, &payload, &len), T_ERR_OK);
    QCOMPARE(int(len), 61);
    // The stored length is the real one, not the 0 that was asked for, so a reader needs no
    // special rule for such arrays.
    QCOMPARE(int(m.storage[2]), 61);
    QCOMPARE(int(m.msg.position), 64);
    QVERIFY(payload == m.storage.data() + 3);

    // In a message that is partly used it takes exactly what is left.
    Message part(64, 10);
    QCOMPARE(moxmsg_put_alloc(&part.msg, 0x25, MOXMSG_TYPE_U8_ARRAY, 0, &payload, &len), T_ERR_OK);
    QCOMPARE(int(len), 51);
    QCOMPARE(int(part.msg.position), 64);
}

void TestMoxMsg::arrayLengthLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("fits");
    QTest::newRow("61 fits exactly") << 61 << true;
    QTest::newRow("62 too long") << 62 << false;
}

void TestMoxMsg::arrayLengthLimit()
{
    QFETCH(int, length);
    QFETCH(bool, fits);

    QByteArray text(length, 0);
    for (int i = 0; i < length; ++i)
        text[i] = char('a' + i % 26);

    Message m(64);
    StdoutCapture out;
    const t_err_t r = moxmsg_put(&m.msg, 0x25, MOXMSG_TYPE_U8_ARRAY,
                                 uint64_t(uintptr_t(text.constData())), uint8_t(length));
    // The end item finds no room after a full array and is left out.
    const t_err_t end = moxmsg_put(&m.msg, 0, MOXMSG_TYPE_END, 0, 0);
    QCOMPARE(end, T_ERR_OK);
    if (!fits) {
        QCOMPARE(r, T_ERR_FAIL);
        QCOMPARE(out.text(), diag(115));
        QCOMPARE(int(m.msg.position), 2); // only the end item
        return;
    }
    QCOMPARE(r, T_ERR_OK);
    QCOMPARE(out.text(), QByteArray());
    QCOMPARE(int(m.msg.position), 64);
    // 0x3d is 61, the length byte in front of the text.
    QCOMPARE(bytes(m.msg), QByteArray::fromHex("25 05 3d") + text);

    moxmsg_rewind(&m.msg);
    int tag = 0, type = 0;
    uint64_t value = 0;
    uint8_t len = 0;
    QCOMPARE(moxmsg_get(&m.msg, &tag, &type, &value, &len), T_ERR_OK);
    QCOMPARE(int(len), 61);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(uintptr_t(value)), len), text);
    // No end item was written, so here the reader stops because the buffer is used up.
    QCOMPARE(moxmsg_get(&m.msg, &tag, &type, &value, &len), T_ERR_FAIL);
}

void TestMoxMsg::getStopsAtEndItem()
{
    // The storage starts zeroed, and two zero bytes are an end item, so the message is already
    // empty without any put.
    Message m(64);
    m.storage[2] = 0x81; // an item after the end item is never looked at
    m.storage[3] = MOXMSG_TYPE_U8;

    StdoutCapture out;
    int tag = -1, type = -1;
    uint64_t value = 7;
    uint8_t len = 7;
    QCOMPARE(moxmsg_get(&m.msg, &tag, &type, &value, &len), T_ERR_FAIL);
    QCOMPARE(int(m.msg.position), 0);
    // On a stop the outputs must keep what the caller had in them, which is why they start with
    // values the reader would not produce here.
    QCOMPARE(tag, -1);
    QCOMPARE(type, -1);
    QCOMPARE(quint64(value), quint64(7));
    QCOMPARE(int(len), 7);
    QCOMPARE(out.text(), QByteArray());
}

void TestMoxMsg::getUnknownType()
{
    Message m(64);
    // A bare item, then an item with the unknown type 9. The bytes are copied in directly because
    // put refuses unknown types.
    const QByteArray wire = QByteArray::fromHex("31 01 44 09 01 00 00");
    memcpy(m.storage.data(), wire.constData(), size_t(wire.size()));

    StdoutCapture out;
    int tag = -1, type = -1;
    uint64_t value = 7;
    uint8_t len = 7;
    QCOMPARE(moxmsg_get(&m.msg, &tag, &type, &value, &len), T_ERR_OK);
    QCOMPARE(tag, 0x31);
    tag = -1;
    type = -1;
    QCOMPARE(moxmsg_get(&m.msg, &tag, &type, &value, &len), T_ERR_FAIL);
    // The position stays at the start of the refused item, just behind the two bytes of the bare
    // one.
    QCOMPARE(int(m.msg.position), 2);
    QCOMPARE(tag, -1);
    QCOMPARE(type, -1);
    QCOMPARE(quint64(value), quint64(0)); // from the bare item, not touched since
    QCOMPARE(int(len), 0);
    // Unlike the writer's messages, this one also carries the offending type, so diag() cannot
    // build it.
    QCOMPARE(out.text(), QByteArray("../moxtest/moxmsg:177:ERROR 0x9\n"));
}

void TestMoxMsg::getTruncatedLastItem_data()
{
    // The buffer is full of items with no end item; what the last bytes hold
    // decides how far the reader gets.
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("complete"); // items read before the failure

    QTest::newRow("ends on an item") << QByteArray::fromHex("81 02 05") << 2;
    QTest::newRow("one byte left") << QByteArray::fromHex("62") << 1;
    QTest::newRow("u8 cut") << QByteArray::fromHex("81 02") << 1;
    QTest::newRow("u16 cut") << QByteArray::fromHex("32 03 01") << 1;
    QTest::newRow("u32 cut") << QByteArray::fromHex("21 04 01 02 03") << 1;
    QTest::newRow("array length cut") << QByteArray::fromHex("34 05") << 1;
    // The length byte claims nine bytes but only three follow, so the reader must not hand out the
    // array.
    QTest::newRow("array data cut") << QByteArray::fromHex("34 05 09 41 42 43") << 1;
}

void TestMoxMsg::getTruncatedLastItem()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, complete);

    // First item: a byte array that leaves exactly the tail's size; then,
    // when the tail is a whole item, that item.
    const int capacity = 64;
    std::vector<uint8_t> buf(capacity, 0);
    // The 3 is the head's own tag, type and length. For a tail of 6 bytes, the head gets 55 data
    // bytes and ends at 58, where the tail begins.
    const int headLen = capacity - tail.size() - 3;
    buf[0] = 0x12;
    buf[1] = MOXMSG_TYPE_U8_ARRAY;
    buf[2] = uint8_t(headLen);
    memset(buf.data() + 3, 'x', size_t(headLen));
    memcpy(buf.data() + capacity - tail.size(), tail.constData(), size_t(tail.size()));

    moxmsg_t msg;
    moxmsg_init(&msg, buf.data(), capacity);
    StdoutCapture out;
    int read = 0;
    // The outputs of get are optional as well; passing null just steps over the items.
    while (moxmsg_get(&msg, nullptr, nullptr, nullptr, nullptr) == T_ERR_OK)
        ++read;
    QCOMPARE(read, complete);
    // A cut item is not consumed in part: the position stays where its tag is. When the tail is a
    // whole item, the reader ends at the capacity.
    QCOMPARE(int(msg.position), complete == 2 ? capacity : capacity - tail.size());
    // A truncated item ends the reading silently, in contrast to an unknown type, which prints a
    // diagnostic.
    QCOMPARE(out.text(), QByteArray());
}

void TestMoxMsg::getArrayPointsIntoBuffer()
{
    Message m(64);
    const char name[] = "Mox";
    moxmsg_put(&m.msg, 0x34, MOXMSG_TYPE_U8_ARRAY, uint64_t(uintptr_t(name)), 3);
    moxmsg_put(&m.msg, 0, MOXMSG_TYPE_END, 0, 0);
    moxmsg_rewind(&m.msg);

    uint64_t value = 0;
    uint8_t len = 0;
    QCOMPARE(moxmsg_get(&m.msg, nullptr, nullptr, &value, &len), T_ERR_OK);
    // For arrays the value is an address inside the message buffer, not a copy, so it is good only
    // as long as that buffer lives and is not overwritten.
    QVERIFY(reinterpret_cast<uint8_t *>(uintptr_t(value)) == m.storage.data() + 3);
    QCOMPARE(int(len), 3);
}

void TestMoxMsg::remainArraySize()
{
    // The result is 64 - used - 3, held at 0: 60 used bytes leave 1, 61 leave exactly the array
    // header, and 62 would give -1.
    const struct { int used; int left; } cases[] = {{0, 61}, {60, 1}, {61, 0}, {62, 0}, {64, 0}};
    for (const auto &c : cases) {
        Message m(64, c.used);
        QCOMPARE(int(moxmsg_remain_u8_array_put_size(&m.msg)), c.left);
    }
}

// Random items into buffers of random capacity: whatever fits must read back
// exactly, whatever does not must fail with its line and change nothing.
void TestMoxMsg::fuzzRoundTrip()
{
    // What the reader is expected to return. data counts for arrays, value for the other types.
    struct Item
    {
        int tag;
        int type;
        quint64 value;
        QByteArray data;
    };
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    QRandomGenerator rng(20261218);

    for (int round = 0; round < 3000; ++round) {
        const int capacity = rng.bounded(0, 65);
        std::vector<uint8_t> buf(size_t(capacity ? capacity : 1), 0);
        moxmsg_t msg;
        moxmsg_init(&msg, buf.data(), uint8_t(capacity));

        QVector<Item> items;
        QByteArray expectedOut;
        StdoutCapture out;
        for (int n = rng.bounded(1, 30); n > 0; --n) {
            Item it;
            // The upper bound of bounded() is exclusive, so tags run from 1 to 255. Types run from
            // 1 to 5, which keeps end items out of the middle of the message.
            it.tag = rng.bounded(1, 256);
            it.type = rng.bounded(1, 6);
            it.value = rng.generate64();
            int arrayLen = 0;
            if (it.type == MOXMSG_TYPE_U8_ARRAY) {
                arrayLen = rng.bounded(0, 70);
                it.data = QByteArray(256, 0);
                for (char &c : it.data)
                    c = char(rng.bounded(256));
            }
            const int room = capacity - msg.position;
            // An independent model of the item's size in bytes: two for a bare item, header plus
            // payload for the others, and all the room for an array of length 0.
            const int size = it.type == 1 ? 2 : it.type == 2 ? 3 : it.type == 3 ? 4 : it.type == 4 ? 6
                           : arrayLen == 0 ? room : arrayLen + 3;
            // The last condition is for arrays of length 0: with a room of 2 their size is also 2
            // and would seem to fit, yet the length byte has no place.
            const bool fits = room >= 2 && size <= room && (it.type != 5 || room >= 3);
            const int before = msg.position;
            const uint64_t value = it.type == 5 ? uint64_t(uintptr_t(it.data.constData())) : it.value;
            const t_err_t r = moxmsg_put(&msg, uint8_t(it.tag), moxmsg_type_t(it.type), value,
                                         uint8_t(arrayLen));
            QVERIFY(msg.position <= capacity);
            if (!fits) {
                QCOMPARE(r, T_ERR_FAIL);
                QCOMPARE(int(msg.position), before);
                // Follows the order of the writer's checks, with the header room first. A bare
                // item can fail only there, so it needs no line of its own.
                const int line = room < 2 ? 55 : it.type == 2 ? 84 : it.type == 3 ? 93 : it.type == 4 ? 102 : 115;
                expectedOut += diag(line);
                // The loop goes on after a refusal, since a smaller item may still fit, and it
                // must find the message unharmed.
                continue;
            }
            QCOMPARE(r, T_ERR_OK);
            QCOMPARE(int(msg.position), before + size);
            // Reduces the item to what the wire can hold. An array that filled a room of 10 keeps
            // 7 bytes, and a U16 keeps its low 16 bits.
            if (it.type == 5)
                it.data.truncate(size - 3);
            else if (it.type == 1)
                it.value = 0;
            else
                it.value &= it.type == 2 ? 0xFF : it.type == 3 ? 0xFFFF : 0xFFFFFFFFull;
            items.append(it);
        }
        QCOMPARE(moxmsg_put(&msg, 0, MOXMSG_TYPE_END, 0, 0), T_ERR_OK);
        // Comparing after the end item also shows that it printed nothing, whether it was written
        // or left out for lack of room.
        QCOMPARE(out.text(), expectedOut);

        moxmsg_rewind(&msg);
        for (const Item &it : qAsConst(items)) {
            int tag = 0, type = 0;
            uint64_t value = 0;
            uint8_t len = 0;
            QCOMPARE(moxmsg_get(&msg, &tag, &type, &value, &len), T_ERR_OK);
            QCOMPARE(tag, it.tag);
            QCOMPARE(type, it.type);
            if (type == 5) {
                const auto *p = reinterpret_cast<const uint8_t *>(uintptr_t(value));
                // Checked before the bytes are read through p, so a bad address or length fails
                // here instead of causing a read outside the buffer.
                QVERIFY(p >= buf.data() && p + len <= buf.data() + capacity);
                QCOMPARE(QByteArray(reinterpret_cast<const char *>(p), len), it.data);
            } else {
                QCOMPARE(quint64(value), it.value);
            }
        }
        // Holds with an end item as well as without one, when the items left fewer than two bytes
        // free.
        QCOMPARE(moxmsg_get(&msg, nullptr, nullptr, nullptr, nullptr), T_ERR_FAIL);
    }
}

// Whatever the unit sends, the reader stays inside the buffer and ends.
void TestMoxMsg::fuzzParseGarbage()
{
    QRandomGenerator rng(4711);
    StdoutCapture out;
    for (int round = 0; round < 20000; ++round) {
        const int capacity = rng.bounded(0, 65);
        std::vector<uint8_t> buf(size_t(capacity ? capacity : 1));
        // Odd rounds draw from 0 to 6, so a type byte is often valid and the reader gets deeper
        // into the buffer. Even rounds use the full byte range and bring in long lengths and
        // unknown types.
        for (uint8_t &b : buf)
            b = uint8_t(rng.bounded(round % 2 ? 7 : 256)); // half of them mostly valid types
        moxmsg_t msg;
        moxmsg_init(&msg, buf.data(), uint8_t(capacity));
        int steps = 0;
        int last = 0;
        uint64_t value = 0;
        uint8_t len = 0;
        int type = 0;
        while (moxmsg_get(&msg, nullptr, &type, &value, &len) == T_ERR_OK) {
            // Each successful get must move forward; a reader that stood still would loop here
            // forever.
            QVERIFY(msg.position > last);
            QVERIFY(msg.position <= capacity);
            if (type == 5) {
                const auto *p = reinterpret_cast<const uint8_t *>(uintptr_t(value));
                QVERIFY(p >= buf.data() && p + len <= buf.data() + capacity);
            }
            last = msg.position;
            // The smallest item takes two bytes, so 64 bytes hold at most 32 items.
            QVERIFY(++steps <= 32);
        }
    }
    // Unknown types may print diagnostics in this test, and their text is not compared.
    out.text();
}

// The tests need no application object or event loop, so none is created. The moc file is included
// below because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_APPLESS_MAIN(TestMoxMsg)
#include "test_moxmsg.moc"
