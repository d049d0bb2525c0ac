// Render-thread works of tree and immediate drawing: a culled tree drawn through its render
// step with a copy of the camera and of the shared property, one draw geometry drawn at once,
// the property updates of a list of link states, and the return of the main culling lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Common/Mutex.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/RenderStep.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
class CullingHelper;
class CullingList;

// A camera copy counted once for as long as the holder lives.
class CameraCopy
{
public:
    explicit CameraCopy(const Camera* camera) : m_pCamera(camera ? new Camera(*camera) : nullptr)
    {
        if (m_pCamera)
            m_pCamera->AddRef();
    }
    CameraCopy(const CameraCopy&) = delete;
    CameraCopy& operator=(const CameraCopy&) = delete;
    ~CameraCopy()
    {
        if (m_pCamera)
            m_pCamera->Release();
    }
    Camera* Get() const { return m_pCamera; }

private:
    Camera* m_pCamera;
};

// Draws the step's collected items with the camera as a modifier of the property copy, then
// gives the list back (unless the step shares it as the main culler). A work dropped unrun gives
// its list back too.
class DrawTreeWorker : public RenderWorkerBase
{
public:
    DrawTreeWorker(const RenderStep& step, const Camera& camera, CullingList* list, CullingHelper* helper,
                   uint32_t value, const Property& shared);
    ~DrawTreeWorker() override;
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;
    Camera* GetCamera() const { return m_camera.Get(); }

private:
    void GiveListBack();

    RenderStep m_step;
    CameraCopy m_camera;
    CullingList* m_pList;
    CullingHelper* m_pHelper;
    uint32_t m_value;
    Property m_property;
};

// Draws one draw geometry (a copy of it) with its property, or the step with no items when it
// holds none.
class RenderImmediateWorker : public RenderWorkerBase
{
public:
    RenderImmediateWorker(const DrawGeometry* drawGeometry, const Camera* camera, const RenderStep& step,
                          const Property& shared);
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    DrawGeometry m_drawGeometry;
    RenderStep m_step;
    CameraCopy m_camera;
    Property m_property;
    bool m_hasDrawGeometry;
    uint32_t m_value = 0xFFFFFFFFu;
};

// Under the caller's lock and while its state word is 1: every node with a shader of every link
// state gets its property updated for the camera and the two times, as the draw item of the
// node with the state's value: the class id of the only modifiers applied (0: all). A state
// without a value of its own gets 0.
class UpdatePropertyWorker : public RenderWorkerBase
{
public:
    UpdatePropertyWorker(const Camera& camera, std::vector<uint32_t> values,
                         const std::vector<LinkState>* states, const std::atomic<uint32_t>* stateWord,
                         Common::CMutex* lock, float frameDelta, float frameTime)
        : m_camera(&camera), m_values(std::move(values)), m_pStates(states), m_pStateWord(stateWord),
          m_pLock(lock), m_frameDelta(frameDelta), m_frameTime(frameTime)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    CameraCopy m_camera;
    std::vector<uint32_t> m_values;
    const std::vector<LinkState>* m_pStates;
    const std::atomic<uint32_t>* m_pStateWord;
    Common::CMutex* m_pLock;
    float m_frameDelta;
    float m_frameTime;
};

// Gives the main culling lists back to the helper.
class ClearMainDefaultCullersWorker : public RenderWorkerBase
{
public:
    ClearMainDefaultCullersWorker(std::vector<CullingList*> lists, CullingHelper* helper)
        : m_lists(std::move(lists)), m_pHelper(helper)
    {
    }
    int GetQueue() const override { return QUEUE_RENDER; }
    bool DoWork(Renderer& renderer) override;

private:
    std::vector<CullingList*> m_lists;
    CullingHelper* m_pHelper;
};
} // namespace ZorRenderer
