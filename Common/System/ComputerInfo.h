// CComputerInfo: a probe of the processor (vendor, name and family from CPUID, the clock rate
// measured against the time-stamp counter, Hyper-Threading) and of the processor topology as
// Linux describes it under /sys/devices/system. Nothing here decides a game result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/Utils/SlotList.h"

namespace Common
{
struct ProcessorInfo
{
    char vendor[13] = {}; // CPUID leaf 0: EBX, EDX, ECX
    char name[49] = {};
    uint32_t features = 0; // EDX of leaf 1, or of leaf 0x80000001 on AMD
    uint32_t type = 0;
    uint32_t family = 0;
    uint32_t model = 0;
    uint32_t extendedFamily = 0;
    uint32_t extendedModel = 0;
    uint64_t startCounter = 0; // time-stamp counter at the start of the clock measurement
    uint64_t startTicks = 0;   // milliseconds at the start of the clock measurement
    uint32_t counterFrequency = 0;
    uint32_t clockMhz = 0;
    double cycleTime = 0.0; // seconds per clock cycle; 0 when the clock is unknown
};

struct ProcessorTopology
{
    int packages = 0;
    int cores = 0;
    int logicalProcessors = 0;
    int numaNodes = 0;
    int level1Caches = 0;
    int level2Caches = 0;
    int level3Caches = 0;
    // One mask of logical processors (bits 0..63) per core.
    TSlotList<uint64_t> coreMasks;
};

class CComputerInfo
{
public:
    static constexpr uint32_t kMeasureMs = 500;

    // Fills the processor record; runs once, later calls do nothing.
    static void Init();
    // The processor record, filled on first use.
    static const ProcessorInfo& GetProcessorInfo();

    // True for a "GenuineIntel" processor whose leaf-1 EDX has bit 28 set.
    static bool IsHyperThreadingCapable();
    // True when leaf-1 ECX reports carry-less multiplication (bit 1). Reads CPUID alone, so
    // it may run before the record is filled.
    static bool HasCarrylessMultiply();
    // Bits 16-23 of leaf-1 EBX; logged.
    static int GetLogicalProcessorsPerPackage();
    // Pins this thread to each processor it may use in turn and reads the APIC ids; true when
    // one of them is a second logical processor of its core. Logs its survey.
    static bool DetectHyperThreading();
    // The survey of DetectHyperThreading for a package of that many logical processors.
    static bool SurveyLogicalIds(int logicalPerPackage);
    // Packages, cores, logical processors, NUMA nodes and caches below systemFolder (Linux's
    // /sys/devices/system); false, with a cleared record, when no processor is described.
    static bool GetProcessorTopology(ProcessorTopology& topology,
                                     const std::string& systemFolder = "/sys/devices/system");

    // Rounds a measured clock to the nearest of the hundreds plus 0, 20, 33, 50, 60, 66, 80 or
    // 90 (ties round up).
    static uint32_t RoundProcessorClock(uint32_t mhz);
    // Type, family, model, extended model and extended family from leaf-1 EAX.
    static void DecodeSignature(uint32_t eax, ProcessorInfo& info);
    // The name of an Intel processor by type, family, model and extended family.
    static const char* IntelProcessorName(uint32_t type, uint32_t family, uint32_t model,
                                          uint32_t extendedFamily);
    // Linux's processor list form "0-3,8,10-11"; empty for a malformed list.
    static std::vector<int> ParseProcessorList(const std::string& text);

private:
    static ProcessorInfo& Record();
    static void Probe(ProcessorInfo& info);
    static void MeasureClock(ProcessorInfo& info);
};
} // namespace Common
