// How long the tests wait. A wait in a test is a safety margin around
// something that comes when the machine gets to it, so a slower build (the
// sanitizers) or a busier machine needs more of it. One factor, the
// build's MOX_TEST_TIME_FACTOR (CTest passes it to every test in the
// variable of that name), stretches every margin; unset, it is 1.
//
// Included by every test that waits: it replaces Qt Test's QTRY_* macros by
// ones of the same use whose time-out is a margin, so the default 5 s and
// every explicit time-out follow the factor. A wait whose bound is itself
// what the panel has to meet (a reply in time, a timer's period) says so
// with testtime::within(ms): it is held to the bound as given wherever the
// build is not instrumented, and gets the factor only under the
// sanitizers, which slow every line down by design.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define MOX_TEST_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOX_TEST_INSTRUMENTED 1
#endif
#endif
#ifndef MOX_TEST_INSTRUMENTED
#define MOX_TEST_INSTRUMENTED 0
#endif

namespace testtime {

const char *const kFactorVariable = "MOX_TEST_TIME_FACTOR";
const int kMostFactor = 50;
// Qt Test's own default for a QTRY wait.
const int kDefaultWaitMs = 5000;

// The factor, read once. Anything but a whole number from 1 to kMostFactor
// stops the test at once: a factor quietly taken as 1 would bring back the
// very failures it is there to prevent.
inline int factor()
{
    static const int f = [] {
        const QByteArray text = qgetenv(kFactorVariable);
        if (text.isEmpty())
            return 1;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < 1 || n > kMostFactor) {
            std::fprintf(stderr, "%s=%s: the time factor must be a whole number from 1 to %d\n",
                         kFactorVariable, text.constData(), kMostFactor);
            std::exit(2);
        }
        return n;
    }();
    return f;
}

// A bound the panel itself must keep.
struct Bound {
    int ms;
};

inline Bound within(int ms)
{
    return Bound{ms};
}

// The time a wait may take.
inline int allowed(int marginMs)
{
    return marginMs * factor();
}

inline int allowed(Bound b)
{
    return MOX_TEST_INSTRUMENTED ? b.ms * factor() : b.ms;
}

// Qt Test's default wait, stretched.
inline int defaultWait()
{
    return allowed(kDefaultWaitMs);
}

// Processes events until ready() holds or the allowed time has passed;
// returns ready().
template <typename Ready, typename Time>
bool waitFor(Ready ready, Time time)
{
    return QTest::qWaitFor(ready, allowed(time));
}

template <typename Ready>
bool waitFor(Ready ready)
{
    return waitFor(ready, kDefaultWaitMs);
}

// A wait of the QTRY macros. It paces itself as Qt Test's does, so tests
// keep the event handling they were written against: a condition not met
// at once is looked at again after every 50 ms of handling events (a
// seventh of a shorter wait), not as soon as one event was handled. When
// the condition misses its time, the wait goes on as long again, so that
// the failure can say whether the time was too short and by how much (the
// figure to weigh a factor by).
class Try
{
public:
    template <typename Ready, typename Time>
    Try(Ready ready, Time time, const char *what)
    {
        const int ms = allowed(time);
        const int step = ms < 350 ? ms / 7 + 1 : 50;
        QElapsedTimer clock;
        clock.start();
        met_ = keepTrying(ready, ms, step, clock);
        if (met_ || !keepTrying(ready, 2 * ms, step, clock))
            return;
        late_ = QByteArray(what) + " held only after " + QByteArray::number(clock.elapsed())
                + " ms; " + QByteArray::number(ms) + " ms were allowed (time factor "
                + QByteArray::number(factor()) + ")";
    }
    bool met() const { return met_; }
    // Set when the condition came true, but too late.
    const char *late() const { return late_.isEmpty() ? nullptr : late_.constData(); }

private:
    template <typename Ready>
    static bool keepTrying(Ready &ready, int untilMs, int step, const QElapsedTimer &clock)
    {
        if (ready())
            return true;
        QTest::qWait(0);
        while (!ready()) {
            if (clock.elapsed() >= untilMs)
                return false;
            QTest::qWait(step);
        }
        return true;
    }

    bool met_ = false;
    QByteArray late_;
};

} // namespace testtime

#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_VERIFY
#undef QTRY_VERIFY2_WITH_TIMEOUT
#undef QTRY_VERIFY2
#undef QTRY_COMPARE_WITH_TIMEOUT
#undef QTRY_COMPARE

// A late condition fails as such even when it holds by the time it is
// checked; one that never came fails through the check itself, with its
// values.
#define MOX_TRY_CHECK(ready, time, what, check)                           \
    do {                                                                   \
        const testtime::Try moxTry_([&] { return bool(ready); }, time, what); \
        if (moxTry_.met())                                                 \
            break;                                                         \
        if (moxTry_.late())                                                \
            QFAIL(moxTry_.late());                                         \
        check;                                                             \
    } while (false)

#define QTRY_VERIFY_WITH_TIMEOUT(expr, time) \
    MOX_TRY_CHECK((expr), (time), #expr, QVERIFY(expr))
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testtime::kDefaultWaitMs)
#define QTRY_VERIFY2_WITH_TIMEOUT(expr, message, time) \
    MOX_TRY_CHECK((expr), (time), #expr, QVERIFY2(expr, message))
#define QTRY_VERIFY2(expr, message) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, message, testtime::kDefaultWaitMs)
#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, time) \
    MOX_TRY_CHECK((actual) == (expected), (time), #actual " == " #expected, QCOMPARE(actual, expected))
#define QTRY_COMPARE(actual, expected) \
    QTRY_COMPARE_WITH_TIMEOUT(actual, expected, testtime::kDefaultWaitMs)
