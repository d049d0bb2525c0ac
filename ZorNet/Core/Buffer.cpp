// The networking byte buffer: growth by doubling from 16, bounded reads, little-endian values.
#include "ZorNet/Core/Buffer.h"

#include <cstring>
#include <utility>

namespace ZorNet
{
// Keeps one block of storage with a single cursor that writes and reads both advance, so content
// just written is read back only after SetPosition(0). The size marks the end of the content and
// bounds reads; the capacity bounds writes until Grow replaces the block. Integers pass through
// small byte arrays into Write and Read, which hold the bounds checks. Ownership decides the rest:
// a view refuses non-empty writes, and Reset frees only owned storage.
Buffer::Buffer(const void* bytes, uint32_t length, bool copy, bool own)
{
    uint32_t unused = 0;
    m_growthSteps = StepsToReach(0, length, unused);
    m_capacity = length;
    m_size = length;
    if (!copy)
    {
        // With own set, the bytes must come from new[], as Reset frees them with delete[].
        m_pData = static_cast<uint8_t*>(const_cast<void*>(bytes));
        m_owns = own;
        return;
    }
    m_owns = true;
    if (length == 0)
        return;
    m_pData = new uint8_t[length];
    // Null bytes with a length give zero-filled content of that length.
    if (bytes)
        std::memcpy(m_pData, bytes, length);
    else
        std::memset(m_pData, 0, length);
}

// The member initialisers leave a null pointer, so the Reset inside the assignment has nothing to
// free.
Buffer::Buffer(const Buffer& other)
{
    *this = other;
}

// The copy owns its storage even when other is a view, and takes the whole capacity, not just the
// size. Its cursor starts at 0 wherever the other's stood.
Buffer& Buffer::operator=(const Buffer& other)
{
    if (this == &other)
        return *this;
    Reset();
    if (other.m_capacity > 0 && other.m_pData)
    {
        m_pData = new uint8_t[other.m_capacity];
        std::memcpy(m_pData, other.m_pData, other.m_capacity);
        m_capacity = other.m_capacity;
    }
    m_size = other.m_size;
    m_growthSteps = other.m_growthSteps;
    m_position = 0;
    m_owns = true;
    return *this;
}

Buffer::Buffer(Buffer&& other) noexcept
{
    *this = std::move(other);
}

// Ownership moves as it stands, so a moved view stays a view. The source is left empty and owning,
// ready for new writes.
Buffer& Buffer::operator=(Buffer&& other) noexcept
{
    if (this == &other)
        return *this;
    Reset();
    m_pData = std::exchange(other.m_pData, nullptr);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_size = std::exchange(other.m_size, 0);
    m_position = std::exchange(other.m_position, 0);
    m_growthSteps = std::exchange(other.m_growthSteps, 0);
    m_owns = std::exchange(other.m_owns, true);
    return *this;
}

Buffer::~Buffer()
{
    Reset();
}

// The virtual destructor makes this work for derived buffers too, and null is harmless.
void Buffer::Destroy(Buffer* buffer)
{
    delete buffer;
}

void Buffer::Reset()
{
    if (m_owns)
        delete[] m_pData;
    m_pData = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_position = 0;
    m_growthSteps = 0;
    m_owns = true;
}

void Buffer::Clear()
{
    Reset();
}

void Buffer::Attach(uint8_t* bytes, uint32_t length)
{
    Reset();
    uint32_t unused = 0;
    m_pData = bytes;
    m_capacity = bytes ? length : 0;
    // The whole length counts as content at once, with the cursor at 0, ready to read.
    m_size = m_capacity;
    m_growthSteps = StepsToReach(0, m_capacity, unused);
    m_owns = true;
}

uint8_t* Buffer::Detach()
{
    uint8_t* bytes = m_pData;
    if (!m_owns)
    {
        // A view cannot give away what it does not own: hand out a copy instead.
        bytes = nullptr;
        if (m_pData && m_capacity > 0)
        {
            bytes = new uint8_t[m_capacity];
            std::memcpy(bytes, m_pData, m_capacity);
        }
    }
    // Cleared first so that Reset cannot free the block being handed out.
    m_pData = nullptr;
    Reset();
    return bytes;
}

// From 0 to a length of 100 the candidates are 16, 32, 64 and 128, which is 4 steps. The candidate
// has 64 bits because doubling 0x80000000 in 32 bits would give 0 and start the loop over.
uint32_t Buffer::StepsToReach(uint32_t from, uint64_t length, uint32_t& capacity)
{
    uint64_t candidate = from;
    uint32_t steps = 0;
    while (candidate < length)
    {
        candidate = candidate == 0 ? 16 : candidate * 2;
        ++steps;
    }
    capacity = candidate > kMaxCapacity ? kMaxCapacity : static_cast<uint32_t>(candidate);
    return steps;
}

// Asks for the old capacity plus length, wherever the cursor stands, so one call makes room for
// the pending write. An empty buffer given 20 bytes grows to 32; another 20 then need 32 + 20 = 52
// and get 64.
bool Buffer::Grow(uint32_t length)
{
    if (!m_owns)
        return false;
    // The target is computed in 64 bits so that a length off the wire cannot wrap it.
    const uint64_t target = static_cast<uint64_t>(m_capacity) + length;
    if (target > kMaxCapacity)
        return false;
    uint32_t capacity = 0;
    const uint32_t steps = StepsToReach(m_capacity, target, capacity);
    uint8_t* grown = new uint8_t[capacity];
    if (m_pData && m_capacity > 0)
        std::memcpy(grown, m_pData, m_capacity);
    // Copy assignment takes the whole capacity, so the part past the content needs defined bytes
    // too.
    std::memset(grown + m_capacity, 0, capacity - m_capacity);
    delete[] m_pData;
    m_pData = grown;
    m_capacity = capacity;
    m_growthSteps = steps;
    return true;
}

bool Buffer::Write(uint32_t length, const void* bytes)
{
    if (length == 0)
        return true;
    // A cursor past the capacity would make the subtraction below wrap to a huge free space.
    if (!m_owns || m_position > m_capacity || !bytes)
        return false;
    while (!m_pData || m_capacity - m_position < length)
    {
        if (m_growthSteps > kMaxGrowthSteps || !Grow(length))
            return false;
    }
    std::memcpy(m_pData + m_position, bytes, length);
    m_position += length;
    // Overwriting inside the content leaves the size alone: at size 20, writing 4 bytes at
    // position 4 only moves the cursor to 8.
    if (m_position > m_size)
        m_size = m_position;
    return true;
}

namespace
{
template <typename T> void ToLittleEndian(T value, uint8_t* bytes)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <typename T> T FromLittleEndian(const uint8_t* bytes)
{
    T value = 0;
    // The byte is widened to T before the shift, as an int is too narrow for the upper bytes of a
    // 64-bit value. Bytes 0x34 0x12 read as 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | static_cast<T>(static_cast<T>(bytes[i]) << (8 * i)));
    return value;
}

template <typename T> bool WriteValue(Buffer& buffer, T value)
{
    uint8_t bytes[sizeof(T)];
    ToLittleEndian(value, bytes);
    return buffer.Write(sizeof(T), bytes);
}

template <typename T> bool ReadValue(Buffer& buffer, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (!buffer.Read(sizeof(T), bytes))
        return false;
    value = FromLittleEndian<T>(bytes);
    return true;
}
} // namespace

bool Buffer::WriteU8(uint8_t value)
{
    return Write(1, &value);
}

bool Buffer::WriteU16(uint16_t value)
{
    return WriteValue(*this, value);
}

bool Buffer::WriteU32(uint32_t value)
{
    return WriteValue(*this, value);
}

bool Buffer::WriteU64(uint64_t value)
{
    return WriteValue(*this, value);
}

bool Buffer::WriteString(const std::string& text)
{
    // Tested before the cast, which would cut a larger size down to its low 32 bits.
    if (text.size() > kMaxCapacity)
        return false;
    const uint32_t length = static_cast<uint32_t>(text.size());
    if (!m_owns && length > 0)
        return false;
    return WriteU32(length) && Write(length, text.data());
}

bool Buffer::WritePadding(uint32_t count)
{
    const uint8_t pad = 'x';
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!Write(1, &pad))
            return false;
    }
    return true;
}

