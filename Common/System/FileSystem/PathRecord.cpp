// PathRecord: a path with forward slashes and its directory part.
#include "Common/System/FileSystem/PathRecord.h"

#include "Common/System/FileSystem/PathHelpers.h"
#include "Common/Utils/StringBuffer.h"

namespace Common
{
PathRecord::PathRecord(const char* path)
{
    CopyBounded(m_path, path);
    ConvertPathSlashes(m_path);
    SplitPathDirectory(*this);
}
} // namespace Common
