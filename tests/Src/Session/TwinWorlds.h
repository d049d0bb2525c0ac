// Twin worlds: worlds of one scenario made from one seed, each with a test host, a level and a
// script host of its own on the compiled scripts of the data folder, stepped in turn, each with
// its script host and level current while it runs. The nine sums of every step are kept per
// world, and the first step and slot where a world's sums differ from the first world's are
// reported. The data folder holds the sample sheets and scripts (and the sample levels, for
// worlds on their levels).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Level/Level.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Session/SessionTestHost.h"
#include "Support/TempFolder.h"

namespace SessionTest
{
class CTwinWorlds
{
public:
    struct STwin
    {
        STwin(uint32_t seed, const std::string& name) : host(seed), user(name) {}
        ~STwin()
        {
            Gnar::CLuaManager::CScopedCurrent current(&lua);
            world.reset();
        }
        STwin(const STwin&) = delete;
        STwin& operator=(const STwin&) = delete;

        CTestHost host;
        // The user folder with the start-up script of the script host.
        TestSupport::CTempFolder user;
        Gnar::CLuaManager lua;
        Gnar::CLevel level;
        std::unique_ptr<Gnar::CActorSession> world;
        std::vector<Gnar::NetSyncCrcs> sums;
    };
    // Called for each world, with its script host current, before each of its steps.
    using StepHook = std::function<void(size_t twin, Gnar::CActorSession& world)>;

    // onLevels: the dungeons load the scenario's levels; else they stand on plain ground.
    CTwinWorlds(Gnar::DataSheetManager& sheets, uint32_t seed, size_t count = 2, bool onLevels = false)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // A script host becomes the current one when it is made: the one before is again.
            Gnar::CLuaManager* const outer = Gnar::CLuaManager::GetInstance();
            auto twin = std::make_unique<STwin>(seed, "twin" + std::to_string(i));
            twin->host.m_pSheets = &sheets;
            if (onLevels)
                twin->host.m_pLevel = &twin->level;
            TestSupport::WriteFile(twin->user / "Lua/Init.lua", "function PreInit()\nend");
            twin->lua.SetRandom(&twin->host.GetRandom());
            twin->host.SetScripts(&twin->lua);
            EXPECT_TRUE(twin->lua.StartLua(twin->user.Path().c_str())) << "twin " << i;
            twin->lua.CallPreInit();
            Gnar::CLuaManager::SetCurrent(outer);
            twin->world = std::make_unique<Gnar::CActorSession>(twin->host);
            m_twins.push_back(std::move(twin));
        }
    }
    ~CTwinWorlds() { Gnar::CLevel::SetCurrent(nullptr); }
    CTwinWorlds(const CTwinWorlds&) = delete;
    CTwinWorlds& operator=(const CTwinWorlds&) = delete;

    // Sets each world up from the scenario and starts play; false when one fails its set-up.
    bool Start(const Gnar::CDataSheet_Scenario& scenario, const StepHook& beforePlay = {})
    {
        bool started = true;
        for (size_t i = 0; i < m_twins.size(); ++i)
        {
            STwin& twin = *m_twins[i];
            Gnar::CLuaManager::CScopedCurrent current(&twin.lua);
            Gnar::CLevel::SetCurrent(&twin.level);
            started = twin.world->Init(&scenario, 1, false) && started;
            if (beforePlay)
                beforePlay(i, *twin.world);
            twin.world->StartPlay();
        }
        return started;
    }

    // Steps every world in turn, count times, keeping the sums of each step.
    void Step(int count, const StepHook& beforeStep = {}, float stepMs = 50.0f)
    {
        for (int step = 0; step < count; ++step)
            for (size_t i = 0; i < m_twins.size(); ++i)
            {
                STwin& twin = *m_twins[i];
                Gnar::CLuaManager::CScopedCurrent current(&twin.lua);
                Gnar::CLevel::SetCurrent(&twin.level);
                if (beforeStep)
                    beforeStep(i, *twin.world);
                twin.host.m_sums.Clear();
                twin.world->Step(stepMs);
                twin.sums.push_back(twin.host.m_sums);
            }
    }

    // Empty when every world kept the first world's sums at every step; otherwise
    // "step <n> (from 1), slot <name>: <first world's> and <value> (twin <i>)" of the first
    // difference, the earliest step first and within it the first slot.
    std::string FirstDifference() const
    {
        const std::vector<Gnar::NetSyncCrcs>& first = m_twins.front()->sums;
        for (size_t step = 0; step < first.size(); ++step)
            for (size_t i = 1; i < m_twins.size(); ++i)
            {
                const std::vector<Gnar::NetSyncCrcs>& other = m_twins[i]->sums;
                if (step >= other.size())
                    return "step " + std::to_string(step + 1) + ": twin " + std::to_string(i) +
                           " ran no further";
                for (int slot = 0; slot < Gnar::NetSyncCrcs::SYNC_COUNT; ++slot)
                {
                    const int32_t a = first[step].m_aiValues[slot];
                    const int32_t b = other[step].m_aiValues[slot];
                    if (a != b)
                        return "step " + std::to_string(step + 1) + ", slot " +
                               Gnar::NetSyncCrcs::GetSlotName(slot) + ": " + std::to_string(a) + " and " +
                               std::to_string(b) + " (twin " + std::to_string(i) + ")";
                }
            }
        return {};
    }

    size_t Size() const { return m_twins.size(); }
    STwin& operator[](size_t i) { return *m_twins[i]; }

private:
    std::vector<std::unique_ptr<STwin>> m_twins;
};
} // namespace SessionTest
