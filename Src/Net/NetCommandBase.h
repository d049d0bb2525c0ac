// CNetCommandBase and CNetCommand: a player order as it travels: a one-byte type code and a data
// record of fixed size, encoded field by field in the record's 32-bit layout (padding 0), and
// executed on every peer in the same turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
class CNetCommandManager;

class CNetCommandBase
{
public:
    static constexpr int32_t kCodeCount = 35;

    explicit CNetCommandBase(int32_t type = 0) : m_iType(type) {}
    virtual ~CNetCommandBase() = default;

    // Appends the type code byte and the record's bytes; true.
    virtual bool Write(std::vector<uint8_t>& out) const;
    // Reads the record at position (just after the type code); false, with record and position
    // unchanged, when fewer than the record's size bytes remain.
    virtual bool Read(const uint8_t* data, size_t size, size_t& position);
    // Applies the command to the game; true except where a command says otherwise.
    virtual bool Execute() { return true; }
    virtual size_t GetRecordSize() const = 0;

    // The manager whose driver the command reports to (set on prototypes and issued commands).
    void SetOwner(CNetCommandManager* owner) { m_pOwner = owner; }
    CNetCommandManager* GetOwner() const { return m_pOwner; }

    int32_t m_iType = 0;

protected:
    virtual void EncodeRecord(uint8_t* bytes) const = 0;
    virtual void DecodeRecord(const uint8_t* bytes) = 0;

private:
    CNetCommandManager* m_pOwner = nullptr;
};

// Writes or reads the fields of a record at their offsets, little-endian, by their widths.
class CRecordEncoder
{
public:
    explicit CRecordEncoder(uint8_t* bytes) : m_pBytes(bytes) {}
    // A record that is a whole player slot.
    void Record(const PlayerSetup& setup) { setup.Write(m_pBytes); }
    template <typename T> void operator()(size_t offset, const T& field)
    {
        if constexpr (std::is_array_v<T>)
        {
            for (size_t i = 0; i < std::extent_v<T>; ++i)
                (*this)(offset + i * sizeof(field[0]), field[i]);
        }
        else
        {
            using U = std::make_unsigned_t<T>;
            const U value = static_cast<U>(field);
            for (size_t b = 0; b < sizeof(T); ++b)
                m_pBytes[offset + b] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * b));
        }
    }

private:
    uint8_t* m_pBytes;
};

class CRecordDecoder
{
public:
    explicit CRecordDecoder(const uint8_t* bytes) : m_pBytes(bytes) {}
    void Record(PlayerSetup& setup) { setup.Read(m_pBytes); }
    template <typename T> void operator()(size_t offset, T& field)
    {
        if constexpr (std::is_array_v<T>)
        {
            for (size_t i = 0; i < std::extent_v<T>; ++i)
                (*this)(offset + i * sizeof(field[0]), field[i]);
        }
        else
        {
            uint64_t value = 0;
            for (size_t b = 0; b < sizeof(T); ++b)
                value |= static_cast<uint64_t>(m_pBytes[offset + b]) << (8 * b);
            field = static_cast<T>(static_cast<std::make_unsigned_t<T>>(value));
        }
    }

private:
    const uint8_t* m_pBytes;
};

// Checks at compile time that a record's fields lie in order, naturally aligned, inside its size.
class CRecordLayoutCheck
{
public:
    explicit constexpr CRecordLayoutCheck(size_t size) : m_size(size) {}
    constexpr void Record(const PlayerSetup&) { m_ok = m_ok && m_size == PlayerSetup::kWireSize; }
    template <typename T> constexpr void operator()(size_t offset, const T& field)
    {
        constexpr size_t element = std::is_array_v<T> ? sizeof(std::remove_extent_t<T>) : sizeof(T);
        (void)field;
        if (offset % element != 0 || offset < m_end || offset + sizeof(T) > m_size)
            m_ok = false;
        m_end = offset + sizeof(T);
    }
    constexpr bool Ok() const { return m_ok; }

private:
    size_t m_size;
    size_t m_end = 0;
    bool m_ok = true;
};

template <typename TData> constexpr bool IsRecordLayoutSound()
{
    TData record{};
    CRecordLayoutCheck check(TData::kSize);
    record.Visit(check);
    return check.Ok();
}

template <typename TData, int32_t Code> class CNetCommand : public CNetCommandBase
{
public:
    using Data = TData;
    static constexpr int32_t kCode = Code;
    static_assert(IsRecordLayoutSound<TData>(), "a record's fields lie in order, aligned, inside its size");

    CNetCommand() : CNetCommandBase(Code) {}
    explicit CNetCommand(const TData& data) : CNetCommandBase(Code), m_kData(data) {}

    size_t GetRecordSize() const override { return TData::kSize; }

    TData m_kData{};

protected:
    void EncodeRecord(uint8_t* bytes) const override
    {
        std::memset(bytes, 0, TData::kSize);
        CRecordEncoder encoder(bytes);
        TData record = m_kData;
        record.Visit(encoder);
    }
    void DecodeRecord(const uint8_t* bytes) override
    {
        CRecordDecoder decoder(bytes);
        m_kData.Visit(decoder);
    }
};
} // namespace Gnar
