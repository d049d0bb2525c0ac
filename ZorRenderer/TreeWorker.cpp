// Tree and immediate drawing works.
#include "ZorRenderer/TreeWorker.h"

#include "Common/ScopeLock.h"
#include "ZorRenderer/CullingHelper.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DrawItem.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
// Tree draws run every child their step has.
constexpr uint32_t kAllSteps = 0xFFFFFFFFu;
} // namespace

// Step, camera and shared property are copied, so the caller may change its own while the work
// waits. List and helper are kept as bare pointers and must stay valid until the list has been
// given back.
DrawTreeWorker::DrawTreeWorker(const RenderStep& step, const Camera& camera, CullingList* list,
                               CullingHelper* helper, uint32_t value, const Property& shared)
    : m_step(step), m_camera(&camera), m_pList(list), m_pHelper(helper), m_value(value)
{
    m_property.CopyFrom(shared);
}

DrawTreeWorker::~DrawTreeWorker()
{
    GiveListBack();
}

void DrawTreeWorker::GiveListBack()
{
    if (m_pList && m_pHelper && !m_step.UsesCuller())
        m_pHelper->GiveBack(m_pList);
    // Cleared even when nothing was given back, so the destructor's call after a finished DoWork
    // cannot return the same list twice.
    m_pList = nullptr;
}

bool DrawTreeWorker::DoWork(Renderer& renderer)
{
    renderer.SetCurrentProperty(&m_property);
    if (m_pList)
    {
        // The camera takes part as a modifier only when there is a list, and only while the step
        // executes.
        m_property.AddModifier(m_camera.Get());
        m_step.Execute(&renderer, &m_property, kAllSteps, m_value);
        // The list goes back only after the step has executed, since the helper may hand it out
        // again from then on.
        GiveListBack();
        m_property.RemoveModifier(m_camera.Get());
    }
    else
    {
        m_step.Execute(&renderer, &m_property, kAllSteps, m_value);
    }
    m_property.Release(renderer);
    // The property is a member and dies with the work, so the renderer must not go on holding its
    // address.
    renderer.SetCurrentProperty(nullptr);
    return true;
}

RenderImmediateWorker::RenderImmediateWorker(const DrawGeometry* drawGeometry, const Camera* camera,
                                             const RenderStep& step, const Property& shared)
    : m_step(step), m_camera(camera), m_hasDrawGeometry(drawGeometry != nullptr)
{
    m_property.CopyFrom(shared);
    // The draw geometry then keeps its defaults, and m_hasDrawGeometry sends DoWork to the step
    // instead.
    if (!drawGeometry)
        return;
    m_drawGeometry.m_index = drawGeometry->m_index;
    m_drawGeometry.m_count = drawGeometry->m_count;
    m_drawGeometry.m_minindex = drawGeometry->m_minindex;
    m_drawGeometry.m_verticesused = drawGeometry->m_verticesused;
    m_drawGeometry.m_pGeometry = drawGeometry->m_pGeometry;
    m_drawGeometry.m_batchKey = drawGeometry->m_batchKey;
    m_drawGeometry.m_radiusOverride = drawGeometry->m_radiusOverride;
    // The property is copied through CopyFrom, as the shared one is, so the modifiers DoWork adds
    // and removes do not touch the caller's.
    m_drawGeometry.m_property.CopyFrom(drawGeometry->m_property);
}

bool RenderImmediateWorker::DoWork(Renderer& renderer)
{
    renderer.SetCurrentProperty(&m_property);
    // The camera is optional here: CameraCopy holds null when none was passed, so both adding and
    // removing it are guarded.
    if (m_camera.Get())
        m_property.AddModifier(m_camera.Get());
    if (m_hasDrawGeometry)
        renderer.RenderImmediate(&m_drawGeometry, &m_property);
    else
        m_step.Execute(&renderer, &m_property, kAllSteps, m_value);
    if (m_camera.Get())
        m_property.RemoveModifier(m_camera.Get());
    m_drawGeometry.m_property.Release(renderer);
    m_property.Release(renderer);
    renderer.SetCurrentProperty(nullptr);
    return true;
}

bool UpdatePropertyWorker::DoWork(Renderer& renderer)
{
    // Nothing to do still answers true, because false would stop the thread that runs the work.
    if (!m_pStates || !m_camera.Get())
        return true;
    // The lock is taken before the state word is read and held to the end of the loop, so no other
    // holder of it can change the states between the check and the updates.
    Common::MT::CScopeLock<Common::CMutex> lock(m_pLock);
    if (m_pStateWord && m_pStateWord->load() != 1)
        return true;
    for (size_t i = 0; i < m_pStates->size(); ++i)
    {
        const LinkState& state = (*m_pStates)[i];
        // With three states and the values {7, 9}, the states get 7, 9 and 0.
        const uint32_t value = i < m_values.size() ? m_values[i] : 0;
        for (const Node& node : state.nodes)
        {
            DrawGeometry* drawGeometry = node.drawGeometry;
            Shader* shader = drawGeometry ? drawGeometry->m_property.GetShader() : nullptr;
            // Init below needs a shader to refer to, so a node without a geometry or a shader is
            // passed over.
            if (!shader)
                continue;
            DrawItem item;
            item.Init(*m_camera.Get(), state, node, value, *shader);
            // This item lives on the stack and is valid only during the UpdateProperty call.
            const RenderDrawItem drawn{item.key, drawGeometry, value};
            renderer.UpdateProperty(&drawGeometry->m_property, m_frameDelta, m_frameTime, m_camera.Get(),
                                    &drawn, value);
        }
    }
    return true;
}

bool ClearMainDefaultCullersWorker::DoWork(Renderer&)
{
    for (CullingList* list : m_lists)
        if (m_pHelper)
            m_pHelper->GiveBack(list);
    // Emptied so that a second run would not give the same lists back again.
    m_lists.clear();
    return true;
}
} // namespace ZorRenderer
