// The simulated unit: emulates one or more Mox-Tessor units at the usbfs level
// with umockdev, inside the calling process. The product's own libusb code
// finds, opens and talks to them as it would to real hardware.
//
// The process must run under LD_PRELOAD=libumockdev-preload.so.0 (the UNITSIM
// flag of mox_add_test sets it). Create the Testbed before the product starts
// USB discovery (libusb must not be initialised before the emulated devices
// exist); a static Testbed object defined before `DataManager dm;` in the same
// file does that. One Testbed per process.
//
// Everything here is thread-safe: control transfers are answered on
// umockdev's own thread while tests call in from the main thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace unitsim {

// Value of a model field that no command has set since plug-in.
constexpr int kUnset = -1000;

// What the unit reports about itself and how its firmware answers.
struct UnitOptions {
    bool plugged = true;                 // plug in as soon as it is added
    uint16_t firmwareVersion = 102;      // item 0x32 (shown as "1.02")
    uint16_t build = 7;                  // item 0x33
    QByteArray productName = "Mox-Tessor"; // item 0x34; cut to 61 bytes, the most one item holds
    QByteArray buildDate = "Dec 18 2026";  // item 0x35
    QByteArray buildTime = "09:00:00";     // item 0x36
    QByteArray infoDebugText;            // non-empty: a 0x12 item before the version in every information reply
    bool emptyNameFirst = false;         // information reply starts with a message holding an empty 0x34
    uint8_t autoPowerSave = 0;           // item 0x15
    int recordsPerMessage = 6;           // meter records per reply message, 1..6
};

// One EQ band as last sent (items 0x52..0x55).
struct EqBand {
    int gain = kUnset;
    int freq = kUnset;
    int q = kUnset;
    int on = kUnset;
};

// Compressor as last sent (items 0x91..0x97).
struct Compressor {
    int threshold = kUnset;
    int ratio = kUnset;
    int attack = kUnset;
    int release = kUnset;
    int gain = kUnset;
    int link = kUnset; // moxmsg_data_ch_type_t
    int on = kUnset;
};

// One mixer channel. Fader and pan are the signed device bytes (-127..127).
struct Channel {
    int fader = kUnset;
    int pan = kUnset;
    int mute = kUnset;
    int solo = kUnset;
    int phase = kUnset;
    EqBand eq[4]; // bands 1..4 at [0..3]
    Compressor comp;
    int commands = 0; // parameter commands received for this channel
};

// Source of one routing destination (items 0x41..0x43).
struct Route {
    int group = kUnset;
    int number = kUnset;
};

// Everything a firmware upload brought in.
struct Upload {
    int64_t size = -1;          // item 0x21, -1 before any
    QByteArray data;            // 0x25/0x26 payloads, appended in order
    std::vector<int> pieceTags; // 0x25 or 0x26 per piece
    std::vector<int> pieceSizes;
    int statusQueries = 0;      // 0x22 received
    int checksumRequests = 0;   // 0x27 received
    uint32_t checksumArg = 0;   // last 0x27 value
};

// Snapshot of the unit's mixer model. Reset by every plug-in.
struct MixerState {
    Channel inputs[16];  // group 4, numbers 1..16 at [0..15]
    Channel bus[2];      // group 2, 1 left, 2 right
    Route lineOut[8];    // destination group 1, numbers 1..8 at [0..7]
    int routings = 0;    // 0x43 received
    int sendStereoBus = kUnset; // 0x44
    int trueBypass = kUnset;    // 0x45
    int ledAllOn = 0;           // 0x13 received
    int throughMode = kUnset;   // 0x16
    int64_t debugHz = -1;       // 0x17
    Upload upload;
    // Commands the model could not apply (unknown tag, channel out of range,
    // missing channel items); one readable line each. Tests expect it empty.
    std::vector<QString> rejected;

    const Channel &input(int number) const { return inputs[number - 1]; }
};

// One control transfer the unit answered. Transfers failed by failNext, cut
// off by an unplug or given up by the host before a stalled answer are not
// logged: the message never arrived.
struct LogEntry {
    int64_t ms = 0;          // since the testbed was created
    bool in = false;         // device to host
    uint8_t requestType = 0; // bmRequestType
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;     // wLength asked for
    QByteArray bytes;        // OUT: what the host sent; IN: what the unit returned
    QString line() const;    // "<ms> OUT|IN <hex bytes>", bytes lower-case and blank separated
};

// Scripted answer to one firmware-upload status query (0x22).
struct UploadAnswer {
    uint32_t room = 0;
    int64_t offset = -1; // -1: the number of image bytes received so far
};

