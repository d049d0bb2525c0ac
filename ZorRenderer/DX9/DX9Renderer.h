// ZorRenderer::Renderer: the device layer of the renderer. It owns the render window, the
// graphics system and device, the back buffer and depth surface, the frame-latency queries
// and the software cursor; every operation runs on the render thread, from a work.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Common/Utils/Map.h"
#include "Platform/Gpu/GpuSystem.h"
#include "Platform/Gpu/GpuWindow.h"
#include "ZorRenderer/DX9/Debug.h"

namespace ZorRenderer
{
class BufferReference;
class DrawGeometry;
class Geometry;
class InputLayoutMapData;
class Property;
class Material;
class PropertyModifier;
class Shader;
struct ParameterBlock;
struct RenderDrawItem;
struct BufferRegion;
struct BufferUpdate;
struct FreeBufferUpdate;
class InputLayout;
class InputLayoutMap;
class Texture;

// What the renderer is started with (filled by the game, copied into the init work).
struct RendererInitDesc
{
    uint8_t fullScreen = 0;
    uint8_t multithreadedDevice = 0;
    uint8_t useLargestMode = 0;
    // An existing window to draw into; null makes the renderer open its own.
    void* window = nullptr;
    uint32_t windowStyle = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t multisampleCount = 0;
    uint8_t multisample = 0;
    uint8_t nullDevice = 0;
    uint8_t allowProfilingAdapter = 0;
    uint8_t verticalSync = 0;
    uint32_t renderThreadAffinity = 0;
    uint32_t processThreadAffinity = 0;
    uint32_t loadingThreadAffinity = 0;
    // The three masks apply only when this is set.
    uint8_t useAffinity = 0;
    // UTF-16 units, zero-terminated; empty gives "Vorlund".
    char16_t title[64] = {};
};

// A clear as render steps describe it: a float colour (r, g, b, a in 0..1), depth, two flags.
struct RenderTargetClearDesc
{
    float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float depth = 1.0f;
    bool clearColour = false;
    bool clearDepth = false;
};

// One registered render target: its texture, its own depth and multisample surfaces, and how
// it binds.
struct RenderTargetEntry
{
    Texture* texture = nullptr;
    Platform::Gpu::SurfaceHandle m_pDethSurface = 0;
    Platform::Gpu::SurfaceHandle m_pMsaaSurface = 0;
    bool bindDepth = false;
    bool ownDepth = false;
    bool showInOverlay = false;
};

// A display mode of the mode list.
struct RendererDisplayMode
{
    uint32_t width = 1024;
    uint32_t height = 768;
    uint32_t refreshRate = 0;
};

class Renderer
{
public:
    static constexpr int kFrameQueryCount = 8;
    static constexpr int kFrameRateRing = 32;

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The graphics system Init uses instead of choosing one (tests hand the null system).
    void SetGpuSystem(std::unique_ptr<Platform::Gpu::IGpuSystem> system);
    // The millisecond clock of the frame rate and the sleep of device-loss waits.
    void SetClock(std::function<uint64_t()> clock) { m_clock = std::move(clock); }
    void SetSleep(std::function<void(uint32_t)> sleep) { m_sleep = std::move(sleep); }
    void Sleep(uint32_t milliseconds) const;

    // Opens the window and the device; false when the system or the device cannot be made.
    bool Init(const RendererInitDesc& desc);
    // Non-null once Init made the device; the one call other threads make.
    Platform::Gpu::IGpuDevice* GetDevice() const { return m_pDevice.get(); }
    Platform::Gpu::IGpuSystem* GetGpuSystem() const { return m_pSystem.get(); }
    void* GetWindowHandle() const { return m_window; }
    // True when Init opened the window (none was given).
    bool OwnsWindow() const { return m_ownsWindow; }

    // Switches the display for full screen (see the source for the checks).
    void ChangeDisplayMode(bool aspectCheck, bool force);
    bool PresentAndBeginScene(float frameDelta, float frameTime);
    // True when the device is ready or lost but resettable.
    bool CheckCooperativeLevel();
    // 0 sizes keep the size; window mode 0 full screen, 1 windowed, 2 keep; present mode 0
    // vertical sync, 1 immediate, 2 keep.
    bool ResetDevice(uint32_t width, uint32_t height, uint32_t windowMode, uint32_t presentMode);
    void EndScene();
    // False without a device. A texture whose reference is a plain 2D texture gets its device
    // object; when that cannot be made nothing but the visible flag changes and the result is
    // false. Otherwise the nine values are stored.
    bool SetCursor(Texture* texture, int32_t hotSpotX, int32_t hotSpotY, bool visible, float topV,
                   float bottomV, float leftU, float rightU, float width, float height);
    // Unbinds the geometry streams and, or, the textures bound to the device.
    void ResetStates(bool geometry, bool textures);
    // Releases the device objects and the window; Init may run again.
    void Release();
    // Installs the one window-message hook (before the window exists).
    static void SetMessageQueue(Common::IMessageQueue* queue);

