/*
 * Registers itself with the logger for its lifetime and stores a copy of each line's text,
 * dropping the prefix. One mutex guards the list, so lines may arrive from one thread while a test
 * reads on another; Lines hands out a copy for that reason.
 */
#include "Support/LogCapture.h"

namespace Common
{
CLogCapture::CLogCapture()
{
    CLogger::GetInstance().AddListener(this);
}

CLogCapture::~CLogCapture()
{
    CLogger::GetInstance().RemoveListener(this);
}

void CLogCapture::OnLogLine(const char*, const char* text)
{
    std::lock_guard lock(m_mutex);
    m_lines.emplace_back(text);
}

std::vector<std::string> CLogCapture::Lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool CLogCapture::Contains(const std::string& fragment) const
{
    std::lock_guard lock(m_mutex);
    for (const std::string& line : m_lines)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

size_t CLogCapture::CountContaining(const std::string& fragment) const
{
    std::lock_guard lock(m_mutex);
    size_t count = 0;
    // Counts lines, not occurrences: "aa" adds 1 for the fragment "a".
    for (const std::string& line : m_lines)
        count += line.find(fragment) != std::string::npos ? 1 : 0;
    return count;
}

size_t CLogCapture::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_lines.size();
}

void CLogCapture::Clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}
} // namespace Common
