// Shared pieces of the fuzz targets: the seeds each target writes with the project's own
// writers when the build asks for them, a temporary folder, and input cut into pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz
{
// The folder a target writes its seeds into.
class CSeedFolder
{
public:
    explicit CSeedFolder(std::filesystem::path folder);
    void Add(const std::string& name, std::string_view bytes);
    void Add(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        Add(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    const std::filesystem::path& Path() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

using SeedWriter = void (*)(CSeedFolder& seeds);

// Run with VORLUND_FUZZ_SEEDS=<folder> in the environment, a target writes its seeds there
// and exits instead of fuzzing. One writer per target, registered at start-up; a target
// without one leaves the folder empty.
struct CSeedRegistration
{
    explicit CSeedRegistration(SeedWriter writer);
};

// The project's source folder (sample data sources are read from there by seed writers).
std::string SourceFolder();
// The build folder (the built sample data lies in its data folder).
std::string BinaryFolder();

// A fresh folder below the temporary folder, removed with everything in it at the end.
class CScratchFolder
{
public:
    explicit CScratchFolder(const std::string& name);
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return (m_path / relative).string(); }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// Input as pieces: a little-endian uint16 length, then that many bytes (fewer at the end).
class CPieces
{
public:
    CPieces(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Next(std::string_view& piece);

    // The pieces as one input.
    static std::string Join(const std::vector<std::string>& pieces);

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};
} // namespace Fuzz
