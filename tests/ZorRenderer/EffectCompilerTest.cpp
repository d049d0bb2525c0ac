// The effect compiler: shader file names, the render-step and technique annotations read from
// small effects, synchronous compiles from the data folder's sources, and the road of a
// compiled effect through the loading, process and render threads, with its failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Gpu/EffectBinary.h"
#include "Platform/Gpu/EffectSource.h"
#include "Platform/Gpu/NullGpuEffect.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DX9/EffectCompiler.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/ShaderDefines.h"

using namespace ZorRenderer;
using namespace RenderTest;
using Platform::Gpu::EffectDesc;

namespace
{
uint32_t Key(const char* text)
{
    // The renderer hashes render step names, step ids and define strings in this same way, so
    // tests can work out the expected numbers from plain text.
    return Common::Crc32String(text, 0xFFFFFFFFu);
}

// A pass that reads the names given.
std::string Pass(const std::string& name, const std::string& reads = "x", const std::string& annotations = "")
{
    // The names read go into the vertex part and the fragment part is fixed, so Pass("P0", "Foam")
    // makes a pass that uses Foam and nothing else of the effect.
    return "pass " + name + " " + annotations + " { vertex {{ " + reads + " }} fragment {{ x }} }\n";
}

// Parses without defines. On an error the check prints the parser's messages, and the test goes on
// with whatever desc holds.
EffectDesc Parse(const std::string& text)
{
    EffectDesc desc;
    std::string messages;
    EXPECT_TRUE(Platform::Gpu::EffectSource::Parse(text.data(), text.size(), {}, desc, messages)) << messages;
    return desc;
}

// Goes from source text to the binary form in memory, so a test can write a compiled file without
// an outside compiler.
std::vector<uint8_t> Compiled(const std::string& text)
{
    return Platform::Gpu::EffectBinary::Write(Parse(text));
}

// A started render thread working in a temporary folder whose "data" the loaders read.
class EffectCompilerTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        // The compiled files' names hold the global defines: none is left from another renderer
        // of this process (one without hardware shadows adds "_NoHardwareShadow_").
        for (const ShaderDefine& define : GetGlobalDefines())
            RemoveGlobalDefine(define.GetName());
        // The loaders read "data" relative to the working folder, so the process moves into the
        // temporary one. The old folder is kept because the working folder belongs to the whole
        // process and later tests need it back.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.Path());
        // Shared by the effects made through SetEffect here, which puts their calls into one trace
        // in the order they happened.
        m_nullSettings = std::make_shared<Platform::Gpu::NullGpuSettings>();
        m_nullSettings->EnableTrace();
    }
    void TearDown() override
    {
        // The threads are wound down before the folder changes, so that a late load does not look
        // for its file somewhere else.
        RenderThreadFixture::TearDown();
        std::filesystem::current_path(m_previousFolder);
    }

    Bucket& DefaultBucket() { return *m_thread->GetDefaultBucket(); }
    void WriteData(const std::string& path, const std::string& bytes)
    {
        TestSupport::WriteFile(m_folder / ("data/" + path), bytes);
    }
    void WriteData(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        WriteData(path, std::string(bytes.begin(), bytes.end()));
    }
    // Gives the shader the null effect of a source, with this test's renderer's steps.
    void SetEffect(Shader& shader, const std::string& text)
    {
        // The renderer is passed along because the annotations name render steps, which it turns
        // into numbers. Each effect gets an id of its own, from 101 upwards.
        shader.SetEffect(Platform::Gpu::EffectPointer(
                             new Platform::Gpu::NullGpuEffect(m_nullSettings, Parse(text), ++m_id)),
                         &m_renderer);
    }
    void OnRenderThread(const std::function<void()>& body)
    {
        // The body runs on the render thread and writes into the test's locals by reference. A
        // failed ASSERT leaves this helper but not the test.
        ASSERT_TRUE(RunOnRenderThread(*m_thread, body));
    }
    bool LoadsSettled()
    {
        // The three counts are read together, since a load passes from one thread to the next. The
        // render thread's share is not among them, which is why callers flush afterwards.
        return WaitUntil(
            [&]
            {
                return m_thread->GetLoadingThread().GetRemainingWork() == 0 &&
                       m_thread->GetProcessThread().GetRemainingWork() == 0 &&
                       m_thread->GetLoadingThread().GetPendingLoads() == 0;
            });
    }

    TestSupport::CTempFolder m_folder;
    std::filesystem::path m_previousFolder;
    std::shared_ptr<Platform::Gpu::NullGpuSettings> m_nullSettings;
    // Stays clear of the ids 7 and 8 that the bucket test gives by hand.
    uint32_t m_id = 100;
};
} // namespace

