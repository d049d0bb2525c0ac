// The networking logger: formats once, under one lock, for every sink that wants the line.
#include "ZorNet/Core/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ZorNet
{
// Passes each log call to LogV, which asks the registered sinks whether they want the line,
// formats it once and hands it to those that do. The lock is held throughout and is not recursive,
// so a sink must not log, add or remove sinks from its own Accepts or Write. Sinks are kept as
// plain pointers and are not owned, so a sink must be removed before it is destroyed.
bool LogSink::Accepts(const char* category, int32_t level) const
{
    if (m_minimumLevel > level)
        return false;
    if (m_categories.empty())
        return true;
    return std::find(m_categories.begin(), m_categories.end(), category) != m_categories.end();
}

Logger& Logger::Get()
{
    static Logger logger;
    return logger;
}

void Logger::AddSink(LogSink* sink)
{
    if (!sink)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Duplicates are not filtered: a sink added twice gets each accepted line twice, and one
    // RemoveSink takes out both.
    m_sinks.push_back(sink);
}

void Logger::RemoveSink(LogSink* sink)
{
    // Waiting for the lock means that no write to this sink is still running once the call
    // returns.
    std::lock_guard<std::mutex> guard(m_lock);
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}

const char* Logger::LevelName(int32_t level)
{
    switch (level)
    {
    case LogLevelDebug:
        return "Debug";
    case LogLevelInfo:
        return "Info";
    case LogLevelError:
        return "Error";
    case LogLevelWarning:
        return "Warning";
    case LogLevelCritical:
        return "Critical";
    default:
        return "Unknown";
    }
}

void Logger::Log(const char* category, int32_t level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogV(category, level, format, arguments);
    va_end(arguments);
}

void Logger::LogV(const char* category, int32_t level, const char* format, va_list arguments)
{
    if (!category || !format)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Asked before formatting, so a line that no sink wants costs no formatting.
    const bool wanted = std::any_of(m_sinks.begin(), m_sinks.end(),
                                    [&](const LogSink* s) { return s->Accepts(category, level); });
    if (!wanted)
        return;
    char text[kFormatBufferSize];
    // Longer text is cut to kFormatBufferSize - 1 characters and stays terminated.
    std::vsnprintf(text, sizeof(text), format, arguments);
    std::string line = "[";
    line += LevelName(level);
    line += " - ";
    line += category;
    line += " ] ";
    line += text;
    for (LogSink* sink : m_sinks)
    {
        // One willing sink is enough to get here, so each is asked again for itself.
        if (sink->Accepts(category, level))
            sink->Write(line);
    }
}

// Variable arguments cannot be handed on to Log, so each shortcut opens its own list and calls
// LogV.
#define ZORNET_LOG_SHORTCUT(name, level)                                                                     \
    void name(const char* category, const char* format, ...)                                                 \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, format);                                                                         \
        Logger::Get().LogV(category, level, format, arguments);                                              \
        va_end(arguments);                                                                                   \
    }

ZORNET_LOG_SHORTCUT(LogDebug, LogLevelDebug)
ZORNET_LOG_SHORTCUT(LogInfo, LogLevelInfo)
ZORNET_LOG_SHORTCUT(LogError, LogLevelError)
#undef ZORNET_LOG_SHORTCUT
} // namespace ZorNet
