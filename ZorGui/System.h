// System: the GUI system singleton with what start-up sets on it: the texture folder, the screen
// size and the text table. Its managers come with the GUI toolkit.
#pragma once

#include <string>

#include "ZorGui/Screen.h"
#include "ZorGui/StringTable.h"

namespace ZorRenderer
{
class RenderThread;
}

namespace ZorGui
{
class System
{
public:
    static constexpr size_t kDataPathSize = 512;

    System(void* renderContext, ZorRenderer::RenderThread* renderThread);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The singleton while one lives, else null.
    static System* GetInstance() { return s_pInstance; }

    bool Init();
    // The folder GUI textures are opened from (at most 511 characters kept).
    void SetDataPath(const char* folder);
    const std::string& GetDataPath() const { return m_dataPath; }
    Screen& GetScreen() { return m_kScreen; }
    StringTable& GetStringTable() { return m_kStrings; }
    ZorRenderer::RenderThread* GetRenderThread() const { return m_pRenderThread; }

private:
    static System* s_pInstance;
    [[maybe_unused]] void* m_pRenderContext = nullptr;
    ZorRenderer::RenderThread* m_pRenderThread = nullptr;
    std::string m_dataPath;
    Screen m_kScreen;
    StringTable m_kStrings;
};
} // namespace ZorGui
