// RenderThread: the thread that owns the device and runs every device work, through a ring
// of six frame slots of three queues each (update, render, release). Producers queue into
// the slot of the frame they build and wait while more than two frames are pending. It also
// owns the loading and process threads, the buckets and the per-thread query registrations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Common/Event.h"
#include "Common/MessageQueue.h"
#include "Common/Mutex.h"
#include "Common/Thread.h"
#include "Platform/Window/RenderWindow.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/CullingList.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/QueryRegistry.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bucket;
class CAnimManager;
class CMotionActor;
class Camera;
class SkeletonAnimSet;
class CullingHelper;
class DrawGeometry;
class RenderStep;
class Geometry;
class LOctreeRoot;
class LinkUpdateObject;
struct AttachLinkToLinkDesc;
struct InstanceHandle;
class InputLayout;
class InputLayoutMap;
class Property;
struct GeometryStreamList;
struct InputElementDesc;
class Link;
class Material;
class MaterialLibrary;
class PropertyModifier;
class Texture;
class IOSTreamBase;
class IOSTreamMemory;
class Shader;
struct RenderTargetRequest;
struct TextureRegion;
class LoadingThread;
class ProcessThread;

using RenderWorkerBase = WorkerBase<Renderer>;
// Changes a camera copy before it culls or draws (a shadow camera from the main one, say).
using CameraModifier = std::function<void(Camera&)>;

class RenderThread : public Common::CThread
{
public:
    static constexpr int kSlotCount = 6;
    static constexpr int kQueueCount = 3;
    static constexpr int32_t kPendingFrameLimit = 2;

    // What a set-cursor request carries to the render thread.
    struct CursorSettings
    {
        Texture* texture = nullptr;
        bool flag = false;
        int32_t first = 0;
        int32_t second = 0;
        float rectangle[6] = {};
    };

    // Creates and starts the loading and process threads and the default bucket; becomes the
    // one instance.
    RenderThread();
    // Releases what is still running, waits for the three threads to end and frees the rest.
    ~RenderThread() override;
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    // The instance, null when there is none.
    static RenderThread* GetInstance();

    // Starts "RenderThread" at the highest priority below time-critical, applies the start
    // description's affinities when enabled, and returns once the initial work has run.
    bool Start(const char* name = nullptr) override;
    uint32_t ThreadMain() override;

    void SetRenderer(Renderer* renderer) { m_pRenderer = renderer; }
    Renderer* GetRenderer() const { return m_pRenderer; }
    // The work run once when the thread starts and the description whose affinities Start
    // applies; replaces a previous one.
    void SetInitialWorker(RenderWorkerBase* worker, const RendererInitDesc& desc);
    // The device creation as the initial work.
    void SetInitDesc(const RendererInitDesc& desc);
    // True once the initial work ran and the renderer has a device.
    bool HasDevice() const;

