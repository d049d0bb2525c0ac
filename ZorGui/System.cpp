// The GUI system singleton.
#include "ZorGui/System.h"

namespace ZorGui
{
System* System::s_pInstance = nullptr;

System::System(void* renderContext, ZorRenderer::RenderThread* renderThread)
    : m_pRenderContext(renderContext), m_pRenderThread(renderThread)
{
    s_pInstance = this;
}

System::~System()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

bool System::Init()
{
    return true;
}

void System::SetDataPath(const char* folder)
{
    m_dataPath.assign(folder ? folder : "");
    if (m_dataPath.size() >= kDataPathSize)
        m_dataPath.resize(kDataPathSize - 1);
}
} // namespace ZorGui
