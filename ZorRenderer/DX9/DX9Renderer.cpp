// ZorRenderer::Renderer: window and device creation, the frame cycle, loss and reset,
// viewport, scissor and clear, the software cursor and release.
#include "ZorRenderer/DX9/DX9Renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Common/Assert.h"
#include "Common/Clock.h"
#include "Common/Logger.h"
#include "Common/Thread.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutMap.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/ShaderDefines.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
using namespace Platform::Gpu;

// The queue installed through SetMessageQueue, shared by all renderers in the process. A non-null
// value tells Release that there is something to uninstall.
std::atomic<Common::IMessageQueue*> s_messageQueue{nullptr};

// A spin on busy frame queries gives up after this long: a device that stops signalling
// must not hold the render thread for ever.
constexpr uint64_t kQuerySpinLimitMs = 1000;

// Narrows the UTF-16 title to ASCII for the window call. At most 64 units are read, each one
// outside ASCII becomes '?', and an empty title falls back to a default name. The pointer itself
// must not be null.
std::string TitleText(const char16_t* title)
{
    std::string text;
    for (int i = 0; i < 64 && title[i]; ++i)
        text += title[i] < 0x80 ? char(title[i]) : '?';
    return text.empty() ? "Vorlund" : text;
}

// A texture that a screen draw can sample: 2D, neither a cube nor a resolve surface.
bool IsPlain2DTexture(const BufferReference* reference)
{
    const uint32_t required = BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D;
    return reference && (reference->m_flags & required) == required &&
           !(reference->m_flags & (BBF_RESOURCE_CUBE | BBF_RESOURCE_NEEDRESOLVE));
}
} // namespace

