// Fuzz target: any bytes read as a connectivity target record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZorNet/Connectivity/ConnectivityTarget.h"
#include "ZorNet/Core/Buffer.h"
#include "fuzz/FuzzSupport.h"

namespace
{
// Two seeds, a default record and a filled one, start the search; each input is then parsed, and a
// record that parses is written out again. The result is not compared with the input, so a
// mismatch between reading and writing passes unnoticed.
std::vector<uint8_t> Bytes(const ZorNet::ConnectivityTarget& target)
{
    ZorNet::Buffer buffer;
    target.Write(buffer);
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    ZorNet::ConnectivityTarget target;
    // Taken before any field is set; the same object is then filled in for the second seed.
    seeds.Add("empty", Bytes(target));
    target.m_eTargetType = ZorNet::ConnectivityTarget::TargetByEndpoint;
    target.m_idNode = 0x0102030405060708ull;
    target.m_endpointExternalAddress = ZorNet::Endpoint("127.0.0.1", 16998, false);
    target.m_vecFallbackAddresses = {ZorNet::Endpoint("127.0.0.1", 17000, false)};
    target.m_vecInternalAddresses = {ZorNet::Endpoint("127.0.0.1", 16999, false)};
    target.m_bConnectThroughRelayOnFailure = true;
    target.m_fallBackRelay = ZorNet::Endpoint("127.0.0.1", 16998, false);
    seeds.Add("lists", Bytes(target));
}

const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZorNet::Buffer buffer(data, static_cast<uint32_t>(size), true, true);
    ZorNet::ConnectivityTarget target;
    if (target.Read(buffer))
    {
        // Written to a buffer of its own, so the input buffer is left as Read finished with it.
        ZorNet::Buffer written;
        target.Write(written);
    }
    return 0;
}
