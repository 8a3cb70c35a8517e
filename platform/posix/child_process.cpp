#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "platform/program_file.h"

constexpr int kLoweredNice = 10;
constexpr int kPipeBytes = 1 << 20;  // a frame and a half at 800 x 600, if the system allows it

static volatile sig_atomic_t caughtSignal;

static void noteStop(int signal) {
    if (caughtSignal == 0) caughtSignal = signal;
}

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call returns EINTR, though every wait here also polls.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stopSignal() {
    return caughtSignal;
}

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

struct Child {
    pid_t pid;
    int fd;  // our end of its pipe, -1 once closed
};

// Written by the main thread as children start and end; writeChild reads it from a writer
// thread, so every look-up holds the lock.
static std::mutex childLock;
static std::vector<Child> children;

static int pipeOf(ChildId child) {
    std::lock_guard<std::mutex> hold(childLock);
    if (child < 0 || static_cast<size_t>(child) >= children.size()) return -1;
    return children[static_cast<size_t>(child)].fd;
}

static void ignoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { signal(SIGPIPE, SIG_IGN); });  // a closed pipe shows as EPIPE
}

// Forks and executes path with argv. The child's end of the pipe becomes its descriptor
// childFd. Between the fork and the exec only async-signal-safe calls: the parent may have
// threads.
static ChildId startChild(const char* path, std::vector<std::string> args, int childFd,
                          bool lowered, std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + strerror(errno);
        return -1;
    }
    const int ours = childFd == 0 ? fds[1] : fds[0];
    const int theirs = childFd == 0 ? fds[0] : fds[1];
    fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ignoreBrokenPipes();
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The parent may have ended before prctl took hold, and the child would then never get
        // the signal: the parent's pid from before the fork tells.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(128 + SIGKILL);
        dup2(theirs, childFd);  // the copy has no close-on-exec flag
        signal(SIGPIPE, SIG_DFL);
        if (lowered) setpriority(PRIO_PROCESS, 0, kLoweredNice);
        execv(path, argv.data());
        _exit(127);
    }
    const int failure = errno;
    close(theirs);
    if (pid < 0) {
        close(ours);
        error = std::string("cannot start a process: ") + strerror(failure);
        return -1;
    }
    std::lock_guard<std::mutex> hold(childLock);
    children.push_back({pid, ours});
    return static_cast<ChildId>(children.size() - 1);
}

ChildId startOwnCopy(const std::vector<std::string>& args, std::string& error) {
    std::string self;
    if (!findProgramFile(self, error)) return -1;
    std::vector<std::string> argv = {self};
    argv.insert(argv.end(), args.begin(), args.end());
    // The running program's own file, even if a build has replaced the one at its path since.
    return startChild("/proc/self/exe", argv, 1, false, error);
}

ChildId startProgram(const std::string& path, const std::vector<std::string>& args, bool lowered,
                     std::string& error) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || access(path.c_str(), X_OK) != 0) {
        error = path + ": " + strerror(errno);
        return -1;
    }
    return startChild(path.c_str(), args, 0, lowered, error);
}

bool findProgram(const char* name, std::string& path) {
    const char* search = std::getenv("PATH");
    std::string dirs = search ? search : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            path = candidate;
            return true;
        }
        start = end + 1;
    }
    return false;
}

size_t readChild(ChildId child, void* bytes, size_t size) {
    const int fd = pipeOf(child);
    if (fd < 0) return 0;
    for (;;) {
        if (stopSignal()) return 0;
        pollfd readable = {fd, POLLIN, 0};
        if (poll(&readable, 1, 100) <= 0) continue;  // polled, so that a stop is not missed
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<size_t>(got) : 0;
    }
}

