// Fuzz target of the command-line reader: the bytes split at zero bytes into words, read as the
// program's command line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Src/Game/Game.h"
#include "fuzz/FuzzSupport.h"

namespace
{
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("connect", std::string_view("+connect_lobby\0"
                                          "1234\0--restarted",
                                          31));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> words(1, "vorlund");
    std::string word;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            words.push_back(word);
            word.clear();
            continue;
        }
        word.push_back(static_cast<char>(data[i]));
    }
    words.push_back(word);
    Gnar::CGame game;
    game.SetCommandLine(words);
    game.ParseCommandLine();
    return 0;
}
