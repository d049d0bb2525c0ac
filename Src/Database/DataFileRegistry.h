// Every loaded sheet database, owned, by index, and the map from file name to index.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Src/Database/DataFile.h"

namespace Gnar
{
class DataFileRegistry
{
public:
    // The index of a name, -1 when it is not registered.
    int32_t FindIndex(const std::string& name) const;
    // Appends a new empty file under the name with the next index; null, with no change, when
    // the name is already registered.
    DataSheetSerializer::DataFile* Create(const std::string& name);
    // Takes the last file out again (one that could not be read); false for any other file.
    bool RemoveLast(const DataSheetSerializer::DataFile* file);
    // The file of an index, null out of range.
    DataSheetSerializer::DataFile* Get(int32_t index) const;
    DataSheetSerializer::DataFile* Find(const std::string& name) const { return Get(FindIndex(name)); }
    int32_t Count() const { return static_cast<int32_t>(m_files.size()); }

private:
    std::vector<std::unique_ptr<DataSheetSerializer::DataFile>> m_files;
    std::map<std::string, int32_t> m_indexByName;
};
} // namespace Gnar