static bool writeAll(int fd, const void* bytes, size_t size, std::string& error) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(fd, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = errno == EPIPE ? "it stopped reading" : strerror(errno);
            return false;
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool writeChild(ChildId child, const void* bytes, size_t size, std::string& error) {
    const int fd = pipeOf(child);
    if (fd < 0) {
        error = "it stopped reading";
        return false;
    }
    return writeAll(fd, bytes, size, error);
}

void closeChildPipe(ChildId child) {
    std::lock_guard<std::mutex> hold(childLock);
    if (child < 0 || static_cast<size_t>(child) >= children.size()) return;
    int& fd = children[static_cast<size_t>(child)].fd;
    if (fd >= 0) close(fd);
    fd = -1;
}

static pid_t pidOf(ChildId child) {
    std::lock_guard<std::mutex> hold(childLock);
    if (child < 0 || static_cast<size_t>(child) >= children.size()) return -1;
    return children[static_cast<size_t>(child)].pid;
}

static void signalChild(ChildId child, int signal) {
    const pid_t pid = pidOf(child);
    if (pid > 0) kill(pid, signal);
}

void stopChild(ChildId child) {
    signalChild(child, SIGTERM);
}

void killChild(ChildId child) {
    signalChild(child, SIGKILL);
}

static ChildEnd endOf(int waitStatus) {
    ChildEnd end;
    end.killed = WIFSIGNALED(waitStatus);
    if (WIFEXITED(waitStatus)) {
        end.status = WEXITSTATUS(waitStatus);
        end.text = "exit status " + std::to_string(end.status);
    } else {
        end.status = 128 + (end.killed ? WTERMSIG(waitStatus) : 0);
        end.text = "was killed by " + signalName(WTERMSIG(waitStatus));
    }
    return end;
}

int waitChildren(const std::vector<ChildId>& ids, bool killAtStop, bool stopOnFailure,
                 std::vector<ChildEnd>& ends) {
    using Clock = std::chrono::steady_clock;
    ends.assign(ids.size(), {127, false, "exit status 127"});
    std::vector<pid_t> pids(ids.size());
    size_t left = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        pids[i] = pidOf(ids[i]);
        left += pids[i] > 0;
    }
    int firstFailed = -1;
    for (size_t i = 0; i < ids.size() && firstFailed < 0; ++i)
        if (pids[i] <= 0) firstFailed = static_cast<int>(i);
    bool stopSent = false, killSent = false;
    Clock::time_point stopTime;
    // Polled rather than blocked in waitpid, so that a signal caught just before the wait is not
    // missed; 10 ms is far below the second a stop may take.
    while (left > 0) {
        for (size_t i = 0; i < ids.size(); ++i) {
            if (pids[i] <= 0) continue;
            int status = 0;
            const pid_t done = waitpid(pids[i], &status, WNOHANG);
            if (done == pids[i] || (done < 0 && errno != EINTR)) {
                if (done == pids[i]) ends[i] = endOf(status);
                if (ends[i].status != 0 && firstFailed < 0) firstFailed = static_cast<int>(i);
                closeChildPipe(ids[i]);
                std::lock_guard<std::mutex> hold(childLock);
                children[static_cast<size_t>(ids[i])].pid = -1;
                pids[i] = -1;
                --left;
            }
        }
        if (left == 0) break;
        if ((stopSignal() || (stopOnFailure && firstFailed >= 0)) && !stopSent) {
            for (size_t i = 0; i < ids.size(); ++i)
                if (pids[i] > 0) kill(pids[i], killAtStop ? SIGKILL : SIGTERM);
            stopSent = true;
            stopTime = Clock::now();
        } else if (stopSent && !killSent && Clock::now() - stopTime > std::chrono::seconds(1)) {
            for (size_t i = 0; i < ids.size(); ++i)
                if (pids[i] > 0) kill(pids[i], SIGKILL);
            killSent = true;
        }
        usleep(10000);
    }
    return firstFailed;
}

bool writeToParent(const void* bytes, size_t size, std::string& error) {
    ignoreBrokenPipes();
    return writeAll(1, bytes, size, error);
}

void lowerThisThread() {
    // PRIO_PROCESS with a thread's id names that one thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kLoweredNice);
}
