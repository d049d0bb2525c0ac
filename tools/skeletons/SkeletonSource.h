// The readable source of skeleton packs ("*.skelsrc"), one statement a line, '#' to the end of
// a line a comment:
//   skeleton <file>        bones from another source (relative to this one), for its clips
//   bone <name> <parent or -> at <x> <y> <z> turn <axis x> <axis y> <axis z> <degrees>
//   clip <name>            starts a clip; then:
//   rate <frames per second>
//   duration <seconds>
//   key <bone> <seconds> at <x> <y> <z> turn <axis x> <axis y> <axis z> <degrees>
//   mark <bone> <seconds> <text to the end of the line>
// A file's own bones make its skeleton. Each clip becomes an animation with one track per
// keyed bone (in bone order), resampled at its rate with the kit's interpolation, and its
// binding to those bones; a mark sits on its bone's track.
#pragma once

#include <filesystem>
#include <string>

#include "Platform/Skeleton/PackContainer.h"

namespace SkeletonTool
{
// Fills the pack from the source file; false with "file:line: reason" in error.
bool BuildPack(const std::filesystem::path& source, Skeleton::PackContainer& pack, std::string& error);
// The same from source text; includes are read relative to folder.
bool BuildPackFromText(const std::string& text, const std::string& name, const std::filesystem::path& folder,
                       Skeleton::PackContainer& pack, std::string& error);
// A readable listing of a pack.
std::string DumpPack(const Skeleton::PackContainer& pack);
} // namespace SkeletonTool
