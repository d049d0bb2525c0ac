// CLuaManager: the one Lua state of the program: start-up with the libraries, the script
// functions and every data script, named calls, script coroutines and their registry, the
// variables scripts set for the engine, and the script part of a save game.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "Common/Utils/Array.h"
#include "Common/Utils/Map.h"
#include "lua.h"

namespace Common
{
class CRandom;
}

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CLuaBindingContext;
class CLuaCoroutine;
class CLuaParams;

// Told of a Lua error raised outside any protected call while a script file loads.
class CLuaErrorHandler
{
public:
    virtual ~CLuaErrorHandler() = default;
    virtual void OnLuaError(const char* message) = 0;
};

class CLuaManager
{
public:
    static constexpr int kPathSize = 128;
    static constexpr int kInitialCoroutineSlots = 128;

    // One script file loaded, and the modification time it had then.
    struct SLoadedFile
    {
        char m_szPath[kPathSize] = {};
        int64_t m_iModificationTime = 0;
    };
    // A countdown entry: a word for its owner and the seconds left.
    struct SCountdown
    {
        int32_t m_iOwner = 0;
        float m_fSeconds = 0.0f;
    };
    static_assert(sizeof(SCountdown) == 8, "a countdown entry is two words");

    CLuaManager();
    virtual ~CLuaManager();
    CLuaManager(const CLuaManager&) = delete;
    CLuaManager& operator=(const CLuaManager&) = delete;

    // The current script host: the one whose scripts run now (the last one made, unless
    // another was made current since), or null. Several hosts may live side by side, each with
    // a world of its own; code that runs a world's scripts makes that world's host current.
    static CLuaManager* GetInstance();
    // Makes the manager (or none) the current script host; returns the one current before.
    static CLuaManager* SetCurrent(CLuaManager* manager);
    // The host whose state the Lua state or thread belongs to; null for a state no host made.
    static CLuaManager* FromState(lua_State* L);

    // Makes a host current while it lives, then the one current before again.
    class CScopedCurrent
    {
    public:
        explicit CScopedCurrent(CLuaManager* manager) : m_pPrevious(SetCurrent(manager)) {}
        ~CScopedCurrent() { SetCurrent(m_pPrevious); }
        CScopedCurrent(const CScopedCurrent&) = delete;
        CScopedCurrent& operator=(const CScopedCurrent&) = delete;

    private:
        CLuaManager* m_pPrevious;
    };

    // Loads the compiled script data/<name>.luac and runs it; true when both succeed.
    virtual bool RunFile(const char* name);
    // Called for every script function registered, after it is stored; does nothing.
    virtual void RegisterHook(lua_State* L, const char* name, lua_CFunction function);
    // Called for every entry of an enumeration table, after it is stored; does nothing.
    virtual void ConstantHook(const char* table, const char* entry);

    // What the script functions of this host reach (not owned; null while no game runs).
    CLuaBindingContext* GetBindingContext() const { return m_pBindingContext; }
    void SetBindingContext(CLuaBindingContext* context) { m_pBindingContext = context; }
    // True the first time a name is given, false after: a function not built yet says so once.
    bool MarkFirstUse(const char* name);

    // Start-up with the user folder of the configuration.
    bool StartLua();
    // Start-up with the user script "<userFolder>\Lua\Init.lua". False only when no state
    // can be made.
    bool StartLua(const char* userFolder);
    // Calls the global PreInit; false (and a log line) when it fails.
    bool CallPreInit();
    // Loads and runs a data script once, again when its file changed or when forced.
    bool LoadFile(const char* path, CLuaErrorHandler* handler, bool force);
    // The same for a file outside the data folders, opened by its path.
    bool LoadUserFile(const char* path);
    // Calls the global function name with the pack; its integer result, 0 on failure.
    int32_t ExecMethod(CLuaParams* params, const char* name);
    // Starts the global function name as a coroutine with the pack; record may be null.
    bool StartCoroutine(const char* name, CLuaParams* params, CLuaCoroutine* record);
    // A new thread pushed on parent; with a record, moved into the registry and registered.
    lua_State* NewThread(CLuaCoroutine* record, lua_State* parent, const char* name);

