// Writing a whole file so that a crash mid-write never loses the old one: the bytes go to a
// new file beside it, which is flushed to disk and then renamed over the old.
#pragma once

#include <string>

namespace Common
{
// True when every byte reached the file at path; on failure the old file is untouched and the
// new one is removed.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);
} // namespace Common
