// Writing and reading a command's type code and record.
#include "Src/Net/NetCommandBase.h"

namespace Gnar
{
// Appends a command as its type byte and record, and reads a record back once the caller has
// consumed the type byte.
bool CNetCommandBase::Write(std::vector<uint8_t>& out) const
{
    const size_t start = out.size();
    out.resize(start + 1 + GetRecordSize());
    out[start] = static_cast<uint8_t>(m_iType);
    EncodeRecord(out.data() + start + 1);
    return true;
}

bool CNetCommandBase::Read(const uint8_t* data, size_t size, size_t& position)
{
    // position is compared with size first, because the unsigned subtraction would otherwise wrap
    // to a huge remainder.
    if (!data || position > size || size - position < GetRecordSize())
        return false;
    DecodeRecord(data + position);
    position += GetRecordSize();
    return true;
}
} // namespace Gnar