// Time and sleep go through replaceable callables. EndScene's wait and the frame rate both read
// m_clock, so a substituted clock drives the two together.
Renderer::Renderer()
    : m_clock([] { return Common::GetTimeMs(); }),
      m_sleep([](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

// Release can run twice, so an explicit call before destruction is fine: it clears each handle and
// pointer it has dealt with.
Renderer::~Renderer()
{
    Release();
}

// Has to be called before Init, which creates a system of its own only when none is set. Release
// drops the system, so it must be set again before another Init.
void Renderer::SetGpuSystem(std::unique_ptr<IGpuSystem> system)
{
    m_pSystem = std::move(system);
}

void Renderer::Sleep(uint32_t milliseconds) const
{
    m_sleep(milliseconds);
}

void Renderer::SetMessageQueue(Common::IMessageQueue* queue)
{
    // The queue is remembered only after the install succeeds. A refused queue leaves the earlier
    // one in place, and Release will still uninstall that one.
    if (!InstallMessageQueue(queue))
    {
        LogFormat("Message Queue shouldn't be redefined : risk of deadlock\n");
        return;
    }
    s_messageQueue.store(queue);
}

// Builds everything in dependency order: GPU system, window, display mode, present parameters,
// device, then the surfaces and capability flags read from the device. It returns false when there
// is no GPU system or no device. A window that could not be created is only logged, and creation
// goes on with a null window.
bool Renderer::Init(const RendererInitDesc& desc)
{
    m_pDebug = std::make_unique<IDebug>();
    m_desc = desc;
    m_frameCount = 0;
    // The thread that calls Init becomes the device thread, and RetrieveDeviceData refuses to read
    // from another one.
    m_deviceThread = Common::GetCurrentThreadId();
    if (!m_pSystem)
        m_pSystem = CreateGpuSystem(desc.nullDevice != 0);
    if (!m_pSystem)
        return false;
    const bool nullBackend = std::string(m_pSystem->GetBackendName()) == "null";
    // Read before any mode switch, because the window style and the aspect test in
    // ChangeDisplayMode compare against the desktop as the user had it.
    const DisplayMode desktop = m_pSystem->GetAdapterDisplayMode(0);
    m_desktopWidth = desktop.width;
    m_desktopHeight = desktop.height;

    if (m_desc.windowStyle == 0 && !m_desc.window)
        m_desc.windowStyle = WINDOW_STYLE_POPUP;
    // A window passed in by the caller is used but not owned, so Release leaves it alone.
    m_window = m_desc.window;
    m_ownsWindow = false;
    if (!m_window && !m_desc.nullDevice && !nullBackend)
        CreateOwnWindow();

    // Width and height are maximised separately over all adapters, so the result need not be a
    // real mode: 1920x1080 and 1600x1200 together give 1920x1200.
    if (!m_desc.fullScreen && m_desc.useLargestMode)
    {
        uint32_t width = 0;
        uint32_t height = 0;
        for (uint32_t adapter = 0; adapter < m_pSystem->GetAdapterCount(); ++adapter)
            for (const DisplayMode& mode : m_pSystem->EnumAdapterModes(adapter, FORMAT_X8R8G8B8))
            {
                width = std::max(width, mode.width);
                height = std::max(height, mode.height);
            }
        m_desc.width = uint16_t(width);
        m_desc.height = uint16_t(height);
    }
    ChangeDisplayMode(true, false);
    // Comes after the window and the size are settled, since both are copied into the parameters.
    BuildPresentParameters();

    DeviceType type = DeviceType::Hardware;
    uint32_t adapter = 0;
    uint32_t flags = 0;
    // The null device ignores the requested size and uses a 1x1 windowed back buffer with software
    // vertex processing, replacing all the parameters built above.
    if (m_desc.nullDevice)
    {
        m_presentParameters = PresentParameters();
        m_presentParameters.width = 1;
        m_presentParameters.height = 1;
        m_presentParameters.backBufferCount = 1;
        m_presentParameters.windowed = true;
        m_presentParameters.backBufferFormat = desktop.format;
        m_presentParameters.swapEffect = SwapEffect::Copy;
        type = DeviceType::NullReference;
        flags = CREATE_SOFTWARE_VERTEXPROCESSING;
    }
    else
    {
        // An adapter whose description contains "PerfHUD" is the profiling tool's own, and it has
        // to be opened with the reference device type. The first such adapter wins; without one,
        // adapter 0 is used as a hardware device.
        if (m_desc.allowProfilingAdapter)
            for (uint32_t i = 0; i < m_pSystem->GetAdapterCount(); ++i)
                if (m_pSystem->GetAdapterDescription(i).find("PerfHUD") != std::string::npos)
                {
                    adapter = i;
                    type = DeviceType::Reference;
                    break;
                }
        flags = m_pSystem->HasHardwareTransformAndLight(0, type) ? CREATE_HARDWARE_VERTEXPROCESSING
                                                                 : CREATE_SOFTWARE_VERTEXPROCESSING;
    }
    if (m_desc.multithreadedDevice)
        flags |= CREATE_MULTITHREADED;
    // The list must exist before FindRefreshRate, which searches it for the back buffer's size.
    BuildDisplayModes();
    // Only full screen with vertical sync asks for a rate. Otherwise it stays 0, the device's
    // default, which Direct3D 9 requires for windowed devices.
    if (m_desc.fullScreen && m_desc.verticalSync)
        m_presentParameters.refreshRate = FindRefreshRate();

    m_pDevice = m_pSystem->CreateDevice(adapter, type, m_window, flags, m_presentParameters);
    if (!m_pDevice)
    {
        LogFormat("Cannot create the device\n");
        return false;
    }
    // GetVertexDeclaration returns 0 until this cache root exists.
    m_pLayoutRoot = InputLayoutMap::Create();
    if (!m_desc.nullDevice)
    {
        FetchSurfaces();
        m_pDevice->SetViewport(
            Viewport{0, 0, m_presentParameters.width, m_presentParameters.height, 0.0f, 1.0f});
        // Kept as fractions of the target in the order top, left, bottom, right, so 0, 0, 1, 1
        // covers all of it. SetViewport stores the same layout.
        m_viewport[0] = 0.0f;
        m_viewport[1] = 0.0f;
        m_viewport[2] = 1.0f;
        m_viewport[3] = 1.0f;
        m_pDevice->Clear(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 1.0f, 0);
    }
    // Asks whether a D24S8 depth buffer can be sampled as a texture. If it cannot, shaders are
    // compiled with _NoHardwareShadow_ defined, so this belongs before shaders are built.
    m_hardwareShadow = m_pSystem->CheckDeviceFormat(0, type, FORMAT_X8R8G8B8,
                                                    FormatUsage::DepthStencilTexture, FORMAT_D24S8);
    if (!m_hardwareShadow)
        AddGlobalDefine("_NoHardwareShadow_", "1");
    // Records whether a colour target of the NULL format can be created.
    m_nullTarget =
        m_pSystem->CheckDeviceFormat(0, type, FORMAT_X8R8G8B8, FormatUsage::RenderTargetSurface, FORMAT_NULL);
    // EndScene waits until no more than this many earlier frames are still pending on the GPU.
    m_framesInFlight = 1;
    std::fill(std::begin(m_frameQueries), std::end(m_frameQueries), 0);
    if (m_desc.fullScreen)
        PlaceGpuWindow(m_window, m_presentParameters.width, m_presentParameters.height, WINDOW_STYLE_POPUP,
                       true);
    return true;
}

// Makes a window from the description. Full screen, or a size equal to the desktop's, forces the
// popup style, since a frame and caption would not fit around a client area that already fills the
// screen.
void Renderer::CreateOwnWindow()
{
    const bool desktopSized = m_desc.width == m_desktopWidth && m_desc.height == m_desktopHeight;
    if (m_desc.fullScreen || desktopSized)
        m_desc.windowStyle = WINDOW_STYLE_POPUP;
    m_window = CreateGpuWindow(TitleText(m_desc.title).c_str(), m_desc.width, m_desc.height,
                               m_desc.windowStyle, m_desc.fullScreen != 0);
    // Ownership follows success, so Release destroys only a window that was really created here.
    m_ownsWindow = m_window != nullptr;
    if (!m_window)
        LogFormat("Cannot create window\n");
}

// Rebuilds the whole structure from m_desc, which discards earlier changes. Init calls it once;
// ResetDevice edits single fields instead, so a new setting that can change at run time needs
// handling in both places.
void Renderer::BuildPresentParameters()
{
    PresentParameters& parameters = m_presentParameters;
    parameters = PresentParameters();
    parameters.width = m_desc.width;
    parameters.height = m_desc.height;
    parameters.backBufferFormat = FORMAT_A8R8G8B8;
    parameters.backBufferCount = 1;
    // Counts the device has no type for turn multisampling off: a request for 3 samples gives 0.
    parameters.multisampleType = m_desc.multisample ? GetMultisampleType(m_desc.multisampleCount) : 0;
    parameters.multisampleQuality = 0;
    parameters.swapEffect = SwapEffect::Discard;
    parameters.window = m_window;
    parameters.windowed = !m_desc.fullScreen;
    parameters.autoDepthStencil = true;
    parameters.autoDepthStencilFormat = FORMAT_D24S8;
    // Lets the driver drop depth and stencil contents after a present, so no frame may rely on the
    // depth of the one before.
    parameters.flags = PRESENTFLAG_DISCARD_DEPTHSTENCIL;
    parameters.refreshRate = 0;
    parameters.presentationInterval = m_desc.verticalSync ? PresentInterval::One : PresentInterval::Immediate;
}

// Lists adapter 0's modes with one entry per size. Only neighbours are merged, so this relies on
// modes of the same size being enumerated next to each other.
void Renderer::BuildDisplayModes()
{
    m_displayModes.clear();
    for (const DisplayMode& mode : m_pSystem->EnumAdapterModes(0, FORMAT_X8R8G8B8))
    {
        if (!m_displayModes.empty() && m_displayModes.back().width == mode.width &&
            m_displayModes.back().height == mode.height)
        {
            RendererDisplayMode& last = m_displayModes.back();
            // Takes the highest rate up to 60 when it beats the one kept so far: 50, 60 and 75 Hz
            // for one size leave 60. The first mode of a size is stored whatever its rate.
            if (mode.refreshRate > last.refreshRate && mode.refreshRate <= 60)
                last.refreshRate = mode.refreshRate;
            continue;
        }
        // Modes narrower than 1024 or lower than 720 are left out, so FindRefreshRate finds no
        // rate for them.
        if (mode.width >= 1024 && mode.height >= 720)
            m_displayModes.push_back(RendererDisplayMode{mode.width, mode.height, mode.refreshRate});
    }
}

// Returns 0, the default rate, for a size that is not in the list.
uint32_t Renderer::FindRefreshRate() const
{
    for (const RendererDisplayMode& mode : m_displayModes)
        if (mode.width == m_presentParameters.width && mode.height == m_presentParameters.height)
            return mode.refreshRate;
    return 0;
}

// Switches the desktop to the requested size, in full screen only. The aspectCheck flag refuses
// sizes of another shape than the desktop, and force skips the test for a size that already
// matches. The zero-height checks protect the two divisions below.
void Renderer::ChangeDisplayMode(bool aspectCheck, bool force)
{
    if (!m_desc.fullScreen || !m_pSystem || m_desc.height == 0 || m_desktopHeight == 0)
        return;
    const double wanted = double(m_desc.width) / double(m_desc.height);
    const double desktop = double(m_desktopWidth) / double(m_desktopHeight);
    // With a 1920x1080 desktop, 1280x720 has the same ratio of 1.7778 and passes, while 1280x1024
    // at 1.25 is refused.
    if (aspectCheck && std::fabs(wanted - desktop) > 0.0001)
        return;
    if (!force && (m_desc.width == m_desktopWidth || m_desc.height == m_desktopHeight))
        return;
    // Each adapter's first listed mode of the size is tested, then switched to.
    for (uint32_t adapter = 0; adapter < m_pSystem->GetAdapterCount(); ++adapter)
    {
        const auto modes = m_pSystem->EnumAdapterModes(adapter, FORMAT_X8R8G8B8);
        const auto mode =
            std::find_if(modes.begin(), modes.end(),
                         [this](const DisplayMode& candidate)
                         { return candidate.width == m_desc.width && candidate.height == m_desc.height; });
        // With true as its last argument the call only tests the mode. An adapter that lacks the
        // size or fails the test is skipped without a message.
        if (mode == modes.end() || !m_pSystem->ChangeDisplayMode(adapter, m_window, *mode, true))
            continue;
        if (!m_pSystem->ChangeDisplayMode(adapter, m_window, *mode, false))
            LogFormat("Could not change display settings\n");
    }
}

// Both handles must go back through ReleaseSurfaces before the next reset, and be fetched again
// after it.
void Renderer::FetchSurfaces()
{
    m_backBuffer = m_pDevice->GetBackBuffer();
    m_pDefaultStencilSurface = m_pDevice->GetDepthStencilSurface();
}

// Needs the device still alive, so Release calls it before dropping m_pDevice. Render target
// surfaces go first, then the back buffer and the default depth surface.
void Renderer::ReleaseSurfaces()
{
    if (!m_pDevice)
        return;
    ReleaseRenderTargetSurfaces();
    if (m_backBuffer)
        m_pDevice->ReleaseSurface(m_backBuffer);
    if (m_pDefaultStencilSurface)
        m_pDevice->ReleaseSurface(m_pDefaultStencilSurface);
    m_backBuffer = 0;
    m_pDefaultStencilSurface = 0;
}

void Renderer::ReleaseQueries()
{
    for (QueryHandle& query : m_frameQueries)
    {
        if (query && m_pDevice)
            m_pDevice->ReleaseQuery(query);
        // The slot is cleared even without a device, so EndScene sees it as free and can fill it
        // again.
        query = 0;
    }
}

// Shows the finished frame and opens the next one, so the calls in a frame run: this, the drawing,
// then EndScene. False means the frame should not be drawn, either because the device was lost or
// because the scene did not open.
bool Renderer::PresentAndBeginScene(float frameDelta, float frameTime)
{
    if (!m_pDevice)
    {
        LogFormat("Renderer not initialized ! can't swap.\n");
        return false;
    }
    if (m_sceneOpen)
        LogFormat("Scene not closed.\n");
    const bool lost = m_pDevice->Present() == PresentResult::DeviceLost;
    // If EndScene was skipped, the open scene simply carries on: the frame counter and times stay
    // as they are, and BeginScene is not called a second time.
    if (!m_sceneOpen)
    {
        ++m_frameCount;
        m_frameDelta = frameDelta;
        m_frameTime = frameTime;
        m_sceneOpen = m_pDevice->BeginScene();
    }
    m_lastPresentSucceeded = !lost && m_sceneOpen;
    return m_lastPresentSucceeded;
}

// Only a lost device gives false. Any other state counts as usable, including one that waits for a
// reset, so true does not promise that drawing will work.
bool Renderer::CheckCooperativeLevel()
{
    if (!m_pDevice)
        return false;
    return m_pDevice->TestCooperativeLevel() != CooperativeLevel::Lost;
}

// Applies new settings and resets the device. A zero width or height keeps the size. For
// windowMode, 1 is windowed, 2 keeps the current mode and anything else is full screen. For
// presentMode, 0 turns vertical sync on, 2 keeps it and anything else turns it off.
bool Renderer::ResetDevice(uint32_t width, uint32_t height, uint32_t windowMode, uint32_t presentMode)
{
    if (!m_pDevice)
        return false;
    // Direct3D 9 refuses a reset while default-pool resources, state queries or extra surface
    // references are alive. Bindings hold references too, so they are cleared before the releases
    // below.
    for (uint32_t stream = 0; stream < 16; ++stream)
        m_pDevice->UnbindStream(stream);
    for (uint32_t stage = 0; stage < 8; ++stage)
        m_pDevice->UnbindTexture(stage);
    ReleaseQueries();
    ReleaseSurfaces();
    if (width != 0 && height != 0)
    {
        m_presentParameters.width = width;
        m_presentParameters.height = height;
        m_desc.width = uint16_t(width);
        m_desc.height = uint16_t(height);
    }
    if (windowMode != 2)
    {
        m_presentParameters.windowed = windowMode == 1;
        m_desc.fullScreen = windowMode == 1 ? 0 : 1;
    }
    if (presentMode != 2)
    {
        m_desc.verticalSync = presentMode == 0 ? 1 : 0;
        m_presentParameters.presentationInterval =
            presentMode == 0 ? PresentInterval::One : PresentInterval::Immediate;
    }
    // Worked out after the size and both modes are updated, since it depends on all of them. A
    // windowed device must ask for 0.
    m_presentParameters.refreshRate = m_desc.fullScreen && m_desc.verticalSync ? FindRefreshRate() : 0;
    // Default-pool buffers lose their device side and, except for render targets, are marked lost.
    // CreateDeviceBuffer makes them again the next time they are needed.
    ReleaseDefaultPool();
    const bool reset = m_pDevice->Reset(m_presentParameters);
    // Counts attempts, so a failed reset raises it as well.
    ++m_resetCount;
    if (reset)
    {
        // The reset ended any open scene. Clearing the flag lets the next PresentAndBeginScene
        // open a new one.
        m_sceneOpen = false;
        FetchSurfaces();
        PlaceWindowAfterReset();
    }
    ChangeDisplayMode(true, presentMode != 2);
    // Set whether or not the reset worked, and it stays set until ResetFlags clears it.
    m_deviceWasReset = true;
    return reset;
}

// Moves and restyles the window for the new size. Windowed at exactly the desktop's size it
// becomes a borderless popup. At other sizes a window made here gets a caption and system menu,
// while a caller's window keeps the style in m_desc.
void Renderer::PlaceWindowAfterReset()
{
    if (!m_window)
        return;
    if (m_desc.fullScreen)
    {
        PlaceGpuWindow(m_window, m_presentParameters.width, m_presentParameters.height, WINDOW_STYLE_POPUP,
                       true);
        return;
    }
    // Read afresh, because a mode change may have altered the desktop since Init stored its size.
    const DisplayMode desktop = m_pSystem->GetAdapterDisplayMode(0);
    if (m_presentParameters.width == desktop.width && m_presentParameters.height == desktop.height)
        m_desc.windowStyle = WINDOW_STYLE_POPUP;
    else if (m_ownsWindow)
        m_desc.windowStyle = WINDOW_STYLE_CAPTION | WINDOW_STYLE_SYSMENU;
    PlaceGpuWindow(m_window, m_presentParameters.width, m_presentParameters.height, m_desc.windowStyle,
                   false);
}

// Counts the frames the GPU has not finished. Free slots, which hold 0, are not counted. The
// device must exist.
uint32_t Renderer::CountBusyQueries()
{
    uint32_t busy = 0;
    for (QueryHandle query : m_frameQueries)
        if (query && !m_pDevice->IsQuerySignalled(query, true))
            ++busy;
    return busy;
}

int Renderer::GetUsedQuerySlots() const
{
    return int(std::count_if(std::begin(m_frameQueries), std::end(m_frameQueries),
                             [](QueryHandle q) { return q != 0; }));
}

// Closes the frame. It first waits for the GPU to catch up, then draws the overlay and cursor on
// top of everything else, adds a query that marks this frame's end, and frees the queries that
// have been reached.
void Renderer::EndScene()
{
    if (!m_pDevice)
        return;
    uint32_t busy = CountBusyQueries();
    // Taken before the wait, so these two figures show how far behind the GPU was, not where the
    // wait ended.
    m_lastBusyQueries = busy;
    m_maxBusyQueries = std::max(m_maxBusyQueries, busy);
    const uint64_t spinStart = m_clock();
    // With one frame in flight and three busy queries, this polls until at most one is left or the
    // time limit runs out. After a timeout the frame goes on as usual.
    while (busy > uint32_t(m_framesInFlight) && m_clock() - spinStart < kQuerySpinLimitMs)
        busy = CountBusyQueries();
    DrawRenderTargetOverlay();
    if (m_cursorVisible)
        DrawCursor();
    // Leaves no texture bound, so one drawn from in this frame can be a render target in the next.
    for (uint32_t stage = 0; stage < 8; ++stage)
        m_pDevice->UnbindTexture(stage);
    for (QueryHandle& query : m_frameQueries)
    {
        if (query)
            continue;
        // One query per frame goes into the first free slot. When every slot is taken the frame
        // has no marker, and a failed creation leaves the slot free for the next frame.
        query = m_pDevice->CreateEventQuery();
        if (query)
            m_pDevice->IssueEnd(query);
        break;
    }
    // Reached queries are released and their slots reused. Without this the slots would fill up
    // and later frames would go unmeasured.
    for (QueryHandle& query : m_frameQueries)
    {
        if (query && m_pDevice->IsQuerySignalled(query, false))
        {
            m_pDevice->ReleaseQuery(query);
            query = 0;
        }
    }
    m_pDevice->EndScene();
    m_sceneOpen = false;
    UpdateFrameRate();
}

// Keeps recent frame times in a ring. The slot after the newest is the oldest, as it is the next
// to be overwritten.
void Renderer::UpdateFrameRate()
{
    m_frameTimeIndex = (m_frameTimeIndex + 1) % kFrameRateRing;
    const uint64_t now = m_clock();
    m_frameTimes[m_frameTimeIndex] = now;
    const uint64_t oldest = m_frameTimes[(m_frameTimeIndex + 1) % kFrameRateRing];
    // A clock that has not moved on would give a division by zero or a wrapped difference, so the
    // rate is reported as 0.
    if (now <= oldest)
    {
        m_framesPerSecond = 0.0f;
        return;
    }
    // The constant stands for 32 frames in milliseconds, and the result is cut to one decimal: a
    // span of 640 ms gives 50.0, and 700 ms gives 45.7 from 45.71.
    const double fps = 32000.0 / double(now - oldest);
    m_framesPerSecond = float(std::floor(fps * 10.0) / 10.0);
}

// Stores what DrawCursor needs at the end of each frame. The hot spot and size are in pixels, the
// u and v values in texture coordinates. Visibility is taken over first, so it changes even when
// the call then returns false.
bool Renderer::SetCursor(Texture* texture, int32_t hotSpotX, int32_t hotSpotY, bool visible, float topV,
                         float bottomV, float leftU, float rightU, float width, float height)
{
    if (!m_pDevice)
        return false;
    m_cursorVisible = visible;
    // The cursor draws from the texture's device object: one that cannot be made leaves the
    // rest of the cursor as it was.
    if (texture && IsPlain2DTexture(texture->m_pRef) && !CreateDeviceBuffer(texture->m_pRef))
        return false;
    m_pCursorTexture = texture;
    m_cursorHotSpotX = hotSpotX;
    m_cursorHotSpotY = hotSpotY;
    m_cursorTopV = topV;
    m_cursorBottomV = bottomV;
    m_cursorLeftU = leftU;
    m_cursorRightU = rightU;
    m_cursorWidth = width;
    m_cursorHeight = height;
    return true;
}

void Renderer::DrawCursor()
{
    int32_t x = 0;
    int32_t y = 0;
    GetGpuWindowCursor(m_window, x, y);
    // Direct3D 9 puts pixel centres on whole coordinates, so shifting by half a pixel lines texels
    // up with pixels. With the pointer at x 100, a hot spot of 4 and a width of 32, the quad runs
    // from 95.5 to 127.5 and covers pixels 96 to 127.
    const float left = float(x - m_cursorHotSpotX) - 0.5f;
    const float top = float(y - m_cursorHotSpotY) - 0.5f;
    const float right = left + m_cursorWidth;
    const float bottom = top + m_cursorHeight;
    // Two triangles that share the diagonal from top right to bottom left. The vertices are
    // already in screen space, with depth 0 and a reciprocal w of 1.
    const ScreenVertex vertices[6] = {
        {left, top, 0.0f, 1.0f, m_cursorLeftU, m_cursorTopV},
        {right, top, 0.0f, 1.0f, m_cursorRightU, m_cursorTopV},
        {left, bottom, 0.0f, 1.0f, m_cursorLeftU, m_cursorBottomV},
        {right, top, 0.0f, 1.0f, m_cursorRightU, m_cursorTopV},
        {right, bottom, 0.0f, 1.0f, m_cursorRightU, m_cursorBottomV},
        {left, bottom, 0.0f, 1.0f, m_cursorLeftU, m_cursorBottomV},
    };
    // Screen-space vertices use the fixed pipeline, so shaders left over from the scene have to be
    // unbound or they would still run.
    m_pDevice->SetFvf(FVF_XYZRHW_TEX1);
    m_pDevice->ClearShaders();
    // Plain alpha blending with no depth test and no culling. These states are not put back
    // afterwards, so later drawing has to set its own.
    m_pDevice->SetRenderState(RenderState::AlphaBlendEnable, 1);
    m_pDevice->SetRenderState(RenderState::SrcBlend, BLEND_SRCALPHA);
    m_pDevice->SetRenderState(RenderState::DestBlend, BLEND_INVSRCALPHA);
    m_pDevice->SetRenderState(RenderState::ZEnable, 0);
    m_pDevice->SetRenderState(RenderState::CullMode, CULL_NONE);
    // Stage 0 takes the cursor texture; without one the cursor is drawn white.
    const BufferReference* reference = m_pCursorTexture ? m_pCursorTexture->m_pRef : nullptr;
    m_pDevice->SetTexture(0, reference ? reference->m_deviceTexture : 0);
    m_pDevice->DrawScreenTriangles(vertices, 2);
}

// Drops the device's bindings, so that it holds no reference to a resource about to be freed.
// ReleaseDeviceBuffer and Release both depend on this.
void Renderer::ResetStates(bool geometry, bool textures)
{
    if (!m_pDevice)
        return;
    if (geometry)
    {
        m_pDevice->SetFvf(FVF_XYZ);
        m_pDevice->ClearShaders();
        for (uint32_t stream = 0; stream < 16; ++stream)
            m_pDevice->UnbindStream(stream);
        m_pDevice->UnbindIndices();
    }
    if (textures)
        for (uint32_t stage = 0; stage < 8; ++stage)
            m_pDevice->UnbindTexture(stage);
}

// Takes everything down in reverse order of need: whatever belongs to the device goes first, then
// the device, then the window it presented to, and last the GPU system that made it. Afterwards
// the object can go through Init again.
void Renderer::Release()
{
    m_frameCount = 0;
    ReleaseDeclarations();
    ResetStates(true, true);
    ReleaseDefaultPool();
    ReleaseSurfaces();
    m_renderTargets.clear();
    m_renderTargetKeys.Clear();
    m_currentTarget = 0;
    m_viewportSaved = false;
    ReleaseQueries();
    m_pDevice.reset();
    // A window supplied by the caller is only forgotten here, not destroyed.
    if (m_ownsWindow)
        DestroyGpuWindow(m_window);
    m_window = nullptr;
    m_ownsWindow = false;
    m_pSystem.reset();
    m_pDebug.reset();
    // The exchange reads and clears in one step, so the queue is uninstalled once even if Release
    // runs again or on two renderers.
    if (s_messageQueue.exchange(nullptr))
        UninstallMessageQueue();
    m_presentParameters = PresentParameters();
    m_sceneOpen = false;
}

void Renderer::ResetFlags()
{
    m_deviceWasReset = false;
    m_lastPresentSucceeded = false;
}

// Takes fractions of the current target in the order top, left, bottom, right. They are stored
// even without a device, so GetViewport returns the last values set.
void Renderer::SetViewport(float top, float left, float bottom, float right)
{
    m_viewport[0] = top;
    m_viewport[1] = left;
    m_viewport[2] = bottom;
    m_viewport[3] = right;
    if (!m_pDevice)
        return;
    // In pixels of the current target.
    int32_t y = 0, x = 0, yEnd = 0, xEnd = 0;
    GetViewportPixels(m_currentTarget, m_viewport, y, x, yEnd, xEnd);
    // The device wants a position and a size, so the end edges become differences: x from 100 to
    // 740 gives a width of 640.
    m_pDevice->SetViewport(
        Viewport{uint32_t(x), uint32_t(y), uint32_t(xEnd - x), uint32_t(yEnd - y), 0.0f, 1.0f});
    // Shaders that read the viewport from the screen material's constants would go on using the
    // old one without this update.
    if (m_pScreenProperty)
        if (auto* material =
                static_cast<Material*>(m_pScreenProperty->FindModifier(Material::StaticClassId())))
            WriteViewportConstants(*material);
}

void Renderer::GetViewport(float& top, float& left, float& bottom, float& right) const
{
    top = m_viewport[0];
    left = m_viewport[1];
    bottom = m_viewport[2];
    right = m_viewport[3];
}

// Takes pixel edges, not a size, and leaves the scissor test switched on for the draws that
// follow.
void Renderer::SetScissorTest(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!m_pDevice)
        return;
    m_pDevice->SetRenderState(RenderState::ScissorTestEnable, 1);
    m_pDevice->SetScissorRect(Rect{left, top, right, bottom});
}

void Renderer::Clear(uint32_t argb, float depth, bool clearColour, bool clearDepth)
{
    if (!m_pDevice || (!clearColour && !clearDepth))
        return;
    uint32_t flags = 0;
    if (clearColour)
        flags |= CLEAR_TARGET;
    // Stencil goes with depth and is set to 0; it cannot be cleared separately through this
    // method.
    if (clearDepth)
        flags |= CLEAR_ZBUFFER | CLEAR_STENCIL;
    m_pDevice->Clear(flags, argb, depth, 0);
}

// Gives each step name a small number in order of first registration, starting at 0, and returns
// the same number for the same name later. The result is an index, not a mask. Release keeps the
// table, so numbers stay valid across another Init.
uint32_t Renderer::RegisterRenderStep(uint32_t nameCrc)
{
    if (const uint32_t* bit = m_renderSteps.Find(nameCrc))
        return *bit;
    const uint32_t bit = uint32_t(m_renderSteps.Count());
    m_renderSteps.Set(nameCrc, bit);
    return bit;
}

// Appends one stream's layout to the declaration. Offsets start at 0 for each stream, while count
// and the usage counters carry over between calls, so a second TEXCOORD in a later stream becomes
// index 1. False means that the element limit was passed; the elements written so far stay in the
// array.
bool Renderer::AddLayoutElements(VertexElement* elements, uint32_t& count, InputLayout& layout,
                                 uint16_t stream, uint8_t (&usageCounters)[DECLUSAGE_COUNT])
{
    uint32_t offset = 0;
    for (uint32_t i = 0; i < layout.GetElementCount(); ++i)
    {
        const InputElementDesc& element = layout.GetElement(i);
        const uint8_t usage = GetDeclUsageFromSemantic(element.name);
        const VertexElementFormat format = GetVertexElementFormat(uint32_t(element.format));
        if (format.registers == 0)
        {
            ENGINE_ASSERT(false, "Unsupported type on DX9");
            continue;
        }
        // An item can take several elements: two FORMAT_MATRIX4X3 items need 2 * 3 = 6 slots.
        const uint32_t slots = element.GetItemCount() * format.registers;
        if (count + slots > kMaxDeclarationElements)
        {
            ENGINE_ASSERT(false, "Too much element in vertex declaration ! should be < 24");
            return false;
        }
        // Bytes per element: FORMAT_MATRIX4X3 gives 384 / 8 / 3 = 16, the size of one FLOAT4.
        const uint32_t step = GetFormatBitSize(uint32_t(element.format)) / 8 / format.registers;
        for (uint32_t slot = 0; slot < slots; ++slot)
        {
            VertexElement& out = elements[count++];
            out.stream = stream;
            out.offset = uint16_t(offset);
            out.type = format.type;
            out.method = 0;
            out.usage = usage;
            out.usageIndex = usageCounters[usage]++;
            offset += step;
        }
    }
    // The stride is passed in bits. A FLOAT3 followed by a UBYTE4 takes 12 + 4 = 16 bytes and
    // passes 128. A stride the layout already has is kept.
    layout.SetStrideIfUnknown(offset * 8);
    return true;
}

// Returns the declaration for a combination of stream layouts, building it on first use. The cache
// is a tree with one step per layout, keyed by the layout object and its position, so the same
// layouts in another order get an entry of their own. The cache owns the handle and callers must
// not release it. 0 means failure.
DeclarationHandle Renderer::GetVertexDeclaration(InputLayout* const* streams, uint32_t streamCount,
                                                 InputLayout* instance)
{
    if (!streams || streamCount == 0 || !m_pDevice || !m_pLayoutRoot)
        return 0;
    // The cache entry: the first stream's layout, then each further layout nested in order.
    InputLayoutMapData* entry = nullptr;
    InputLayoutMap* level = m_pLayoutRoot;
    const uint32_t layoutCount = streamCount + (instance ? 1 : 0);
    for (uint32_t i = 0; i < layoutCount; ++i)
    {
        InputLayout* layout = i < streamCount ? streams[i] : instance;
        if (!layout)
            return 0;
        // Only the first layout is looked up in the root map. After that level is null, and each
        // further layout is looked up beneath the entry found before it.
        InputLayoutMapData* found = level ? level->Find(layout) : entry->FindNested(layout);
        if (!found)
            found = level ? level->Add(layout) : entry->AddNested(layout);
        if (!found)
        {
            ENGINE_ASSERT(false, "Layout node should have been created !");
            return 0;
        }
        entry = found;
        level = nullptr;
    }
    // An entry may exist only as a step towards a longer combination. Its payload is then null,
    // and the declaration is built below.
    if (entry->payload)
        return DeclarationHandle(reinterpret_cast<uintptr_t>(entry->payload));

    // One slot more than the limit, so that the end marker fits even after a full set of elements.
    VertexElement elements[kMaxDeclarationElements + 1];
    uint32_t count = 0;
    uint8_t counters[DECLUSAGE_COUNT] = {};
    for (uint32_t i = 0; i < streamCount; ++i)
        if (!AddLayoutElements(elements, count, *streams[i], uint16_t(i), counters))
            return 0;
    if (instance)
    {
        // Instance data starts at index 3 for every usage, which keeps clear of up to three vertex
        // elements of the same usage. An instance matrix of three registers named TEXCOORD becomes
        // TEXCOORD3 to TEXCOORD5, and shaders must declare the same indices.
        std::fill(std::begin(counters), std::end(counters), uint8_t(3));
        if (!AddLayoutElements(elements, count, *instance, uint16_t(streamCount), counters))
            return 0;
    }
    // Stream 0xFF is Direct3D 9's end-of-declaration marker. The count passed on does not include
    // it.
    elements[count] = VertexElement{0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};
    const DeclarationHandle declaration = m_pDevice->CreateVertexDeclaration(elements, count);
    if (!declaration)
    {
        LogFormat("m_pD3DDevice->CreateVertexDeclaration(decl, &pVertexDeclaration)\n");
        return 0;
    }
    // Stored only on success, so a failed creation is tried again on the next call.
    entry->payload = reinterpret_cast<void*>(uintptr_t(declaration));
    return declaration;
}

// Walks the layout tree level by level, releases each cached declaration and then frees the tree.
// It must run while the device is alive, and GetVertexDeclaration returns 0 until Init makes a new
// root.
void Renderer::ReleaseDeclarations()
{
    if (!m_pLayoutRoot)
        return;
    std::vector<InputLayoutMap*> maps{m_pLayoutRoot};
    // Indexed rather than iterated, because nested maps are appended during the walk and the
    // vector may reallocate.
    for (size_t i = 0; i < maps.size(); ++i)
        for (const auto& entry : maps[i]->GetEntries())
        {
            // The release returns the references that remain. Anything but 0 means something else
            // still holds the declaration.
            if (entry.value->payload && m_pDevice &&
                m_pDevice->ReleaseVertexDeclaration(
                    DeclarationHandle(reinterpret_cast<uintptr_t>(entry.value->payload))) != 0)
                LogFormat("Memleak on vertex declaration !\n");
            entry.value->payload = nullptr;
            if (entry.value->nested)
                maps.push_back(entry.value->nested);
        }
    InputLayoutMap::Release(m_pLayoutRoot);
    m_pLayoutRoot = nullptr;
}
namespace
{
bool IsSystemMemory(const BufferReference& reference)
{
    return (reference.m_flags & BBF_RESOURCE_SYSTEMMEMORY) != 0;
}

// Usage and pool from the access kind; buffers of the default pool are write-only.
void ChooseUsageAndPool(uint32_t access, uint32_t& usage, MemoryPool& pool)
{
    const bool dynamic = access == BUFFER_ACCESS_DYNAMIC || access == BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY;
    usage = dynamic                                ? uint32_t(USAGE_DYNAMIC)
            : access == BUFFER_ACCESS_RENDERTARGET ? uint32_t(USAGE_RENDERTARGET)
                                                   : 0u;
    // Dynamic system-memory buffers get the dynamic usage but stay out of the default pool, so
    // they need no release before a reset and are not made write-only.
    if (access == BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY)
        pool = MemoryPool::SystemMemory;
    else if (dynamic || access == BUFFER_ACCESS_RENDERTARGET)
        pool = MemoryPool::Default;
    else
        pool = MemoryPool::Managed;
    if (pool == MemoryPool::Default)
        usage |= USAGE_WRITEONLY;
}
} // namespace

// Makes the device side of a buffer or texture if it has none yet. Callers can use it freely
// before each use, since an existing device side returns true at once. The reference needs its
// input layout first.
bool Renderer::CreateDeviceBuffer(BufferReference* reference)
{
    if (!reference)
    {
        LogMessage(LOG_POS, "Null buffer reference");
        return false;
    }
    if (reference->HasDeviceSide())
        return true;
    if (!reference->m_pLayout)
    {
        LogMessage(LOG_POS, "Input layout has to be created first");
        return false;
    }
    BufferDesc desc;
    ChooseUsageAndPool(reference->m_access, desc.usage, desc.pool);
    desc.size = reference->m_size;
    const uint32_t flags = reference->m_flags;
    // Plain system-memory buffers are a block on the heap and need no device. Vertex buffers with
    // the same flag still go through the device below.
    if (flags & BBF_RESOURCE_SYSTEMMEMORY && !(flags & BBF_RESOURCE_VERTEXBUFFER))
    {
        // aligned_alloc needs a size that is a multiple of the alignment, so the total is rounded
        // up to 16: 100 bytes become 112.
        unsigned char* block = static_cast<unsigned char*>(
            std::aligned_alloc(16, (BufferReference::kSystemHeaderSize + desc.size + 15) & ~size_t(15)));
        if (!block)
        {
            LogMessage(LOG_POS, "Allocation of a system-memory block of %u bytes failed", desc.size);
            return false;
        }
        std::memset(block, 0, BufferReference::kSystemHeaderSize + desc.size);
        // The block starts with its data size as a little-endian 32-bit value, followed at byte 8
        // by the address of the owning reference. The data comes after the header.
        Common::StoreLittle<uint32_t>(block, desc.size);
        const uintptr_t owner = reinterpret_cast<uintptr_t>(reference);
        std::memcpy(block + 8, &owner, sizeof(owner));
        reference->m_systemBlock.reset(block);
        return true;
    }
    // The order decides when several flags are set: vertex comes before index, and index before
    // texture. A general index buffer is 32-bit only with a stride of 4, while the 16-bit flag
    // ignores the stride.
    if (flags & BBF_RESOURCE_VERTEXBUFFER)
        desc.kind = BufferKind::Vertex;
    else if (flags & BBF_RESOURCE_INDEXBUFFER)
        desc.kind = reference->GetStride() == 4 ? BufferKind::Index32 : BufferKind::Index16;
    else if (flags & BBF_RESOURCE_INDEXBUFFER16)
        desc.kind = BufferKind::Index16;
    else if (!(flags & BBF_RESOURCE_TEXTURE))
    {
        LogMessage(LOG_POS, "Unvalid Resource flags");
        return false;
    }
    if (!m_pDevice)
        return false;
    if (flags & BBF_RESOURCE_TEXTURE)
    {
        if (!CreateDeviceTexture(*reference, desc.usage, desc.pool))
            return false;
    }
    else
    {
        reference->m_deviceBuffer = m_pDevice->CreateBuffer(desc);
        if (reference->m_deviceBuffer == 0)
        {
            LogMessage(LOG_POS, "CreateBuffer(%u bytes) failed", desc.size);
            return false;
        }
    }
    // A render target is filled by drawing, not by an upload, so it counts as ready straight away.
    if (reference->m_access == BUFFER_ACCESS_RENDERTARGET)
        reference->SetStatus(BUFFER_STATUS_READY);
    // Everything in the default pool must be released before a device reset. This list is how
    // ReleaseDefaultPool finds it.
    if (desc.pool == MemoryPool::Default)
        m_defaultPool.push_back(reference);
    return true;
}

// Frees the device objects or the system block but keeps the reference itself, so
// CreateDeviceBuffer can build it again. All bindings are cleared first, because the buffer might
// still be bound.
bool Renderer::ReleaseDeviceBuffer(BufferReference* reference)
{
    if (!reference || !reference->HasDeviceSide())
        return true;
    ResetStates(true, true);
    if (m_pDevice)
    {
        if (reference->m_deviceBuffer != 0)
            m_pDevice->ReleaseBuffer(reference->m_deviceBuffer);
        if (reference->m_deviceTexture != 0)
            m_pDevice->ReleaseTexture(reference->m_deviceTexture);
        if (reference->m_deviceSurface != 0)
            m_pDevice->ReleaseSurface(reference->m_deviceSurface);
    }
    reference->m_deviceBuffer = 0;
    reference->m_deviceTexture = 0;
    reference->m_deviceSurface = 0;
    reference->m_systemBlock.reset();
    // Tells users of the buffer that its contents are gone and must be loaded again. Render
    // targets keep their status, since they are redrawn.
    if (reference->m_access != BUFFER_ACCESS_RENDERTARGET)
        reference->SetStatus(BUFFER_STATUS_NO_DEVICE_SIDE | BUFFER_STATUS_LOST);
    return true;
}

void Renderer::ReleaseDefaultPool()
{
    // ReleaseDeviceBuffer does not touch the list, so it can be walked here and cleared
    // afterwards.
    for (BufferReference* reference : m_defaultPool)
        ReleaseDeviceBuffer(reference);
    m_defaultPool.clear();
}

void Renderer::DeleteBuffer(BufferReference* reference)
{
    if (!reference)
        return;
    ReleaseDeviceBuffer(reference);
    // The list holds plain pointers. An entry left behind would have ReleaseDefaultPool use a
    // deleted reference.
    for (size_t i = 0; i < m_defaultPool.size(); ++i)
        if (m_defaultPool[i] == reference)
        {
            // The last entry fills the gap, which avoids shifting the rest; the order of the list
            // has no meaning.
            m_defaultPool[i] = m_defaultPool.back();
            m_defaultPool.pop_back();
            break;
        }
    delete reference;
}

// Gives up one count and returns what is left. At 0 the reference has been deleted, and the caller
// must not use the pointer again. A count that is already 0 or below is not lowered further, and
// nothing is deleted.
int32_t Renderer::ReleaseReference(BufferReference* reference)
{
    if (!reference)
        return 0;
    if (reference->GetReferenceCount() <= 0)
    {
        if (reference->HasDeviceSide())
            LogMessage(LOG_POS, "Null refcount but handle valid");
        return 0;
    }
    const int32_t count = reference->DecrementCount();
    if (count == 0)
        DeleteBuffer(reference);
    return count;
}

// Returns a pointer to the buffer's bytes from offset on, or null on failure. A size of 0 means up
// to the end. A successful lock of a device buffer must be followed by UnlockBuffer.
void* Renderer::LockBuffer(BufferReference* reference, uint32_t offset, uint32_t size, bool readOnly,
                           bool noOverwrite)
{
    ENGINE_ASSERT(reference, "Null buffer reference");
    if (!reference)
        return nullptr;
    ENGINE_ASSERT(reference->HasDeviceSide(), "Vertex buffer not allocated");
    if (!reference->HasDeviceSide())
        return nullptr;
    if (reference->m_systemBlock)
    {
        // Done in 64 bits so that offset plus length cannot wrap. For a 100-byte block, offset 40
        // with size 0 gives 60 bytes, and offset 40 with size 61 is refused.
        const uint64_t length = size == 0 ? uint64_t(reference->m_size) - offset : size;
        if (offset > reference->m_size || uint64_t(offset) + length > reference->m_size)
            return nullptr;
        return reference->GetSystemData() + offset;
    }
    uint32_t flags = 0;
    if (reference->m_access == BUFFER_ACCESS_DYNAMIC ||
        reference->m_access == BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY)
        flags = noOverwrite ? LOCK_NOOVERWRITE : LOCK_DISCARD;
    if (readOnly)
        flags = LOCK_READONLY;
    void* data = m_pDevice ? m_pDevice->LockBuffer(reference->m_deviceBuffer, offset, size, flags) : nullptr;
    if (!data)
        LogMessage(LOG_POS, "LockBuffer(offset %u, size %u) failed", offset, size);
    return data;
}

void Renderer::UnlockBuffer(BufferReference* reference)
{
    // System blocks are never locked, so there is nothing to undo for them.
    if (!reference || reference->m_systemBlock || reference->m_deviceBuffer == 0 || !m_pDevice)
        return;
    m_pDevice->UnlockBuffer(reference->m_deviceBuffer);
}

// Copies a filled block into its target, creating the device side if needed. The block is freed
// once it has been used or refused for its size. It stays with the caller when the target is
// missing, creation fails or the lock fails.
bool Renderer::UpdateBuffer(BufferUpdatePtr& block)
{
    if (!block)
        return false;
    BufferReference* reference = block->target;
    if (!reference)
    {
        LogMessage(LOG_POS, "Buffer has no device side reference");
        return false;
    }
    if (!CreateDeviceBuffer(reference))
        return false;
    if (reference->m_flags & BBF_RESOURCE_TEXTURE)
    {
        const bool done = UpdateTexture(*block);
        block.reset();
        return done;
    }
    // Sizes come from files: a block past the buffer's end is refused whole.
    if (uint64_t(block->offset) + block->length > reference->m_size)
    {
        LogMessage(LOG_POS, "Buffer update of %u bytes at %u passes the end of a %u-byte buffer",
                   block->length, block->offset, reference->m_size);
        block.reset();
        return false;
    }
    void* destination = LockBuffer(reference, 0, 0, false, false);
    if (!destination)
        return false;
    std::memcpy(static_cast<unsigned char*>(destination) + block->offset, block->data, block->length);
    UnlockBuffer(reference);
    // Only a block that covers the whole buffer makes it ready; a partial one just marks it
    // changed.
    reference->SetStatus(block->IsWhole() ? BUFFER_STATUS_CHANGED | BUFFER_STATUS_READY
                                          : BUFFER_STATUS_CHANGED);
    block.reset();
    return true;
}

bool Renderer::IsDeviceThread() const
{
    // Before Init no device thread is recorded, the stored id is 0, and every thread is accepted.
    return m_deviceThread == 0 || m_deviceThread == Common::GetCurrentThreadId();
}

// Reads device contents back into the caller's block. Render targets and textures have their own
// readers; plain buffers are locked and copied here. On the device thread block.data must not be
// null.
bool Renderer::RetrieveDeviceData(BufferUpdate& block)
{
    // Device reads from another thread would race the render thread's use of the device.
    if (!IsDeviceThread())
    {
        LogMessage(LOG_POS, "Uncorrect thread for RetrieveDeviceData");
        if (block.data)
            std::memset(block.data, 0, block.length);
        return false;
    }
    BufferReference* reference = block.target;
    if (!reference)
    {
        LogMessage(LOG_POS, "Buffer has no device side reference");
        return false;
    }
    // Cleared before the remaining checks, so a failure after this point leaves zeros for the
    // caller rather than old bytes.
    std::memset(block.data, 0, block.length);
    if (!reference->HasDeviceSide())
        return false;
    if (reference->m_access == BUFFER_ACCESS_RENDERTARGET)
        return RetrieveRenderTargetData(block);
    if (reference->m_flags & BBF_RESOURCE_TEXTURE)
        return RetrieveTextureData(block);
    if (uint64_t(block.offset) + block.length > reference->m_size)
    {
        LogMessage(LOG_POS, "Buffer read of %u bytes at %u passes the end of a %u-byte buffer", block.length,
                   block.offset, reference->m_size);
        return false;
    }
    const void* source = LockBuffer(reference, 0, 0, true, false);
    if (!source)
        return false;
    std::memcpy(block.data, static_cast<const unsigned char*>(source) + block.offset, block.length);
    UnlockBuffer(reference);
    return true;
}

// Gives direct access to a system-memory buffer's data without a lock. The block belongs to the
// reference, so the pointer is valid only until ReleaseDeviceBuffer frees it.
unsigned char* Renderer::GetSystemMemoryBlock(BufferReference* reference)
{
    if (!reference)
    {
        LogMessage(LOG_POS, "Null buffer reference");
        return nullptr;
    }
    if (!IsSystemMemory(*reference))
    {
        LogMessage(LOG_POS, "Unvalid buffer reference");
        return nullptr;
    }
    return reference->GetSystemData();
}
} // namespace ZorRenderer