    // Frame work. A begin while a scene is open, an end or a draw without one is reported;
    // every one still queues its work.
    void AddBeginSceneWork(float frameDelta, float frameTime);
    void AddEndSceneWork();
    // Frame-closing works sent through the delay-render fence (one pass).
    void QueueEmptyUpdateWork();
    void QueueEmptyRenderWork();
    void QueueEmptyReleaseWork();
    void UpdateDevice(uint16_t width, uint16_t height, uint32_t windowMode, uint32_t presentMode);
    // Fractions of the target; the last two are kept unused.
    void SetViewport(float left, float top, float right, float bottom, float minZ, float maxZ);
    void SetScissorTest(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ResetFlags();
    // Render targets, texture sizes and read-backs (TargetWorker.h). A binding to slot 0 is
    // followed by the request's clear; the read-back ends the producer's frame and leaves the
    // block the caller's.
    void SetRenderTarget(const RenderTargetRequest& request);
    void AddRenderTarget(Texture* texture, bool bindDepth, bool ownDepth, bool showInOverlay);
    void ResizeTexture(Texture* texture, uint32_t width, uint32_t height);
    void QueueRetrieveDeviceData(BufferUpdate* block);
    // Render thread only ("Uncorrect thread for RetrieveDeviceData" elsewhere, the block then
    // zero-filled): the renderer reads the block's device contents.
    bool RetrieveDeviceData(BufferUpdate& block);
    // Buffer works (RenderThreadLoads.cpp): the block is uploaded and freed ("Null buffer !"
    // for none); one count of the reference is released in the release queue (null: nothing).
    void UpdateBuffer(BufferUpdatePtr block);
    void DeleteBuffer(BufferReference* reference);
    // Registers the query on the process thread for the caller, then queues the processor of
    // the stream's bytes; false (nothing queued) without a target.
    bool ProcessLinkWithQuery(Link* link, IOSTreamMemory* stream, Bucket* bucket, const spQuery& query);
    bool ProcessTextureWithQuery(Texture* texture, IOSTreamMemory* stream, Bucket* bucket,
                                 const spQuery& query);
    // Queues a streamed update of the texture's levels on the loading thread.
    void UpdateTexture(Texture* texture, uint32_t firstLevel, uint32_t lastLevel, const TextureRegion* region,
                       const TextureRegion* tile, bool keepFileOpen);
    // The bit of a render step in the renderer's table (render thread or before start).
    uint32_t RegisterRenderStep(uint32_t nameCrc);
    // Tells every bucket, the default first, that the device was lost, or reset.
    void NotifyBucketsLostDevice();
    void NotifyBucketsResetDevice();

    // Queues the work in the producer's current frame; a frame-ending work closes the frame.
    // Off the render thread it then waits while more than two frames are pending, until the
    // thread stops. Once it has stopped the work is refused, logged and dropped at once.
    void AddWork(RenderWorkerBase* work);
    // Appends the work to queue of slot, hands it the caller's query registration and closes
    // the frame for a frame-ending work. With lockHeld the caller holds the slot's lock.
    // Refused like AddWork once the thread has stopped.
    void PushWork(int queue, RenderWorkerBase* work, int slot, bool lockHeld);
    // True once the render loop has ended (or, for a thread never started, once it is being
    // destroyed): nothing queued runs any more.
    bool HasStopped() const { return m_stopped.load(); }
    // One count of a reference that a work held (see ReleaseHeldBufferReference).
    void ReleaseHeldReference(BufferReference* reference);
    // Locks the slot of the producer's current frame, reading the frame under that lock so
    // that no other thread can close it meanwhile; returns the slot, locked.
    int LockProducerSlot();
    void UnlockSlot(int slot) { m_slotLocks[slot].Unlock(); }
    // Render thread only: puts a delayed work into the next frame's slot.
    void RequeueWork(RenderWorkerBase* work);
    // Render thread only: marks cancelled every work of the next frame's slot whose owner key
    // is key.
    void CancelWorkByOwner(uint64_t key);
    // Sends the work through the loading and process threads before it is queued here; a
    // count of 2 makes one pass, each lower count one pass more.
    void DelayRenderWork(RenderWorkerBase* work, int count);

    // Registers a query from the pool for the calling thread; the next work it queues here
    // (CreateQuery) or on the loading thread (CreateLoadingQuery) carries it.
    spQuery CreateQuery(const char* file, int line);
    spQuery CreateLoadingQuery(const char* file, int line);
    // Registers a query for the calling thread's next work here; null does nothing.
    void SetQuery(const spQuery& query);

    // A new bucket, counted once, in the first empty slot or appended, with the lowest index
    // no living bucket holds ("User Bucket need a name" for none; "Too much number of buckets
    // should be <16" for the sixteenth). Geometry batch keys hold the index in 4 bits: a
    // bucket beyond 16 living ones is refused, null, with the same report.
    Bucket* CreateBucket(const char* name);
    // Takes the bucket's slot out, moving the later slots down (each bucket keeps its index),
    // and drops one count ("Bucket not in slot !" for one not there, which still loses it).
    void DeleteBucket(Bucket* bucket);
    // Queues the work that deletes the bucket on the render thread.
    void QueueDeleteBucket(Bucket* bucket);
    // A bucket being destroyed leaves its slot, when it still has one.
    void ForgetBucket(const Bucket* bucket);
    Bucket* GetDefaultBucket() const { return m_pDefaultBucket; }
    // The bucket in slot, null for an empty or missing slot.
    Bucket* GetBucketSlot(int slot) const;
    int GetBucketSlotCount() const;

    // The material library (RenderThreadMaterials.cpp): made once ("Material library already
    // exist !" and the one there for a second call); materials added through the thread go to
    // it when it exists.
    MaterialLibrary* CreateMaterialLibrary();
    MaterialLibrary* GetMaterialLibrary() const;
    void AddMaterial(const char* name, PropertyModifier* modifier);
    // The full-screen material of the view globals: it joins the shared property every draw
    // starts from (replacing the one set before) and takes the viewport constants of every
    // viewport change. Main thread, as the shared property's other readers.
    void SetGlobalMaterial(Material* material);
    Material* GetGlobalMaterial() const { return m_pGlobalMaterial; }
    // Deletes the parameter blocks recorded in a property's device map, in the release queue.
    void DeleteParameterBlocks(InputLayoutMap* map);
    // The streaming count of a texture's buffer reference, sent behind the loading and
    // process threads' work: acquire, release (release queue) or refresh. False, queueing
    // nothing, without texture ("Texture is not specify") or bucket ("No render thread or
    // bucket specify").
    bool AcquireStreamingTexture(Texture* texture, Bucket* bucket);
    bool ReleaseStreamingTexture(Texture* texture, Bucket* bucket);
    bool RefreshStreamingTexture(Texture* texture, Bucket* bucket);

    // Copies the stream's bytes ("Bad file size" when fewer could be read than its size) and
    // queues the work that makes their effect for the shader; an empty stream queues nothing.
    void CompileEffect(IOSTreamBase& stream, Shader* shader);

    // Resource works (RenderThreadResources.cpp). Direct ones touch no device: update blocks
    // of a reference ("Null buffer reference"), of elements of a geometry's stream ("Null
    // geometry", "Invalid buffer index", "Null buffer", "Buffer has no layout"; null for a
    // range past the stream) and of a texture region (width × height × depth × the layout's
    // bits ÷ 8; null for a region past its level).
    static BufferUpdatePtr AllocBufferUpdate(BufferReference* reference, uint32_t size, uint32_t offset,
                                             uint16_t level, uint16_t face);
    static void FreeBufferUpdate(BufferUpdatePtr block);
    static BufferUpdatePtr AllocGeometryStreamUpdate(Geometry* geometry, uint32_t stream, uint32_t first,
                                                     uint32_t count);
    static BufferUpdatePtr AllocTextureUpdate(BufferReference* reference, const BufferRegion& region,
                                              const BufferRegion* source, uint16_t level, uint16_t face);
    // New uncounted references from the pool: count elements of the layout (or of the shared
    // layout of the descriptions) with the resource flags.
    static BufferReference* CreateBufferReference(uint32_t count, uint32_t flags, InputLayout* layout);
    static BufferReference* CreateBufferReferenceFromElements(uint32_t count, uint32_t flags,
                                                              const InputElementDesc* elements,
                                                              uint32_t elementCount);
    // Counts every stream of the list and installs it.
    static void SetGeometryStreams(Geometry* geometry, const GeometryStreamList& list);
    // A vertex stream (flags 1) of the layout and an index stream (flags 2) of 3 × triangles
    // 16-bit "INDICE"; or only the vertex stream.
    static void CreateGeometryStreams(Geometry* geometry, uint32_t vertexCount, uint32_t triangleCount,
                                      const InputElementDesc* elements, uint32_t elementCount);
    static void CreateLayoutStream(Geometry* geometry, uint32_t vertexCount, const InputElementDesc* elements,
                                   uint32_t elementCount);
    // The property's three buffers (Property::CreateBuffers); "NULL Property !" for none.
    static void CreateProperty(Property* property, const InputElementDesc* constants, uint32_t constantCount,
                               const InputElementDesc* instance, uint32_t instanceCount,
                               const InputElementDesc* dynamics, uint32_t dynamicCount, uint32_t multiplier);
    // Queued ones: the status | 0x800 (update queue, "Null buffer ref!"); the device object
    // freed, the reference kept; the texture's reference released ("Texture with NULL
    // BufferReference : shouldn't happen"); the geometry's streams released and, standalone,
    // the geometry deleted; the property's buffers released ("Trying to Release a NULL
    // Property"); the property's key cleared (update queue). The rest in the release queue;
    // null does nothing.
    void UpdateBufferStatus(BufferReference* reference, uint32_t status);
    void ReleaseBufferDeviceObject(BufferReference* reference);
    void DeleteTexture(Texture* texture);
    void DeleteGeometry(Geometry* geometry);
    void ReleasePropertyBuffers(Property* property);
    void SetPropertyDirty(Property* property);

    // Visitor works (VisitorWorker.h): a copy of the visitor applied to the target in the
    // render queue, again every frame while it has time left; owned by the bucket (cancelled
    // with it) or by a value of the caller's.
    template <typename V>
    void AddVisitorWork(PropertyModifier* target, const V& visitor, const Bucket* bucket);
    template <typename V> void AddVisitorWork(PropertyModifier* target, const V& visitor, uint64_t ownerKey);
    // The visitor applied to the draw geometry of every node of the link, in node order, in the
    // update queue, once the link has loaded; owned by the link's octree.
    template <typename V> void AddVisitorLinkWork(Link* link, const V& visitor);

    // Link works (LinkWorker.h, RenderThreadLinks.cpp), run once the link has loaded and
    // dropped when it was recycled meanwhile. Radii and bounds (update queue), offsets and
    // node visibility (render queue).
    void ChangeLinkRadius(Link* link, float radius);
    void MultiplyLinkRadius(Link* link, float factor);
    void ScaleNodeOffset(Link* link, float factor);
    void SetAllNodesVisibility(Link* link, bool visible);
    void SetNodeLinkVisibility(const Link* source, Link* target, bool visible);
    // Modifiers on link nodes and properties; a null bucket is the default one. Names are
    // kept up to 255 characters.
    void AttachLinkPropertyModifier(Link* link, PropertyModifier* modifier, Bucket* bucket,
                                    const char* nodeName, bool painter, bool detach,
                                    const char* excludedPrefix);
    void AttachPropertyModifier(Property* property, PropertyModifier* modifier, Bucket* bucket, bool detach);
    void ChangeTexture(Link* link, Link* secondLink, Texture* texture, const char* textureName);
    void ChangeTextureProperty(Property* property, Texture* texture, const char* textureName);
    // "Bucket of orphan property modifiers can't be the default one" for the default bucket
    // (still queued).
    void DecRefPropertyModifier(PropertyModifier* modifier, Bucket* bucket);
    // The parent's modifier count grows until the work has run.
    void AttachLinkToLink(const AttachLinkToLinkDesc& desc);
    void RemoveLinkFromLink(Common::CMutex* octreeLock, const Link* child, Link* parent, Bucket* bucket);
    void RemoveActor(const InstanceHandle& handle);
    // Null does nothing; with wait the deletion goes behind the loading and process threads.
    void DeleteOctree(LOctreeRoot* octree, Bucket* bucket, const std::vector<Link*>* links, bool wait);
    void DestroyOrphanPropertyModifiers(Common::CMutex* octreeLock, const Link* link, Bucket* bucket);
    // The handler culling gives every link of the visible cells for its user data; set before
    // culling starts, deleted when the render thread stops.
    void SetLinkUpdateObject(std::unique_ptr<LinkUpdateObject> object);
    LinkUpdateObject* GetLinkUpdateObject() const { return m_pLinkUpdateObject.get(); }
    void SetAnimManager(CAnimManager* manager) { m_pAnimManager = manager; }
    CAnimManager* GetAnimManager() const { return m_pAnimManager; }
    // The registered manager's set of the skeleton file, loaded through this thread when new
    // (its ready query to out); the second registers the link's actor in it. Null without a
    // manager.
    SkeletonAnimSet* CreateSkeletonAnimSet(const char* fileName, spQuery* outQuery);
    SkeletonAnimSet* RetrieveSkeletonAnimSet(const char* fileName, Link* link, CMotionActor* actor,
                                             spQuery* outQuery);

    // Tree and immediate drawing (RenderThreadTree.cpp, TreeWorker.h). Culls the null-ended
    // octree array against the camera on the calling thread (the roots locked in array order)
    // into a culling list and queues the step's draw of what is visible, in render-key order.
    // False when rendering is off or no list could be had ("an array of scene must be given"
    // for none). A caller finding every list held waits while one held by an already ended
    // frame comes back, else gets false at once (logged).
    bool AddRenderTreeWork(LOctreeRoot* const* octrees, Camera* camera, const CameraModifier& cameraModifier,
                           const RenderStep& step, bool updateAnimations, uint8_t cullNodes,
                           const CullingList::Culler& culler, const CullingList::LinkFilter& filter,
                           uint32_t value);
    // The list culled for the step, or the frame's main culling list it shares; the roots are
    // left locked. Null ("No camera : can't cull") without a camera or a list.
    CullingList* AcquireCullingList(LOctreeRoot* const* octrees, Camera* camera,
                                    const CameraModifier& cameraModifier, const RenderStep& step,
                                    bool updateAnimations, uint8_t cullNodes,
                                    const CullingList::Culler& culler, const CullingList::LinkFilter& filter);
    // Collects the step's items from the list and queues their draw.
    bool QueueDrawTree(Camera* camera, const RenderStep& step, CullingList* list,
                       const CameraModifier& cameraModifier, uint32_t value);
    // One draw geometry drawn at once with the shared property (and the camera).
    bool AddRenderImmediateWork(const DrawGeometry* drawGeometry);
    bool AddRenderImmediateWork(const Camera* camera, const DrawGeometry* drawGeometry);
    // The properties of the link states' nodes updated for the camera, under the caller's lock,
    // while its state word is 1.
    bool UpdateProperties(const Camera& camera, std::vector<uint32_t> values,
                          const std::vector<LinkState>* states, const std::atomic<uint32_t>* stateWord,
                          Common::CMutex* lock, float frameDelta, float frameTime);
    // The frame's main culling lists go back to the helper on the render thread.
    void ClearMainDefaultCullers();
    CullingHelper& GetCullingHelper();
    // The property every tree draw starts from.
    Property& GetSharedProperty() { return *m_pSharedProperty; }
    size_t GetMainCullerCount() const { return m_mainCullers.size(); }

    uint32_t GetDeviceResetCount() const;
    // Queues the render thread's release and the release of the loading and process threads.
    void Release();
    // After Release(): returns once the loading and process threads have run out.
    void WaitForWorkerThreads() const;

    LoadingThread& GetLoadingThread() { return *m_pLoadingThread; }
    ProcessThread& GetProcessThread() { return *m_pProcessThread; }

    int32_t GetPendingFrames() const { return m_pendingFrames.load(); }
    uint32_t GetProducerFrame() const { return m_producerFrame.load(); }
    uint32_t GetConsumerFrame() const { return m_consumerFrame.load(); }
    bool IsRenderingEnabled() const { return m_renderingEnabled != 0; }

    // The game window this thread owns: made and pumped on the window's own thread.
    // StartWindow returns false when no window can be made.
    bool StartWindow(const Platform::CRenderWindow::Settings& settings);
    void StopWindow();
    // The window handle, polling every 20 ms until the window exists: the game window when it
    // was started, else the window the renderer's device made. Null at once when neither can
    // come (no game window, and a device made without a window, or none, or no thread).
    void* WaitForWindowHandle();
    // Hands the queue to the window and the renderer; a second queue is refused with an
    // assertion.
    void SetMessageQueue(Common::IMessageQueue* queue);
    // Queues the cursor change for the render thread (texture, visible flag, hot spot x and y,
    // then top v, bottom v, left u, right u, width and height).
    void SetCursor(const CursorSettings& settings);
    Platform::CRenderWindow& GetWindow() { return m_kWindow; }
    // The cursor requests taken so far, and the last one.
    int GetCursorRequestCount() const;
    CursorSettings GetLastCursor() const;

private:
    using WorkList = std::vector<RenderWorkerBase*>;
    struct MaterialLibraryDeleter
    {
        void operator()(MaterialLibrary* library) const;
    };

    bool QueueStreamingTexture(Texture* texture, Bucket* bucket, bool acquire, bool release);

    WorkList& Queue(int slot, int queue) { return m_queues[slot * kQueueCount + queue]; }
    void WaitForPendingFrames();
    void RunInitialWorker();
    bool RunWorkList(WorkList& list);
    // Pumps one window message, then, unless ready() turns true during a short spin, waits
    // for the event at most 1 ms (20 ms before the start).
    template <typename Ready> void PumpAndWait(Common::CEvent& event, Ready ready);
    void Stop();
    void DiscardQueues();
    void MarkStopped();
    // Drops a work queued after the stop; true when the work was refused.
    bool RefuseAfterStop(RenderWorkerBase* work);
    void FreeStoppedReferences();

    void ReportDefaultOrphanBucket(const Bucket* bucket) const;
    CullingList* TakeCullingList();

    uint8_t m_renderingEnabled = 1;
    CAnimManager* m_pAnimManager = nullptr;
    std::unique_ptr<LinkUpdateObject> m_pLinkUpdateObject;
    std::unique_ptr<CullingHelper> m_pCullingHelper;
    std::unique_ptr<Property> m_pSharedProperty;
    Material* m_pGlobalMaterial = nullptr;
    std::vector<CullingList*> m_mainCullers;
    Renderer* m_pRenderer = nullptr;
    std::unique_ptr<LoadingThread> m_pLoadingThread;
    std::unique_ptr<ProcessThread> m_pProcessThread;
    Common::CMutex m_queryLock;
    QueryRegistry m_queries;
    Bucket* m_pDefaultBucket = nullptr;
    mutable Common::CMutex m_bucketLock;
    std::vector<Bucket*> m_bucketSlots;
    std::atomic<int32_t> m_pendingFrames{0};
    std::atomic<uint32_t> m_producerFrame{0};
    std::atomic<uint32_t> m_consumerFrame{0};
    // Update works queued so far (the idle render loop runs them as they come).
    std::atomic<uint32_t> m_updateWorks{0};
    Common::CMutex m_slotLocks[kSlotCount];
    WorkList m_queues[kSlotCount * kQueueCount];
    RenderWorkerBase* m_pInitialWorker = nullptr;
    RendererInitDesc m_initDesc;
    Common::CEvent m_startedEvent;
    // Set when a frame ends or update work is queued (the idle render loop waits on it), and
    // when a frame has run or the thread stopped (a producer waiting for frames waits on it).
    Common::CEvent m_queuedEvent;
    Common::CEvent m_frameRunEvent;
    std::atomic<uint8_t> m_started{0};
    std::atomic<bool> m_initialRan{false};
    uint8_t m_sceneOpen = 0;
    bool m_releaseQueued = false;
    bool m_threadStarted = false;
    std::atomic<bool> m_stopped{false};
    // References whose last count went after the stop, freed once no thread runs.
    Common::CMutex m_stoppedReferenceLock;
    std::vector<BufferReference*> m_stoppedReferences;
    Platform::CRenderWindow m_kWindow;
    std::atomic<bool> m_windowRunning{false};
    mutable std::mutex m_cursorLock;
    CursorSettings m_kCursor;
    int m_iCursorRequests = 0;
    std::mutex m_materialLibraryLock;
    std::unique_ptr<MaterialLibrary, MaterialLibraryDeleter> m_pMaterialLibrary;
    std::atomic<MaterialLibrary*> m_materialLibrary{nullptr};
};
} // namespace ZorRenderer
