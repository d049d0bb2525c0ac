// Collects the texts of every failed check while it lives. Tests read what was asserted.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Common/Assert.h"

namespace Common
{
class CAssertCapture : public CAssertListener
{
public:
    CAssertCapture();
    ~CAssertCapture() override;
    CAssertCapture(const CAssertCapture&) = delete;
    CAssertCapture& operator=(const CAssertCapture&) = delete;

    void OnAssert(const char* text) override;

    std::vector<std::string> Messages() const;
    size_t Count() const;
    bool Contains(const std::string& text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
};
} // namespace Common
