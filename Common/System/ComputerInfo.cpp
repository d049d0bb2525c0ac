// CComputerInfo on x86-64 Linux: CPUID and the time-stamp counter through the compiler's
// intrinsics, affinity through sched_setaffinity, the topology from /sys/devices/system.
#include "Common/System/ComputerInfo.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Defined as 0 or 1 in both branches, so Probe can also test it in an ordinary if.
#define VORLUND_HAS_CPUID 1
#else
#define VORLUND_HAS_CPUID 0
#endif

#include "Common/Clock.h"
#include "Common/Logger.h"

namespace Common
{
namespace
{
namespace fs = std::filesystem;

// ParseProcessorList holds both the highest number and the total count of a list to this limit.
constexpr int kMaxProcessors = 8192; // Linux's own upper bound of processor numbers
// Also bounds the survey in SurveyLogicalIds, whose log line shifts a 64-bit one by the processor
// number; a shift of 64 or more is undefined.
constexpr int kMaskBits = 64;        // processors a core mask can name

struct Registers
{
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Does not check that the processor has the leaf, so callers ask HighestLeaf first. Without CPUID
// the registers stay zero.
Registers Cpuid(uint32_t leaf)
{
    Registers r;
#if VORLUND_HAS_CPUID
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
#endif
    return r;
}

// Base 0 asks for the basic leaves, base 0x80000000 for the extended ones. A result of 0 fails the
// callers' comparisons, so they fall back to their defaults.
uint32_t HighestLeaf(uint32_t base)
{
#if VORLUND_HAS_CPUID
    return __get_cpuid_max(base, nullptr);
#else
    (void)base;
    return 0;
#endif
}

// Leaf 1, or zeros on a processor without it.
Registers Leaf1()
{
    return HighestLeaf(0) >= 1 ? Cpuid(1) : Registers();
}

// The time-stamp counter between two serialising CPUID calls.
uint64_t ReadCounterSerialised()
{
#if VORLUND_HAS_CPUID
    // The results are thrown away; CPUID is run because it serialises. The first call lets earlier
    // instructions finish before the counter is read, the second keeps later ones from starting
    // before the read is done.
    Cpuid(0);
    const uint64_t counter = __rdtsc();
    Cpuid(0);
    return counter;
#else
    return 0;
#endif
}

void CopyRegister(char* out, uint32_t value)
{
    std::memcpy(out, &value, 4);
}

// A file that does not open gives nullopt, an empty one an empty string. Callers rely on the
// difference: IsOnline takes a missing file as online.
std::optional<std::string> ReadText(const fs::path& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Files under /sys end in a line break, which would spoil the comparisons and set keys built from
// them.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Numbers n of the entries named prefix + n in folder, ascending.
std::vector<int> NumberedEntries(const fs::path& folder, const std::string& prefix)
{
    // Directory order is unspecified; the set sorts the numbers.
    std::set<int> numbers;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop just
    // ends with what it has gathered.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        // With prefix "cpu", "cpu12" gives 12 while "cpuidle" is skipped, as "idle" is not a
        // number. Five digits at most keep std::stoi within range.
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        numbers.insert(std::stoi(digits));
    }
    return {numbers.begin(), numbers.end()};
}

// Turns a sibling list into a set key: processors 0 and 4 give "0,4,".
std::string JoinList(const std::vector<int>& numbers)
{
    std::string text;
    for (int n : numbers)
        text += std::to_string(n) + ",";
    return text;
}

// Processors from 64 up have no bit and are left out, so a core made up only of such processors
// gets mask 0.
uint64_t MaskOf(const std::vector<int>& processors)
{
    uint64_t mask = 0;
    for (int p : processors)
        if (p < kMaskBits)
            mask |= uint64_t(1) << p;
    return mask;
}

// Linux gives no "online" file to a processor that cannot be switched off, so a missing file
// counts as online.
bool IsOnline(const fs::path& processorFolder)
{
    const std::optional<std::string> online = ReadText(processorFolder / "online");
    return !online || Trim(*online) != "0";
}

// The processors the system has online, from Linux's list, else all configured ones.
cpu_set_t SystemProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const std::optional<std::string> online = ReadText("/sys/devices/system/cpu/online");
    std::vector<int> processors = online ? CComputerInfo::ParseProcessorList(*online) : std::vector<int>();
    // Reached when the list is missing or malformed. If sysconf fails with -1, the loop adds
    // nothing and the set stays empty.
    if (processors.empty())
        for (long p = 0; p < sysconf(_SC_NPROCESSORS_CONF) && p < CPU_SETSIZE; ++p)
            processors.push_back(int(p));
    for (int p : processors)
        if (p < CPU_SETSIZE)
            CPU_SET(p, &set);
    return set;
}

// Counts one cache per distinct level, type and sharing set of processors.
void CountCaches(const fs::path& processorFolder, std::set<std::string>& seen, ProcessorTopology& topology)
{
    const fs::path cacheFolder = processorFolder / "cache";
    for (int index : NumberedEntries(cacheFolder, "index"))
    {
        const fs::path folder = cacheFolder / ("index" + std::to_string(index));
        const std::string level = Trim(ReadText(folder / "level").value_or(""));
        // Two threads of one core both report "1/Data/0,4" for their data cache, so it is counted
        // once. Without a sharing list the index takes its place, which still keeps different
        // indexes of one processor apart.
        const std::string key = level + "/" + Trim(ReadText(folder / "type").value_or("")) + "/" +
                                Trim(ReadText(folder / "shared_cpu_list").value_or(std::to_string(index)));
        // The caller passes the same set for all processors; a key already in it is a cache
        // counted through another processor.
        if (!seen.insert(key).second)
            continue;
        // The type is part of the key, so the data and instruction caches of a core count as two
        // level 1 caches.
        if (level == "1")
            ++topology.level1Caches;
        else if (level == "2")
            ++topology.level2Caches;
        else if (level == "3")
            ++topology.level3Caches;
    }
}

void ClearTopology(ProcessorTopology& topology)
{
    topology.packages = topology.cores = topology.logicalProcessors = topology.numaNodes = 0;
    topology.level1Caches = topology.level2Caches = topology.level3Caches = 0;
    topology.coreMasks.Reset(0);
}
} // namespace

// The one record of the process, built on first use. Probe fills it through this reference and
// GetProcessorInfo hands it out as const.
ProcessorInfo& CComputerInfo::Record()
{
    static ProcessorInfo s_info;
    return s_info;
}

void CComputerInfo::Init()
{
    static std::once_flag s_once;
    // Callers on other threads wait here until the first has finished Probe, which takes at least
    // kMeasureMs. Probe must not call anything that leads back to Init, such as
    // IsHyperThreadingCapable, because re-entering the same once flag would deadlock.
    std::call_once(s_once, [] { Probe(Record()); });
}

const ProcessorInfo& CComputerInfo::GetProcessorInfo()
{
    Init();
    return Record();
}

void CComputerInfo::Probe(ProcessorInfo& info)
{
    // Taken before the decoding, so that the time spent on it counts towards the measuring window
    // and MeasureClock sleeps only for the rest.
    info.startCounter = ReadCounterSerialised();
    info.startTicks = GetTimeMs();

    const Registers leaf0 = Cpuid(0);
    // The vendor text lies in the order EBX, EDX, ECX: "Genu", "ineI" and "ntel" make
    // "GenuineIntel".
    CopyRegister(info.vendor, leaf0.ebx);
    CopyRegister(info.vendor + 4, leaf0.edx);
    CopyRegister(info.vendor + 8, leaf0.ecx);
    info.vendor[12] = '\0';
    if (!VORLUND_HAS_CPUID)
        info.vendor[0] = '\0';

    const Registers leaf1 = Leaf1();
    // Only two vendors are decoded. For another one the name stays empty and the features and
    // signature fields stay 0, but the clock is still measured.
    if (std::strcmp(info.vendor, "GenuineIntel") == 0)
    {
        info.features = leaf1.edx;
        DecodeSignature(leaf1.eax, info);
        // Copies at most 48 characters, so the last byte of the zero-initialised name remains its
        // terminator.
        std::strncpy(info.name, IntelProcessorName(info.type, info.family, info.model, info.extendedFamily),
                     sizeof(info.name) - 1);
    }
    else if (std::strcmp(info.vendor, "AuthenticAMD") == 0)
    {
        const uint32_t highest = HighestLeaf(0x80000000u);
        info.features = highest >= 0x80000001u ? Cpuid(0x80000001u).edx : leaf1.edx;
        // Each of the three leaves holds 16 characters of the name, 48 in all; the last one writes
        // bytes 32 to 47. Without these leaves the name stays empty.
        if (highest >= 0x80000004u)
            for (uint32_t i = 0; i < 3; ++i)
            {
                const Registers r = Cpuid(0x80000002u + i);
                char* out = info.name + i * 16;
                CopyRegister(out, r.eax);
                CopyRegister(out + 4, r.ebx);
                CopyRegister(out + 8, r.ecx);
                CopyRegister(out + 12, r.edx);
            }
        info.name[48] = '\0';
        DecodeSignature(leaf1.eax, info);
    }

    // The monotonic clock counts nanoseconds.
    info.counterFrequency = 1000000000u;
    MeasureClock(info);
}

void CComputerInfo::MeasureClock(ProcessorInfo& info)
{
    uint64_t elapsed = GetTimeMs() - info.startTicks;
    // Loops because the millisecond clock may still read short after a sleep. On leaving, elapsed
    // is at least kMeasureMs, so the division below never has a zero divisor.
    while (elapsed < kMeasureMs)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(kMeasureMs - elapsed));
        elapsed = GetTimeMs() - info.startTicks;
    }
    const uint64_t counter = ReadCounterSerialised();
    // Ticks per microsecond are megahertz: 1,500,000,000 ticks in 500 ms, divided by 500 * 1000,
    // give 3000.
    const uint64_t mhz = (counter - info.startCounter) / (elapsed * 1000);
    info.clockMhz = RoundProcessorClock(uint32_t(mhz > 0xFFFFFFFFu ? 0xFFFFFFFFu : mhz));
    // Without a time-stamp counter both readings are 0 and so is the clock; the test avoids
    // dividing by it.
    info.cycleTime = info.clockMhz ? 1.0 / (double(info.clockMhz) * 1e6) : 0.0;
}

