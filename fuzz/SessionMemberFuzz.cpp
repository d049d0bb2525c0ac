// Fuzz target: a session member record and a context block read from any bytes, then the member
// written again and read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZorNet/Core/Buffer.h"
#include "ZorNet/Session/ContextData.h"
#include "ZorNet/Session/SessionMember.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// The context block follows the member in the same buffer, the order in which the target reads
// them, so one seed reaches both readers.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    ZorNet::SessionMember member;
    member.m_memberId = 2;
    member.m_nodeId = 77;
    member.m_endpoint = ZorNet::Endpoint("127.0.0.1", 16999, false);
    member.m_state = ZorNet::SessionMember::StateCreated;
    member.m_name = "Player";
    member.m_userData = ZorNet::Buffer("data", 4, true, true);
    ZorNet::Buffer wire;
    member.Write(&wire);
    ZorNet::ContextData context;
    context.Set("lair", 4);
    context.Write(wire);
    seeds.Add("member", std::vector<uint8_t>(wire.GetData(), wire.GetData() + wire.GetSize()));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZorNet::Buffer input(data, static_cast<uint32_t>(size), true, true);
    ZorNet::SessionMember member;
    // The result is kept, not acted on yet, so the context block is read from what is left of the
    // input even when the member was refused.
    const bool read = member.Read(&input);
    ZorNet::ContextData context;
    context.Read(input);
    if (!read)
        return 0;
    ZorNet::Buffer again;
    member.Write(&again);
    // The read back has to start at the first byte written, not where the writing ended.
    again.SetPosition(0);
    ZorNet::SessionMember copy;
    // A member that was read must keep its name and node id through a write and a second read; the
    // trap turns a mismatch into a crash the fuzzer reports.
    if (!copy.Read(&again) || copy.m_name != member.m_name || copy.m_nodeId != member.m_nodeId)
        __builtin_trap();
    return 0;
}
