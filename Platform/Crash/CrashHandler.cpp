// The fatal-signal handler and its dump.
#include "Platform/Crash/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace Platform
{
namespace
{
// Writes a crash dump from inside a fatal-signal handler, and installs and removes that handler.
// Install prepares the GUID, the dump path and an alternate stack in the global s_state, then
// registers OnSignal for each signal in kSignals. On a crash OnSignal has WriteDump write the
// file, passes the outcome to the callback and raises the signal again under its default action.
// Uninstall restores what Install replaced.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr size_t kPathSize = 4096;
constexpr size_t kGuidSize = 37;
constexpr int kMaxFrames = 64;

// Everything the handler reads, made at install time.
struct State
{
    bool installed = false;
    CCrashHandler::Callback callback = nullptr;
    char folder[kPathSize] = {};
    char guid[kGuidSize] = {};
    char path[kPathSize] = {};
    struct sigaction previous[kSignalCount] = {};
    stack_t stack = {};
    void* stackMemory = nullptr;
};

State s_state;

void WriteText(int fd, const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0)
    {
        // write may take only part of the text, so the loop resumes after the bytes it took; an
        // error or a zero result ends it.
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Unsigned number in a base, without allocation.
void WriteNumber(int fd, uintptr_t value, unsigned base)
{
    char digits[32];
    int count = 0;
    do
    {
        // Digits come out lowest first and are reversed below: 26 in base 16 gives 'a', '1' and
        // prints "1a". The do-while lets 0 print as "0".
        digits[count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && count < 32);
    char text[34] = {};
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    WriteText(fd, text);
}

bool WriteDump(int signal, const siginfo_t* info)
{
    const int fd = ::open(s_state.path, O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    WriteText(fd, "signal ");
    WriteNumber(fd, static_cast<uintptr_t>(signal), 10);
    WriteText(fd, "\naddress 0x");
    WriteNumber(fd, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16);
    WriteText(fd, "\nbacktrace\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    const bool closed = ::close(fd) == 0;
    return closed;
}

void OnSignal(int signal, siginfo_t* info, void* context)
{
    const bool written = WriteDump(signal, info);
    if (s_state.callback)
        s_state.callback(s_state.folder, s_state.guid, context, info, nullptr, written);
    // Die of the same signal, as without the handler.
    struct sigaction standard = {};
    // The signal is blocked while its own handler runs, so the raise below stays pending and takes
    // effect once OnSignal returns.
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}
} // namespace

std::string CCrashHandler::MakeGuid()
{
    std::random_device device;
    uint32_t words[4];
    for (uint32_t& word : words)
        word = device();
    // Version 4, variant 1.
    words[1] = (words[1] & 0xFFFF0FFFu) | 0x00004000u;
    // The top two bits become 10: 0xFFFF0001 turns into 0xBFFF0001 and prints as "bfff-0001".
    words[2] = (words[2] & 0x3FFFFFFFu) | 0x80000000u;
    char text[kGuidSize] = {};
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%04x%08x", words[0], words[1] >> 16,
                  words[1] & 0xFFFF, words[2] >> 16, words[2] & 0xFFFF, words[3]);
    return text;
}

bool CCrashHandler::Install(const std::string& dumpFolder, Callback callback)
{
    const std::string guid = MakeGuid();
    const std::string path = dumpFolder + "/" + guid + ".dmp";
    // Tested before Uninstall, so a refused folder leaves an earlier handler working. The size
    // limit also keeps the copies below from being cut short.
    if (dumpFolder.empty() || path.size() >= kPathSize)
        return false;
    // Puts the original handlers back first; otherwise a second install would save OnSignal itself
    // as the previous handler.
    Uninstall();
    std::strncpy(s_state.folder, dumpFolder.c_str(), kPathSize - 1);
    std::strncpy(s_state.guid, guid.c_str(), kGuidSize - 1);
    std::strncpy(s_state.path, path.c_str(), kPathSize - 1);
    s_state.callback = callback;
    // The first backtrace loads what it needs; later ones, in the handler, allocate nothing.
    void* frames[1];
    ::backtrace(frames, 1);
    const size_t stackSize = SIGSTKSZ < 65536 ? 65536 : SIGSTKSZ;
    s_state.stackMemory = ::operator new(stackSize);
    s_state.stack.ss_sp = s_state.stackMemory;
    s_state.stack.ss_size = stackSize;
    s_state.stack.ss_flags = 0;
    if (::sigaltstack(&s_state.stack, nullptr) != 0)
        return false;
    struct sigaction action = {};
    action.sa_sigaction = &OnSignal;
    // SA_ONSTACK makes OnSignal use the stack registered above, since a thread that has overflowed
    // its own has no room for a handler.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &s_state.previous[i]);
    s_state.installed = true;
    return true;
}

void CCrashHandler::Uninstall()
{
    if (!s_state.installed)
        return;
    // Handlers go back before the stack is freed, so OnSignal can't be started on released memory.
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &s_state.previous[i], nullptr);
    stack_t none = {};
    none.ss_flags = SS_DISABLE;
    ::sigaltstack(&none, nullptr);
    ::operator delete(s_state.stackMemory);
    s_state.stackMemory = nullptr;
    s_state.installed = false;
    s_state.callback = nullptr;
}

bool CCrashHandler::IsInstalled()
{
    return s_state.installed;
}

// Uninstall doesn't clear the path, so the last one stays readable; it is empty until an Install
// passes its checks.
std::string CCrashHandler::GetDumpPath()
{
    return s_state.path;
}
} // namespace Platform
