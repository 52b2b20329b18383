// unitsim-run [--log FILE] [--absent] [--plug-at MS] [--unplug-at MS]...
//             [--firmware-version N] [--build N] [--product-name TEXT]
//             -- PROGRAM ARGS
// Runs PROGRAM against one simulated unit, the panel included, and writes
// every control message to FILE. The runner itself must run under umockdev's
// preload for hot-plug events to reach the child, so it re-executes itself
// with it once.
#include <glib-unix.h>
#include <glib.h>

#include "unitsim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char kPreload[] = "libumockdev-preload.so.0";

void usage()
{
    fprintf(stderr,
            "usage: unitsim-run [--log FILE] [--absent] [--plug-at MS] [--unplug-at MS]...\n"
            "                   [--firmware-version N] [--build N] [--product-name TEXT]\n"
            "                   -- PROGRAM ARGS\n");
}

bool number(const char *text, long max, long *out)
{
    char *end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, 0);
    if (errno || !end || *end || v < 0 || v > max)
        return false;
    *out = v;
    return true;
}

struct Run {
    unitsim::Unit *unit = nullptr;
    GMainLoop *loop = nullptr;
    pid_t child = -1;
    int status = 0;
};

struct Timed {
    Run *run;
    bool plug;
};

gboolean onTimed(gpointer data)
{
    auto *t = static_cast<Timed *>(data);
    if (t->plug)
        t->run->unit->plug();
    else
        t->run->unit->unplug();
    return G_SOURCE_REMOVE;
}

gboolean onSignal(gpointer data)
{
    // g_unix_signal_add hands no signal number; each source carries its own.
    auto *pair = static_cast<std::pair<Run *, int> *>(data);
    if (pair->first->child > 0)
        kill(pair->first->child, pair->second);
    return G_SOURCE_CONTINUE;
}

void onChildExit(GPid, gint status, gpointer data)
{
    auto *run = static_cast<Run *>(data);
    run->status = status;
    run->child = -1;
    g_main_loop_quit(run->loop);
}

} // namespace

int main(int argc, char **argv)
{
    if (!unitsim::inMockEnvironment()) {
        const char *old = getenv("LD_PRELOAD");
        std::string preload = kPreload;
        if (old && *old)
            preload += std::string(":") + old;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        execv("/proc/self/exe", argv);
        fprintf(stderr, "unitsim-run: cannot re-execute under %s: %s\n", kPreload, strerror(errno));
        return 127;
    }

    unitsim::UnitOptions opts;
    const char *logPath = nullptr;
    std::vector<std::pair<long, bool>> timed; // ms, plug
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        long v = 0;
        auto value = [&](long max) {
            if (i + 1 >= argc || !number(argv[i + 1], max, &v)) {
                fprintf(stderr, "unitsim-run: %s needs a number up to %ld\n", a.c_str(), max);
                exit(2);
            }
            ++i;
        };
        if (a == "--") {
            ++i;
            break;
        } else if (a == "--log" && i + 1 < argc) {
            logPath = argv[++i];
        } else if (a == "--absent") {
            opts.plugged = false;
        } else if (a == "--plug-at") {
            value(24L * 3600 * 1000);
            timed.emplace_back(v, true);
        } else if (a == "--unplug-at") {
            value(24L * 3600 * 1000);
            timed.emplace_back(v, false);
        } else if (a == "--firmware-version") {
            value(0xffff);
            opts.firmwareVersion = uint16_t(v);
        } else if (a == "--build") {
            value(0xffff);
            opts.build = uint16_t(v);
        } else if (a == "--product-name" && i + 1 < argc) {
            opts.productName = QByteArray(argv[++i]);
        } else {
            usage();
            return 2;
        }
    }
    if (i >= argc) {
        usage();
        return 2;
    }

    unitsim::Testbed bed;
    if (logPath && !bed.setLogFile(QString::fromLocal8Bit(logPath))) {
        fprintf(stderr, "unitsim-run: cannot write %s: %s\n", logPath, strerror(errno));
        return 2;
    }
    Run run;
    run.unit = &bed.addUnit(opts);
    run.loop = g_main_loop_new(nullptr, FALSE);

    std::vector<Timed> timers(timed.size());
    for (size_t k = 0; k < timed.size(); ++k) {
        timers[k] = {&run, timed[k].second};
        g_timeout_add(guint(timed[k].first), onTimed, &timers[k]);
    }

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        fprintf(stderr, "unitsim-run: fork: %s\n", strerror(errno));
        return 127;
    }
    if (pid == 0) {
        // No child outlives the runner.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        execvp(argv[i], argv + i);
        fprintf(stderr, "unitsim-run: cannot run %s: %s\n", argv[i], strerror(errno));
        _exit(127);
    }
    run.child = pid;

    std::pair<Run *, int> term{&run, SIGTERM}, intr{&run, SIGINT}, hup{&run, SIGHUP};
    g_unix_signal_add(SIGTERM, onSignal, &term);
    g_unix_signal_add(SIGINT, onSignal, &intr);
    g_unix_signal_add(SIGHUP, onSignal, &hup);
    g_child_watch_add(pid, onChildExit, &run);

    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);

    if (WIFEXITED(run.status))
        return WEXITSTATUS(run.status);
    if (WIFSIGNALED(run.status))
        return 128 + WTERMSIG(run.status);
    return 1;
}
