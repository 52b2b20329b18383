// unitsim-run [--log FILE] [--absent] [--plug-at MS] [--unplug-at MS]...
//             [--firmware-version N] [--build N] [--product-name TEXT]
//             [--control PATH] -- PROGRAM ARGS
// Runs PROGRAM against one simulated unit, the panel included, and writes
// every control message to FILE. With --control, commands written to the
// named pipe PATH (one a line) plug, unplug and inject faults during the
// run. The runner itself must run under umockdev's preload for hot-plug
// events to reach the child, so it re-executes itself with it once.
#include <glib-unix.h>
#include <glib.h>

#include "unitsim.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// inMockEnvironment() looks for "libumockdev-preload" in LD_PRELOAD, and this name contains it.
// That is what keeps main() from re-executing itself a second time.
const char kPreload[] = "libumockdev-preload.so.0";

// Parses a whole argument as a number from 0 to max and writes *out on success only. Base 0
// accepts the C prefixes, so "0x10" gives 16 and "010" gives 8; trailing characters, as in "5s",
// are refused.
bool number(const char *text, long max, long *out)
{
    char *end = nullptr;
    // strtol reports overflow through errno and leaves it alone on success, so an old error has to
    // be cleared first.
    errno = 0;
    const long v = strtol(text, &end, 0);
    if (errno || !end || *end || v < 0 || v > max)
        return false;
    *out = v;
    return true;
}

void usage()
{
    fprintf(stderr,
            "usage: unitsim-run [--log FILE] [--absent] [--plug-at MS] [--unplug-at MS]...\n"
            "                   [--firmware-version N] [--build N] [--product-name TEXT]\n"
            "                   [--control PATH] -- PROGRAM ARGS\n"
            "  --control PATH  read commands, one a line, from the named pipe PATH (made\n"
            "                  if missing) while PROGRAM runs:\n"
            "                    plug | unplug          plug the unit in or pull it\n"
            "                    unplug-after N         pull it when the N-th next transfer comes\n"
            "                    fail N                 the next N transfers stall (EPIPE)\n"
            "                    ioerror N              the next N transfers fail with an I/O error\n"
            "                    stall N MS             the next N transfers answer only after MS\n"
            "                    busy N                 the next N ready polls answer busy\n"
            "                    short N BYTES          the next N replies carry at most BYTES\n"
            "                    dead-opens N           the next N opens get a handle nobody answers on\n"
            "                    refuse-opens MS        the node cannot be opened for MS after the next plug\n");
}

// One control command; false for one that is not understood.
bool runCommand(unitsim::Unit &unit, const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return true; // blank line
    const std::string cmd = words[0];
    long a = 0, b = 0;
    // At most two numbers follow the command name. The first may reach 1000000 and the second
    // 86400000 (24 hours in ms), so both fit the int casts below. The limit goes by position:
    // refuse-opens has its MS in first place and so takes no more than 1000000.
    if (words.size() > 3 || (words.size() > 1 && !number(words[1].c_str(), 1000000, &a)) ||
        (words.size() > 2 && !number(words[2].c_str(), 24L * 3600 * 1000, &b)))
        return false;
    // This is also true when two numbers are given, hence the "one && !two" tests for commands
    // that take exactly one.
    const bool one = words.size() >= 2;
    const bool two = words.size() == 3;
    if (cmd == "plug" && !one)
        unit.plug();
    else if (cmd == "unplug" && !one)
        unit.unplug();
    else if (cmd == "unplug-after" && one && !two)
        unit.unplugAfter(int(a));
    else if (cmd == "fail" && one && !two)
        unit.failNext(int(a));
    else if (cmd == "ioerror" && one && !two)
        unit.failNext(int(a), -EPROTO); // a transfer error: libusb's I/O error
    else if (cmd == "stall" && two)
        unit.stallNext(int(a), int(b));
    else if (cmd == "busy" && one && !two)
        unit.busyPolls(int(a));
    else if (cmd == "short" && two)
        unit.shortReplies(int(a), int(b));
    else if (cmd == "dead-opens" && one && !two)
        unit.deadOpens(int(a));
    else if (cmd == "refuse-opens" && one && !two)
        unit.refuseOpens(int(a));
    else
        return false;
    return true;
}

// Lives in main() for as long as the loop runs, because the pipe's event source keeps a pointer to
// it.
struct Control {
    unitsim::Unit *unit = nullptr;
    int fd = -1;
    std::string pending; // a line not yet complete
};

