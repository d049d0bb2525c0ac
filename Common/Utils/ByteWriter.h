// CByteWriter: fixed-width values appended to a growing block of bytes, little-endian (the
// order of the game's files) or big-endian, and values written again at an earlier offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Common/Utils/ByteOrder.h"

namespace Common
{
// Appends an unsigned word little-endian to bytes a caller keeps.
template <typename T> void AppendLittle(std::vector<uint8_t>& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    StoreLittle<T>(bytes.data() + at, value);
}

class CByteWriter
{
public:
    explicit CByteWriter(bool bigEndian = false) : m_bBigEndian(bigEndian) {}

    // A number, enumeration or float of 1, 2, 4 or 8 bytes.
    template <typename T> void Write(T value)
    {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof(T));
        Store(at, value);
    }
    // Writes over bytes already written; false (and nothing written) when they are not there.
    template <typename T> bool WriteAt(size_t offset, T value)
    {
        if (offset > m_bytes.size() || m_bytes.size() - offset < sizeof(T))
            return false;
        Store(offset, value);
        return true;
    }
    void WriteBytes(const void* data, size_t count);

    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    std::vector<uint8_t>& GetBytes() { return m_bytes; }
    size_t GetSize() const { return m_bytes.size(); }

private:
    template <typename T> void Store(size_t offset, T value)
    {
        static_assert(std::is_trivially_copyable_v<T> &&
                      (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
        using Word = WordOf<T>;
        Word word;
        std::memcpy(&word, &value, sizeof(T));
        StoreOrdered<Word>(m_bytes.data() + offset, word, m_bBigEndian);
    }

    std::vector<uint8_t> m_bytes;
    bool m_bBigEndian;
};
} // namespace Common