// How the unit grants room during an upload. Status queries consume the
// script first; afterwards room is min(room, bytes still missing) at the true
// offset, and once the image is complete room 0 (unless neverFinish).
struct UploadPolicy {
    std::vector<UploadAnswer> script;
    uint32_t room = 200;
    bool neverFinish = false;   // never report room 0 at the end
    QByteArray statusDebugText; // non-empty: a 0x12 item in every status reply
};

class Testbed;

class Unit {
public:
    // Plug state. plug() after unplug() gives a new device number and resets
    // the mixer model, the meters and the fault injection.
    void plug();
    void unplug();
    bool isPlugged() const;

    int index() const;          // 0-based, in order of addUnit
    int busNumber() const;      // always 1
    int portNumber() const;     // index + 1, sysfs name "1-<port>"
    int deviceNumber() const;   // changes on every plug-in
    QString registryName() const; // "usb 1-<port>", as the product names it
    QString devNode() const;    // "/dev/bus/usb/001/<devnum>"

    // Number of file descriptors the product holds open on the device node.
    int openClients() const;
    // Waits (running the Qt event loop when there is one, else the GLib main
    // context) until at least n clients hold the node open; false on timeout.
    bool waitForClients(int n = 1, int timeoutMs = 5000) const;

    MixerState mixer() const;
    UnitOptions options() const;
    void setOptions(const UnitOptions &opts); // takes effect on the next reply

    // Meters. group 4 input 1..16, group 2 bus 1..2; level 0..65535.
    void setLevel(int group, int number, uint16_t level);
    void setGainReduction(int input, uint16_t level);
    void setRecordsPerMessage(int n);  // 1..6
    void setExtraRecords(int n);       // send n records beyond the 18 asked for
    void setGainReductionListAll(bool all); // reply lists inputs 1..16 (3 messages), not just the one asked

    // Fault injection. A "transfer" is one control transfer on the default pipe.
    void failNext(int n, int urbStatus = -32 /* -EPIPE, a stall */);
    void stallNext(int n, int ms);     // answer the next n transfers only after ms (host may time out)
    void busyPolls(int n);             // next n ready polls answer 0xA1 = 0
    void setNoReadyItem(bool on);      // ready polls carry no 0xA1 item (counts as ready)
    void shortReplies(int n, int bytes); // next n IN transfers return at most `bytes` bytes
    void queueRawReply(const QByteArray &message); // next IN returns this (cut to wLength), before anything else
    void pushDebugText(const QByteArray &text);    // next idle reply also carries a 0x12 item
    void unplugAfter(int n);           // unplug when the n-th next transfer arrives (it fails)
    // Faults of the node itself, armed until used (also across a plug-in, so
    // they catch the product's first open after one):
    // the next n opens of the node get a handle nobody answers on, as when
    // the node is opened before the unit has come up: every ioctl on it
    // fails (ENOTTY, as on a plain file), so every transfer is an I/O error;
    void deadOpens(int n);
    // for ms after the next plug-in the node cannot be opened (an I/O error).
    void refuseOpens(int ms);
    void setUploadPolicy(const UploadPolicy &policy);

    // Control message log of this unit.
    std::vector<LogEntry> log() const;
    void clearLog();
    std::vector<QByteArray> outMessages() const;      // OUT payloads with request 0x1D, in order
    int transfers() const;                             // transfers answered since plug-in

    // Implementation, shared with the emulation code.
    struct Private;
    std::unique_ptr<Private> d;

private:
    friend class Testbed;
    explicit Unit(Testbed *bed, int index, const UnitOptions &opts);
    ~Unit();
};

class Testbed {
public:
    // Creates the umockdev testbed and `units` plugged units with opts.
    explicit Testbed(int units = 0, const UnitOptions &opts = UnitOptions());
    ~Testbed();
    Testbed(const Testbed &) = delete;
    Testbed &operator=(const Testbed &) = delete;

    static Testbed *instance(); // the one testbed of this process, or null

    Unit &addUnit(const UnitOptions &opts = UnitOptions());
    Unit &unit(int index);
    int unitCount() const;

    // Every unit's control messages are also appended here, one line each.
    bool setLogFile(const QString &path);
    int64_t elapsedMs() const;
    QString rootDir() const; // the testbed's UMOCKDEV_DIR

    // Called with every log line as it happens, on umockdev's thread with the
    // unit locked: the listener must not call back into the testbed.
    void setLogListener(std::function<void(const QString &)> listener);

    // USB identifiers the units report (the build settings by default).
    static uint16_t vendorId();
    static uint16_t productId();

    // Implementation, shared with the emulation code.
    struct Private;
    std::unique_ptr<Private> d;
};

// True when the process runs under umockdev's preload.
bool inMockEnvironment();

} // namespace unitsim
