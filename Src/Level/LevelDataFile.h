// Reading a data file named with its own extension (ground files, room path files) through
// the serializer, with the messages of the level code when it cannot be opened.
#pragma once

namespace Gnar
{
// Reads root from the data file name (its own extension kept). "GetDataPath failed" when the
// name resolves to nothing, "Error open file" when it does not open; false then and when the
// stream is damaged or short (a failed read leaves root as its Serialize undoes it).
template <typename T> bool ReadLevelDataFile(const char* name, T& root);
} // namespace Gnar

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Common/System/FileSystem/DataFiles.h"

namespace Gnar
{
template <typename T> bool ReadLevelDataFile(const char* name, T& root)
{
    char path[Common::kDataPathSize];
    if (Common::GetDataPath(path, name, Common::DATA_KIND_ANY) == 0)
        return false;
    ZorRenderer::IOSTreamDiskNoPackage stream;
    if (!stream.OpenRead(path))
    {
        Common::ShowAssert("Error open file");
        return false;
    }
    ZorRenderer::SerializationManager manager;
    const bool read = manager.SerializeRoot(root, &stream);
    stream.Close();
    return read;
}
} // namespace Gnar
