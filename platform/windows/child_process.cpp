// platform/child_process.h on Windows. Children are started with CreateProcessW, each with one
// anonymous pipe, and put in a job object that ends them when its last handle closes: ours, which
// goes with this process however it ends. Stop requests are the console's control events.
// Windows has no signal a parent can send one console program alone, so a stop asked of a child
// ends it (TerminateProcess), as the kill does: what it had written is the parent's to remove.
#include "platform/child_process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/paths.h"
#include "platform/program_file.h"
#include "platform/windows/text.h"

constexpr DWORD kPipeBytes = 1 << 20;  // a frame and a half at 800 x 600
constexpr int kSigHup = 1, kSigInt = 2, kSigKill = 9, kSigTerm = 15, kSigBreak = 21;

static std::atomic<int> caughtSignal;
static HANDLE stopEvent;  // set with the first stop request, so that waits end at once

static BOOL WINAPI noteStop(DWORD event) {
    int signal = kSigTerm;  // a log-off or a shutdown
    if (event == CTRL_C_EVENT) signal = kSigInt;
    if (event == CTRL_BREAK_EVENT) signal = kSigBreak;
    if (event == CTRL_CLOSE_EVENT) signal = kSigHup;  // the console window closed under us
    int none = 0;
    caughtSignal.compare_exchange_strong(none, signal);
    SetEvent(stopEvent);
    // For these the system ends the process as soon as the handler returns (and after 5 s at
    // the latest): the main thread gets that time to remove what it wrote, and exits first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(4500);
    return TRUE;
}

void catchStopSignals() {
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A parent that started us with Ctrl-C ignored does not make us ignore it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(noteStop, TRUE);
}

int stopSignal() {
    return caughtSignal;
}

std::string signalName(int signal) {
    switch (signal) {
        case kSigHup:
            return "SIGHUP";
        case kSigInt:
            return "SIGINT";
        case kSigKill:
            return "SIGKILL";
        case kSigTerm:
            return "SIGTERM";
        case kSigBreak:
            return "SIGBREAK";
        default:
            return "signal " + std::to_string(signal);
    }
}

struct Child {
    HANDLE process;  // null once reaped
    HANDLE pipe;     // our end, null once closed
    int endedBy;     // the "signal" we ended it with, 0 while we have not
};

// Written by the main thread as children start and end; writeChild reads it from a writer
// thread, so every look-up holds the lock.
static std::mutex childLock;
static std::vector<Child> children;
static HANDLE jobObject;  // every child's; closes with this process, which ends them all

static HANDLE pipeOf(ChildId child) {
    std::lock_guard<std::mutex> hold(childLock);
    if (child < 0 || static_cast<size_t>(child) >= children.size()) return nullptr;
    return children[static_cast<size_t>(child)].pipe;
}

static HANDLE processOf(ChildId child) {
    std::lock_guard<std::mutex> hold(childLock);
    if (child < 0 || static_cast<size_t>(child) >= children.size()) return nullptr;
    return children[static_cast<size_t>(child)].process;
}

static bool makeJobObject(std::string& error) {
    if (jobObject) return true;
    jobObject = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!jobObject || !SetInformationJobObject(jobObject, JobObjectExtendedLimitInformation,
                                               &limits, sizeof limits)) {
        error = "cannot make a job object for the children: " + systemErrorText(GetLastError());
        if (jobObject) CloseHandle(jobObject);
        jobObject = nullptr;
        return false;
    }
    return true;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it holds a
// space, a tab or a quote (or is empty), each quote escaped, and the backslashes before a quote
// or before the closing quote doubled.
static void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

