// ZefHeader: the 11-byte header every engine file starts with (magic "ZEF", version 1.1.12, a
// flag byte for the payload's reader, the class id of the stored object), read and written
// through the serializer, and the reader that checks it before any payload is touched.
#pragma once

#include <cstdint>

#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
class Bucket;
class IOSTreamBase;
class Link;

struct ZefHeader
{
    static constexpr uint8_t kMajor = 1;
    static constexpr uint8_t kMinor = 1;
    static constexpr uint8_t kRevision = 12;
    // Magic, version and flag, copied as they are.
    static constexpr uint32_t kRawSize = 7;
    static constexpr uint32_t kSize = kRawSize + 4;

    uint8_t magic[3] = {'Z', 'E', 'F'};
    uint8_t major = kMajor;
    uint8_t minor = kMinor;
    uint8_t revision = kRevision;
    uint8_t flag = 0;
    // Before a read: the class id the caller expects.
    uint32_t classId = 0;
    // 1 once a read has checked the header.
    uint8_t valid = 0;

    // The first seven bytes: read, written, or skipped on a counting stream unless the
    // serializer forces them through.
    static void SerializeRaw(Serializer& serializer, ZefHeader& header);
    // Reading: the whole header, checked against the expected class id and the version.
    // Writing: the header as the caller filled it.
    void Serialize(Serializer serializer);
};

// Reads and checks header from stream in a run of its own; value is the run's context word.
// The stream is left just after the header.
void ReadZefHeader(ZefHeader& header, IOSTreamBase* stream, int32_t value);

// Reads an engine file holding a link: the header, then the link's payload in a run of the
// bucket with the header's flag byte as context. The stream is closed and its data released
// whatever happens. True only when the header is sound and the payload was read whole.
bool LoadLinkFile(Bucket* bucket, Link& link, IOSTreamBase* stream);
// Writes an engine file holding the link (header with the flag, then the payload) into a
// writing stream; false when the stream refused a byte.
bool WriteLinkFile(Link& link, uint8_t flag, IOSTreamBase* stream);
} // namespace ZorRenderer
