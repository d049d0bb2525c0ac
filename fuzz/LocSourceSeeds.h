// Seeds shared by the localisation targets: the sample language sources of data/localization.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace Fuzz
{
inline std::vector<std::string> SampleLocSources()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(SourceFolder() + "/data/localization"))
        if (entry.path().extension() == ".txt")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}
} // namespace Fuzz
