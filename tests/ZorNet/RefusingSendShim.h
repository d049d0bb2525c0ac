// A stand-in for a socket under back-pressure: it refuses chosen sends the way a full socket buffer
// answers EAGAIN, and records every attempt, so that tests can check how refused packets were
// numbered when they finally went out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZorNet/Core/Endpoint.h"
#include "ZorNet/Transport/PacketHeader.h"
#include "ZorNet/Transport/SendFilter.h"

namespace NetTest
{
class RefusingSendShim : public ZorNet::SendFilter
{
public:
    struct Attempt
    {
        ZorNet::PacketHeader header;
        uint32_t length = 0;
        bool refused = false;
    };
    // Decides about one send from its header and the number of sends tried before it.
    using Rule = std::function<bool(const ZorNet::PacketHeader&, size_t attempt)>;

    bool Pass(const ZorNet::Endpoint&, const uint8_t* bytes, uint32_t length) override
    {
        Attempt attempt;
        attempt.length = length;
        ZorNet::PacketHeader::Parse(bytes, length, attempt.header);
        attempt.refused = m_refuseAll || (m_rule && m_rule(attempt.header, m_attempts.size()));
        m_attempts.push_back(attempt);
        return !attempt.refused;
    }

    void SetRule(Rule rule) { m_rule = std::move(rule); }
    void RefuseAll(bool refuse) { m_refuseAll = refuse; }
    const std::vector<Attempt>& GetAttempts() const { return m_attempts; }
    size_t CountRefused() const
    {
        size_t count = 0;
        for (const Attempt& attempt : m_attempts)
            count += attempt.refused ? 1 : 0;
        return count;
    }

    // The first reliable packet of each channel is refused once.
    static Rule FirstOfEachChannel()
    {
        auto refused = std::make_shared<std::set<uint8_t>>();
        return [refused](const ZorNet::PacketHeader& header, size_t)
        {
            if (!header.Has(ZorNet::FlagReliable) || refused->count(header.m_channel))
                return false;
            refused->insert(header.m_channel);
            return true;
        };
    }
    // Every n-th send is refused (the n-th, the 2n-th ...).
    static Rule EveryNth(size_t n)
    {
        return [n](const ZorNet::PacketHeader&, size_t attempt) { return (attempt + 1) % n == 0; };
    }
    // From the first send the trigger picks, the next count sends are all refused.
    static Rule Burst(std::function<bool(const ZorNet::PacketHeader&)> trigger, size_t count)
    {
        auto left = std::make_shared<size_t>(0);
        auto started = std::make_shared<bool>(false);
        return [trigger, count, left, started](const ZorNet::PacketHeader& header, size_t)
        {
            if (!*started && trigger(header))
            {
                *started = true;
                *left = count;
            }
            if (*left == 0)
                return false;
            --*left;
            return true;
        };
    }
    // Each send is refused with the given chance, on a seeded generator.
    static Rule Random(uint32_t percent, uint32_t seed)
    {
        auto state = std::make_shared<uint32_t>(seed ? seed : 1u);
        return [percent, state](const ZorNet::PacketHeader&, size_t)
        {
            *state ^= *state << 13;
            *state ^= *state >> 17;
            *state ^= *state << 5;
            return *state % 100 < percent;
        };
    }

    // Every channel numbered its reliable packets 0, 1, 2 ... without a gap, and every reliable
    // packet refused before it ever went out later went out with the number, type and fragment it
    // had when refused (a refused resend may be acknowledged before it is tried again).
    testing::AssertionResult NumberedWithoutGaps() const
    {
        std::map<uint8_t, std::set<uint32_t>> accepted;
        for (const Attempt& attempt : m_attempts)
        {
            if (!attempt.refused && attempt.header.Has(ZorNet::FlagReliable))
                accepted[attempt.header.m_channel].insert(attempt.header.m_sequence);
        }
        for (const auto& [channel, sequences] : accepted)
        {
            if (*sequences.rbegin() + 1 != sequences.size())
                return testing::AssertionFailure()
                       << "channel " << int(channel) << " sent " << sequences.size() << " numbers up to "
                       << *sequences.rbegin();
        }
        for (size_t i = 0; i < m_attempts.size(); ++i)
        {
            const ZorNet::PacketHeader& refused = m_attempts[i].header;
            if (!m_attempts[i].refused || !refused.Has(ZorNet::FlagReliable))
                continue;
            const auto same = [&](size_t j)
            {
                const ZorNet::PacketHeader& other = m_attempts[j].header;
                return !m_attempts[j].refused && other.Has(ZorNet::FlagReliable) &&
                       other.m_channel == refused.m_channel && other.m_sequence == refused.m_sequence &&
                       other.m_type == refused.m_type && other.m_fragment == refused.m_fragment;
            };
            bool retried = false;
            for (size_t j = 0; j < m_attempts.size() && !retried; ++j)
                retried = j != i && same(j);
            if (!retried)
                return testing::AssertionFailure()
                       << "refused packet of type " << int(refused.m_type) << " seq " << refused.m_sequence
                       << " on channel " << int(refused.m_channel) << " never went out with its number";
        }
        return testing::AssertionSuccess();
    }

private:
    Rule m_rule;
    bool m_refuseAll = false;
    std::vector<Attempt> m_attempts;
};
} // namespace NetTest
