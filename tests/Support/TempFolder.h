// Test helpers: a temporary folder removed at the end of the test, small file writers, and a
// guard that points the data folder elsewhere for one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Common/System/FileSystem/DataProviderLocal.h"

namespace TestSupport
{
class CTempFolder
{
public:
    // The suffix tells apart several folders of one test.
    explicit CTempFolder(const std::string& suffix = "")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("vorlund_") + (info ? info->test_suite_name() : "") + "_" +
                           (info ? info->name() : "") + "_" + std::to_string(::getpid());
        if (!suffix.empty())
            name += "_" + suffix;
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return (m_path / relative).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points the data folder at folder while it lives.
class CDataFolderGuard
{
public:
    explicit CDataFolderGuard(const std::string& folder)
        : m_previous(Common::GetDataProvider().GetDataFolder())
    {
        Common::GetDataProvider().SetDataFolder(folder.c_str());
    }
    ~CDataFolderGuard() { Common::GetDataProvider().SetDataFolder(m_previous.c_str()); }
    CDataFolderGuard(const CDataFolderGuard&) = delete;
    CDataFolderGuard& operator=(const CDataFolderGuard&) = delete;

private:
    std::string m_previous;
};
} // namespace TestSupport
