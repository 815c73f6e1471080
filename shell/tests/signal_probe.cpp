// Sends signals at moments a shell cannot hit: microseconds after a pointer
// motion wakes a held game, or milliseconds after a program is started.
//
//   signal_probe held PID WINDOW DELAY_US SIG:PID...
//       waits until PID's main thread sleeps in poll() (held), sends WINDOW
//       a pointer motion, waits DELAY_US and sends each signal; prints
//       "ended MS" once PID has ended (a zombie for its parent to reap),
//       or "running" 3 s later. Exit 1 when PID never sleeps within 5 s.
//   signal_probe start DELAY_US SIG:PID... -- COMMAND...
//       starts COMMAND (PID 0 names it), sends the signals DELAY_US after
//       the exec and prints how COMMAND ended and when after them: "exit N MS",
//       "signal N MS", or "running" when it still runs 3 s later (it is
//       then killed). "blocked:DELAY_US" starts COMMAND with SIGTERM,
//       SIGINT and SIGHUP blocked, as a launcher can; "caught:DELAY_US"
//       counts from the moment COMMAND has a handler for SIGTERM,
//       "logged:DELAY_US" from the moment Log.txt in the working folder
//       is no longer empty (the kit has started its log).
//
// SIG is TERM, INT, HUP or KILL.
#include <X11/Xlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
    int signal;
    pid_t pid;
};

bool ParseTarget(const char* text, Target* target) {
    static const std::pair<const char*, int> kNames[] = {
        {"TERM", SIGTERM}, {"INT", SIGINT}, {"HUP", SIGHUP}, {"KILL", SIGKILL}};
    const char* colon = std::strchr(text, ':');
    if (!colon) return false;
    const std::string name(text, colon);
    for (const auto& [spelled, signal] : kNames)
        if (name == spelled) {
            *target = Target{signal, static_cast<pid_t>(std::atol(colon + 1))};
            return true;
        }
    return false;
}

void SpinFor(long micros) {
    const auto until = Clock::now() + std::chrono::microseconds(micros);
    while (Clock::now() < until) {
    }
}

void Send(const std::vector<Target>& targets, pid_t child) {
    for (const Target& target : targets) ::kill(target.pid ? target.pid : child, target.signal);
}

// The main thread's system call, as /proc shows it, and how often it has
// been switched out: asleep in poll() with no switch for a while is held.
bool Sleeping(pid_t pid, long* switches) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    std::ifstream call(task + "/syscall");
    long number = -1;
    if (!(call >> number)) return false;
    std::ifstream status(task + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos)
            total += std::atol(line.c_str() + line.find(':') + 1);
    *switches = total;
    return number == SYS_poll;
}

// Gone, or a zombie: /proc/PID/stat's state after the name in brackets.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0 ||
           text.compare(close + 2, 1, "X") == 0;
}

bool AwaitHeld(pid_t pid) {
    const auto until = Clock::now() + std::chrono::seconds(5);
    long before = -1, now = 0;
    while (Clock::now() < until) {
        if (Sleeping(pid, &now) && now == before) return true;
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return false;
}

// Until /proc says the process catches SIGTERM, for at most 3 s.
void AwaitTermHandler(pid_t pid) {
    const auto until = Clock::now() + std::chrono::seconds(3);
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    while (Clock::now() < until) {
        std::ifstream status(path);
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0 &&
                (std::strtoull(line.c_str() + 7, nullptr, 16) >> (SIGTERM - 1) & 1))
                return;
    }
}

void AwaitLog() {
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
        std::ifstream log("Log.txt", std::ios::ate);
        if (log && log.tellg() > 0) return;
    }
}

int Held(int argc, char** argv) {
    if (argc < 6) return 2;
    const pid_t pid = std::atoi(argv[2]);
    const Window window = std::strtoul(argv[3], nullptr, 0);
    const long delay = std::atol(argv[4]);
    std::vector<Target> targets(argc - 5);
    for (int i = 5; i < argc; ++i)
        if (!ParseTarget(argv[i], &targets[i - 5])) return 2;
    // Kept in reach to the end, for LeakSanitizer: see below.
    static Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    if (!AwaitHeld(pid)) return 1;
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.display = display;
    motion.xmotion.window = window;
    motion.xmotion.root = DefaultRootWindow(display);
    motion.xmotion.x = motion.xmotion.y = 100 + static_cast<int>(delay % 200);
    motion.xmotion.same_screen = True;
    XSendEvent(display, window, False, PointerMotionMask, &motion);
    XFlush(display);
    SpinFor(delay);
    Send(targets, 0);
    // The display is not closed: the server may be one of the targets, and
    // Xlib would end this with 1 on the lost connection.
    const auto sent = Clock::now();
    for (;;) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        if (Ended(pid)) {
            std::printf("ended %lld\n", static_cast<long long>(ms));
            return 0;
        }
        if (ms > 3000) {
            std::printf("running\n");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

int Start(int argc, char** argv) {
    int dash = 3;
    while (dash < argc && std::strcmp(argv[dash], "--") != 0) ++dash;
    if (argc < 3 || dash + 1 >= argc) return 2;
    const std::string when = argv[2];
    const bool blocked = when.rfind("blocked:", 0) == 0, caught = when.rfind("caught:", 0) == 0,
               logged = when.rfind("logged:", 0) == 0;
    const long delay = std::atol(when.c_str() + (blocked ? 8 : caught || logged ? 7 : 0));
    std::vector<Target> targets(dash - 3);
    for (int i = 3; i < dash; ++i)
        if (!ParseTarget(argv[i], &targets[i - 3])) return 2;
    // Blocked before the fork, so that the child has them blocked from its
    // first instruction on.
    sigset_t quit, before;
    sigemptyset(&quit);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&quit, signal);
    if (blocked) sigprocmask(SIG_BLOCK, &quit, &before);
    const pid_t child = ::fork();
    if (child == 0) {
        // As a launcher starts it: a script's background job (bash 5.3
        // and later, even with a trap set) would hand SIGINT on ignored,
        // which the game rightly keeps.
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
        ::execvp(argv[dash + 1], argv + dash + 1);
        std::_Exit(127);
    }
    if (blocked) sigprocmask(SIG_SETMASK, &before, nullptr);
    if (child < 0) return 2;
    if (caught) AwaitTermHandler(child);
    if (logged) AwaitLog();
    SpinFor(delay);
    Send(targets, child);
    // From the signals on: what the game takes to answer them.
    const auto started = Clock::now();
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        if (ended == child) {
            if (WIFEXITED(status))
                std::printf("exit %d %lld\n", WEXITSTATUS(status), static_cast<long long>(ms));
            else
                std::printf("signal %d %lld\n", WTERMSIG(status), static_cast<long long>(ms));
            return 0;
        }
        if (ms > 3000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            std::printf("running\n");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "held") == 0) return Held(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "start") == 0) return Start(argc, argv);
    std::fprintf(stderr,
                 "usage: signal_probe held PID WINDOW DELAY_US SIG:PID...\n"
                 "       signal_probe start DELAY_US SIG:PID... -- COMMAND...\n");
    return 2;
}
