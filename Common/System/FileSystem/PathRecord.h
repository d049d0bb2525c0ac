// PathRecord: a path with forward slashes and its directory part, in fixed buffers.
#pragma once

#include <cstddef>

namespace Common
{
struct PathRecord
{
    static constexpr size_t kCapacity = 2048;

    PathRecord() = default;
    // Copies at most 2047 characters, turns backslashes into slashes and splits off the directory.
    explicit PathRecord(const char* path);

    bool IsEmpty() const { return m_path[0] == '\0'; }

    char m_path[kCapacity] = {};
    char m_directory[kCapacity] = {};
};
} // namespace Common
