// The assertion collector of the tests.
#include "Support/AssertCapture.h"

#include <algorithm>

namespace Common
{
CAssertCapture::CAssertCapture()
{
    // By now the mutex and the list are built, so a failed check reported as soon as this
    // registers finds them ready.
    AddAssertListener(this);
}

CAssertCapture::~CAssertCapture()
{
    // Unregisters while the members still exist; they are destroyed only after this body.
    RemoveAssertListener(this);
}

void CAssertCapture::OnAssert(const char* text)
{
    std::lock_guard lock(m_mutex);
    m_messages.emplace_back(text);
}

std::vector<std::string> CAssertCapture::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

size_t CAssertCapture::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

bool CAssertCapture::Contains(const std::string& text) const
{
    std::lock_guard lock(m_mutex);
    // Compares whole texts: "abc" is not found by "ab".
    return std::find(m_messages.begin(), m_messages.end(), text) != m_messages.end();
}

void CAssertCapture::Clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}
} // namespace Common
