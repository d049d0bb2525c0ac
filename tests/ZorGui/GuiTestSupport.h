// The GUI system on a render thread with the null device, working in a temporary folder whose
// "data" folder holds the test's GUI files: the data folders of the game and the renderer are
// "data" below the working folder, as in the game's own build folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "ZorGui/System.h"
#include "ZorRenderer/RenderTestSupport.h"
#include "tools/dds/DDSWriter.h"

namespace GuiTest
{
// An A8R8G8B8 DDS file of one level.
inline std::string SolidDDS(uint32_t width, uint32_t height)
{
    DDSTool::FileDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipCount = 1;
    std::vector<uint8_t> file;
    std::string error;
    const std::vector<std::vector<std::vector<uint8_t>>> faces{
        {std::vector<uint8_t>(size_t(width) * height * 4, 0x7F)}};
    EXPECT_TRUE(DDSTool::WriteFile(desc, faces, file, error)) << error;
    return std::string(file.begin(), file.end());
}

class GuiSystemFixture : public RenderTest::RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderTest::RenderThreadFixture::SetUp();
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        m_system = std::make_unique<ZorGui::System>(nullptr, m_thread.get());
        m_system->Init();
    }
    void TearDown() override
    {
        m_system.reset();
        Flush();
        std::filesystem::current_path(m_previousFolder);
        RenderTest::RenderThreadFixture::TearDown();
    }
    // A file below the data folder.
    void WriteData(const std::string& relative, const std::string& bytes)
    {
        TestSupport::WriteFile((m_folder.Path() / "data" / relative).string(), bytes);
    }

    TestSupport::CTempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::unique_ptr<ZorGui::System> m_system;
};
} // namespace GuiTest
