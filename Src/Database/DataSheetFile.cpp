// Whole-file reads of sheet databases under the data folder.
#include "Src/Database/DataSheetFile.h"

#include <algorithm>
#include <fstream>

namespace Gnar
{
namespace
{
// "datasheet\Default_toc.db" -> "data/datasheet/Default_toc.db": the extension becomes ".db".
std::string ResolveDatabasePath(const std::string& name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    return "data/" + path + ".db";
}
} // namespace

bool ReadDataSheetFile(const std::string& name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    std::ifstream in(ResolveDatabasePath(name), std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
    {
        bytes.clear();
        return false;
    }
    return true;
}
} // namespace Gnar
