/*
 * Checks the logger's file names, source prefixes, line output and behaviour with and without an
 * open file. The logger is a single shared instance, so an open file would outlast its test; the
 * fixture closes it after each one. Tests write through the logging calls and then read the file
 * back as lines, which shows both the text and where each line ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Common/Logger.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Common;

namespace
{
class LogFileTest : public ::testing::Test
{
protected:
    // Runs before m_folder is destroyed, so the log file inside it is closed by then. It also runs
    // when an ASSERT ends a test early.
    void TearDown() override { CLogger::GetInstance().CloseFile(); }
    std::vector<std::string> ReadLines(const std::string& path) const
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    TestSupport::CTempFolder m_folder;
};
} // namespace

TEST(Logger, FileNameCarriesTheStartTime)
{
    std::tm start{};
    // std::tm counts years from 1900 and months from 0, so month 0 has to appear as 01. The fields
    // are padded to two digits.
    start.tm_year = 2026 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 5;
    start.tm_hour = 7;
    start.tm_min = 3;
    start.tm_sec = 9;
    EXPECT_EQ(CLogger::MakeFileName(start), "Vorlund_2026_01_05_07_03_09.log");
}

TEST(Logger, PrefixNamesTheSourcePosition)
{
    // The expected number below is __LINE__ - 3, so the distance between this line and that one
    // must stay at three lines; anything inserted between them makes the test fail.
    const std::string prefix = LOG_POS;
    const std::string head = "\"tests/Common/LoggerTest.cpp\"(";
    ASSERT_EQ(prefix.substr(0, head.size()), head);
    const std::string line = std::to_string(__LINE__ - 3);
    EXPECT_EQ(prefix.substr(head.size()), line + "): ");
}

TEST_F(LogFileTest, LinesAreWrittenWholeAndFlushed)
{
    std::tm start{};
    // 126 years after 1900 is 2026. The month and the time stay 0 from the initialiser and give 01
    // and 00_00_00 in the name.
    start.tm_year = 126;
    start.tm_mday = 1;
    const std::string path = CLogger::GetInstance().OpenFileInFolder(m_folder.Path().string(), start);
    ASSERT_TRUE(CLogger::GetInstance().IsFileOpen());
    EXPECT_EQ(std::filesystem::path(path).filename(), "Vorlund_2026_01_01_00_00_00.log");

    LogMessage("\"Src/Game/Game.cpp\"(241): ", "Start %d", 42);
    LogFormat("plain %s", "text");
    // LogLine does not treat its text as a format, so the %d must come out unchanged.
    LogLine("as it is %d");
    // 2047 characters is the longest formatted text that passes whole. The 3000 characters below
    // are cut to the same length, and neither spills into an extra line.
    const std::string longest(2047, 'x');
    LogFormat("%s", longest.c_str());
    const std::string tooLong(3000, 'y');
    LogFormat("%s", tooLong.c_str());

    // Flushed after each line: readable before the file is closed.
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "\"Src/Game/Game.cpp\"(241): Start 42");
    EXPECT_EQ(lines[1], "plain text");
    EXPECT_EQ(lines[2], "as it is %d");
    EXPECT_EQ(lines[3], longest);
    EXPECT_EQ(lines[4], std::string(2047, 'y'));
}

TEST_F(LogFileTest, ClosedFileReceivesNothing)
{
    const std::string path = (m_folder.Path() / "closed.log").string();
    ASSERT_TRUE(CLogger::GetInstance().OpenFile(path));
    LogLine("kept");
    CLogger::GetInstance().CloseFile();
    // Created only after the file is closed, so it hears the second line but not the first.
    CLogCapture capture;
    LogLine("after close");
    EXPECT_EQ(ReadLines(path), std::vector<std::string>{"kept"});
    EXPECT_TRUE(capture.Contains("after close")); // still reaches standard error and listeners
}

TEST_F(LogFileTest, OpenFailureLeavesStreamClosed)
{
    // The folder named missing is not created beforehand, so opening a file inside it has to fail.
    EXPECT_FALSE(CLogger::GetInstance().OpenFile((m_folder.Path() / "missing" / "x.log").string()));
    EXPECT_FALSE(CLogger::GetInstance().IsFileOpen());
    LogLine("to standard error only");
}

TEST_F(LogFileTest, TwoThreadsNeverMixALine)
{
    const std::string path = (m_folder.Path() / "threads.log").string();
    ASSERT_TRUE(CLogger::GetInstance().OpenFile(path));
    constexpr int kLines = 400;
    // The lambda needs no capture: kLines is a compile-time constant whose value is read directly.
    auto writer = [](char letter)
    {
        const std::string body(300, letter);
        for (int i = 0; i < kLines; ++i)
            LogMessage("\"t\"(1): ", "%c%d:%s", letter, i, body.c_str());
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    // Both writers must have finished before the file is closed and read, or lines could be lost.
    a.join();
    b.join();
    CLogger::GetInstance().CloseFile();
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), size_t(2 * kLines));
    // One counter for each letter. The two threads may alternate in any way, but the numbers of
    // one thread must appear in order without gaps.
    int counts[2] = {0, 0};
    for (const std::string& line : lines)
    {
        ASSERT_GE(line.size(), 8u);
        // The prefix "t"(1): with its quotes and closing space is 8 characters long, so index 8
        // holds the letter. The check after this also keeps the index into counts at 0 or 1.
        const char letter = line[8];
        ASSERT_TRUE(letter == 'a' || letter == 'b') << line;
        const std::string expected = "\"t\"(1): " + std::string(1, letter) +
                                     std::to_string(counts[letter - 'a']++) + ":" + std::string(300, letter);
        ASSERT_EQ(line, expected);
    }
}
