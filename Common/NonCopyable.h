// Base of classes that must never be copied (locks, threads, owners of resources).
#pragma once

namespace Common
{
class CNonCopyable
{
protected:
    CNonCopyable() = default;
    ~CNonCopyable() = default;

public:
    CNonCopyable(const CNonCopyable&) = delete;
    CNonCopyable& operator=(const CNonCopyable&) = delete;
};
} // namespace Common