// An inheritable copy of one of our standard handles for a child; null when we have none.
static HANDLE inheritableStd(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (handle && handle != INVALID_HANDLE_VALUE &&
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        copy = nullptr;
    return copy;
}

// Starts path with args (args[0] its name), the child's end of a new pipe as its standard
// input (`intoChild`) or output. Children start on the main thread only: the child's end of the
// pipe is inheritable only until its CreateProcessW returns, so no later child holds it.
static ChildId startChild(const std::string& path, const std::vector<std::string>& args,
                          bool intoChild, bool lowered, std::string& error) {
    if (!makeJobObject(error)) return -1;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, kPipeBytes)) {
        error = "cannot make a pipe: " + systemErrorText(GetLastError());
        return -1;
    }
    const HANDLE ours = intoChild ? writeEnd : readEnd;
    const HANDLE theirs = intoChild ? readEnd : writeEnd;
    SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);

    std::wstring line;
    for (const std::string& arg : args) appendQuoted(line, wideFromUtf8(arg));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = intoChild ? theirs : inheritableStd(STD_INPUT_HANDLE);
    startup.hStdOutput = intoChild ? inheritableStd(STD_OUTPUT_HANDLE) : theirs;
    startup.hStdError = inheritableStd(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started = {};
    // Suspended until it is in the job, so that not even its first instruction runs outside.
    const DWORD flags =
        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | (lowered ? BELOW_NORMAL_PRIORITY_CLASS : 0);
    const BOOL made = CreateProcessW(wideFromUtf8(path).c_str(), line.data(), nullptr, nullptr,
                                     TRUE, flags, nullptr, nullptr, &startup, &started);
    const DWORD failure = GetLastError();
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        if (handle) CloseHandle(handle);
    if (!made) {
        CloseHandle(ours);
        error = "cannot start " + path + ": " + systemErrorText(failure);
        return -1;
    }
    if (!AssignProcessToJobObject(jobObject, started.hProcess)) {
        error = "cannot tie " + path + " to this process: " + systemErrorText(GetLastError());
        TerminateProcess(started.hProcess, 128 + kSigKill);
        WaitForSingleObject(started.hProcess, INFINITE);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        CloseHandle(ours);
        return -1;
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    std::lock_guard<std::mutex> hold(childLock);
    children.push_back({started.hProcess, ours, 0});
    return static_cast<ChildId>(children.size() - 1);
}

ChildId startOwnCopy(const std::vector<std::string>& args, std::string& error) {
    std::string self;
    if (!findProgramFile(self, error)) return -1;
    std::vector<std::string> argv = {self};
    argv.insert(argv.end(), args.begin(), args.end());
    return startChild(self, argv, false, false, error);
}

ChildId startProgram(const std::string& path, const std::vector<std::string>& args, bool lowered,
                     std::string& error) {
    return startChild(path, args, true, lowered, error);
}

static bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool findProgram(const char* name, std::string& path) {
    // As Windows looks for a program: beside this one first, then along PATH.
    const std::string file = std::string(name) + ".exe";
    std::string self, ignored;
    if (findProgramFile(self, ignored)) {
        const std::string candidate = inFolder(folderOf(self), file);
        if (isFile(candidate)) {
            path = candidate;
            return true;
        }
    }
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring search(size, L'\0');
    search.resize(GetEnvironmentVariableW(L"PATH", search.data(), size));
    const std::string dirs = utf8FromWide(search);
    size_t start = 0;
    while (start < dirs.size()) {
        size_t end = dirs.find(';', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.size() > 1 && dir.front() == '"' && dir.back() == '"')
            dir = dir.substr(1, dir.size() - 2);
        if (!dir.empty()) {
            const std::string candidate = inFolder(dir, file);
            if (isFile(candidate)) {
                path = candidate;
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

size_t readChild(ChildId child, void* bytes, size_t size) {
    const HANDLE pipe = pipeOf(child);
    if (!pipe) return 0;
    for (;;) {
        if (stopSignal()) return 0;
        // Anonymous pipes have no waits with a time-out: look, and wait on the stop a little.
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) return 0;  // its end
        if (waiting == 0) {
            WaitForSingleObject(stopEvent, 1);
            continue;
        }
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size, waiting));
        if (!ReadFile(pipe, bytes, want, &got, nullptr) || got == 0) return 0;
        return got;
    }
}

static bool writeAll(HANDLE pipe, const void* bytes, size_t size, std::string& error) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1 << 30));
        if (!WriteFile(pipe, next, chunk, &written, nullptr)) {
            const DWORD code = GetLastError();
            error = code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA ? "it stopped reading"
                                                                       : systemErrorText(code);
            return false;
        }
        next += written;
        size -= written;
    }
    return true;
}

