// Path helpers on POSIX: separator conversion, directory part, folder creation, existence
// test, normalisation, and the lookup that finds a name whose exact case is missing on disk.
#pragma once

#include <cstddef>
#include <string>

#include "Common/System/FileSystem/PathRecord.h"

namespace Common
{
// Turns every backslash into a forward slash, in place; returns the length.
size_t ConvertPathSlashes(char* path);
// The directory part becomes the path up to, not including, its last slash (empty without one).
void SplitPathDirectory(PathRecord& record);
// Creates the folder and its missing parents. True when the path is empty or the folder was
// created; false when it already exists or cannot be created.
bool CreateDirectoryTree(const PathRecord& record);
// True when the name (backslashes allowed) opens for reading as a file; folders are not files.
bool FileExists(const char* name);
// Copies at most capacity - 1 characters into out; slashes and backslashes become one backslash
// per run. The output is always terminated.
void NormalizePath(char* out, size_t capacity, const char* path);
// The path as it is on disk: the path itself when it exists, otherwise the same path with each
// missing component replaced by the entry of its folder that matches it ignoring ASCII case
// (the first in name order). A path with no such match comes back unchanged.
std::string ResolvePathCase(const std::string& path);
} // namespace Common
