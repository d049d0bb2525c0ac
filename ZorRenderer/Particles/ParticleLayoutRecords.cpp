// The collider and rotator records: packed into their little-endian bytes and back.
#include "ZorRenderer/Particles/ParticleLayoutRecords.h"

#include <bit>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Utils/ByteOrder.h"

namespace ZorRenderer
{
namespace
{
// The record's bytes, packed on writing and unpacked on reading, field by field.
template <uint32_t N> class RecordBytes
{
public:
    explicit RecordBytes(Serializer& serializer) : m_serializer(serializer) {}

    // Transfers the packed bytes; false when reading failed.
    bool Transfer()
    {
        // Moves the whole record in one call, after asking the manager whether it can transfer at
        // all.
        SerializationManager& manager = m_serializer.GetManager();
        if (!manager.CanTransfer())
            return false;
        manager.TransferBytes(m_bytes, N);
        return !manager.HasFailed();
    }
    // The serializer's direction decides which side is overwritten, so one field list serves both
    // reading and writing. The caller must keep at + 4 within N; nothing here checks it.
    void Word(uint32_t at, uint32_t& value)
    {
        if (m_serializer.IsReading())
            value = Common::LoadLittle<uint32_t>(m_bytes + at);
        else
            Common::StoreLittle<uint32_t>(m_bytes + at, value);
    }
    void Int(uint32_t at, int32_t& value)
    {
        // The value passes through an unsigned word and back; on writing it returns unchanged.
        uint32_t word = uint32_t(value);
        Word(at, word);
        value = int32_t(word);
    }
    void Float(uint32_t at, float& value)
    {
        // Moves the bit pattern, not a converted number, so a float takes the same four-byte path
        // as an integer.
        uint32_t word = std::bit_cast<uint32_t>(value);
        Word(at, word);
        value = std::bit_cast<float>(word);
    }
    void Vector(uint32_t at, Common::Vector3& value)
    {
        Float(at, value.x);
        Float(at + 4, value.y);
        Float(at + 8, value.z);
    }
    void Byte(uint32_t at, uint8_t& value)
    {
        if (m_serializer.IsReading())
            value = m_bytes[at];
        else
            m_bytes[at] = value;
    }

private:
    Serializer& m_serializer;
    // Starts as zeros, so bytes that no field covers are written as 0, such as bytes 37 to 39 of a
    // rotator.
    unsigned char m_bytes[N] = {};
};

// Writing packs before the transfer, reading unpacks after it.
template <uint32_t N, typename Fields> void TransferRecord(Serializer& serializer, Fields fields)
{
    RecordBytes<N> record(serializer);
    if (serializer.IsReading())
    {
        // The fields are unpacked only after a successful transfer, so a failed read leaves the
        // members passed to them as they were.
        if (record.Transfer())
            fields(record);
        return;
    }
    fields(record);
    record.Transfer();
}

// A box and a plane share their layout: a point, bounce, response, then a vector.
void TransferPointRecord(Serializer& serializer, Common::Vector3& point, float& bounce, int32_t& response,
                         Common::Vector3& vector)
{
    // The last vector starts at 20 and takes 12 bytes, which fills the 32 exactly. This size must
    // stay equal to kBytes of both the box and the plane, as their MinBytes values are taken from
    // there.
    TransferRecord<32>(serializer,
                       [&](auto& record)
                       {
                           record.Vector(0, point);
                           record.Float(12, bounce);
                           record.Int(16, response);
                           record.Vector(20, vector);
                       });
}
} // namespace

void stSphereCollision::Serialize(Serializer serializer)
{
    // The offsets are the stored format: moving one here changes what existing data means. The
    // squared radius at 20 ends the record at byte 24.
    TransferRecord<kBytes>(serializer,
                           [this](auto& record)
                           {
                               record.Vector(0, m_vCentre);
                               record.Float(12, m_fBounce);
                               record.Int(16, m_iResponse);
                               record.Float(20, m_fRadiusSquared);
                           });
}

void stBoxCollision::Serialize(Serializer serializer)
{
    TransferPointRecord(serializer, m_vCentre, m_fBounce, m_iResponse, m_vHalfExtent);
}

void stPlaneCollision::Serialize(Serializer serializer)
{
    TransferPointRecord(serializer, m_vPoint, m_fBounce, m_iResponse, m_vNormal);
}

void stGeometryRotator::Serialize(Serializer serializer)
{
    // The speed is packed field by field here instead of through its own Serialize, which would
    // transfer a key array of varying length and break the fixed 40 bytes.
    TransferRecord<kBytes>(serializer,
                           [this](auto& record)
                           {
                               record.Word(0, m_speed.m_eType);
                               record.Float(4, m_speed.m_fA);
                               record.Float(8, m_speed.m_fB);
                               // The key list's header: zeros out, whatever comes in is dropped.
                               uint32_t header = 0;
                               // Visits offsets 12, 16 and 20, which keeps the axis at 24.
                               for (uint32_t at = 12; at < 24; at += 4)
                               {
                                   header = 0;
                                   record.Word(at, header);
                               }
                               record.Vector(24, m_vAxis);
                               record.Byte(36, m_bFlag);
                           });
    // Runs after a failed read too. Keys left from earlier use would otherwise survive the read
    // and make two rotators with equal records compare unequal.
    if (serializer.IsReading())
        m_speed.m_keys.Clear();
}
} // namespace ZorRenderer
