/*
 * Sends log lines to standard error, to an optional file and to listeners, all through Emit.
 * LogMessage and LogFormat format into the logger's shared buffer and hold its lock until the line
 * is out. Emit takes the same lock again inside them, so the lock has to be re-entrant.
 */
#include "Common/Logger.h"

#include <algorithm>
#include <cstdarg>

#include "Common/ScopeLock.h"

namespace Common
{
CLogger& CLogger::GetInstance()
{
    static CLogger s_logger;
    return s_logger;
}

CLogger::~CLogger()
{
    CloseFile();
}

void CLogger::Emit(const char* prefix, const char* text)
{
    MT::CScopeLock<CMutex> lock(m_lock);
    if (prefix)
        std::fputs(prefix, stderr);
    std::fputs(text, stderr);
    std::fputs("\n", stderr);
    if (m_pFile)
    {
        if (prefix)
            std::fputs(prefix, m_pFile);
        std::fputs(text, m_pFile);
        std::fputc('\n', m_pFile);
        // Flushed line by line, so that a crash of the program does not lose lines still held in
        // the stdio buffer.
        std::fflush(m_pFile);
    }
    // Listeners run under the lock and inside this loop, so OnLogLine must not add or remove
    // listeners. The text may be the shared buffer, so a listener that keeps it must copy it.
    for (CLogListener* listener : m_listeners)
        listener->OnLogLine(prefix ? prefix : "", text);
}

void CLogger::WritePrefixed(const char* prefix, const char* text)
{
    Emit(prefix ? prefix : "", text ? text : "");
}

void CLogger::Write(const char* text)
{
    Emit(nullptr, text ? text : "");
}

bool CLogger::OpenFile(const std::string& path)
{
    MT::CScopeLock<CMutex> lock(m_lock);
    // Closes an earlier file first, or its handle would leak; even if the new open fails, the old
    // file is no longer written.
    CloseFile();
    m_pFile = std::fopen(path.c_str(), "w");
    return m_pFile != nullptr;
}

void CLogger::CloseFile()
{
    MT::CScopeLock<CMutex> lock(m_lock);
    if (!m_pFile)
        return;
    std::fclose(m_pFile);
    m_pFile = nullptr;
}

std::string CLogger::MakeFileName(const std::tm& localStart)
{
    char name[128];
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 01. Zero
    // padding makes the names sort by time.
    std::snprintf(name, sizeof(name), "Vorlund_%u_%02u_%02u_%02u_%02u_%02u.log",
                  unsigned(localStart.tm_year + 1900), unsigned(localStart.tm_mon + 1),
                  unsigned(localStart.tm_mday), unsigned(localStart.tm_hour), unsigned(localStart.tm_min),
                  unsigned(localStart.tm_sec));
    return name;
}

std::string CLogger::OpenFileInFolder(const std::string& userFolder, const std::tm& localStart)
{
    std::string path = userFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += MakeFileName(localStart);
    // A failed open shows in IsFileOpen, not in the returned path.
    OpenFile(path);
    return path;
}

void CLogger::AddListener(CLogListener* listener)
{
    MT::CScopeLock<CMutex> lock(m_lock);
    m_listeners.push_back(listener);
}

void CLogger::RemoveListener(CLogListener* listener)
{
    MT::CScopeLock<CMutex> lock(m_lock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}
} // namespace Common

namespace
{
// Formats into the logger's buffer; a longer line is cut at 2047 characters.
void FormatInto(Common::CLogger& logger, const char* format, va_list arguments)
{
    std::vsnprintf(logger.GetFormatBuffer(), Common::CLogger::kFormatBufferSize, format ? format : "",
                   arguments);
}
} // namespace

void LogMessage(const char* prefix, const char* format, ...)
{
    Common::CLogger& logger = Common::CLogger::GetInstance();
    // Taken before formatting, or another thread could overwrite the shared buffer before this
    // line is written.
    Common::MT::CScopeLock<Common::CMutex> lock(logger.GetLock());
    va_list arguments;
    va_start(arguments, format);
    FormatInto(logger, format, arguments);
    va_end(arguments);
    logger.WritePrefixed(prefix, logger.GetFormatBuffer());
}

void LogFormat(const char* format, ...)
{
    Common::CLogger& logger = Common::CLogger::GetInstance();
    Common::MT::CScopeLock<Common::CMutex> lock(logger.GetLock());
    va_list arguments;
    va_start(arguments, format);
    FormatInto(logger, format, arguments);
    va_end(arguments);
    logger.Write(logger.GetFormatBuffer());
}

void LogLine(const char* text)
{
    // The text is not a format, so percent signs pass unchanged and the buffer size does not limit
    // it.
    Common::CLogger::GetInstance().Write(text);
}
