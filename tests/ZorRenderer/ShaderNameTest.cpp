// Shader names and ids, the define syntax with the global defines, render steps and their
// shaders, batches, and the shader library of a bucket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/ShaderDefines.h"
#include "ZorRenderer/ShaderLibrary.h"

namespace
{
using namespace ZorRenderer;

using Pair = std::pair<std::string, std::string>;

// The defines as pairs, the null end as ("(null)", "(null)").
std::vector<Pair> Pairs(const std::vector<ShaderDefine>& defines)
{
    std::vector<Pair> pairs;
    for (const ShaderDefine& define : defines)
        pairs.emplace_back(define.GetName() ? define.GetName() : "(null)",
                           define.GetValue() ? define.GetValue() : "(null)");
    return pairs;
}

// Sets the global define for the test's length and removes it after.
class GlobalDefine
{
public:
    GlobalDefine(const char* name, const char* value) : m_name(name) { AddGlobalDefine(name, value); }
    ~GlobalDefine() { RemoveGlobalDefine(m_name); }

private:
    const char* m_name;
};

TEST(ShaderNameTest, FullNamesAndIdsComeFromTheNameAndDefines)
{
    // A device without hardware shadow maps, started before in this process, leaves its global
    // define set: the names are read without it.
    RemoveGlobalDefine("_NoHardwareShadow_");
    Shader restore;
    restore.SetName("Restore", "", 0);
    EXPECT_EQ(restore.GetFullName(), "Restore");
    EXPECT_EQ(restore.GetId(), 0x2AF936E2u);
    EXPECT_EQ(restore.GetId(), Shader::GenerateShaderId("Restore", nullptr));
    EXPECT_TRUE(restore.GetDefines().empty());

    Shader mesh;
    mesh.SetName("Mesh", "SKIN=1", 0);
    EXPECT_EQ(mesh.GetFullName(), "Mesh;SKIN=1");
    EXPECT_EQ(mesh.GetName(), "Mesh");
    EXPECT_EQ(mesh.GetId(), 0xB7BE3D6Du);
    EXPECT_EQ(Shader::GenerateShaderId("Mesh", "SKIN=1"), 0xB7BE3D6Du);
    EXPECT_EQ(Pairs(mesh.GetDefines()), (std::vector<Pair>{{"SKIN", "1"}, {"(null)", "(null)"}}));

    Common::CAssertCapture asserts;
    mesh.SetName(nullptr, "A=1", 1);
    EXPECT_TRUE(asserts.Contains("Null shader name"));
    EXPECT_EQ(mesh.GetFullName(), "Mesh;SKIN=1");
    EXPECT_EQ(mesh.GetDefinesFlag(), 0);

    char split[] = "Water;FOAM=1;DEEP=2";
    EXPECT_STREQ(Shader::SplitShaderName(split), "FOAM=1;DEEP=2");
    EXPECT_STREQ(split, "Water");
    char plain[] = "Water";
    EXPECT_STREQ(Shader::SplitShaderName(plain), "");
    EXPECT_EQ(Shader::GetSourceFolder() + "Water" + Shader::GetSourceExtension(), "3d/shaders/Water.fx");
}

TEST(ShaderNameTest, DefinesTakeTheGlobalsFirstUnlessTheFlagIsSet)
{
    GlobalDefine shadow("_NoHardwareShadow_", "1");
    const std::vector<Pair> withGlobals = {{"_NoHardwareShadow_", "1"}, {"A", "1"}, {"(null)", "(null)"}};
    EXPECT_EQ(Pairs(Shader::ParseDefines("Mesh;A=1", true)), withGlobals);
    Shader global;
    global.SetName("Mesh", "A=1", 0);
    EXPECT_EQ(Pairs(global.GetDefines()), withGlobals);
    Shader own;
    own.SetName("Mesh", "A=1", 1);
    EXPECT_EQ(Pairs(own.GetDefines()), (std::vector<Pair>{{"A", "1"}, {"(null)", "(null)"}}));
    // As many ";" as "=" or nothing at all, globals included.
    EXPECT_TRUE(Shader::ParseDefines("Mesh;A=1;B", true).empty());
    EXPECT_TRUE(Shader::ParseDefines(nullptr, true).empty());
    // A shader without defines of its own gets the globals alone.
    EXPECT_EQ(Pairs(Shader::ParseDefines("Restore", true)),
              (std::vector<Pair>{{"_NoHardwareShadow_", "1"}, {"(null)", "(null)"}}));
    EXPECT_TRUE(Shader::ParseDefines("Restore", false).empty());
    // The globals in the order of their keys; a define added twice keeps the last value.
    GlobalDefine second("ZED", "0");
    AddGlobalDefine("ZED", "2");
    std::vector<Pair> globals = Pairs(GetGlobalDefines());
    ASSERT_EQ(globals.size(), 2u);
    const bool zedFirst =
        Common::Crc32String("ZED", 0xFFFFFFFFu) < Common::Crc32String("_NoHardwareShadow_", 0xFFFFFFFFu);
    EXPECT_EQ(globals[zedFirst ? 0 : 1], Pair("ZED", "2"));
}

TEST(ShaderNameTest, ADefinesTextOver511CharactersIsRefusedWhole)
{
    std::string fits = "A=" + std::string(509, 'x');
    ASSERT_EQ(fits.size(), 511u);
    EXPECT_EQ(Shader::ParseDefines(("Mesh;" + fits).c_str(), false).size(), 2u);
    const std::string over = "A=1;B=" + std::string(506, 'y');
    ASSERT_EQ(over.size(), 512u);
    Common::CLogCapture log;
    Shader shader;
    shader.SetName("Mesh", over.c_str(), 1);
    EXPECT_TRUE(shader.GetDefines().empty());
    EXPECT_TRUE(log.Contains("Shader defines of 512 characters refused"));
    // The name and id keep the whole text.
    EXPECT_EQ(shader.GetFullName(), "Mesh;" + over);
    EXPECT_EQ(shader.GetId(), Shader::GenerateShaderId("Mesh", over.c_str()));
}

TEST(ShaderNameTest, StepsAndStepShaders)
{
    Shader shader;
    Shader shadow;
    EXPECT_FALSE(shader.HasStep(3));
    shader.SetStepMask(1u << 3);
    EXPECT_TRUE(shader.HasStep(3));
    EXPECT_TRUE(shader.HasStep(35));
    EXPECT_FALSE(shader.HasStep(4));
    EXPECT_EQ(shader.GetShaderForStep(0x1234), &shader);
    shader.SetStepShader(0x1234, &shadow);
    EXPECT_EQ(shader.GetShaderForStep(0x1234), &shadow);
    EXPECT_EQ(shader.GetShaderForStep(0x1235), &shader);
}

TEST(ShaderNameTest, BatchesAreKeptPerPropertyKey)
{
    Shader shader;
    const uint64_t high = uint64_t(1) << 32;
    const int first = shader.GetOrCreateBatch(high);
    const int low = shader.GetOrCreateBatch(5);
    EXPECT_EQ(shader.GetBatchCount(), 2);
    // Ordered by the whole 64-bit key, high word first.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(shader.GetOrCreateBatch(high), 1);
    Common::TArray<const RenderDrawItem*>& batch = shader.GetBatch(shader.GetOrCreateBatch(high));
    batch.Add(nullptr);
    batch.Add(nullptr);
    const auto capacity = batch.Capacity();
    shader.ResetBatch(high);
    EXPECT_EQ(shader.GetBatch(shader.GetOrCreateBatch(high)).Count(), 0);
    EXPECT_EQ(shader.GetBatch(shader.GetOrCreateBatch(high)).Capacity(), capacity);
}

TEST(ShaderNameTest, TheLibraryMakesEachShaderOnce)
{
    ShaderLibrary library;
    Shader* mesh = library.GetShader("Mesh", "SKIN=1", 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetFullName(), "Mesh;SKIN=1");
    EXPECT_EQ(library.GetShader("Mesh", "SKIN=1", 0), mesh);
    Shader* plain = library.GetShader("Mesh", "", 0);
    EXPECT_NE(plain, mesh);
    EXPECT_EQ(library.GetShaderCount(), 2);
    EXPECT_EQ(library.GetIds(), (std::vector<uint32_t>{mesh->GetId(), plain->GetId()}));
    // Two names of one id: the second finds the first and says so.
    Common::CLogCapture log;
    Shader* first = library.GetShader("plumless", "", 0);
    EXPECT_EQ(library.GetShader("buckeroo", "", 0), first);
    EXPECT_TRUE(log.Contains("GenerateUIntIdFromString failed"));
    EXPECT_EQ(library.GetShaderCount(), 3);
}

TEST(ShaderNameTest, BucketsGiveShadersOfTheirLibraryAndRecordThemselves)
{
    RenderThread thread;
    Bucket* bucket = thread.GetDefaultBucket();
    Shader* shader = bucket->GetShader("Mesh", "A=1", 1);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetBucket(), bucket);
    EXPECT_EQ(bucket->GetShaderLibrary().GetShader("Mesh", "A=1", 1), shader);
    Common::CAssertCapture asserts;
    EXPECT_EQ(bucket->GetShader(nullptr, "A=1", 0), nullptr);
    EXPECT_TRUE(asserts.Contains("No shader name"));
}
} // namespace
