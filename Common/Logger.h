// The one log sink of the program. Every line goes to standard error (the debugger output)
// and, while the log file is open, to the log file, flushed at once. One lock covers the
// shared format buffer and both outputs, so lines of different threads never mix.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Common/Mutex.h"

#define VORLUND_STRINGIZE2(x) #x
#define VORLUND_STRINGIZE(x) VORLUND_STRINGIZE2(x)
// The source-position prefix of a log line: "file"(line):
#define LOG_POS "\"" __FILE__ "\"(" VORLUND_STRINGIZE(__LINE__) "): "

namespace Common
{
class CLogListener;

class CLogger
{
public:
    static constexpr size_t kFormatBufferSize = 2048;

    static CLogger& GetInstance();

    void WritePrefixed(const char* prefix, const char* text);
    void Write(const char* text);

    // Opens (creates or empties) the log file; on failure lines go to standard error only.
    bool OpenFile(const std::string& path);
    void CloseFile();
    bool IsFileOpen() const { return m_pFile != nullptr; }
    // Opens "Vorlund_<start time>.log" in the user folder; returns the path tried.
    std::string OpenFileInFolder(const std::string& userFolder, const std::tm& localStart);
    static std::string MakeFileName(const std::tm& localStart);

    CMutex& GetLock() { return m_lock; }
    char* GetFormatBuffer() { return m_formatBuffer; }

    void AddListener(CLogListener* listener);
    void RemoveListener(CLogListener* listener);

private:
    CLogger() = default;
    ~CLogger();
    void Emit(const char* prefix, const char* text);

    char m_formatBuffer[kFormatBufferSize] = {};
    CMutex m_lock;
    FILE* m_pFile = nullptr;
    std::vector<CLogListener*> m_listeners;
};

// Hears every line written, whole (prefix and text). Used by tests and tools.
class CLogListener
{
public:
    virtual ~CLogListener() = default;
    virtual void OnLogLine(const char* prefix, const char* text) = 0;
};
} // namespace Common

// Formats into the shared buffer (a line holds at most 2047 characters) and writes it after
// the source-position prefix.
void LogMessage(const char* prefix, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats and writes without a prefix.
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text as it is.
void LogLine(const char* text);
