// ZefHeader: reading, checking and writing the engine file header.
#include "ZorRenderer/ZefHeader.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
namespace
{
// Moves the seven raw header bytes between a ZefHeader and a byte buffer, runs them and the class
// id through the serializer, and judges what was read. Loading a link reads the header in one
// serializer run and starts a second for the payload only if valid came out as 1; writing also
// sends the header first. Both runs share one stream, so the payload begins where the header
// ended.
void CopyRaw(uint8_t* bytes, const ZefHeader& header)
{
    std::memcpy(bytes, header.magic, 3);
    bytes[3] = header.major;
    bytes[4] = header.minor;
    bytes[5] = header.revision;
    bytes[6] = header.flag;
}
void SetRaw(ZefHeader& header, const uint8_t* bytes)
{
    std::memcpy(header.magic, bytes, 3);
    header.major = bytes[3];
    header.minor = bytes[4];
    header.revision = bytes[5];
    header.flag = bytes[6];
}

// The first failed check's message, or null when the header read is sound.
const char* CheckRead(const ZefHeader& header, uint32_t expectedClassId, bool readFailed)
{
    // A file too short for its header is no engine file either.
    if (readFailed || std::memcmp(header.magic, "ZEF", 3) != 0)
        return "Not a valid Zorvane Engine File!";
    // Tested before the version, so a file of another type and another version is reported as the
    // wrong type.
    if (header.classId != expectedClassId)
        return "Wrong Object Type in Zorvane Engine File!";
    // All three parts must match exactly: 1.1.11 is refused just as 2.0.0 is.
    if (header.major != ZefHeader::kMajor || header.minor != ZefHeader::kMinor ||
        header.revision != ZefHeader::kRevision)
        return "Wrong Zorvane Engine File version!";
    return nullptr;
}
} // namespace

void ZefHeader::SerializeRaw(Serializer& serializer, ZefHeader& header)
{
    SerializationManager& manager = serializer.GetManager();
    if (manager.IsSkipping() && !manager.IsForceIO())
    {
        manager.GetStream()->Skip(kRawSize);
        return;
    }
    uint8_t bytes[kRawSize];
    // A read starts from a default header's bytes, so the buffer holds defined values before the
    // transfer.
    CopyRaw(bytes, serializer.IsReading() ? ZefHeader() : header);
    manager.TransferBytes(bytes, kRawSize);
    // A short stream leaves the caller's header as it was.
    if (serializer.IsReading() && !manager.HasFailed())
        SetRaw(header, bytes);
}

void ZefHeader::Serialize(Serializer serializer)
{
    if (!serializer.HasStream())
        return;
    SerializationManager& manager = serializer.GetManager();
    if (!serializer.IsReading())
    {
        SerializeRaw(serializer, *this);
        serializer.SerializeUInt(&classId);
        return;
    }
    // The read below overwrites classId, so the expected id is kept aside first.
    const uint32_t expected = classId;
    // Without this a skipping manager would make SerializeRaw pass over the bytes, and the magic
    // cleared below would fail the check.
    manager.SetForceIO(true);
    // A new header already holds "ZEF"; clearing it keeps those defaults from passing for bytes
    // that were read.
    std::memset(magic, 0, sizeof(magic));
    major = minor = revision = flag = 0;
    valid = 0;
    SerializeRaw(serializer, *this);
    serializer.SerializeUInt(&classId);
    const char* failure = CheckRead(*this, expected, manager.HasFailed());
    // Switched off before the result is looked at, so the failure return leaves it off too.
    manager.SetForceIO(false);
    if (failure)
    {
        Common::EngineAssert(LOG_POS, failure);
        return;
    }
    valid = 1;
}

void ReadZefHeader(ZefHeader& header, IOSTreamBase* stream, int32_t value)
{
    SerializationManager manager;
    manager.SerializeRoot(header, stream, value);
}

bool LoadLinkFile(Bucket* bucket, Link& link, IOSTreamBase* stream)
{
    ZefHeader header;
    header.classId = Link::GetClassId();
    ReadZefHeader(header, stream, 0);
    bool loaded = header.valid != 0;
    if (loaded)
    {
        SerializationManager manager;
        manager.SetBucket(bucket);
        loaded = manager.SerializeRoot(link, stream, header.flag);
    }
    if (stream)
    {
        stream->Close();
        stream->ReleaseCache();
    }
    return loaded;
}

bool WriteLinkFile(Link& link, uint8_t flag, IOSTreamBase* stream)
{
    ZefHeader header;
    header.flag = flag;
    header.classId = Link::GetClassId();
    SerializationManager headerRun;
    // A header that fails to go out ends the write before any payload byte.
    if (!headerRun.SerializeRoot(header, stream))
        return false;
    SerializationManager payloadRun;
    return payloadRun.SerializeRoot(link, stream, flag);
}
} // namespace ZorRenderer
