// A log sink that keeps the networking library's lines for tests to read.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ZorNet/Core/Logger.h"

// Registers itself with the global logger for exactly as long as it lives, so a test captures
// lines by declaring one in its scope.
class LogSinkCapture : public ZorNet::LogSink
{
public:
    explicit LogSinkCapture(int32_t minimumLevel = ZorNet::LogLevelDebug,
                            std::vector<std::string> categories = {})
        : ZorNet::LogSink(minimumLevel, std::move(categories))
    {
        // Members are initialized before this body runs, so a line may arrive at once.
        ZorNet::Logger::Get().AddSink(this);
    }
    ~LogSinkCapture() override { ZorNet::Logger::Get().RemoveSink(this); }

    void Write(const std::string& line) override { m_lines.push_back(line); }

    const std::vector<std::string>& Lines() const { return m_lines; }
    // Compares whole lines, prefix included.
    bool Has(const std::string& line) const
    {
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    size_t Count(const std::string& line) const { return std::count(m_lines.begin(), m_lines.end(), line); }
    // Lines that contain the text.
    size_t CountContaining(const std::string& text) const
    {
        // Counts lines, not occurrences: a line holding the text twice counts once, and an empty
        // text matches every line.
        return std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    void Clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
};
