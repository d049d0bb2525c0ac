// CCoroutineChain: the action chain of a unit or a squad. The head coroutine runs the action;
// an action started while one runs hangs under the chain's innermost coroutine, which waits
// until it ends. Ending a coroutine ends its children first and calls each one's "Cancel"
// function; a coroutine a script still runs on when it ends waits in the retired list and is
// deleted at the owner's next step.
#pragma once

#include <functional>

#include "Common/Utils/Array.h"

namespace Gnar
{
class CLuaCoroutine;

class CCoroutineChain
{
public:
    // Called with the "Cancel" function name (the coroutine's name followed by "Cancel") of
    // every coroutine that ends.
    using CancelCall = std::function<void(const char* function)>;

    CCoroutineChain() = default;
    ~CCoroutineChain();
    CCoroutineChain(const CCoroutineChain&) = delete;
    CCoroutineChain& operator=(const CCoroutineChain&) = delete;

    // A new sequential coroutine at the end of the chain: it becomes the head when there is
    // none, else the only child of the innermost coroutine ("AddThread should be used only for
    // character action. Then it should be empty" when that one has a child already).
    static CLuaCoroutine* Append(CLuaCoroutine*& head);
    // Ends a coroutine: its children first (deleted), its thread released, its "Cancel"
    // called; then deleted when asked.
    void End(CLuaCoroutine* coroutine, bool erase, const CancelCall& cancel);
    // Deletes a coroutine now, or after the step when a script is still running on it.
    void Delete(CLuaCoroutine* coroutine);
    // Deletes the retired coroutines no script runs on any more.
    void DeleteRetired();

private:
    Common::TArray<CLuaCoroutine*> m_aRetired; // owned
};
} // namespace Gnar