    // Viewport, scissor and clear as the frame work uses them.
    void SetViewport(float top, float left, float bottom, float right);
    void SetScissorTest(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Clear(uint32_t argb, float depth, bool clearColour, bool clearDepth);

    // The most elements of a vertex declaration, the end marker excluded.
    static constexpr uint32_t kMaxDeclarationElements = 23;

    // Appends the vertex elements of one layout on one stream; the usage counters give each
    // element its usage index. A layout without a stride gets the one of its elements. False
    // (reported) when the declaration would pass its last element; nothing is written then.
    static bool AddLayoutElements(Platform::Gpu::VertexElement* elements, uint32_t& count,
                                  InputLayout& layout, uint16_t stream,
                                  uint8_t (&usageCounters)[Platform::Gpu::DECLUSAGE_COUNT]);
    // The vertex declaration of the vertex-stream layouts in stream order and an optional
    // instance layout, built once per combination; 0 without streams, without a device, or
    // when the declaration has too many elements.
    Platform::Gpu::DeclarationHandle GetVertexDeclaration(InputLayout* const* streams, uint32_t streamCount,
                                                          InputLayout* instance);

    // Buffers (render thread). True when the reference has, or now has, its device side.
    bool CreateDeviceBuffer(BufferReference* reference);
    // Frees the device side (status 0x18 after); true when the device object was dropped.
    bool ReleaseDeviceBuffer(BufferReference* reference);
    // Frees the device side, takes the reference off the default-pool list and deletes it.
    void DeleteBuffer(BufferReference* reference);
    // One count less; at 0 the reference is deleted. A count already 0 frees nothing.
    int32_t ReleaseReference(BufferReference* reference);
    // Maps bytes [offset, offset + size) of a vertex, index or system-memory buffer (size 0:
    // the whole buffer); null when the buffer has no device side or the range passes its end.
    void* LockBuffer(BufferReference* reference, uint32_t offset, uint32_t size, bool readOnly,
                     bool noOverwrite);
    void UnlockBuffer(BufferReference* reference);
    // Uploads a vertex, index or system-memory update and frees the block (status 0x801).
    // False when the target cannot get its device side (the block is kept for a retry) or
    // when the block's bytes do not fit in the buffer (the block is dropped).
    bool UpdateBuffer(std::unique_ptr<BufferUpdate, FreeBufferUpdate>& block);
    // Copies the target's bytes [offset, offset + length) into the block's data. Without a
    // device side, or for a range past the buffer's end, the data is zero-filled and false returned.
    bool RetrieveDeviceData(BufferUpdate& block);
    // Textures (DX9RendererTextures.cpp). Locks a level (and cube face) of a texture or resolve
    // surface, the region's first texel when the region has a width and height; volumes lock
    // their whole level and step to the region by the format's blocks. False (reported) when
    // the reference has no texture side or the region passes the level.
    bool LockBuffer(BufferReference* reference, uint32_t level, uint32_t face, const BufferRegion* region,
                    bool readOnly, Platform::Gpu::LockedRegion& locked);
    void UnlockBuffer(BufferReference* reference, uint32_t level, uint32_t face);
    // Width and height of a texture whose reference has no device side yet ("can't resize
    // allocated texture" otherwise, and the sizes are set all the same).
    void ResizeTexture(Texture* texture, uint32_t width, uint32_t height);
    // Releases the texture's reference and clears its pointer.
    void DeleteTexture(Texture* texture);
    // The data of a system-memory reference; null (reported) for any other.
    unsigned char* GetSystemMemoryBlock(BufferReference* reference);
    // References whose device side lives in the default pool, freed at every reset.
    const std::vector<BufferReference*>& GetDefaultPoolReferences() const { return m_defaultPool; }

    // Render targets (DX9RendererTargets.cpp). The key of a texture: CRC-32 of its name in the
    // upper 32 bits, its slot value in the lower; 0 is the back buffer.
    static uint64_t GetRenderTargetKey(const Texture* texture);
    // Registers the texture under its key and binds it to slot 0 at once.
    void AddRenderTarget(Texture* texture, bool bindDepth, bool ownDepth, bool showInOverlay);
    // Binds a target (null or an unknown key: the back buffer) to a slot 0 to 3; false only
    // when the texture's device side cannot be made.
    bool SetRenderTarget(Texture* texture, bool fullTarget, uint32_t slot, bool resolveOnLeave);
    bool SetRenderTargetByKey(uint64_t key, bool fullTarget, uint32_t slot, bool resolveOnLeave);
    // Copies the current target into the texture (null: the back buffer).
    bool CopyRenderTarget(Texture* destination, bool linear);
    // The normalised rectangle in pixels of a target (index 0 the back buffer), truncated.
    void GetViewportPixels(uint32_t index, const float (&rect)[4], int32_t& top, int32_t& left,
                           int32_t& bottom, int32_t& right) const;
    void EnableScissor();
    void DisableScissor();
    void ClearFromDesc(const RenderTargetClearDesc& desc);
    void SetColorWriteEnable(uint32_t mask);
    void SetDepthBias(float depthBias, float slopeScaledDepthBias);
    // Puts back the viewport a full-target binding saved.
    void RestoreSavedViewport();
    // The property whose first material receives the viewport constants at every viewport
    // change; null for none.
    void SetScreenProperty(Property* property) { m_pScreenProperty = property; }
    // "VIEWPORTOFFSET", "VIEWPORTOFFSETSCALE", "SCREENSIZE" and "QUADVIEWPORTOFFSETSCALE" of
    // the current viewport into the material (the last from the saved viewport while one is
    // saved), touching it when a value differed.
    void WriteViewportConstants(Material& material) const;
    bool IsViewportSaved() const { return m_viewportSaved; }
    uint32_t GetCurrentRenderTarget() const { return m_currentTarget; }
    uint32_t GetRenderTargetCount() const { return uint32_t(m_renderTargets.size()); }
    // The 1-based index of a key, 0 when it is not registered.
    uint32_t FindRenderTarget(uint64_t key) const;

    // The bit of a render step, by the CRC-32 of its name; a new name takes the next bit.
    uint32_t RegisterRenderStep(uint32_t nameCrc);
    const Common::TMap<uint32_t, uint32_t>& GetRenderSteps() const { return m_renderSteps; }

    // Property application and draws (DX9RendererProperty.cpp, DX9RendererDraw.cpp).
    // The change mask: bit 0 the constant buffer rewritten, bit 1 the dynamic one; 3 also for
    // a property without modifiers. A non-zero apply argument is the class id of the only
    // modifiers applied.
    uint32_t ApplyProperty(Property* property, DrawGeometry* owner, const RenderDrawItem* items,
                           uint32_t count, Shader* shader, bool forceConstant, bool forceDynamic,
                           uint32_t applyArgument);
    // Brings the property up to date and binds it to the shader's effect, through recorded
    // parameter blocks when asked; false when the property is not ready to draw.
    bool ApplyPropertyToShader(Property* property, Shader* shader, bool useBlocks,
                               const RenderDrawItem* first, const RenderDrawItem* last,
                               InputLayoutMapData** used = nullptr);
    // Replays the property's recorded blocks for the shader ("Apply error" on failure).
    bool ApplyParameterBlocks(Property* property, Shader* shader, bool apply, ParameterBlock* pair = nullptr);
    // Deletes every recorded block of a device map (nested maps included) and returns the pairs.
    static void ReleaseParameterBlocks(InputLayoutMap* map);
    // Frame delta, time and camera stored, the property applied (for the draw item when given,
    // and only its modifiers of the class id when not 0), the blocks its mask names deleted
    // (all of them for a unique property).
    void UpdateProperty(Property* property, float frameDelta, float frameTime, PropertyModifier* camera,
                        const RenderDrawItem* item = nullptr, uint32_t classId = 0);
    bool SetGeometryStreams(Geometry* geometry, Shader* shader, bool setDeclaration, uint32_t instances);
    void ResetStreamFrequencies(Geometry* geometry);
    // Topology 0 point list, 1 line list, 2 triangle list, 3 triangle strip, 4 line strip;
    // anything else the invalid type 0.
    static uint32_t GetD3D9PrimitiveTypeFromTopology(int32_t topology);
    void DrawPrimitives(DrawGeometry* drawGeometry);
    void DrawIndexedPrimitives(DrawGeometry* drawGeometry);
    // Draws a render step's sorted items with their shaders (or the step's shader).
    void DrawTree(const RenderDrawItem* items, uint32_t count, Property* stepProperty, Shader* stepShader);
    void RenderImmediate(DrawGeometry* drawGeometry, Property* stepProperty);
    // An instance buffer for count more instances on the shader; false without an instance layout.
    bool EnsureInstanceBuffer(Shader* shader, uint32_t count);
    bool FillInstanceBuffer(Shader* shader, const RenderDrawItem* first, const RenderDrawItem* last,
                            Property* stepProperty);
    void BeginPerfEvent(uint32_t colour, const char* name);
    void EndPerfEvent();
    void PerfMarker(uint32_t colour, const char* name);
    // Draw calls made since the device was made, and the camera of the draws under way.
    uint32_t GetDrawCount() const { return m_drawCount; }
    PropertyModifier* GetCamera() const { return m_pCamera; }
    // The property of the tree or immediate draw under way, null between draws.
    void SetCurrentProperty(Property* property) { m_pCurrentProperty = property; }
    Property* GetCurrentProperty() const { return m_pCurrentProperty; }
    // The thread that made the device; device reads from any other are refused.
    bool IsDeviceThread() const;

    float GetFrameDelta() const { return m_frameDelta; }
    void SetFrameDelta(float seconds) { m_frameDelta = seconds; }
    float GetFrameTime() const { return m_frameTime; }
    float GetFramesPerSecond() const { return m_framesPerSecond; }
    int32_t GetFrameCount() const { return m_frameCount; }
    bool IsSceneOpen() const { return m_sceneOpen; }
    uint32_t GetDeviceResetCount() const { return uint32_t(m_resetCount); }
    bool HasHardwareShadow() const { return m_hardwareShadow; }
    bool HasNullTarget() const { return m_nullTarget; }
    bool WasDeviceReset() const { return m_deviceWasReset; }
    bool DidLastPresentSucceed() const { return m_lastPresentSucceeded; }
    // Clears the device-was-reset and present-succeeded flags.
    void ResetFlags();
    const Platform::Gpu::PresentParameters& GetPresentParameters() const { return m_presentParameters; }
    const RendererInitDesc& GetInitDesc() const { return m_desc; }
    const std::vector<RendererDisplayMode>& GetDisplayModes() const { return m_displayModes; }
    // The normalised viewport: top, left, bottom, right.
    void GetViewport(float& top, float& left, float& bottom, float& right) const;
    uint32_t GetBusyQueryCount() const { return m_lastBusyQueries; }
    int GetUsedQuerySlots() const;
    bool IsCursorVisible() const { return m_cursorVisible; }
    uint32_t GetDesktopWidth() const { return m_desktopWidth; }
    uint32_t GetDesktopHeight() const { return m_desktopHeight; }
    uint32_t GetWindowStyle() const { return m_desc.windowStyle; }
    // The debug interface, from Init to Release.
    IDebug* GetDebug() const { return m_pDebug.get(); }

private:
    void CreateOwnWindow();
    void BuildDisplayModes();
    uint32_t FindRefreshRate() const;
    void BuildPresentParameters();
    void FetchSurfaces();
    void ReleaseSurfaces();
    void ReleaseQueries();
    void PlaceWindowAfterReset();
    uint32_t CountBusyQueries();
    void DrawCursor();
    void UpdateFrameRate();
    void ReleaseDeclarations();
    void ReleaseDefaultPool();
    // The texture or resolve surface of a reference (DX9RendererTextures.cpp).
    bool CreateDeviceTexture(BufferReference& reference, uint32_t usage, Platform::Gpu::MemoryPool& pool);
    bool UpdateTexture(BufferUpdate& block);
    bool RetrieveTextureData(BufferUpdate& block);
    bool RetrieveRenderTargetData(BufferUpdate& block);

    // The render targets' surfaces go at every reset and release.
    void ReleaseRenderTargetSurfaces();
    void DrawRenderTargetOverlay();
    // The pixel size of a target: the back buffer for index 0, 1 × 1 without texture.
    void GetTargetSize(uint32_t index, uint32_t& width, uint32_t& height) const;
    void ApplyViewport(bool fullTarget);

    // Draw submission (DX9RendererDraw.cpp): the runs of one shader and what is pending.
    struct DrawQueue;
    void DrawShaderRun(Shader* shader, const RenderDrawItem* first, const RenderDrawItem* last,
                       Property* stepProperty);
    void FlushBatches(Shader* shader, DrawQueue& queue);
    void FlushInstanced(Shader* shader, DrawQueue& queue, Property* stepProperty);
    Platform::Gpu::DeclarationHandle GetGeometryDeclaration(Geometry* geometry, InputLayout* instance);
    void DrawBatch(Shader* shader, const RenderDrawItem* first, const RenderDrawItem* last);
    // Runs the current technique's passes, draw() in each but a trailing restore pass.
    template <typename Draw> void RunPasses(Shader* shader, Draw&& draw);
    void DrawItemGeometry(DrawGeometry* drawGeometry);
    // Binds one property buffer's elements (and the property's textures) to the effect.
    bool BindBufferParameters(Shader* shader, BufferReference* buffer, uint64_t cacheKey, uint32_t& counter);
    bool BindTextureParameters(Property* property, Shader* shader, uint64_t cacheKey, uint32_t& counter);
    // Records (or binds directly) the property's two buffers.
    void BindProperty(Property* property, Shader* shader, ParameterBlock* pair, uint32_t mask);

    std::vector<RenderTargetEntry> m_renderTargets;
    Common::TMap<uint64_t, uint32_t> m_renderTargetKeys;
    uint32_t m_currentTarget = 0;
    bool m_resolveOnLeave = false;
    float m_savedViewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool m_viewportSaved = false;
    Property* m_pScreenProperty = nullptr;
    bool m_sceneOpen = false;
    std::vector<BufferReference*> m_defaultPool;
    // The declaration cache: per first-stream layout, nested per further layout.
    InputLayoutMap* m_pLayoutRoot = nullptr;
    void* m_window = nullptr;
    bool m_ownsWindow = false;
    int32_t m_frameCount = 0;
    float m_frameDelta = 1.0f / 60.0f;
    float m_frameTime = 1.0f / 60.0f;
    float m_framesPerSecond = 0.0f;
    Texture* m_pCursorTexture = nullptr;
    int32_t m_cursorHotSpotX = 0;
    int32_t m_cursorHotSpotY = 0;
    float m_cursorTopV = 0.0f;
    float m_cursorBottomV = 0.0f;
    float m_cursorLeftU = 0.0f;
    float m_cursorRightU = 0.0f;
    float m_cursorWidth = 0.0f;
    float m_cursorHeight = 0.0f;
    bool m_cursorVisible = false;
    std::vector<RendererDisplayMode> m_displayModes;
    Common::TMap<uint32_t, uint32_t> m_renderSteps;
    float m_viewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bool m_hardwareShadow = false;
    bool m_nullTarget = false;
    bool m_deviceWasReset = false;
    bool m_lastPresentSucceeded = false;
    RendererInitDesc m_desc;
    std::unique_ptr<IDebug> m_pDebug;
    uint32_t m_desktopHeight = 0;
    uint32_t m_desktopWidth = 0;
    std::unique_ptr<Platform::Gpu::IGpuSystem> m_pSystem;
    std::unique_ptr<Platform::Gpu::IGpuDevice> m_pDevice;
    int32_t m_resetCount = 0;
    int32_t m_framesInFlight = 1;
    Platform::Gpu::SurfaceHandle m_backBuffer = 0;
    Platform::Gpu::SurfaceHandle m_pDefaultStencilSurface = 0;
    Platform::Gpu::PresentParameters m_presentParameters;
    Platform::Gpu::QueryHandle m_frameQueries[kFrameQueryCount] = {};
    uint64_t m_frameTimes[kFrameRateRing] = {};
    int m_frameTimeIndex = 0;
    uint32_t m_lastBusyQueries = 0;
    uint32_t m_maxBusyQueries = 0;
    std::function<uint64_t()> m_clock;
    std::function<void(uint32_t)> m_sleep;
    // The camera of the draws under way, the matrix-pointer scratch, the draw calls made.
    PropertyModifier* m_pCamera = nullptr;
    Property* m_pCurrentProperty = nullptr;
    std::vector<const float*> m_matrixPointers;
    uint32_t m_drawCount = 0;
    uint32_t m_deviceThread = 0;
};
} // namespace ZorRenderer
