// Shared helpers of the window tests: the simulated unit's mixer as the
// panel left it, its control messages item by item, mouse gestures on the
// form's own controls and the settings file. Each test process hosts one
// window and one simulated unit (see CMakeLists.txt).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QtTest>

#include <functional>

#include "datamanager.h"
#include "defines.h"
#include "mainwindow.h"
#include "modalwatcher.h"
#include "testtiming.h"
#include "ui_mainwindow.h"
#include "unitsim.h"
#include "updatesettings.h"

namespace wintest {

inline unitsim::Unit &unit()
{
    return unitsim::Testbed::instance()->unit(0);
}

inline unitsim::Channel input(int number)
{
    return unit().mixer().input(number);
}

// The commands the unit could not apply, one a line.
inline QString rejectedCommands()
{
    QStringList lines;
    for (const QString &l : unit().mixer().rejected)
        lines << l;
    return lines.join('\n');
}

struct Item {
    int tag;
    int value;
};

// The items of one control message up to its end item; byte arrays are
// skipped.
inline QList<Item> itemsOf(const QByteArray &m)
{
    QList<Item> out;
    int pos = 0;
    while (pos + 2 <= m.size()) {
        const int tag = uint8_t(m[pos]);
        const int type = uint8_t(m[pos + 1]);
        const auto *p = reinterpret_cast<const uint8_t *>(m.constData()) + pos + 2;
        const int left = m.size() - pos - 2;
        int len = 0;
        int value = 0;
        switch (type) {
        case 0: return out;
        case 1: len = 0; break;
        case 2: len = 1; if (left >= 1) value = p[0]; break;
        case 3: len = 2; if (left >= 2) value = p[0] | (p[1] << 8); break;
        case 4: len = 4; if (left >= 4) value = int(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); break;
        case 5: len = left >= 1 ? 1 + p[0] : left; break;
        default: return out;
        }
        if (len > left)
            return out;
        out.append({tag, value});
        pos += 2 + len;
    }
    return out;
}

inline bool hasTag(const QByteArray &m, int tag)
{
    for (const Item &it : itemsOf(m))
        if (it.tag == tag)
            return true;
    return false;
}

// Number of control messages sent so far that carry the item tag.
inline int messagesWith(int tag)
{
    int n = 0;
    for (const QByteArray &m : unit().outMessages())
        if (hasTag(m, tag))
            ++n;
    return n;
}

const int kTagTrueBypass = 0x45;
const int kTagSolo = 0x84;
const int kTagMute = 0x83;
const int kTagFader = 0x81;
const int kTagStereoBus = 0x44;

// Title of the box the window shows when the unit goes away.
const char *const kWarningTitle = "USB Disconnected";

// A reload sends the true-bypass switch last, so n of them on the unit mean
// that n reloads have reached it completely.
inline int reloadsReceived()
{
    return messagesWith(kTagTrueBypass);
}

// Builds and shows the window, then waits for its start-up traffic: the
// constructor reloads once and the first tick that finds the unit reloads
// again; after that the window is idle. A macro, so the waits fail the
// calling test.
#define START_WINDOW(w)                                                   \
    MainWindow w;                                                         \
    w.show();                                                             \
    QTRY_COMPARE_WITH_TIMEOUT(reloadsReceived(), 2, 10000);               \
    QTRY_COMPARE_WITH_TIMEOUT(unit().mixer().trueBypass, 0, 10000);       \
    for (int n_ = 1; n_ <= 16; ++n_)                                      \
        QTRY_VERIFY(input(n_).pan != unitsim::kUnset)

// Parameter commands the unit has applied since it was plugged in.
inline int parameterCommands()
{
    const unitsim::MixerState m = unit().mixer();
    int n = m.routings;
    for (const unitsim::Channel &c : m.inputs)
        n += c.commands;
    for (const unitsim::Channel &c : m.bus)
        n += c.commands;
    return n;
}

// Waits until every request the window has handed the device link has
// reached the unit. The stereo-bus switch, which has no result, travels
// behind every request already on its way; once the unit has it, their
// results are posted, and taking them in lets the requests held back behind
// them leave. Rounds go on until one brings nothing but the switch, and end
// with the switch as the window shows it.
inline bool settleUnit()
{
    const bool shown = dm.getComputerOutToStereoBus();
    bool on = shown;
    for (int round = 0; round < 100; ++round) {
        const int before = parameterCommands();
        on = !on;
        dm.notifyComputerOutToStereoBus(on);
        if (!testtime::waitFor([&] { return unit().mixer().sendStereoBus == int(on); }))
            return false;
        // The wait may return at once without handling any event.
        QCoreApplication::processEvents();
        if (on == shown && parameterCommands() == before)
            return true;
    }
    return false;
}

// The device byte of a fader value text.
inline int faderByte(int db) { return db; }
const int kMinusInfinity = -127;

// Sends a mouse event at screen position `global` to w, the way a real
// pointer gesture reaches the control (the control may move meanwhile).
inline void mouseAt(QWidget *w, QEvent::Type type, QPoint global,
                    Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPoint local = w->mapFromGlobal(global);
    QMouseEvent ev(type, QPointF(local), QPointF(w->window()->mapFromGlobal(global)),
                   QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

inline QPoint centreOf(QWidget *w)
{
    return w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
}

// Press, moves in `steps` equal steps, release. Without release the
// gesture is left held.
inline void drag(QWidget *w, int dx, int dy, int steps = 4, bool release = true)
{
    const QPoint start = centreOf(w);
    mouseAt(w, QEvent::MouseButtonPress, start);
    for (int i = 1; i <= steps; ++i)
        mouseAt(w, QEvent::MouseMove, start + QPoint(dx * i / steps, dy * i / steps));
    if (release)
        mouseAt(w, QEvent::MouseButtonRelease, start + QPoint(dx, dy), Qt::NoButton);
}

inline void doubleClick(QWidget *w)
{
    const QPoint c = centreOf(w);
    mouseAt(w, QEvent::MouseButtonPress, c);
    mouseAt(w, QEvent::MouseButtonRelease, c, Qt::NoButton);
    mouseAt(w, QEvent::MouseButtonDblClick, c);
    mouseAt(w, QEvent::MouseButtonRelease, c, Qt::NoButton);
}

inline QString settingsPath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME).fileName();
}

inline void storeValue(const QString &key, const QVariant &value)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, FILE_NAME);
    s.setIniCodec("UTF-8");
    s.setValue(key, value);
}

// Each case's settings folder outlives the run: start from an empty one,
// but for the update checker's host, a closed local port, so that building
// the window never reaches out to the maker's server.
inline bool freshSettings()
{
    QDir dir = QFileInfo(settingsPath()).dir();
    if (dir.exists() && !dir.removeRecursively())
        return false;
    storePortSetting("Update", "Host", "127.0.0.1:1");
    return true;
}

inline QVariant storedValue(const QString &key, const QString &application = FILE_NAME)
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, FILE_DIR, application);
    s.setIniCodec("UTF-8");
    return s.value(key);
}

// Answers message boxes whose text contains `text` with `button`, and
// counts them.
struct BoxAnswer {
    QString text;
    QMessageBox::StandardButton button;
    int seen = 0;
    QStringList titles;
};

inline ModalWatcher *answerBoxes(BoxAnswer *answer)
{
    return new ModalWatcher([answer](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->text().contains(answer->text))
            return false;
        ++answer->seen;
        answer->titles << box->windowTitle();
        if (QAbstractButton *b = box->button(answer->button))
            b->click();
        else
            box->reject();
        return true;
    });
}

} // namespace wintest