// Reads until the non-blocking pipe is empty and runs each complete line. A line may arrive in
// pieces: "plug\nunp" runs plug and keeps "unp", and a later "lug\n" completes unplug.
gboolean onControl(gint fd, GIOCondition, gpointer data)
{
    auto *c = static_cast<Control *>(data);
    char buf[512];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        c->pending.append(buf, size_t(n));
        size_t end;
        while ((end = c->pending.find('\n')) != std::string::npos) {
            const std::string line = c->pending.substr(0, end);
            c->pending.erase(0, end + 1);
            if (!runCommand(*c->unit, line))
                fprintf(stderr, "unitsim-run: control command not understood: %s\n", line.c_str());
        }
        // The complete lines are gone by now, so what is left is one unfinished line; dropping it
        // when too long keeps pending bounded.
        if (c->pending.size() > 4096) // no line is that long
            c->pending.clear();
    }
    return G_SOURCE_CONTINUE;
}

// Opens (and makes, if missing) the control pipe. Opened for reading and
// writing, so it never reports end of file between two writers.
int openControl(const char *path, bool *made)
{
    struct stat st;
    *made = false;
    if (stat(path, &st) != 0) {
        if (mkfifo(path, 0600) != 0)
            return -1;
        *made = true;
    } else if (!S_ISFIFO(st.st_mode)) {
        // stat() succeeded and left no error, so one is set by hand for the message main() prints.
        errno = EEXIST;
        return -1;
    }
    // O_NONBLOCK lets the read loop in onControl() end once the pipe is empty, and O_CLOEXEC keeps
    // the descriptor out of PROGRAM.
    return open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

struct Run {
    unitsim::Unit *unit = nullptr;
    GMainLoop *loop = nullptr;
    // Holds -1 before the fork and again after the child has exited; onSignal() sends nothing
    // then.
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

// Passes the signal on to the child and keeps the runner going. The loop ends when the child
// exits, so the runner can still return the child's own status.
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
    // The child has been reaped, so its process number may be given to another process; -1 stops
    // onSignal() from signalling that one.
    run->child = -1;
    g_main_loop_quit(run->loop);
}

} // namespace

int main(int argc, char **argv)
{
    if (!unitsim::inMockEnvironment()) {
        const char *old = getenv("LD_PRELOAD");
        std::string preload = kPreload;
        // Libraries that were already preloaded stay in the list, after ours.
        if (old && *old)
            preload += std::string(":") + old;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        // Starts the same binary with the same arguments. It returns only on failure; the new
        // process finds the preload set and passes the check above.
        execv("/proc/self/exe", argv);
        fprintf(stderr, "unitsim-run: cannot re-execute under %s: %s\n", kPreload, strerror(errno));
        return 127;
    }

    unitsim::UnitOptions opts;
    const char *logPath = nullptr;
    const char *controlPath = nullptr;
    std::vector<std::pair<long, bool>> timed; // ms, plug
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        long v = 0;
        // Takes the next argument as the option's number, leaves it in v and steps i over it. A
        // missing or bad number ends the runner with status 2.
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
        } else if (a == "--control" && i + 1 < argc) {
            controlPath = argv[++i];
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
    // Without --absent the unit is plugged in by this call, so it is present before PROGRAM
    // starts.
    run.unit = &bed.addUnit(opts);
    run.loop = g_main_loop_new(nullptr, FALSE);

    Control control;
    control.unit = run.unit;
    bool madeControl = false;
    if (controlPath) {
        control.fd = openControl(controlPath, &madeControl);
        if (control.fd < 0) {
            fprintf(stderr, "unitsim-run: cannot use %s as control pipe: %s\n", controlPath,
                    strerror(errno));
            return 2;
        }
        g_unix_fd_add(control.fd, G_IO_IN, onControl, &control);
    }

    // Sized once and never grown: the timeouts keep pointers to the elements, and growing the
    // vector would move them.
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
        // If the runner died before prctl() took effect, no signal will come. The changed parent
        // process shows that case.
        if (getppid() != parent)
            _exit(127);
        execvp(argv[i], argv + i);
        fprintf(stderr, "unitsim-run: cannot run %s: %s\n", argv[i], strerror(errno));
        // The child holds a copy of bed, whose destructor would remove the testbed folder the
        // runner still uses. _exit() leaves without running it.
        _exit(127);
    }
    run.child = pid;

    // The signal sources keep pointers to these pairs, so they must live until the loop has ended.
    std::pair<Run *, int> term{&run, SIGTERM}, intr{&run, SIGINT}, hup{&run, SIGHUP};
    g_unix_signal_add(SIGTERM, onSignal, &term);
    g_unix_signal_add(SIGINT, onSignal, &intr);
    g_unix_signal_add(SIGHUP, onSignal, &hup);
    g_child_watch_add(pid, onChildExit, &run);

    g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
    if (control.fd >= 0)
        close(control.fd);
    // A pipe that existed before the run is left in place.
    if (madeControl)
        unlink(controlPath);

    if (WIFEXITED(run.status))
        return WEXITSTATUS(run.status);
    // Follows the shell's convention: a child ended by SIGTERM (15) gives 143.
    if (WIFSIGNALED(run.status))
        return 128 + WTERMSIG(run.status);
    return 1;
}