// Stores the raw bit fields without merging the extended parts into the base ones. For 0x000306A9
// that is type 0, family 6, model 10, extended model 3 and extended family 0.
void CComputerInfo::DecodeSignature(uint32_t eax, ProcessorInfo& info)
{
    info.type = (eax >> 12) & 0x3;
    info.model = (eax >> 4) & 0xF;
    info.family = (eax >> 8) & 0xF;
    info.extendedModel = (eax >> 16) & 0xF;
    info.extendedFamily = (eax >> 20) & 0xFF;
}

// Returns string literals, which the caller must not free. A model not listed under its family
// breaks out of the switch to the common "Unknown processor".
const char* CComputerInfo::IntelProcessorName(uint32_t type, uint32_t family, uint32_t model,
                                              uint32_t extendedFamily)
{
    // Changes the name only for family 4 model 8, family 5 models 1, 2 and 4, and family 6 model
    // 3.
    const bool overDrive = type == 1;
    switch (family)
    {
    case 4:
        if (model == 4)
            return "486(TM) SL processor";
        if (model == 7)
            return "Write-Back Enhanced DX2(TM) processor";
        if (model == 8)
            return overDrive ? "DX4(TM) OverDrive(R) processor" : "DX4(TM) processor";
        break;
    case 5:
        if (model == 1 || model == 2 || model == 4)
            return overDrive ? "Pentium(R) OverDrive(R) processor" : "Pentium(R) processor";
        if (model == 3)
            return "Pentium(R) processor";
        break;
    case 6:
        if (model == 1)
            return "Pentium(R) Pro processor";
        if (model == 3)
            return overDrive ? "Pentium(R) II OverDrive(R) processor" : "Pentium(R) II processor";
        if (model == 5)
            return "Pentium(R) II processor";
        if (model == 6)
            return "Celeron(TM) processor";
        if (model == 7 || model == 8)
            return "Pentium(R) III processor";
        if (model == 10)
            return "Pentium(R) III Xeon processor";
        break;
    case 15:
        if (extendedFamily != 0)
            return "Itanium(R) II";
        if (model == 0)
            return "Pentium(R) 4 processor";
        break;
    default:
        break;
    }
    return "Unknown processor";
}

