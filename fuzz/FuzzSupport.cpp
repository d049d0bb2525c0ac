// The seed hook run before fuzzing starts, the scratch folder and the input pieces.
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace Fuzz
{
namespace
{
// The pointer is null before any constructor runs at start-up, so a registration in another source
// file can set it in whatever order the files initialise. It stays null if nothing registers.
SeedWriter& RegisteredWriter()
{
    static SeedWriter s_writer = nullptr;
    return s_writer;
}
} // namespace

CSeedFolder::CSeedFolder(std::filesystem::path folder) : m_folder(std::move(folder))
{
    std::filesystem::create_directories(m_folder);
}

void CSeedFolder::Add(const std::string& name, std::string_view bytes)
{
    WriteFile((m_folder / name).string(), bytes);
}

CSeedRegistration::CSeedRegistration(SeedWriter writer)
{
    // A second registration would replace the first.
    RegisteredWriter() = writer;
}

std::string SourceFolder()
{
    return VORLUND_SOURCE_DIR;
}

std::string BinaryFolder()
{
    return VORLUND_BINARY_DIR;
}

CScratchFolder::CScratchFolder(const std::string& name)
{
    m_path =
        std::filesystem::temp_directory_path() / ("vorlund_fuzz_" + name + "_" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left behind by an earlier run may bear the same name; it
    // is emptied to start fresh.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

CScratchFolder::~CScratchFolder()
{
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::filesystem::remove_all(m_path, error);
}

void WriteFile(const std::string& path, std::string_view bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fewer than two bytes left ends the input and leaves the piece untouched. A length beyond the end
// is cut: 05 00 61 62 asks for five bytes, yields "ab", and the next call returns false. The piece
// points into the input, so it is valid only as long as that is.
bool CPieces::Next(std::string_view& piece)
{
    if (m_position + 2 > m_size)
        return false;
    const size_t length = size_t(m_data[m_position]) | size_t(m_data[m_position + 1]) << 8;
    m_position += 2;
    const size_t available = std::min(length, m_size - m_position);
    piece = std::string_view(reinterpret_cast<const char*>(m_data + m_position), available);
    m_position += available;
    return true;
}

std::string CPieces::Join(const std::vector<std::string>& pieces)
{
    std::string joined;
    for (const std::string& piece : pieces)
    {
        // The length field holds 16 bits, so longer pieces are cut to 65535 bytes. A piece of 300
        // bytes gets the prefix 2C 01, which Next reads back as 0x012C.
        const size_t length = std::min<size_t>(piece.size(), 0xFFFF);
        joined += static_cast<char>(length & 0xFF);
        joined += static_cast<char>(length >> 8);
        joined.append(piece, 0, length);
    }
    return joined;
}
} // namespace Fuzz

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = std::getenv("VORLUND_FUZZ_SEEDS");
    if (!folder || !*folder)
        return 0;
    // A target without a seed writer starts from libFuzzer's own inputs.
    Fuzz::CSeedFolder seeds(folder);
    if (Fuzz::SeedWriter writer = Fuzz::RegisteredWriter())
        writer(seeds);
    // Leaving here keeps libFuzzer from starting its run once the seeds are written.
    std::exit(0);
}
