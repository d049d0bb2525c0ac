// vorlund_locbuild: builds the ".loc" file of one language from its readable source (the
// layout of the source is in LocSourceReader.h). Plain texts are written first, then font
// texts, each group in source order.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/locbuild/LocSourceReader.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vorlund_locbuild <source.txt> <output.loc>\n";
        return 2;
    }
    LocBuild::LocSource source;
    LocBuild::CLocSourceReader reader(argv[1]);
    if (!reader.ReadFile(source))
    {
        std::cerr << reader.Error() << "\n";
        return 1;
    }
    const std::string bytes = Gnar::CLocalizationFile::Build(source.entries, source.texts);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
    {
        std::cerr << argv[2] << ": cannot be written\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