uint32_t CComputerInfo::RoundProcessorClock(uint32_t mhz)
{
    static constexpr uint32_t kSteps[] = {0, 20, 33, 50, 60, 66, 80, 90, 100};
    // Only the last two digits are rounded. For 2793 the rest 93 lies between 90 and 100 and is
    // nearer to 90, giving 2790; for 2995 the distances are equal, giving 3000.
    const uint32_t r = mhz % 100;
    size_t upper = 1;
    // Needs no bounds check: the rest is at most 99 and the last step is 100, so the loop stops
    // there at the latest.
    while (kSteps[upper] <= r)
        ++upper;
    const uint32_t lowerStep = kSteps[upper - 1];
    const uint32_t upperStep = kSteps[upper];
    if (r - lowerStep < upperStep - r)
        return mhz - r + lowerStep;
    return mhz - r + upperStep;
}

bool CComputerInfo::IsHyperThreadingCapable()
{
    // May run the whole probe, with its wait, when the record is not filled yet.
    const ProcessorInfo& info = GetProcessorInfo();
    return std::strcmp(info.vendor, "GenuineIntel") == 0 && (Leaf1().edx & (1u << 28)) != 0;
}

bool CComputerInfo::HasCarrylessMultiply()
{
    return (Leaf1().ecx & (1u << 1)) != 0;
}

