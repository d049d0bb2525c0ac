// CCrashHandler: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, which a pure
// virtual call ends in) writes "<GUID>.dmp" into the dump folder with the signal, the faulting
// address and a backtrace, calls the game's callback, then lets the signal kill the process as it
// would have. The handler runs on its own stack and uses only async-signal-safe calls: the GUID
// and the path are made when it is installed.
#pragma once

#include <string>

namespace Platform
{
class CCrashHandler
{
public:
    // The game's callback: dump folder, dump id (the GUID), signal context, signal information,
    // assertion record (always null here), whether the dump was written. Returns that flag.
    using Callback = bool (*)(const char* dumpFolder, const char* dumpId, void* context, void* exception,
                              void* assertion, bool succeeded);

    // Installs the handler for the five signals; false when the folder is empty or a handler
    // cannot be installed. A second install replaces the first.
    static bool Install(const std::string& dumpFolder, Callback callback);
    // Puts the previous handlers back.
    static void Uninstall();
    static bool IsInstalled();
    // The path of the dump the handler would write.
    static std::string GetDumpPath();
    // A new random GUID, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hex.
    static std::string MakeGuid();
};
} // namespace Platform
