// Reads a sheet database file whole. The name is a data name of kind ".db" resolved under
// "data" of the working folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Gnar
{
// False when the file cannot be opened or read.
bool ReadDataSheetFile(const std::string& name, std::vector<uint8_t>& bytes);
} // namespace Gnar