int CComputerInfo::GetLogicalProcessorsPerPackage()
{
    // Is 0 on a processor without leaf 1, which DetectHyperThreading treats like 1.
    const int count = int((Leaf1().ebx >> 16) & 0xFF);
    LogMessage(LOG_POS, "Logical Processors Per Package: %d", count);
    return count;
}

bool CComputerInfo::DetectHyperThreading()
{
    if (!IsHyperThreadingCapable())
    {
        LogMessage(LOG_POS, "Hyper-Threading Technology is not available");
        return false;
    }
    LogMessage(LOG_POS, "Hyper-Threading Technology is available");
    const int logicalPerPackage = GetLogicalProcessorsPerPackage();
    // A package with a single logical processor cannot hold siblings, so the thread is not moved
    // around for a survey.
    if (logicalPerPackage <= 1)
        return false;
    return SurveyLogicalIds(logicalPerPackage);
}

bool CComputerInfo::SurveyLogicalIds(int logicalPerPackage)
{
    // Finds the number of low APIC id bits that tell apart the logical processors of a package,
    // rounding the count up to a power of two: 2 gives shift 1 and mask 0xFE, 6 gives shift 3 and
    // mask 0xF8.
    int shift = 0;
    for (int reach = 1; reach < logicalPerPackage; reach <<= 1)
        ++shift;
    const uint32_t physicalMask = (0xFFu << shift) & 0xFFu;

    // Linux pins threads, not processes: this thread stands for the process, which has no
    // other threads yet while the probe runs.
    cpu_set_t process;
    // The mask read here serves twice: it names the processors to visit and is put back at the
    // end. On failure nothing has been changed yet.
    if (sched_getaffinity(0, sizeof(process), &process) != 0)
    {
        LogMessage(LOG_POS, "Set Affinity Mask Error Code: %d", errno);
        return false;
    }
    cpu_set_t system = SystemProcessors();
    // Only noted in the log; the survey goes on with the processors this thread may use.
    if (!CPU_EQUAL(&process, &system))
        LogMessage(LOG_POS, "This process can not utilize all processors");

    const bool capable = IsHyperThreadingCapable();
    bool active = false;
    for (int processor = 0; processor < kMaskBits && processor < CPU_SETSIZE; ++processor)
    {
        if (!CPU_ISSET(processor, &process))
            continue;
        cpu_set_t single;
        CPU_ZERO(&single);
        CPU_SET(processor, &single);
        // A processor that cannot be pinned is logged and skipped; the others are still surveyed.
        if (sched_setaffinity(0, sizeof(single), &single) != 0)
        {
            LogMessage(LOG_POS, "Set Affinity Mask Error Code: %d", errno);
            continue;
        }
        sched_yield();
        // CPUID answers for the processor it runs on, so leaf 1 must be read again after each
        // pinning; a value kept from before would repeat one APIC id.
        const uint32_t apicId = capable ? (Leaf1().ebx >> 24) & 0xFF : 255;
        // Keeps the bits below the shift. With two logical processors per package, APIC id 5
        // splits into physical id 2 and logical id 1, id 4 into 2 and 0.
        const uint32_t logicalId = apicId & ~physicalMask & 0xFF;
        LogMessage(LOG_POS, "OS Affinity ID: 0x%.8llx, APIC ID: %d PHY ID: %d, LOG ID: %d",
                   static_cast<unsigned long long>(uint64_t(1) << processor), int(apicId),
                   int(apicId >> shift), int(logicalId));
        // One nonzero id settles the answer, but the loop runs on so that the log covers the
        // remaining processors.
        if (logicalId != 0)
            active = true;
    }
    // Gives the thread its original mask back; without this it would stay pinned to the last
    // processor visited.
    sched_setaffinity(0, sizeof(process), &process);
    return active;
}

