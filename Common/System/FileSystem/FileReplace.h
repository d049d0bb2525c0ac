// Writing a whole file so that a crash mid-write never loses the old one: the bytes go to a
// new file beside it, which is flushed to disk and then renamed over the old.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Common
{
// True when every byte reached the file at path; on failure the old file is untouched and the
// new one is removed.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);
// Several files that belong together (a file and its checksum): every new file is written in
// full first, then they are renamed over the old ones in order. True when all were replaced;
// on failure no file has changed (files already renamed get their old bytes back).
bool WriteFilesReplacing(const std::vector<std::pair<std::string, std::string>>& files);
// The whole file, or false when it does not exist or cannot be read to its end.
bool ReadWholeFile(const std::string& path, std::string& bytes);
} // namespace Common
