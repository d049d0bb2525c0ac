// CByteWriter: blocks of bytes appended as they are.
#include "Common/Utils/ByteWriter.h"

namespace Common
{
void CByteWriter::WriteBytes(const void* data, size_t count)
{
    if (count == 0 || !data)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}
} // namespace Common
