// vorlund_fonts: builds a bitmap font (binary, version 3) and its DDS page from a TrueType face.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/fonts/FontRenderer.h"

namespace
{
// Drives the font library in one pass: the arguments fill the render options, RenderFont makes a
// description and a page of them, and WriteFontFiles stores both. The page name is derived from
// the output path before rendering, because RenderFont copies it into the description, where
// WriteFontFiles looks it up. The exit code is 0 on success, 1 for a failed render or write and 2
// for a bad command line.
const char kUsage[] =
    "usage:\n"
    "  vorlund_fonts build --face <file.ttf> --size <pixels> [--outline] [--chars <ranges>]\n"
    "                      [--width <pixels>] <file.fnt>\n"
    "    ranges: hexadecimal code points and ranges, as 20-7E,A0-FF,2026 (the default 20-7E);\n"
    "    the page <stem>_0.dds is written beside the font\n";

bool ParseBuild(int argc, char** argv, FontTool::RenderOptions& options, std::string& output)
{
    // Set before the loop, so that --chars replaces the default instead of adding to it.
    FontTool::ParseCodePoints("20-7E", options.codePoints);
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // An option without its value matches no branch, not even the output's, which takes
        // nothing that starts with "--", and so fails the parse.
        const bool hasValue = i + 1 < argc;
        if (argument == "--face" && hasValue)
            options.facePath = argv[++i];
        else if (argument == "--size" && hasValue)
            options.pixelSize = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--width" && hasValue)
            options.pageWidth = uint16_t(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--chars" && hasValue)
        {
            if (!FontTool::ParseCodePoints(argv[++i], options.codePoints))
                return false;
        }
        else if (argument == "--outline")
            options.outline = true;
        else if (output.empty() && argument.rfind("--", 0) != 0)
            output = argument;
        else
            return false;
    }
    // A width that is no number reads as 0 and is refused by the lower limit.
    return !options.facePath.empty() && !output.empty() && options.pageWidth >= 8;
}
} // namespace

int main(int argc, char** argv)
{
    FontTool::RenderOptions options;
    std::string output;
    if (argc < 2 || std::string(argv[1]) != "build" || !ParseBuild(argc, argv, options, output))
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    options.pageName = FontTool::PageNameOf(output);
    FontTool::FontDesc desc;
    DDSTool::Image page;
    std::string error;
    // Nothing is written when rendering fails.
    if (!FontTool::RenderFont(options, desc, page, error) ||
        !FontTool::WriteFontFiles(output, desc, page, error))
    {
        std::fprintf(stderr, "vorlund_fonts: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