// A refused read leaves both the cursor and the destination untouched.
bool Buffer::Read(uint32_t length, void* destination)
{
    // Written as length > remaining so that a length off the wire cannot wrap the test.
    if (m_position > m_size || length > m_size - m_position)
        return false;
    if (length == 0)
        return true;
    std::memcpy(destination, m_pData + m_position, length);
    m_position += length;
    return true;
}

bool Buffer::ReadU8(uint8_t& value)
{
    return Read(1, &value);
}

bool Buffer::ReadU16(uint16_t& value)
{
    return ReadValue(*this, value);
}

bool Buffer::ReadU32(uint32_t& value)
{
    return ReadValue(*this, value);
}

bool Buffer::ReadU64(uint64_t& value)
{
    return ReadValue(*this, value);
}

bool Buffer::ReadString(std::string& text)
{
    uint32_t length = 0;
    if (!ReadU32(length))
        return false;
    // A length beyond the content leaves text unchanged, but the cursor has already passed the
    // four length bytes.
    if (length > GetRemaining())
        return false;
    text.clear();
    text.append(reinterpret_cast<const char*>(m_pData + m_position), length);
    m_position += length;
    return true;
}

bool Buffer::WriteTo(Buffer& target) const
{
    // Growing the target would free the very bytes being copied if both were the same buffer.
    if (&target == this)
        return false;
    return target.WriteU32(m_size) && target.Write(m_size, m_pData);
}

bool Buffer::ReadFrom(Buffer& source)
{
    if (&source == this)
        return false;
    uint32_t length = 0;
    if (!source.ReadU32(length))
        return false;
    if (length > source.GetRemaining())
        return false;
    // The old content is given up only after the length check, and its storage is reused. The
    // cursor ends behind the new content, so reading it starts with SetPosition(0).
    m_position = 0;
    m_size = 0;
    if (!Write(length, source.m_pData + source.m_position))
        return false;
    source.m_position += length;
    return true;
}

bool Buffer::SetPosition(uint32_t position)
{
    if (position > m_size)
        return false;
    m_position = position;
    return true;
}

// With the size at 0 the old bytes can no longer be read; to read them again, use SetPosition(0)
// instead.
void Buffer::Rewind()
{
    m_position = 0;
    m_size = 0;
}
} // namespace ZorNet