bool writeChild(ChildId child, const void* bytes, size_t size, std::string& error) {
    const HANDLE pipe = pipeOf(child);
    if (!pipe) {
        error = "it stopped reading";
        return false;
    }
    return writeAll(pipe, bytes, size, error);
}

void closeChildPipe(ChildId child) {
    std::lock_guard<std::mutex> hold(childLock);
    if (child < 0 || static_cast<size_t>(child) >= children.size()) return;
    HANDLE& pipe = children[static_cast<size_t>(child)].pipe;
    if (pipe) CloseHandle(pipe);
    pipe = nullptr;
}

static void endChild(ChildId child, int signal) {
    std::lock_guard<std::mutex> hold(childLock);
    if (child < 0 || static_cast<size_t>(child) >= children.size()) return;
    Child& entry = children[static_cast<size_t>(child)];
    if (!entry.process) return;
    if (TerminateProcess(entry.process, static_cast<UINT>(128 + signal)) && !entry.endedBy)
        entry.endedBy = signal;
}

void stopChild(ChildId child) {
    endChild(child, kSigTerm);
}

void killChild(ChildId child) {
    endChild(child, kSigKill);
}

static ChildEnd endOf(DWORD code, int endedBy) {
    ChildEnd end;
    end.killed = endedBy != 0 || code >= 0xC0000000u;  // ours, or an exception's NTSTATUS
    if (endedBy != 0) {
        end.status = 128 + endedBy;
        end.text = "was killed by " + signalName(endedBy);
    } else if (end.killed) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        end.status = 128 + kSigKill;
        end.text = std::string("was ended by exception ") + hex;
    } else {
        end.status = static_cast<int>(code);
        end.text = "exit status " + std::to_string(end.status);
    }
    return end;
}

int waitChildren(const std::vector<ChildId>& ids, bool killAtStop, bool stopOnFailure,
                 std::vector<ChildEnd>& ends) {
    using Clock = std::chrono::steady_clock;
    ends.assign(ids.size(), {127, false, "exit status 127"});
    size_t left = 0;
    int firstFailed = -1;
    for (size_t i = 0; i < ids.size(); ++i) {
        const bool started = processOf(ids[i]) != nullptr;
        left += started;
        if (!started && firstFailed < 0) firstFailed = static_cast<int>(i);
    }
    bool stopSent = false, killSent = false;
    Clock::time_point stopTime;
    while (left > 0) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const HANDLE process = processOf(ids[i]);
            if (!process || WaitForSingleObject(process, 0) != WAIT_OBJECT_0) continue;
            DWORD code = 0;
            GetExitCodeProcess(process, &code);
            closeChildPipe(ids[i]);
            std::lock_guard<std::mutex> hold(childLock);
            Child& entry = children[static_cast<size_t>(ids[i])];
            ends[i] = endOf(code, entry.endedBy);
            if (ends[i].status != 0 && firstFailed < 0) firstFailed = static_cast<int>(i);
            CloseHandle(entry.process);
            entry.process = nullptr;
            --left;
        }
        if (left == 0) break;
        if ((stopSignal() || (stopOnFailure && firstFailed >= 0)) && !stopSent) {
            for (ChildId id : ids) endChild(id, killAtStop ? kSigKill : kSigTerm);
            stopSent = true;
            stopTime = Clock::now();
        } else if (stopSent && !killSent && Clock::now() - stopTime > std::chrono::seconds(1)) {
            for (ChildId id : ids) endChild(id, kSigKill);
            killSent = true;
        }
        Sleep(10);
    }
    return firstFailed;
}

bool writeToParent(const void* bytes, size_t size, std::string& error) {
    return writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size, error);
}

void lowerThisThread() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}
