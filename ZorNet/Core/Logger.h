// The networking library's own logger: categories, numeric levels and sinks the application
// registers. Lines read "[Level - Category ] text". Without a sink nothing is formatted.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ZorNet
{
enum LogLevel : int32_t
{
    LogLevelDebug = 0,
    LogLevelInfo = 1,
    LogLevelError = 2,
    LogLevelWarning = 3,
    LogLevelCritical = 4,
};

// The categories of the library's lines.
namespace LogCategory
{
inline constexpr const char* Transport = "Transport";
inline constexpr const char* Sockets = "Sockets";
inline constexpr const char* Connections = "Connections";
inline constexpr const char* Buffer = "Buffer";
inline constexpr const char* Services = "Services";
inline constexpr const char* P2PSession = "P2PSession";
inline constexpr const char* NatTraversal = "NatTraversal";
inline constexpr const char* Relay = "Relay";
} // namespace LogCategory

// Receives finished lines at or above its minimum level, of the categories in its filter
// (every category when the filter is empty). The logger's lock is held around Write.
class LogSink
{
public:
    explicit LogSink(int32_t minimumLevel = LogLevelDebug, std::vector<std::string> categories = {})
        : m_minimumLevel(minimumLevel), m_categories(std::move(categories))
    {
    }
    virtual ~LogSink() = default;
    virtual void Write(const std::string& line) = 0;

    bool Accepts(const char* category, int32_t level) const;

private:
    int32_t m_minimumLevel;
    std::vector<std::string> m_categories;
};

class Logger
{
public:
    // Texts are formatted into a buffer of this size; longer ones are cut.
    static constexpr size_t kFormatBufferSize = 4096;

    static Logger& Get();

    // Sinks are not owned; a sink is removed before it is destroyed.
    void AddSink(LogSink* sink);
    void RemoveSink(LogSink* sink);

    void Log(const char* category, int32_t level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void LogV(const char* category, int32_t level, const char* format, va_list arguments);

    static const char* LevelName(int32_t level);

private:
    Logger() = default;

    std::mutex m_lock;
    std::vector<LogSink*> m_sinks;
};

// Shortcuts at the common levels.
void LogDebug(const char* category, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogInfo(const char* category, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogError(const char* category, const char* format, ...) __attribute__((format(printf, 2, 3)));
} // namespace ZorNet
