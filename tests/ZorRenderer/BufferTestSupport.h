// A null-device renderer for buffer and texture tests: layouts of one element and references
// the fixture counts once and releases at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Platform/Gpu/NullGpuDevice.h"
#include "RenderTestSupport.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/InputLayout.h"

namespace RenderTest
{
using namespace ZorRenderer;
using namespace Platform::Gpu;

struct FreeLayout
{
    void operator()(InputLayout* layout) const { std::free(layout); }
};

// A new reference of these fields, counted once.
inline BufferReference* NewCountedReference(uint32_t flags, uint32_t access, uint32_t size,
                                            InputLayout* layout)
{
    auto* reference = new BufferReference();
    reference->m_flags = flags;
    reference->m_access = access;
    reference->m_size = size;
    reference->m_pLayout = layout;
    reference->AddRef();
    return reference;
}

class BufferFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = UseNullSystem(m_renderer);
        Configure(*m_settings);
        RendererInitDesc desc;
        desc.width = 64;
        desc.height = 64;
        ASSERT_TRUE(m_renderer.Init(desc));
    }
    // What the null system accepts, set before the device is made.
    virtual void Configure(NullGpuSettings&) {}
    NullGpuDevice& Device() { return *static_cast<NullGpuDevice*>(m_renderer.GetDevice()); }
    InputLayout* Layout(int32_t format)
    {
        const InputElementDesc element = InputElementDesc::Make("V", format);
        void* block = std::aligned_alloc(16, InputLayout::GetAllocationSize(1));
        m_layouts.emplace_back(
            InputLayout::Construct(block, &element, 1, InputLayout::kStrideUnknown, nullptr));
        return m_layouts.back().get();
    }
    // A reference the test owns, counted once.
    BufferReference* Make(uint32_t flags, uint32_t access, uint32_t size, InputLayout* layout)
    {
        m_references.push_back(NewCountedReference(flags, access, size, layout));
        return m_references.back();
    }
    // A texture reference of one format: width × height (× depth), levels mip levels.
    BufferReference* MakeTexture(uint32_t flags, uint32_t access, int32_t format, uint32_t width,
                                 uint32_t height, uint16_t depth = 0, uint16_t levels = 1)
    {
        BufferReference* reference = Make(BBF_RESOURCE_TEXTURE | flags, access, 0, Layout(format));
        reference->m_width = width;
        reference->m_height = height;
        reference->m_depth = depth;
        reference->m_level = levels;
        return reference;
    }
    void TearDown() override
    {
        for (BufferReference* reference : m_references)
            if (reference->GetReferenceCount() > 0)
                m_renderer.ReleaseReference(reference);
        m_renderer.Release();
    }

    Renderer m_renderer;
    std::shared_ptr<NullGpuSettings> m_settings;
    std::vector<std::unique_ptr<InputLayout, FreeLayout>> m_layouts;
    std::vector<BufferReference*> m_references;
};
} // namespace RenderTest
