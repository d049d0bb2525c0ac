// A datagram filter that loses and reorders received datagrams on a seeded generator, so that the
// transport's recovery can be exercised on loopback. A drop rule can lose chosen datagrams too.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "ZorNet/Transport/DatagramFilter.h"

namespace ZorNet
{
class LossReorderShim : public DatagramFilter
{
public:
    using DropRule = std::function<bool(const Datagram&)>;
    // Datagrams held back at most; older ones are let through first.
    static constexpr size_t kMaxHeld = 256;

    LossReorderShim(uint32_t lossPercent, uint32_t reorderPercent, uint32_t seed);
    ~LossReorderShim() override;
    LossReorderShim(const LossReorderShim&) = delete;
    LossReorderShim& operator=(const LossReorderShim&) = delete;

    void Filter(std::deque<Datagram*>& received) override;

    void SetLossPercent(uint32_t percent) { m_lossPercent = percent; }
    void SetDropRule(DropRule rule) { m_dropRule = std::move(rule); }

    uint32_t GetDropped() const { return m_dropped; }
    uint32_t GetReordered() const { return m_reordered; }
    uint32_t GetPassed() const { return m_passed; }

private:
    struct Held
    {
        Datagram* m_pDatagram;
        uint32_t m_passesLeft;
    };

    uint32_t Next();

    uint32_t m_lossPercent;
    uint32_t m_reorderPercent;
    uint32_t m_state;
    DropRule m_dropRule;
    std::deque<Held> m_held;
    uint32_t m_dropped = 0;
    uint32_t m_reordered = 0;
    uint32_t m_passed = 0;
};
} // namespace ZorNet
