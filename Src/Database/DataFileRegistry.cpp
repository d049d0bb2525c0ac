// The registry of loaded sheet databases.
#include "Src/Database/DataFileRegistry.h"

namespace Gnar
{
// Keeps a file's index equal to its position in the vector, with the name map pointing at the same
// number. Removal is limited to the last file, so the other indices stay valid, and files are held
// by pointer, so their addresses survive growth of the vector.
int32_t DataFileRegistry::FindIndex(const std::string& name) const
{
    const auto found = m_indexByName.find(name);
    return found == m_indexByName.end() ? -1 : found->second;
}

DataSheetSerializer::DataFile* DataFileRegistry::Create(const std::string& name)
{
    if (FindIndex(name) >= 0)
        return nullptr;
    const int32_t index = Count();
    m_files.push_back(std::make_unique<DataSheetSerializer::DataFile>(name, index));
    m_indexByName[name] = index;
    return m_files.back().get();
}

bool DataFileRegistry::RemoveLast(const DataSheetSerializer::DataFile* file)
{
    if (m_files.empty() || m_files.back().get() != file)
        return false;
    // Must come before pop_back, which destroys the file and its name.
    m_indexByName.erase(file->name);
    m_files.pop_back();
    return true;
}

DataSheetSerializer::DataFile* DataFileRegistry::Get(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_files[static_cast<size_t>(index)].get();
}
} // namespace Gnar
