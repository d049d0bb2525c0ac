// The action chain of a unit or a squad: appending, ending and deleting its coroutines.
#include "Src/Lua/CoroutineChain.h"

#include <cstdio>

#include "Common/Assert.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar
{
namespace
{
// Grows and tears down a chain of coroutine records in which each action waits for the one below
// it. Append links a new record under the innermost one. End works from the children upwards and
// hands erased records to Delete, which parks one still being resumed until DeleteRetired finds it
// idle.
constexpr const char* kCancelSuffix = "Cancel";
} // namespace

CCoroutineChain::~CCoroutineChain()
{
    for (CLuaCoroutine* coroutine : m_aRetired)
        delete coroutine;
}

CLuaCoroutine* CCoroutineChain::Append(CLuaCoroutine*& head)
{
    auto* coroutine = new CLuaCoroutine();
    coroutine->SetSequential(true);
    if (!head)
    {
        head = coroutine;
        return coroutine;
    }
    CLuaCoroutine* innermost = head->GetActiveChild();
    if (innermost->GetChildren().Count() != 0)
        Common::ShowAssert("AddThread should be used only for character action. Then it should be empty");
    // CLuaCoroutine::Update resumes a yielded record without a timer only if this flag is set, so
    // a head lacking it would stay suspended after its child ends.
    innermost->SetResumeFlag(true);
    innermost->AddChild(coroutine);
    return coroutine;
}

void CCoroutineChain::End(CLuaCoroutine* coroutine, bool erase, const CancelCall& cancel)
{
    if (!coroutine)
        return;
    while (coroutine->GetChildren().Count() > 0)
        End(coroutine->TakeChild(0), true, cancel);
    coroutine->ReleaseThread();
    // A name has at most 31 characters, so with the 6 of the suffix and the terminator it needs 38
    // of these 39 bytes.
    char function[CLuaCoroutine::kNameSize + sizeof("Cancel")];
    std::snprintf(function, sizeof(function), "%s%s", coroutine->GetName(), kCancelSuffix);
    cancel(function);
    if (erase)
        Delete(coroutine);
}

void CCoroutineChain::Delete(CLuaCoroutine* coroutine)
{
    if (!coroutine)
        return;
    // A script still running on it (it ended itself through a binding): it goes after the step.
    if (coroutine->IsResuming())
    {
        // Resume still reads the record after lua_resume returns, so deleting it here would leave
        // that call on freed memory.
        m_aRetired.Add(coroutine);
        return;
    }
    coroutine->Clear();
    delete coroutine;
}

void CCoroutineChain::DeleteRetired()
{
    for (int32_t i = 0; i < m_aRetired.Count();)
    {
        CLuaCoroutine* coroutine = m_aRetired[i];
        if (coroutine->IsResuming())
        {
            ++i;
            continue;
        }
        // The index stays put because another entry may now fill this slot.
        m_aRetired.RemoveSwap(i);
        coroutine->Clear();
        delete coroutine;
    }
}
} // namespace Gnar
