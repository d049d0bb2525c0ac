// Seeded loss and reordering of received datagrams.
#include "ZorNet/Transport/LossReorderShim.h"

#include "ZorNet/Transport/Datagram.h"

namespace ZorNet
{
// Drops received datagrams, holds them back for a few passes or lets them through, as a drop rule
// and one seeded generator decide. Held datagrams belong to the shim until a later Filter call or
// the destructor gives them up. A zero seed is replaced because xorshift never leaves zero.
LossReorderShim::LossReorderShim(uint32_t lossPercent, uint32_t reorderPercent, uint32_t seed)
    : m_lossPercent(lossPercent), m_reorderPercent(reorderPercent), m_state(seed ? seed : 0x9E3779B9u)
{
}

LossReorderShim::~LossReorderShim()
{
    for (const Held& held : m_held)
        Datagram::Pool::Get().Release(held.m_pDatagram);
}

uint32_t LossReorderShim::Next()
{
    // xorshift32: small, seeded, the same sequence on every machine.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

void LossReorderShim::Filter(std::deque<Datagram*>& received)
{
    std::deque<Datagram*> now;
    // Datagrams held back earlier come after this pass's fresh ones once their wait is over.
    std::deque<Datagram*> late;
    for (auto it = m_held.begin(); it != m_held.end();)
    {
        // A count of 0 lets the datagram out on the next pass and 2 on the third; over the limit,
        // the oldest leave early from the front.
        if (it->m_passesLeft-- == 0 || m_held.size() > kMaxHeld)
        {
            late.push_back(it->m_pDatagram);
            it = m_held.erase(it);
            continue;
        }
        ++it;
    }
    for (Datagram* datagram : received)
    {
        // A datagram hit by the drop rule draws no number here, so rule hits shift the random
        // sequence for those after it.
        if ((m_dropRule && m_dropRule(*datagram)) || Next() % 100 < m_lossPercent)
        {
            ++m_dropped;
            Datagram::Pool::Get().Release(datagram);
            continue;
        }
        if (Next() % 100 < m_reorderPercent)
        {
            ++m_reordered;
            m_held.push_back({datagram, Next() % 3});
            continue;
        }
        now.push_back(datagram);
    }
    received.clear();
    for (Datagram* datagram : now)
        received.push_back(datagram);
    for (Datagram* datagram : late)
        received.push_back(datagram);
    m_passed += static_cast<uint32_t>(received.size());
}
} // namespace ZorNet