TEST_F(EffectCompilerTest, AnnotationsSetSortingStepsStepShadersAndTechniques)
{
    // The steps are registered before any effect is set, as the annotations refer to them by name
    // and the masks are made of their numbers.
    const uint32_t a = m_renderer.RegisterRenderStep(Key("A"));
    const uint32_t b = m_renderer.RegisterRenderStep(Key("B"));
    const std::string plain = "technique Default { " + Pass("P0") + " }\n";
    struct Case
    {
        const char* name;
        std::string parameters;
        int32_t bias;
        uint32_t mode;
        uint32_t discard;
    };
    // Keywords count in either case, and one that is not known leaves the mode alone. Selecting is
    // the reverse of discarding: if A were step 3, selecting it would discard ~8, or 0xFFFFFFF7. A
    // selection that names no known step discards everything.
    const Case cases[] = {
        {"none", "parameter int RenderSortBias = -4; parameter string RenderSortMode = \"none\";", -4, 2, 0},
        {"forward", "parameter string RenderSortMode = \"FORWARD\";", 0, 1, 0},
        {"other", "parameter string RenderSortMode = \"Backward\";", 0, 7, 0},
        {"select nothing", "parameter string RenderStepSelect = \"Nowhere\";", 0, 7, 0xFFFFFFFFu},
        {"select A", "parameter string RenderStepSelect = \"A\";", 0, 7, ~(1u << a)},
        {"discard", "parameter string RenderStepDiscard = \"A|B\";", 0, 7, (1u << a) | (1u << b)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shader shader;
        shader.SetName("Small", "", 1);
        // A marker: cases that expect mode 7 show that the effect did not change it.
        shader.SetSortMode(7);
        SetEffect(shader, c.parameters + "\n" + plain);
        EXPECT_EQ(shader.GetSortBias(), c.bias);
        EXPECT_EQ(shader.GetSortMode(), c.mode);
        EXPECT_EQ(shader.GetDiscardMask(), c.discard);
        EXPECT_EQ(shader.HasStep(a), (c.discard & (1u << a)) == 0);
    }

    // Step shaders come from the bucket; a part without "=" ends the list.
    Shader* stepped = DefaultBucket().GetShader("Stepped", "", 1);
    // Four parts, of which two count. "X" has no "=" and stops the reading, so "U=Late" behind it
    // is lost even though it is well formed.
    SetEffect(*stepped,
              "parameter string RenderStepShader = \"S=Depth|T=Glow Instanced|X|U=Late\";\n" + plain);
    ASSERT_EQ(stepped->GetStepShaders().Count(), 2);
    Shader* depth = stepped->GetShaderForStep(Key("S"));
    ASSERT_NE(depth, stepped);
    EXPECT_EQ(depth->GetFullName(), "Depth");
    // The text after the space becomes the defines, so "Glow Instanced" is the shader Glow with
    // the define Instanced.
    EXPECT_EQ(stepped->GetShaderForStep(Key("T"))->GetFullName(), "Glow;Instanced");
    // A step without a shader of its own answers with the asking shader, so callers need no null
    // check.
    EXPECT_EQ(stepped->GetShaderForStep(Key("U")), stepped);
    EXPECT_EQ(depth->GetBucket(), &DefaultBucket());
}

TEST_F(EffectCompilerTest, TechniqueAndPassRecordsFollowTheirNames)
{
    Common::CLogCapture log;
    Shader shader;
    shader.SetName("Records", "", 1);
    // Eleven passes, one more than a technique record can hold.
    std::string eleven;
    for (int i = 0; i < 11; ++i)
        eleven += Pass("P" + std::to_string(i));
    // The clear values may be named by parameter name, as with Back, or by semantic, as with
    // FARDEPTH. The target is recorded by the hash of its name, with no check that Back is a
    // texture.
    SetEffect(shader, "parameter float4 Back : BACKCOLOR = 0.25, 0.5, 0.75, 1;\n"
                      "parameter float Far : FARDEPTH = 0.5;\n"
                      "technique default { " +
                          Pass("P0") + " }\n" + "technique Instanced { " + Pass("restore") +
                          Pass("Cleared", "x",
                               "< string Script = \"Clear=Color;ClearSetColor=Back;Clear=Depth;"
                               "ClearSetDepth=FARDEPTH;RenderColorTarget0=Back;\"; >") +
                          Pass("Unset", "x", "< string Script = \"ClearSetColor=Back;\"; >") + " }\n" +
                          "technique Skinned { " + eleven + " }\n");
    // Technique names are matched with their case: "default" is not "Default", so that record
    // stays without a handle and selecting it fails with a message. The pass named "restore" below
    // is recognised in lower case.
    EXPECT_EQ(shader.GetTechniqueRecord(Shader::TECHNIQUE_DEFAULT).handle, 0u);
    EXPECT_FALSE(shader.SelectTechnique(Shader::TECHNIQUE_DEFAULT));
    EXPECT_TRUE(log.Contains("Technique not supported : switch to default"));
    const ShaderTechniqueRecord& instanced = shader.GetTechniqueRecord(Shader::TECHNIQUE_INSTANCED);
    EXPECT_NE(instanced.handle, 0u);
    // The flag is set although the restore pass is the first of three here, not the last.
    EXPECT_TRUE(instanced.restorePass);
    ASSERT_EQ(instanced.passCount, 3u);
    const ShaderPassRecord& cleared = instanced.passes[1];
    EXPECT_TRUE(cleared.clearColour);
    EXPECT_EQ(cleared.colour[0], 0.25f);
    EXPECT_EQ(cleared.colour[3], 1.0f);
    EXPECT_TRUE(cleared.clearDepth);
    EXPECT_EQ(cleared.depth, 0.5f);
    EXPECT_TRUE(cleared.hasTarget);
    // The name's hash fills the upper 32 bits and the lower half is zero: a hash of 0x12345678
    // would give 0x1234567800000000.
    EXPECT_EQ(cleared.targetKey, uint64_t(Key("Back")) << 32);
    // Without "Clear=Color;" the colour parameter is passed over.
    const ShaderPassRecord& unset = instanced.passes[2];
    EXPECT_FALSE(unset.clearColour);
    EXPECT_EQ(unset.colour[0], 0.0f);
    EXPECT_FALSE(shader.GetTechniqueRecord(Shader::TECHNIQUE_SKINNED).restorePass);
    // The eleventh pass is dropped with a message, and the first ten stay usable.
    EXPECT_EQ(shader.GetTechniqueRecord(Shader::TECHNIQUE_SKINNED).passCount, 10u);
    EXPECT_TRUE(log.Contains("Shader pass container too short : or too much pass in this shader"));
    EXPECT_TRUE(shader.SelectTechnique(Shader::TECHNIQUE_INSTANCED));
}

TEST_F(EffectCompilerTest, SynchronousCompilesReadTheSourceOfTheNameBeforeTheDefines)
{
    WriteData("3d/shaders/Water.fx", "parameter float4 Foam : FOAMCOLOR;\n"
                                     "technique Default { " +
                                         Pass("P0", "Foam") + " }\n");
    // The define takes no part in finding the source: both "FOAM" and "FOAM=1" are read from
    // Water.fx.
    Shader* water = DefaultBucket().GetShader("Water", "FOAM", 1);
    bool compiled = false;
    // true asks for a compile before the call returns, which takes place on the render thread.
    OnRenderThread([&] { compiled = water->EnsureCompiled(m_renderer, true); });
    EXPECT_TRUE(compiled);
    ASSERT_TRUE(water->IsCompiled());
    const InputLayout* layout = water->GetConstantLayout();
    ASSERT_NE(layout, nullptr);
    char name[32];
    // The first element of the constant layout is a marker made of the shader's name and the hash
    // of its defines in hexadecimal. It keeps the layouts of two variants apart even when their
    // parameters are the same.
    std::snprintf(name, sizeof(name), "Water_%x", Key("FOAM"));
    EXPECT_STREQ(layout->GetElement(0).name, name);
    ASSERT_EQ(layout->GetElementCount(), 2u);
    // The real parameter follows the marker and is listed under its semantic, not under its name
    // Foam.
    EXPECT_STREQ(layout->GetElement(1).name, "FOAMCOLOR");

    Shader* foamy = DefaultBucket().GetShader("Water", "FOAM=1", 1);
    OnRenderThread([&] { compiled = foamy->EnsureCompiled(m_renderer, true); });
    ASSERT_TRUE(foamy->IsCompiled());
    // The defines end up as lines in the source of the pass, so "FOAM=1" must be found there as
    // "#define FOAM 1".
    const Platform::Gpu::EffectTechniqueDesc* technique =
        foamy->GetEffect()->GetTechniqueDesc(foamy->GetEffect()->GetTechnique(0));
    EXPECT_NE(technique->passes[0].vertexSource.find("#define FOAM 1\n"), std::string::npos);

    // A source with an error: its messages, and no effect, yet the answer is true.
    WriteData("3d/shaders/Broken.fx", "parameter float5 X;\n");
    Common::CLogCapture log;
    Shader* broken = DefaultBucket().GetShader("Broken", "", 1);
    OnRenderThread([&] { compiled = broken->EnsureCompiled(m_renderer, true); });
    // A true answer means the attempt is over, not that there is an effect; IsCompiled tells that.
    EXPECT_TRUE(compiled);
    EXPECT_FALSE(broken->IsCompiled());
    EXPECT_TRUE(log.Contains("Error in shader : 3d/shaders/Broken.fx\nline 1: unknown type 'float5'\n"));
    EXPECT_TRUE(log.Contains("Effect can't be created..."));
}

TEST_F(EffectCompilerTest, CompiledEffectsComeThroughTheThreadsUnderTheirDefinesName)
{
    // The three files differ only in their step id, which later shows which of them was loaded.
    const auto effect = [](const char* id)
    {
        return Compiled(std::string("parameter string RenderStepID = \"") + id + "\";\ntechnique Default { " +
                        Pass("P0") + "}");
    };
    WriteData("3d/shaders/Mesh.fxo", effect("plain"));
    WriteData("3d/shaders/Mesh_1845113495.fxo", effect("skin"));
    // Global defines come before the shader's own, joined by a space, and the hash is taken over
    // the whole string. File names carry it as a decimal number.
    WriteData("3d/shaders/Mesh_" + std::to_string(Key("/D_NoHardwareShadow_=1 /DSKIN=1")) + ".fxo",
              effect("shadow"));
    // Ties the number written out in the file name above to the hash, so that a change of either
    // shows up here and not as a file that cannot be found.
    ASSERT_EQ(Key("/DSKIN=1"), 1845113495u);
    const struct
    {
        const char* defines;
        bool global;
        const char* id;
    } cases[] = {{"", false, "plain"}, {"SKIN=1", false, "skin"}, {"SKIN=1", true, "shadow"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // A bucket of its own: one library keeps one "Mesh;SKIN=1".
        Bucket* bucket = m_thread->CreateBucket(c.id);
        ASSERT_NE(bucket, nullptr);
        // The define is needed only while the shader is looked up: it is gone again before the
        // load begins, and the "shadow" file must still be chosen.
        if (c.global)
            AddGlobalDefine("_NoHardwareShadow_", "1");
        Shader* shader = bucket->GetShader("Mesh", c.defines, 0);
        if (c.global)
            RemoveGlobalDefine("_NoHardwareShadow_");
        // The first call starts the load and answers false, and so does the second, made while the
        // load is pending. true comes only when the effect is there.
        EXPECT_FALSE(shader->EnsureCompiled(m_renderer, false));
        EXPECT_TRUE(shader->IsCompilePending());
        EXPECT_FALSE(shader->EnsureCompiled(m_renderer, false));
        // Settled loads mean that the reading is done; the effect itself is made on the render
        // thread, which the flush lets run.
        ASSERT_TRUE(LoadsSettled());
        Flush();
        ASSERT_TRUE(WaitUntil([&] { return shader->IsCompiled(); }));
        EXPECT_FALSE(shader->IsCompilePending());
        EXPECT_TRUE(shader->EnsureCompiled(m_renderer, false));
        EXPECT_EQ(shader->GetRenderStepId(), Key(c.id));
        EXPECT_EQ(m_thread->GetLoadingThread().GetPendingLoads(), 0);
        // The bucket takes its shader with it, so neither pointer may be used after this.
        m_thread->QueueDeleteBucket(bucket);
        Flush();
    }
}

TEST_F(EffectCompilerTest, MissingOrDamagedCompiledEffectsLeaveTheShaderWithout)
{
    Common::CLogCapture log;
    Shader* missing = DefaultBucket().GetShader("Missing", "", 1);
    // Made before the load is asked for, so that the load falls under it and its failure can be
    // read from the query.
    spQuery query = m_thread->CreateLoadingQuery(__FILE__, __LINE__);
    EXPECT_FALSE(missing->EnsureCompiled(m_renderer, false));
    ASSERT_TRUE(WaitUntil([&] { return query->GetStatus() == QueryBase::STATUS_DONE; }));
    EXPECT_TRUE(query->HasFailed());
    ASSERT_TRUE(LoadsSettled());
    Flush();
    EXPECT_FALSE(missing->IsCompiled());
    // Asking again after the failure still answers false and gives no effect.
    EXPECT_FALSE(missing->EnsureCompiled(m_renderer, false));

    // The length is passed because the text holds zero bytes; taken as a plain C string it would
    // end after five characters.
    WriteData("3d/shaders/Damaged.fxo", std::string("VFXO\x01\0\0\0\xFF", 9));
    Shader* damaged = DefaultBucket().GetShader("Damaged", "", 1);
    EXPECT_FALSE(damaged->EnsureCompiled(m_renderer, false));
    ASSERT_TRUE(LoadsSettled());
    Flush();
    Flush();
    EXPECT_FALSE(damaged->IsCompiled());
    EXPECT_TRUE(log.Contains("D3DXCreateEffect failed "));
    // The place for the file name is empty: the message for a compiled effect does not carry its
    // path, unlike the one for a source.
    EXPECT_TRUE(log.Contains("Error in shader : \ncompiled effect: truncated\n"));
    EXPECT_TRUE(log.Contains("Effect can't be created..."));

    // An empty file queues nothing on the render thread.
    WriteData("3d/shaders/Empty.fxo", std::string());
    Shader* empty = DefaultBucket().GetShader("Empty", "", 1);
    // The answer is not checked here, as the point is what follows: the load must settle and the
    // shader stay without an effect.
    empty->EnsureCompiled(m_renderer, false);
    ASSERT_TRUE(LoadsSettled());
    Flush();
    EXPECT_FALSE(empty->IsCompiled());
}

TEST_F(EffectCompilerTest, ReleasingAnEffectStillHeldElsewhereIsReported)
{
    Shader shader;
    shader.SetName("Held", "", 1);
    SetEffect(shader, "technique Default { " + Pass("P0") + " }");
    Platform::Gpu::IGpuEffect* effect = shader.GetEffect();
    // A second reference, so the shader's is no longer the last one when it releases.
    effect->AddRef();
    {
        Common::CAssertCapture asserts;
        OnRenderThread([&] { shader.ReleaseDeviceObjects(m_renderer); });
        EXPECT_TRUE(asserts.Contains("Refcount problem !"));
    }
    // The report does not stop the release: the shader has let go, and the test's reference is the
    // last, as the 0 from Release shows.
    EXPECT_FALSE(shader.IsCompiled());
    EXPECT_EQ(effect->Release(), 0u);

    // The same release without the extra reference, to show that the message comes from the
    // reference and not from releasing as such.
    SetEffect(shader, "technique Default { " + Pass("P0") + " }");
    Common::CAssertCapture asserts;
    OnRenderThread([&] { shader.ReleaseDeviceObjects(m_renderer); });
    EXPECT_FALSE(asserts.Contains("Refcount problem !"));
}

TEST_F(EffectCompilerTest, BucketsTellEveryEffectOfLossAndResetAndReleaseThemWithTheBucket)
{
    Bucket* level = m_thread->CreateBucket("Level");
    ASSERT_NE(level, nullptr);
    const std::string plain = "technique Default { " + Pass("P0") + " }";
    Shader* first = DefaultBucket().GetShader("First", "", 1);
    Shader* second = level->GetShader("Second", "", 1);
    SetEffect(*first, plain);
    SetEffect(*second, plain);
    // An effect that belongs to the library but to no shader; it must hear of loss and reset like
    // the others.
    level->GetShaderLibrary().RegisterEffect(
        Platform::Gpu::EffectPointer(new Platform::Gpu::NullGpuEffect(m_nullSettings, Parse(plain), 7)));
    const uint32_t firstId = first->GetEffect()->GetId();
    const uint32_t secondId = second->GetEffect()->GetId();
    m_nullSettings->ClearTrace();
    m_thread->NotifyBucketsLostDevice();
    m_thread->NotifyBucketsResetDevice();
    const auto id = [](uint32_t value) { return "Effect " + std::to_string(value) + " "; };
    // The order is part of the check: the default bucket before Level, within Level the shader's
    // effect before the registered one, and all losses before the first reset.
    EXPECT_EQ(m_nullSettings->GetTrace(),
              (std::vector<std::string>{id(firstId) + "OnLostDevice", id(secondId) + "OnLostDevice",
                                        id(7) + "OnLostDevice", id(firstId) + "OnResetDevice",
                                        id(secondId) + "OnResetDevice", id(7) + "OnResetDevice"}));

    // A registered effect someone else still holds is reported when the bucket goes.
    EXPECT_EQ(level->GetShaderLibrary().GetEffectCount(), 1u);
    auto* held = new Platform::Gpu::NullGpuEffect(m_nullSettings, Parse(plain), 8);
    level->GetShaderLibrary().RegisterEffect(Platform::Gpu::EffectPointer(held));
    // RegisterEffect was given the first reference through the EffectPointer; this one is the
    // test's and keeps held usable after the bucket is gone.
    held->AddRef();
    Common::CAssertCapture asserts;
    // This only queues the deletion, so the capture must already be in place when the queue is
    // flushed. level may not be used any more.
    m_thread->QueueDeleteBucket(level);
    // The bucket goes in the release queue, behind the frame's render works.
    ASSERT_TRUE(FlushReleaseQueue(*m_thread));
    EXPECT_TRUE(asserts.Contains("Refcount problem !"));
    // 0 shows that the library gave up its reference in spite of the report, leaving the test's as
    // the last.
    EXPECT_EQ(held->Release(), 0u);
}
