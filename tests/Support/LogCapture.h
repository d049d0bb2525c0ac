// Collects the log lines written while it lives. Tests read what the program logged.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Common/Logger.h"

namespace Common
{
class CLogCapture : public CLogListener
{
public:
    CLogCapture();
    ~CLogCapture() override;
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    void OnLogLine(const char* prefix, const char* text) override;

    // The texts of the lines, without their prefixes.
    std::vector<std::string> Lines() const;
    // True when some line's text contains the fragment.
    bool Contains(const std::string& fragment) const;
    // How many lines' texts contain the fragment.
    size_t CountContaining(const std::string& fragment) const;
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
} // namespace Common
