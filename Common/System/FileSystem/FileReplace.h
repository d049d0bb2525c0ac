// Writing a whole file so that a crash mid-write never loses the old one: the bytes go to a
// new file beside it, which is flushed to disk and then renamed over the old.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Common
{
// What the new file of a replacement is called beside the old one, until it is renamed.
inline constexpr const char* kFreshFileSuffix = ".new";

// True when every byte reached the file at path; on failure the old file is untouched and the
// new one is removed.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);
// Several files that belong together (a file and its checksum): every new file is written in
// full first, then they are renamed over the old ones in order. True when all were replaced;
// on failure no file has changed (files already renamed get their old bytes back).
bool WriteFilesReplacing(const std::vector<std::pair<std::string, std::string>>& files);
// A set of files replaced as one (the files of a save slot). The new files are written beside
// the old under fresh names and flushed with their folder; then a small record beside them
// says the new set is whole; only then are they renamed over the old ones, and the record goes
// last. Until the record stands the old set is the current one, once it stands the new one is,
// whatever moment a crash stopped the writer at. True when the new set is the current one; on
// failure the old set is left as it was.
bool WriteFileSet(const std::string& record, const std::vector<std::pair<std::string, std::string>>& files);
// Where the current set lies: while the record stands, a file not yet renamed is still under its
// fresh name. Changes nothing on disk.
std::vector<std::string> CurrentFileSetNames(const std::string& record,
                                             const std::vector<std::string>& paths);
// Ends what a crash left of a replacement: a set with its record is moved in, the fresh files of
// a set without one are removed. False when the folder refuses a change.
bool RecoverFileSet(const std::string& record, const std::vector<std::string>& paths);
// Called with the name of each step WriteFileSet has just taken (each write, flush, rename,
// folder flush and the record's); null for none.
using FileSetStepHook = void (*)(const char* step);
void SetFileSetStepHook(FileSetStepHook hook);
// The whole file, or false when it does not exist or cannot be read to its end.
bool ReadWholeFile(const std::string& path, std::string& bytes);
} // namespace Common
