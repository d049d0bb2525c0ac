// A test host whose script side is the program's script host: coroutines, the script counters
// of a save and every script call go to the current CLuaManager (the call log is kept too), so
// a world's dungeons and saves run on real scripts.
#pragma once

#include "Src/Lua/LuaManager.h"
#include "Src/Session/SessionTestHost.h"

namespace SessionTest
{
class CScriptedHost : public CTestHost
{
public:
    explicit CScriptedHost(uint32_t seed = 1234) : CTestHost(seed) {}

    bool HasScriptCoroutines() override
    {
        Gnar::CLuaManager* lua = Gnar::CLuaManager::GetInstance();
        return lua && lua->HasCoroutines();
    }
    void ResetScriptCoroutines() override
    {
        CTestHost::ResetScriptCoroutines();
        if (Gnar::CLuaManager* lua = Gnar::CLuaManager::GetInstance())
            lua->ResetCoroutines();
    }
    void CallScript(const char* function, Gnar::CLuaParams* params) override
    {
        CTestHost::CallScript(function, params);
        if (Gnar::CLuaManager* lua = Gnar::CLuaManager::GetInstance())
            lua->ExecMethod(params, function);
    }
    void SerializeScriptCounters(ZorRenderer::Serializer& s) override
    {
        if (Gnar::CLuaManager* lua = Gnar::CLuaManager::GetInstance())
            lua->SerializeCounters(s);
        else
            CTestHost::SerializeScriptCounters(s);
    }
};
} // namespace SessionTest
