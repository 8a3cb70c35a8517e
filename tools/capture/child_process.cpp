/*
 * Runs a function in a forked child and turns the child's end into one exit status. The child
 * never returns into the caller's code: it runs the body, flushes and leaves through _exit. All
 * waiting goes through waitChildren, which polls the children and the stop signal in one loop;
 * runChild first drains the child's output from a pipe and then waits the same way.
 */
#include "tools/capture/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "tools/capture/stop_signal.h"

// In the child, right after the fork. The parent may have ended before prctl took hold, and the
// child would then never get the signal: the parent's pid from before the fork tells.
static void dieWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Ends with the status a SIGKILL would have given, 128 + 9 = 137.
    if (getppid() != parent) _exit(128 + SIGKILL);
}

pid_t startChild(const std::function<int()>& body) {
    // Text still buffered at the fork would be copied into the child and written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    // Also returns the -1 of a failed fork, which waitChildren reports as exit code 127.
    if (child != 0) return child;
    dieWithParent(parent);
    const int result = body();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the exit handlers and static destructors inherited from the parent, and stdio's
    // flush with them, hence the two flushes above.
    _exit(result);
}

void waitChildren(const std::vector<pid_t>& children, int stopWith, std::vector<int>& statuses) {
    using Clock = std::chrono::steady_clock;
    statuses.assign(children.size(), 0);
    std::vector<bool> running(children.size());
    size_t left = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        // A pid of 0 or -1 must not reach waitpid or kill, where it means a whole group of
        // processes.
        running[i] = children[i] > 0;
        // The exit code sits in the second byte of a wait status, so exitStatusOf reads this as
        // 127.
        if (!running[i]) statuses[i] = 127 << 8;
        left += running[i];
    }
    bool stopSent = false, killSent = false;
    Clock::time_point stopTime;
    // Polled rather than blocked in waitpid, so that a signal caught just before the wait is not
    // missed; 10 ms is far below the second a stop may take.
    while (left > 0) {
        for (size_t i = 0; i < children.size(); ++i) {
            if (!running[i]) continue;
            int status = 0;
            const pid_t done = waitpid(children[i], &status, WNOHANG);
            // waitpid gives 0 while the child runs. An error other than EINTR, such as ECHILD,
            // counts as an end, or the loop would never finish.
            if (done == children[i] || (done < 0 && errno != EINTR)) {
                statuses[i] = done < 0 ? 127 << 8 : status;
                running[i] = false;
                --left;
            }
        }
        if (left == 0) break;
        if (stopSignal() && !stopSent) {
            for (size_t i = 0; i < children.size(); ++i)
                if (running[i]) kill(children[i], stopWith);
            stopSent = true;
            stopTime = Clock::now();
        } else if (stopSent && !killSent && Clock::now() - stopTime > std::chrono::seconds(1)) {
            for (size_t i = 0; i < children.size(); ++i)
                if (running[i]) kill(children[i], SIGKILL);
            killSent = true;
        }
        usleep(10000);
    }
}

int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // A child ended by SIGSEGV, signal 11, gives 139.
    return 128 + (WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0);
}

std::string describeEnd(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) return "was killed by " + signalName(WTERMSIG(waitStatus));
    return "exit status " + std::to_string(exitStatusOf(waitStatus));
}

int waitChild(pid_t child) {
    std::vector<int> statuses;
    waitChildren({child}, SIGTERM, statuses);
    return exitStatusOf(statuses[0]);
}

int runChild(const std::function<int()>& body, std::string& output) {
    int fds[2];
    if (pipe(fds) != 0) return 127;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        dieWithParent(parent);
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        const int result = body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(result);
    }
    // The read below sees the end only when every write end is closed, the parent's included.
    // After a failed fork this was the last one, so the loop ends at once and waitChild(-1)
    // returns 127.
    close(fds[1]);
    output.clear();
    char chunk[4096];
    bool stopSent = false;
    for (;;) {
        // A stop reaches the child here; waitChild then gives it its second.
        if (stopSignal() && !stopSent && child > 0) {
            kill(child, SIGTERM);
            stopSent = true;
        }
        pollfd readable = {fds[0], POLLIN, 0};
        // The 100 ms timeout brings the loop back to the stop check while the child is silent.
        if (poll(&readable, 1, 100) <= 0) continue;
        const ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(chunk, static_cast<size_t>(got));
    }
    close(fds[0]);
    return waitChild(child);
}
