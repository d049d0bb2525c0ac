// System: the one object through which the game reaches the GUI toolkit, reached through one
// global pointer. It owns the toolkit's managers, its screen and its text table, holds the GUI
// render bucket "ZorGui_Bucket", runs the frame's update and loads GUI project files. Main thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZorGui/Rect.h"
#include "ZorGui/Screen.h"
#include "ZorGui/StringTable.h"

namespace ZorRenderer
{
class Bucket;
class RenderThread;
class Shader;
} // namespace ZorRenderer

namespace ZorGui
{
class FontManager;
class Imageset;
class ImagesetManager;
class ObjManager;
class PointerManager;
class SoundPlayer;
class TextureManager;

class System
{
public:
    static constexpr size_t kDataPathSize = 512;

    // Makes the managers, the screen and the text table, takes the shaders "gui", "gui_font"
    // and "gui_font_outline" from the render thread's default bucket, and becomes the global
    // instance.
    System(void* renderContext, ZorRenderer::RenderThread* renderThread);
    // Deletes the bucket, then the managers in their order, and leaves the global pointer.
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The global instance while one lives, else null.
    static System* GetInstance() { return s_pInstance; }

    // The white default image, then the pointers on the "DrawnObjRoot".
    bool Init();
    // Copies the frame's milliseconds into the screen.
    void SetFrameTime(const float* milliseconds);
    // Pointers, then objects, with the in-update flag up.
    void Update();
    void RedrawAll();
    // At most 511 characters kept.
    void SetDataPath(const char* path);
    const char* GetDataPath() const { return m_szDataPath; }
    // The installed player's result for the name; 0 without a name or a player.
    uint8_t PlaySound(const char* name);
    void SetSoundPlayer(SoundPlayer* player) { m_pSoundPlayer = player; }
    SoundPlayer* GetSoundPlayer() const { return m_pSoundPlayer; }

    // The GUI bucket, made once, then every GUI-bucket imageset texture without a renderer
    // texture loaded again from its path.
    ZorRenderer::Bucket* CreateBucket();
    // Deletes the bucket and forgets the renderer textures that went with it; the texture
    // records and their paths stay.
    void DeleteBucket();
    // An imageset of one image over a texture loaded from the file into the GUI bucket as it
    // is named (no data-folder resolution); nothing without the bucket.
    void CreateManualImageset(const char* imagesetName, const char* textureName, const Rect& pixelRect,
                              const char* file);
    // Reads the project file's "Fonts", "Imagesets" and "Looks" in that order, appending each
    // imageset loaded (or null) to the list when given; false, with nothing made, when the
    // file does not load.
    bool LoadProject(const char* path, std::vector<Imageset*>* imagesets);

    ZorRenderer::RenderThread* GetRenderThread() const { return m_pRenderThread; }
    void* GetRenderContext() const { return m_pRenderContext; }
    ZorRenderer::Bucket* GetBucket() const { return m_pBucket; }
    ZorRenderer::Shader* GetGuiShader() const { return m_pGuiShader; }
    ZorRenderer::Shader* GetFontShader() const { return m_pFontShader; }
    ZorRenderer::Shader* GetFontOutlineShader() const { return m_pFontOutlineShader; }
    ObjManager& GetObjManager() { return *m_pObjManager; }
    TextureManager& GetTextureManager() { return *m_pTextureManager; }
    FontManager& GetFontManager() { return *m_pFontManager; }
    Screen& GetScreen() { return *m_pScreen; }
    ImagesetManager& GetImagesetManager() { return *m_pImagesetManager; }
    PointerManager& GetPointerManager() { return *m_pPointerManager; }
    // Null once the destructor let it go (the objects go after it).
    PointerManager* FindPointerManager() { return m_pPointerManager.get(); }
    StringTable& GetStringTable() { return *m_pStringTable; }
    uint32_t GetDeviceGeneration() const { return m_uDeviceGeneration; }
    // For whoever makes the device again: every quad batch uploads anew at its next draw.
    void AdvanceDeviceGeneration() { ++m_uDeviceGeneration; }
    bool IsInUpdate() const { return m_bInUpdate != 0; }

private:
    static System* s_pInstance;

    void* m_pRenderContext;
    ZorRenderer::RenderThread* m_pRenderThread;
    ZorRenderer::Shader* m_pGuiShader = nullptr;
    ZorRenderer::Shader* m_pFontShader = nullptr;
    ZorRenderer::Shader* m_pFontOutlineShader = nullptr;
    ZorRenderer::Bucket* m_pBucket = nullptr;
    std::unique_ptr<ObjManager> m_pObjManager;
    std::unique_ptr<TextureManager> m_pTextureManager;
    std::unique_ptr<FontManager> m_pFontManager;
    std::unique_ptr<Screen> m_pScreen;
    std::unique_ptr<ImagesetManager> m_pImagesetManager;
    std::unique_ptr<PointerManager> m_pPointerManager;
    SoundPlayer* m_pSoundPlayer = nullptr;
    std::unique_ptr<StringTable> m_pStringTable;
    uint32_t m_uDeviceGeneration = 0;
    uint8_t m_bInUpdate = 0;
    char m_szDataPath[kDataPathSize] = {};
};
} // namespace ZorGui
