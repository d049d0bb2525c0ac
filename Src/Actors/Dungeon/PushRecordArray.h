// CPushRecordArray: the game world's scratch array of push records, one per pair of characters
// a dungeon's step separates. A record is 48 bytes, 16-byte aligned, and names its two
// characters by their index in the step's character list; the list is padded with fillers to a
// multiple of four records, which are resolved four at a time. The block is reused from step
// to step and only grows.
#pragma once

#include <cstdint>

namespace Gnar
{
struct alignas(16) SPushRecord
{
    float m_afPush[4];   // filled by the resolution: x, y, 0, 0
    float m_afOffset[4]; // x, y, 0, 0 in world units
    float m_fRadiusA;
    float m_fRadiusB;
    int32_t m_iFirst; // index in the character list; -1 for a filler
    int32_t m_iSecond;
};
static_assert(sizeof(SPushRecord) == 48, "a push record is 48 bytes");
static_assert(alignof(SPushRecord) == 16, "push records are resolved four at a time on 16 bytes");

class CPushRecordArray
{
public:
    // The capacity of the first block a record is added to.
    static constexpr int32_t kFirstCapacity = 8;

    CPushRecordArray() = default;
    ~CPushRecordArray();
    CPushRecordArray(const CPushRecordArray&) = delete;
    CPushRecordArray& operator=(const CPushRecordArray&) = delete;

    // n records in a block of n x 48 bytes aligned to 16 ("ComputForce should be aligned 16:
    // use macro MEM_NEW" when it is not); free it with FreePushRecords.
    static SPushRecord* AllocPushRecords(int32_t n);
    static void FreePushRecords(SPushRecord* block);

    // Grows the block to at least capacity records, keeping the records; never shrinks.
    void ReservePushRecords(int32_t capacity);
    // Empties the list (the block stays) and forgets the fillers.
    void Clear()
    {
        m_iCount = 0;
        m_iFillers = 0;
    }
    // Appends a record: the first block holds 8, then the capacity doubles.
    void Add(const SPushRecord& record);
    // Appends fillers up to a multiple of four and keeps their number (0 to 3).
    void PadWithFillers();

    int32_t Count() const { return m_iCount; }
    int32_t Capacity() const { return m_iCapacity; }
    int32_t FillerCount() const { return m_iFillers; }
    SPushRecord* Data() { return m_pRecords; }
    const SPushRecord* Data() const { return m_pRecords; }
    SPushRecord& operator[](int32_t i) { return m_pRecords[i]; }
    const SPushRecord& operator[](int32_t i) const { return m_pRecords[i]; }

private:
    SPushRecord* m_pRecords = nullptr;
    int32_t m_iCount = 0;
    int32_t m_iCapacity = 0;
    int32_t m_iFillers = 0;
};
} // namespace Gnar
