// The peer description's NAT test, reset and dump.
#include "ZorNet/Transport/RemoteNode.h"

namespace ZorNet
{
// Works out whether a peer is behind NAT, which it is unless its active endpoint is loopback or
// one of its local endpoints, and keeps the answer until Reset so that later calls skip the
// comparison.
bool RemoteNode::IsBehindNat()
{
    if (m_behindNatKnown)
        return m_behindNat;
    bool direct = m_activeEndpoint.GetAddress() == "127.0.0.1";
    for (const Endpoint& local : m_localEndpoints)
    {
        if (local == m_activeEndpoint)
            direct = true;
    }
    m_behindNat = !direct;
    m_behindNatKnown = true;
    return m_behindNat;
}

void RemoteNode::Reset()
{
    m_activeEndpoint.Clear();
    m_behindNat = false;
    m_behindNatKnown = false;
    m_spareWord = 0;
    m_mtu = 0;
}

std::string RemoteNode::ToString(bool brief) const
{
    std::string text =
        "Id : " + std::to_string(m_nodeId) + " Active endpoint : " + m_activeEndpoint.ToString();
    if (brief)
        return text;
    text += " Local endpoints :";
    for (const Endpoint& local : m_localEndpoints)
        text += local.ToString();
    text += " Behind Nat: ";
    // Prints the stored flag without running the test, so 0 also stands for a peer not yet tested.
    text += m_behindNat ? "1" : "0";
    text += " Mtu : " + std::to_string(m_mtu);
    text += " Our address as he sees it : " + m_seenAs.ToString();
    return text;
}
} // namespace ZorNet
