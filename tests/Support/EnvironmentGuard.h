// Test helper: sets (or unsets, for null) an environment variable for one scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace TestSupport
{
class CEnvironmentGuard
{
public:
    CEnvironmentGuard(const char* name, const char* value) : m_name(name)
    {
        // Copied before the change below, since setenv or unsetenv may invalidate getenv's
        // pointer. An unset variable leaves m_old empty, which differs from one set to "".
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~CEnvironmentGuard()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    CEnvironmentGuard(const CEnvironmentGuard&) = delete;
    CEnvironmentGuard& operator=(const CEnvironmentGuard&) = delete;

private:
    // A copy, so the caller's name need not outlive the guard.
    std::string m_name;
    std::optional<std::string> m_old;
};
} // namespace TestSupport
