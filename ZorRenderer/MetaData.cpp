// MetaData: byte order, checks and entry lookup of a metadata block.
#include "ZorRenderer/MetaData.h"

#include "Common/Logger.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/UserData.h"

namespace ZorRenderer
{
namespace
{
constexpr size_t kMagicAt = 4;
constexpr size_t kLastIndexAt = 8;
constexpr size_t kDataSizeAt = 12;
} // namespace

MetaData::MetaData(unsigned char* block, size_t blockSize) : m_pBlock(block), m_size(blockSize)
{
    if (!block)
    {
        LogMessage(LOG_POS, "No Data");
        return;
    }
    const bool bigEndian = blockSize >= kHeaderSize && block[0] == 1;
    if (!Fits(bigEndian) || uint32_t(Field(kMagicAt, bigEndian)) != kMagic)
    {
        // Left as it is: a block that is not sound is never half swapped.
        LogMessage(LOG_POS, "Invalid data");
        return;
    }
    if (bigEndian)
        SwapToLittleEndian();
    m_bValid = true;
}

int32_t MetaData::Field(size_t offset, bool bigEndian) const
{
    return int32_t(Common::LoadOrdered<uint32_t>(m_pBlock + offset, bigEndian));
}

bool MetaData::Fits(bool bigEndian) const
{
    if (m_size < kHeaderSize)
        return false;
    const int64_t last = Field(kLastIndexAt, bigEndian);
    if (last < -1)
        return false;
    const uint64_t table = kHeaderSize + 4 * uint64_t(last + 1);
    return table + uint64_t(uint32_t(Field(kDataSizeAt, bigEndian))) <= m_size;
}

void MetaData::SwapToLittleEndian()
{
    const int32_t last = Field(kLastIndexAt, true);
    for (size_t at = kMagicAt; at < kHeaderSize + 4 * size_t(last + 1); at += 4)
        Common::StoreOrdered<uint32_t>(m_pBlock + at, uint32_t(Field(at, true)), false);
    m_pBlock[0] = 0;
}

int32_t MetaData::GetLastIndex() const
{
    return m_bValid ? Field(kLastIndexAt, false) : -1;
}

uint32_t MetaData::GetDataSize() const
{
    return m_bValid ? uint32_t(Field(kDataSizeAt, false)) : 0;
}

const unsigned char* MetaData::DataArea() const
{
    return m_pBlock + kHeaderSize + 4 * size_t(GetLastIndex() + 1);
}

const unsigned char* MetaData::GetEntry(int32_t index, uint32_t size) const
{
    if (!m_bValid || index < 0 || index > GetLastIndex())
        return nullptr;
    const int32_t offset = Field(kHeaderSize + 4 * size_t(index), false);
    // -1 marks a missing entry; no other negative offset points into the data area either.
    if (offset < 0 || uint64_t(offset) + size > GetDataSize())
        return nullptr;
    return DataArea() + offset;
}

const unsigned char* GetMetaEntry(unsigned char* block, size_t blockSize, int32_t index, uint32_t size)
{
    if (!block)
        return nullptr;
    return MetaData(block, blockSize).GetEntry(index, size);
}

const unsigned char* GetMetaEntry(const Link* link, int32_t index, uint32_t size)
{
    for (UserData* record = link ? link->GetUserData() : nullptr; record; record = record->next)
    {
        // Other records are passed over without a report: only a block with the magic, in
        // either byte order, is metadata.
        const unsigned char* bytes = record->data.get();
        if (!bytes || record->size < MetaData::kHeaderSize ||
            (Common::LoadLittle<uint32_t>(bytes + 4) != MetaData::kMagic &&
             Common::LoadBig<uint32_t>(bytes + 4) != MetaData::kMagic))
            continue;
        return GetMetaEntry(record->data.get(), record->size, index, size);
    }
    return nullptr;
}
} // namespace ZorRenderer
