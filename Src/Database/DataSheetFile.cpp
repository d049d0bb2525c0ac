// Whole-file reads of sheet databases through the game's data files (kind ".db").
#include "Src/Database/DataSheetFile.h"

#include "Common/System/FileSystem/DataFiles.h"

namespace Gnar
{
// Loads a named database whole into a byte vector, taking the size from the position at the file's
// end. An empty file succeeds with no bytes.
bool ReadDataSheetFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    Common::FilePtr file;
    if (!Common::OpenDataFile(file, name.c_str(), Common::DATA_KIND_DATABASE))
        return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    // A short read counts as failure, so callers do not get a partly filled buffer.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    {
        bytes.clear();
        return false;
    }
    return true;
}
} // namespace Gnar
