/*
 * Checks CComputerInfo in two ways: the decoding functions get fixed inputs and exact expected
 * results, while the functions that probe the running machine are held to relations that do not
 * depend on which processor it has. Topology is tested both ways, because GetProcessorTopology can
 * be pointed at a root folder: SystemTree writes a small Linux-style description there, and a
 * later test lets it read the real one. The survey test compares captured log lines with this
 * thread's affinity mask, so it must read that mask before the survey starts.
 */
#include <gtest/gtest.h>

#include <sched.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Common/System/ComputerInfo.h"
#include "Support/LogCapture.h"

using namespace Common;

namespace fs = std::filesystem;

TEST(CComputerInfo, RoundProcessorClockToMarketingSteps)
{
    // The rows fit rounding to the nearest of 0, 20, 33, 50, 60, 66, 80, 90 and 100 within each
    // hundred, with a tie going up. 3041 is 8 from 3033 and 9 from 3050, so it goes down, while
    // 3042 goes up; 2010 lies midway between 2000 and 2020 and gives 2020.
    const struct
    {
        uint32_t measured;
        uint32_t rounded;
    } cases[] = {
        {1998, 2000}, {1466, 1466}, {2010, 2020}, {2094, 2090}, {2999, 3000}, {3033, 3033},
        {3040, 3033}, {3092, 3090}, {3096, 3100}, {3000, 3000}, {3009, 3000}, {3041, 3033},
        {3042, 3050}, {3054, 3050}, {3055, 3060}, {3063, 3066}, {3073, 3080}, {3085, 3090},
        {0, 0},       {95, 100},    {26, 20},     {27, 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CComputerInfo::RoundProcessorClock(c.measured), c.rounded) << c.measured;
}

TEST(CComputerInfo, SignatureAndIntelFamilyTable)
{
    ProcessorInfo info;
    // From the low end the nibbles are 5 (the stepping, not checked), A, 6, 3 and 9, then eight
    // bits of FF. Neighbouring fields differ, so a wrong shift or mask shows up. The model stays a
    // plain A and is not joined with the extended model into 9A.
    CComputerInfo::DecodeSignature(0x0FF936A5u,
                                   info); // ext family FF, ext model 9, type 3, family 6, model A
    EXPECT_EQ(info.extendedFamily, 0xFFu);
    EXPECT_EQ(info.extendedModel, 9u);
    EXPECT_EQ(info.type, 3u);
    EXPECT_EQ(info.family, 6u);
    EXPECT_EQ(info.model, 0xAu);

    // Type 1 selects an OverDrive name just for certain models: family 5 model 4 has one, model 3
    // falls back to the plain Pentium name. In family 15 a nonzero extended family decides before
    // the model does, so model 0 is a Pentium 4 with extended family 0 and an Itanium II with 1.
    const struct
    {
        uint32_t type, family, model, extendedFamily;
        const char* name;
    } cases[] = {
        {0, 4, 4, 0, "486(TM) SL processor"},
        {0, 4, 7, 0, "Write-Back Enhanced DX2(TM) processor"},
        {0, 4, 8, 0, "DX4(TM) processor"},
        {1, 4, 8, 0, "DX4(TM) OverDrive(R) processor"},
        {0, 4, 1, 0, "Unknown processor"},
        {0, 5, 2, 0, "Pentium(R) processor"},
        {1, 5, 4, 0, "Pentium(R) OverDrive(R) processor"},
        {1, 5, 3, 0, "Pentium(R) processor"},
        {0, 6, 1, 0, "Pentium(R) Pro processor"},
        {0, 6, 3, 0, "Pentium(R) II processor"},
        {1, 6, 3, 0, "Pentium(R) II OverDrive(R) processor"},
        {1, 6, 5, 0, "Pentium(R) II processor"},
        {0, 6, 6, 0, "Celeron(TM) processor"},
        {0, 6, 8, 0, "Pentium(R) III processor"},
        {0, 6, 10, 0, "Pentium(R) III Xeon processor"},
        {0, 6, 14, 0, "Unknown processor"},
        {0, 15, 0, 0, "Pentium(R) 4 processor"},
        {0, 15, 2, 0, "Unknown processor"},
        {0, 15, 0, 1, "Itanium(R) II"},
        {0, 15, 3, 7, "Itanium(R) II"},
        {0, 7, 0, 0, "Unknown processor"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CComputerInfo::IntelProcessorName(c.type, c.family, c.model, c.extendedFamily), c.name)
            << c.family << "/" << c.model << "/" << c.type;
}

TEST(CComputerInfo, ParsesLinuxProcessorLists)
{
    // A list is taken whole or not at all: in "0-2,x" the good range is dropped together with the
    // bad entry. Callers therefore see an empty result both for an empty text and for a malformed
    // one.
    const struct
    {
        const char* text;
        std::vector<int> processors;
    } cases[] = {
        {"0-3,5,7-8\n", {0, 1, 2, 3, 5, 7, 8}},
        {"4", {4}},
        {" 0 - 1 ", {}}, // blanks inside a range are not Linux's form
        {"", {}},
        {"3-1", {}},
        {"a-b", {}},
        {"0-2,x", {}},
        {"0-99999", {}}, // past the largest processor number: refused, never allocated
        {"0-8192", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CComputerInfo::ParseProcessorList(c.text), c.processors) << '"' << c.text << '"';
    // Processor numbers end at 8191, so this range is the longest one accepted.
    EXPECT_EQ(CComputerInfo::ParseProcessorList("0-8191").size(), 8192u);
    // The two ranges give 8001 + 191 = 8192 entries, which is still the limit; the repeated 5
    // would be entry 8193, and the whole list is refused although each number in it is valid.
    EXPECT_EQ(CComputerInfo::ParseProcessorList("0-8000,8001-8191,5").size(),
              0u); // more entries than processors
}

namespace
{
// A small /sys/devices/system tree written into a temporary folder.
class SystemTree
{
public:
    // The process id keeps test processes that run at the same time apart, and the removal clears
    // what an earlier process with the same id may have left. Two trees alive in one process would
    // share the folder, so a test holds one at a time.
    SystemTree() : m_root(fs::temp_directory_path() / ("vorlund_cpu_" + std::to_string(getpid())))
    {
        fs::remove_all(m_root);
    }
    ~SystemTree() { fs::remove_all(m_root); }

    // Parent folders are made on demand, so files can be written in any order. The stream is a
    // temporary that closes at the end of its statement, which puts the text on disk before the
    // next call reads the tree.
    void Write(const std::string& relative, const std::string& text)
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // The sibling list names the threads of the core, n itself included, so threads of one core
    // must be given the same text.
    void Processor(int n, const std::string& package, const std::string& siblings)
    {
        const std::string folder = "cpu/cpu" + std::to_string(n) + "/";
        Write(folder + "topology/physical_package_id", package + "\n");
        Write(folder + "topology/core_cpus_list", siblings + "\n");
    }
    // A cache shared by several processors is described once under each of them with the same
    // shared list; the index merely numbers the descriptions of one processor.
    void Cache(int n, int index, const std::string& level, const std::string& type, const std::string& shared)
    {
        const std::string folder =
            "cpu/cpu" + std::to_string(n) + "/cache/index" + std::to_string(index) + "/";
        Write(folder + "level", level + "\n");
        Write(folder + "type", type + "\n");
        Write(folder + "shared_cpu_list", shared + "\n");
    }
    std::string Root() const { return m_root.string(); }

private:
    fs::path m_root;
};
} // namespace

TEST(CComputerInfo, TopologyFromLinuxProcessorDescription)
{
    SystemTree tree;
    // Two packages; package 0 has two cores of two threads, package 1 one core of one thread;
    // cpu5 is offline.
    tree.Processor(0, "0", "0-1");
    tree.Processor(1, "0", "0-1");
    tree.Processor(2, "0", "2-3");
    tree.Processor(3, "0", "2-3");
    tree.Processor(4, "1", "4");
    tree.Processor(5, "1", "5");
    // cpu5 has a full topology description, so this file alone keeps it out of the counts;
    // otherwise there would be 4 cores and 6 logical processors.
    tree.Write("cpu/cpu5/online", "0\n");
    tree.Write("cpu/online", "0-4\n"); // not a processor folder
    for (int n : {0, 1, 2, 3})
    {
        const std::string core = n < 2 ? "0-1" : "2-3";
        tree.Cache(n, 0, "1", "Data", core);
        tree.Cache(n, 1, "1", "Instruction", core);
        tree.Cache(n, 2, "2", "Unified", core);
        tree.Cache(n, 3, "3", "Unified", "0-3");
    }
    tree.Cache(4, 0, "2", "Unified", "4");
    tree.Write("node/node0/cpulist", "0-3\n");
    tree.Write("node/node1/cpulist", "4\n");
    // Another entry beside the node folders that must not be counted as a node.
    tree.Write("node/possible", "0-1\n");

    ProcessorTopology topology;
    ASSERT_TRUE(CComputerInfo::GetProcessorTopology(topology, tree.Root()));
    EXPECT_EQ(topology.packages, 2);
    EXPECT_EQ(topology.cores, 3);
    EXPECT_EQ(topology.logicalProcessors, 5);
    EXPECT_EQ(topology.numaNodes, 2);
    // Shared caches count once. Level 1 has eight descriptions, data and instruction for four
    // processors, which make 2 caches for each of two cores. Level 2 has five descriptions for 3
    // caches, and level 3 has four for the single cache of 0-3.
    EXPECT_EQ(topology.level1Caches, 4);
    EXPECT_EQ(topology.level2Caches, 3);
    EXPECT_EQ(topology.level3Caches, 1);
    ASSERT_EQ(topology.coreMasks.Count(), 3);
    // Bit n stands for processor n: processors 0 and 1 give 1 + 2 = 3, processors 2 and 3 give 4 +
    // 8 = 0xC, and processor 4 gives 0x10.
    EXPECT_EQ(topology.coreMasks.GetAt(0), 0x3u);
    EXPECT_EQ(topology.coreMasks.GetAt(1), 0xCu);
    EXPECT_EQ(topology.coreMasks.GetAt(2), 0x10u);

    // No description at all: false and a cleared record.
    EXPECT_FALSE(CComputerInfo::GetProcessorTopology(topology, tree.Root() + "/missing"));
    // The record still held the counts of the first call, so these zeros show that a failing call
    // clears it.
    EXPECT_EQ(topology.cores, 0);
    EXPECT_EQ(topology.logicalProcessors, 0);
    EXPECT_EQ(topology.coreMasks.Count(), 0);
}

TEST(CComputerInfo, TopologyWithoutSiblingListsCountsEachProcessorAsACore)
{
    SystemTree tree;
    // Three ways to lack a usable core_cpus_list: cpu0 has just a folder, cpu1 has the list under
    // the other name thread_siblings_list, and cpu2 has text that does not parse. Each one becomes
    // a core of its own.
    tree.Write("cpu/cpu0/uevent", "");
    tree.Write("cpu/cpu1/topology/thread_siblings_list", "1\n");
    tree.Write("cpu/cpu2/topology/core_cpus_list", "garbage\n");
    ProcessorTopology topology;
    ASSERT_TRUE(CComputerInfo::GetProcessorTopology(topology, tree.Root()));
    EXPECT_EQ(topology.cores, 3);
    EXPECT_EQ(topology.logicalProcessors, 3);
    // With no package id and no node folder, the package and node counts fall back to 1; the cache
    // counts have no such fallback and stay 0.
    EXPECT_EQ(topology.packages, 1);
    EXPECT_EQ(topology.numaNodes, 1);
    EXPECT_EQ(topology.level1Caches + topology.level2Caches + topology.level3Caches, 0);
}

TEST(CComputerInfo, ThisMachineIsProbedWithoutFailing)
{
    const ProcessorInfo& info = CComputerInfo::GetProcessorInfo();
    const std::string vendor = info.vendor;
    // A CPUID vendor string has exactly 12 characters; an empty one is accepted for processors
    // that do not supply it.
    EXPECT_TRUE(vendor.empty() || vendor.size() == 12) << vendor;
    if (vendor == "GenuineIntel" || vendor == "AuthenticAMD")
    {
        EXPECT_GT(std::strlen(info.name), 0u);
    }
    EXPECT_EQ(info.counterFrequency, 1000000000u);
    // Rounding the stored clock again must change nothing, which shows that the record holds the
    // rounded value. A clock of 0, meaning unknown, passes too.
    EXPECT_EQ(CComputerInfo::RoundProcessorClock(info.clockMhz), info.clockMhz);
    if (info.clockMhz > 0)
    {
        // The cycle time is in seconds: 2000 MHz gives 1 / (2000 * 1e6) = 5e-10. The check above
        // avoids dividing by an unknown clock of 0.
        EXPECT_DOUBLE_EQ(info.cycleTime, 1.0 / (double(info.clockMhz) * 1e6));
    }
    // Init runs once: the record stays as it is.
    const uint64_t start = info.startTicks;
    CComputerInfo::Init();
    EXPECT_EQ(CComputerInfo::GetProcessorInfo().startTicks, start);

    ProcessorTopology topology;
    // Without this folder there is no topology to read, so the test asks for none.
    if (fs::exists("/sys/devices/system/cpu"))
    {
        ASSERT_TRUE(CComputerInfo::GetProcessorTopology(topology));
        EXPECT_GE(topology.logicalProcessors, topology.cores);
        EXPECT_GE(topology.cores, 1);
    }
}

TEST(CComputerInfo, HyperThreadingSurveyLogsAndRestoresAffinity)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);

    CLogCapture log;
    const bool detected = CComputerInfo::DetectHyperThreading();
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    if (!CComputerInfo::IsHyperThreadingCapable())
    {
        EXPECT_EQ(lines, std::vector<std::string>{"Hyper-Threading Technology is not available"});
        EXPECT_FALSE(detected);
    }
    else
    {
        EXPECT_EQ(lines[0], "Hyper-Threading Technology is available");
        ASSERT_GE(lines.size(), 2u);
        // rfind with position 0 matches at the start of the line alone, which makes it a prefix
        // test.
        EXPECT_EQ(lines[1].rfind("Logical Processors Per Package: ", 0), 0u) << lines[1];
    }

    // The survey itself, on whatever processors this process may use.
    log.Clear();
    // With two logical processors per package the lowest APIC ID bit is the logical number and the
    // rest the physical one: APIC ID 5 must be logged as PHY ID 2 and LOG ID 1.
    CComputerInfo::SurveyLogicalIds(2);
    int surveyed = 0;
    // The survey is expected to log one line for each processor this thread was allowed to use,
    // counted here over numbers 0 to 63.
    for (int p = 0; p < 64; ++p)
        surveyed += CPU_ISSET(p, &before) ? 1 : 0;
    int affinityLines = 0;
    bool sawFirst = false;
    for (const std::string& line : log.Lines())
    {
        if (line.rfind("OS Affinity ID: 0x", 0) != 0)
            continue;
        ++affinityLines;
        int apic = -1, physical = -1, logical = -1;
        unsigned long long mask = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "OS Affinity ID: 0x%llx, APIC ID: %d PHY ID: %d, LOG ID: %d",
                              &mask, &apic, &physical, &logical),
                  4)
            << line;
        EXPECT_EQ(physical, apic >> 1) << line;
        EXPECT_EQ(logical, apic & 1) << line;
        // Mask 1 is processor 0, written with eight hexadecimal digits; its line must appear
        // exactly when the saved mask contains that processor.
        sawFirst = sawFirst || line.rfind("OS Affinity ID: 0x00000001, ", 0) == 0;
    }
    EXPECT_EQ(affinityLines, surveyed);
    EXPECT_EQ(sawFirst, CPU_ISSET(0, &before) != 0);

    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof(after), &after), 0);
    // A survey that left the thread bound to one processor would also slow or distort whatever
    // runs after it.
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

// The probe agrees with what Linux read of the same processor.
TEST(CComputerInfo, CarrylessMultiplyAsLinuxReportsIt)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    bool described = false;
    bool listed = false;
    while (std::getline(cpuinfo, line))
    {
        if (line.rfind("flags", 0) != 0)
            continue;
        described = true;
        // The added blanks let the name match as a whole word even at the end of the line. The
        // first flags line is enough, so the loop stops there.
        listed = (" " + line + " ").find(" pclmulqdq ") != std::string::npos;
        break;
    }
    if (!described)
        GTEST_SKIP() << "no processor flags in /proc/cpuinfo";
    EXPECT_EQ(CComputerInfo::HasCarrylessMultiply(), listed);
}
