// CByteReader: bounded reads of fixed-width values from a block of bytes, little-endian (the
// order of the game's files) or big-endian. A read that does not fit reads nothing, leaves its
// output zero and marks the reader failed; nothing past the end is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Common/Utils/ByteOrder.h"

namespace Common
{
class CByteReader
{
public:
    CByteReader(const void* data, size_t size, bool bigEndian = false);

    // A number, enumeration or float of 1, 2, 4 or 8 bytes.
    template <typename T> bool Read(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T> &&
                      (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
        using Word = WordOf<T>;
        Word word = 0;
        if (Take(sizeof(T)))
            word = LoadOrdered<Word>(m_pData + m_position - sizeof(T), m_bBigEndian);
        std::memcpy(&value, &word, sizeof(T));
        return !m_bFailed;
    }
    // count bytes as they are (zeros when they do not fit).
    bool ReadBytes(void* out, size_t count);
    bool Skip(size_t count);

    bool CanRead(size_t count) const { return count <= GetRemaining(); }
    size_t GetPosition() const { return m_position; }
    size_t GetRemaining() const { return m_size - m_position; }
    size_t GetSize() const { return m_size; }
    // The bytes from the position on (GetRemaining of them).
    const uint8_t* GetCurrent() const { return m_pData + m_position; }
    bool HasFailed() const { return m_bFailed; }
    // Marks the reader failed (a caller's check of what it read).
    void Fail() { m_bFailed = true; }

private:
    // Moves past count bytes when they fit; otherwise fails and stays.
    bool Take(size_t count);

    const uint8_t* m_pData;
    size_t m_size;
    size_t m_position = 0;
    bool m_bBigEndian;
    bool m_bFailed = false;
};
} // namespace Common
