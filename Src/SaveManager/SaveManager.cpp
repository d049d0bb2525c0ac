// CSaveManager: the program's save manager and its loading flag.
#include "Src/SaveManager/SaveManager.h"

namespace Gnar
{
namespace
{
CSaveManager* s_pInstance = nullptr;
}

CSaveManager::CSaveManager()
{
    s_pInstance = this;
}

CSaveManager::~CSaveManager()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

CSaveManager* CSaveManager::GetInstance()
{
    return s_pInstance;
}

bool CSaveManager::IsLoadingNow()
{
    return s_pInstance && s_pInstance->IsLoading();
}
} // namespace Gnar
