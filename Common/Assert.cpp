#include "Common/Assert.h"

#include <algorithm>
#include <mutex>

namespace Common
{
namespace
{
std::mutex& CaptureMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::vector<CAssertCapture*>& Captures()
{
    static std::vector<CAssertCapture*> s_captures;
    return s_captures;
}

void Notify(const char* text)
{
    std::lock_guard lock(CaptureMutex());
    for (CAssertCapture* capture : Captures())
        capture->Record(text);
}
} // namespace

void ShowAssert(const char* text)
{
    const char* shown = text ? text : "";
    LogFormat("Assert: %s", shown);
    Notify(shown);
}

void EngineAssert(const char* prefix, const char* text)
{
    const char* shown = text ? text : "";
    LogMessage(prefix, "Assert: %s", shown);
    Notify(shown);
}

CAssertCapture::CAssertCapture()
{
    std::lock_guard lock(CaptureMutex());
    Captures().push_back(this);
}

CAssertCapture::~CAssertCapture()
{
    std::lock_guard lock(CaptureMutex());
    auto& captures = Captures();
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

void CAssertCapture::Record(const char* text)
{
    m_messages.emplace_back(text);
}

std::vector<std::string> CAssertCapture::Messages() const
{
    std::lock_guard lock(CaptureMutex());
    return m_messages;
}

size_t CAssertCapture::Count() const
{
    std::lock_guard lock(CaptureMutex());
    return m_messages.size();
}

bool CAssertCapture::Contains(const std::string& text) const
{
    std::lock_guard lock(CaptureMutex());
    return std::find(m_messages.begin(), m_messages.end(), text) != m_messages.end();
}

void CAssertCapture::Clear()
{
    std::lock_guard lock(CaptureMutex());
    m_messages.clear();
}
} // namespace Common
