// A clock for the reply fuzzer: sleeping takes no time, it only moves the
// monotonic clock on by what was asked. The protocol's pauses between
// polls (5 ms, and a second in the upload's last loop) would otherwise
// make each input cost real seconds while proving nothing more. Linked
// into the fuzz program only, where it takes the place of the C library's.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <dlfcn.h>

namespace {

std::atomic<int64_t> g_skippedNs{0};

using ClockGetTime = int (*)(clockid_t, struct timespec *);

ClockGetTime realClockGetTime()
{
    static const ClockGetTime real =
        reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

} // namespace

extern "C" int nanosleep(const struct timespec *request, struct timespec *remain)
{
    if (!request || request->tv_nsec < 0 || request->tv_nsec >= 1000000000) {
        errno = EINVAL;
        return -1;
    }
    g_skippedNs += int64_t(request->tv_sec) * 1000000000 + request->tv_nsec;
    if (remain)
        *remain = timespec{0, 0};
    return 0;
}

extern "C" int clock_gettime(clockid_t clock, struct timespec *now)
{
    const int r = realClockGetTime()(clock, now);
    if (r == 0 && (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW
                   || clock == CLOCK_BOOTTIME)) {
        const int64_t ns = int64_t(now->tv_sec) * 1000000000 + now->tv_nsec + g_skippedNs;
        now->tv_sec = time_t(ns / 1000000000);
        now->tv_nsec = long(ns % 1000000000);
    }
    return r;
}
