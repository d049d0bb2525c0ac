// CPushRecordArray: the aligned block of push records and its growth.
#include "Src/Actors/Dungeon/PushRecordArray.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Common/Assert.h"

namespace Gnar
{
namespace
{
// Manages one aligned block of push records by hand. Add grows it through ReservePushRecords,
// which moves the records to a new block. PadWithFillers belongs after the last Add, because
// readers find the real records by taking the filler number off the end of the count.
constexpr std::align_val_t kAlignment{16};

// The filler that pads the list: no characters, no radii, an offset of length 1 (its push is 0).
constexpr SPushRecord kFiller{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f, 0.0f, -1, -1};
} // namespace

CPushRecordArray::~CPushRecordArray()
{
    FreePushRecords(m_pRecords);
}

SPushRecord* CPushRecordArray::AllocPushRecords(int32_t n)
{
    if (n <= 0)
        return nullptr;
    auto* block =
        static_cast<SPushRecord*>(::operator new(static_cast<size_t>(n) * sizeof(SPushRecord), kAlignment));
    if (reinterpret_cast<uintptr_t>(block) % 16 != 0)
        Common::ShowAssert("ComputForce should be aligned 16: use macro MEM_NEW");
    return block;
}

void CPushRecordArray::FreePushRecords(SPushRecord* block)
{
    // Memory from the aligned operator new must be released with the same alignment.
    if (block)
        ::operator delete(block, kAlignment);
}

void CPushRecordArray::ReservePushRecords(int32_t capacity)
{
    if (capacity <= m_iCapacity)
        return;
    SPushRecord* block = AllocPushRecords(capacity);
    // Before the first block m_pRecords is null, which memcpy must not be given even for zero
    // bytes.
    if (m_iCount > 0)
        std::memcpy(block, m_pRecords, static_cast<size_t>(m_iCount) * sizeof(SPushRecord));
    FreePushRecords(m_pRecords);
    m_pRecords = block;
    m_iCapacity = capacity;
}

void CPushRecordArray::Add(const SPushRecord& record)
{
    if (m_iCount == m_iCapacity)
    {
        // Doubling from 8 reaches 1073741824, whose double no longer fits in int32_t; the record
        // is then dropped.
        if (m_iCapacity > INT32_MAX / 2)
        {
            Common::ShowAssert("TArray capacity is full already");
            return;
        }
        ReservePushRecords(m_iCapacity == 0 ? kFirstCapacity : m_iCapacity * 2);
    }
    m_pRecords[m_iCount++] = record;
}

void CPushRecordArray::PadWithFillers()
{
    m_iFillers = 0;
    while (m_iCount % 4 != 0)
    {
        // Five records get three fillers, eight get none.
        Add(kFiller);
        ++m_iFillers;
    }
}
} // namespace Gnar