std::vector<int> CComputerInfo::ParseProcessorList(const std::string& text)
{
    std::vector<int> processors;
    std::stringstream stream(Trim(text));
    std::string range;
    while (std::getline(stream, range, ','))
    {
        range = Trim(range);
        const size_t dash = range.find('-');
        const std::string first = range.substr(0, dash);
        // A part without a dash is a range of one. "0-3,8" gives 0, 1, 2, 3, 8.
        const std::string last = dash == std::string::npos ? first : range.substr(dash + 1);
        // Refuses the empty half of "3-" or "-3" and the second dash of "1-2-3"; five digits at
        // most keep std::stoi from throwing.
        const auto isNumber = [](const std::string& s)
        { return !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos; };
        // One bad part discards the whole list, so callers see an empty result and use their
        // fallback rather than half a list.
        if (!isNumber(first) || !isNumber(last))
            return {};
        const int from = std::stoi(first);
        const int to = std::stoi(last);
        // The order matters: once from <= to holds, the count is positive. The running total stops
        // repeated ranges such as "0-8191,0-8191" from growing the result without limit.
        if (from > to || to >= kMaxProcessors ||
            processors.size() + size_t(to - from + 1) > size_t(kMaxProcessors))
            return {};
        for (int p = from; p <= to; ++p)
            processors.push_back(p);
    }
    return processors;
}

bool CComputerInfo::GetProcessorTopology(ProcessorTopology& topology, const std::string& systemFolder)
{
    // Cleared before the early return, so a failed call leaves no counts from an earlier one.
    ClearTopology(topology);
    const fs::path cpuFolder = fs::path(systemFolder) / "cpu";
    std::vector<int> processors;
    for (int processor : NumberedEntries(cpuFolder, "cpu"))
        if (IsOnline(cpuFolder / ("cpu" + std::to_string(processor))))
            processors.push_back(processor);
    if (processors.empty())
        return false;

    // Each processor adds at most one mask below, so their number is an upper bound for the cores.
    topology.coreMasks.Reset(int(processors.size()));
    std::set<std::string> packages, cores, caches;
    for (int processor : processors)
    {
        const fs::path folder = cpuFolder / ("cpu" + std::to_string(processor));
        // Packages are counted as distinct ids. Processors without an id all fall into package
        // "0".
        packages.insert(Trim(ReadText(folder / "topology" / "physical_package_id").value_or("0")));
        // Newer kernels name the list core_cpus_list, older ones thread_siblings_list.
        std::optional<std::string> siblingText = ReadText(folder / "topology" / "core_cpus_list");
        if (!siblingText)
            siblingText = ReadText(folder / "topology" / "thread_siblings_list");
        std::vector<int> siblings = siblingText ? ParseProcessorList(*siblingText) : std::vector<int>();
        // Without a usable list the processor counts as a core of its own.
        if (siblings.empty())
            siblings.push_back(processor);
        // Siblings report the same list, so only the first one met adds the core. If processors 0
        // and 4 both list "0,4", the first adds mask 0x11 and two logical processors, the second
        // nothing.
        if (cores.insert(JoinList(siblings)).second)
        {
            topology.coreMasks.Append(MaskOf(siblings));
            ++topology.cores;
            topology.logicalProcessors += int(siblings.size());
        }
        // Runs for each processor, not just for new cores; the shared set weeds out the caches
        // already counted.
        CountCaches(folder, caches, topology);
    }
    topology.packages = int(packages.size());
    // A machine without NUMA support still is one node.
    const size_t nodes = NumberedEntries(fs::path(systemFolder) / "node", "node").size();
    topology.numaNodes = nodes > 0 ? int(nodes) : 1;
    return true;
}
} // namespace Common