    void RegisterCoroutine(lua_State* thread, CLuaCoroutine* record);
    void UnregisterCoroutine(CLuaCoroutine* record);
    CLuaCoroutine* FindCoroutine(lua_State* thread) const;
    // The coroutine of that id in the table, null for an unknown id or an ended coroutine.
    CLuaCoroutine* GetCoroutineById(int32_t id) const
    {
        return id >= 0 && id < m_aCoroutines.Count() ? m_aCoroutines[id] : nullptr;
    }
    // The same on the running script host, null without one.
    static CLuaCoroutine* FindCoroutineById(int32_t id)
    {
        const CLuaManager* lua = GetInstance();
        return lua ? lua->GetCoroutineById(id) : nullptr;
    }
    // Whether any thread is still registered as a coroutine.
    bool HasCoroutines() const { return m_coroutinesByThread.Count() != 0; }
    // Empties the coroutine table and starts the coroutine ids at 0 again (a new game world).
    void ResetCoroutines()
    {
        m_aCoroutines.RemoveAll();
        m_iNextCoroutineId = 0;
    }
    // The thread under reference in the global table _registry, or null.
    lua_State* GetRegistryThread(int32_t reference);
    // Takes a registry reference for the thread under reference in _registry: the same number
    // when that slot is free, else a new one.
    int32_t ReferenceRegistryThread(int32_t reference);
    // Lets a registry reference go.
    void ReleaseReference(int32_t reference);

    void SetBoolVar(const char* name, bool value);
    void SetFloatVar(const char* name, float value);
    void SetStringVar(const char* name, const char* value);
    float GetFloatVar(const char* name, float defaultValue) const;
    const bool* FindBoolVar(const char* name) const;
    const std::string* FindStringVar(const char* name) const;

    // Every simulation step: each countdown loses one step (50 ms).
    void TickCountdowns();
    Common::TArray<SCountdown>& GetCountdowns() { return m_aCountdowns; }

    // The script state as the ".vsl" bytes; false (and no bytes) when it cannot be saved.
    bool SaveToBytes(std::string& bytes);
    // Writes the script state to path; the bytes written, 0 when nothing was saved.
    int32_t Save(const char* path);
    // Restores the script state from a whole ".vsl" buffer; false when it is refused.
    bool Load(int32_t size, const void* buffer);
    // The next coroutine id; reading it also empties the coroutine table to that many slots.
    void SerializeCounters(ZorRenderer::Serializer s);

    // Deletes the loaded-file records and collects all garbage.
    void Close();

    // The panic function: logs the error and a dump of the stack, asserts "LUA ERROR".
    static int Panic(lua_State* L);

    // The synchronised generator the scripts draw from (math.random); not owned. Without one a
    // draw is a script error, never another generator.
    void SetRandom(Common::CRandom* random) { m_pRandom = random; }
    Common::CRandom* GetRandom() const { return m_pRandom; }
    // Whether a script has called math.randomseed (logged the first time only).
    bool HasIgnoredRandomSeed() const { return m_bRandomSeedLogged; }

    lua_State* GetState() const { return m_pState; }
    bool IsStarted() const { return m_bStarted != 0; }
    int32_t GetNextCoroutineId() const { return m_iNextCoroutineId; }
    const Common::TArray<CLuaCoroutine*>& GetCoroutines() const { return m_aCoroutines; }
    int32_t GetLoadedFileCount() const { return m_loadedFiles.Count(); }

protected:
    // Step 3 of the start-up: the binding groups in their order, then dkAddInGameText.
    virtual void RegisterBindings();

private:
    void OpenLibraries();
    // math.random and math.randomseed of the scripts: the game's synchronised generator.
    void ReplaceRandomFunctions();
    static int ScriptRandom(lua_State* L);
    static int ScriptRandomSeed(lua_State* L);
    void LoadFolder(const char* folder);
    void BuildPermanents();
    static uint32_t NameKey(const char* name);
    // Whether a registry slot holds nothing and is not on the list of released references.
    bool IsFreeRegistrySlot(int32_t reference);
    // After a load: the live registry takes the saved one (the global _registry) when it holds
    // no reference of its own; 0, or a Lua error code with the message pushed.
    int TakeSavedRegistry();
    // Whether the table at the stack index holds a value under a reference number.
    bool HoldsReferences(int table);
    // Whether a file with the key and time was loaded and is unchanged.
    bool IsLoaded(uint32_t key, int64_t time) const;
    void RecordLoaded(uint32_t key, const char* path, int64_t time);

    lua_State* m_pState = nullptr;
    uint8_t m_bStarted = 0;
    Common::TMap<uint32_t, bool> m_boolVars;
    Common::TMap<uint32_t, float> m_floatVars;
    Common::TMap<uint32_t, std::string> m_stringVars;
    Common::TMap<uint32_t, SLoadedFile*> m_loadedFiles; // owned
    Common::TMap<lua_State*, CLuaCoroutine*> m_coroutinesByThread;
    Common::TArray<CLuaCoroutine*> m_aCoroutines;
    Common::TArray<SCountdown> m_aCountdowns;
    int32_t m_iNextCoroutineId = 0;
    Common::CRandom* m_pRandom = nullptr;
    bool m_bRandomSeedLogged = false;
    CLuaBindingContext* m_pBindingContext = nullptr;
    std::set<std::string> m_kUsedNames;
};
} // namespace Gnar
