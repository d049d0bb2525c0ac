// Sampling and skinning: 100 motion actors of 30 bones stepped, sampled into their pose buffers
// and written into a hierarchy's "SKINBONEQUAT" through the animation manager, beside a direct
// loop that samples, composes the model space and writes the same entries from plain arrays.
// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Hierarchy.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace
{
using namespace ZorRenderer;

constexpr int kActors = 100;
constexpr int kBones = 30;
constexpr uint32_t kFrames = 31;

// Each bone names the one before it as its parent: bone 0 gets -1 and is the root, bone 29 hangs
// from bone 28. BM_DirectLoop relies on parents standing before their children, so keep that
// order.
std::vector<Skeleton::Bone> Chain()
{
    std::vector<Skeleton::Bone> bones;
    for (int i = 0; i < kBones; ++i)
        bones.push_back({"bone_" + std::to_string(i), i - 1, {{0, 0, 5}, {}}});
    return bones;
}

// The keys lie frame after frame with all the bones of a frame together, 31 × 30 = 930 of them, so
// the key of a bone is at frame * kBones + bone. Frame 10 of bone 4, for example, is key 304 with
// the angle 0.5 + 0.04 = 0.54.
std::unique_ptr<Skeleton::Animation> Wave()
{
    std::vector<Skeleton::Transform> keys;
    for (uint32_t frame = 0; frame < kFrames; ++frame)
        for (int bone = 0; bone < kBones; ++bone)
        {
            const float angle = 0.05f * float(frame) + 0.01f * float(bone);
            keys.push_back({{0, 0, 5}, Common::Quaternion::FromAxisAngle(angle, {1, 0, 0})});
        }
    return std::make_unique<Skeleton::Animation>(1.0f, kFrames, uint16_t(kBones), keys,
                                                 std::vector<Skeleton::Annotation>{});
}

// The members refer to one another by raw pointer: the hierarchy to the manager, the record to the
// constants, the actors to their links. The manager is declared first and so is destroyed after
// everything that points at it.
struct SScene
{
    SScene()
    {
        // The name "anims/bench" is the key of the set. RetrieveSkeletonAnimSet below and KeyOf in
        // BM_DirectLoop use the same text and must change with it.
        SkeletonAnimSet* set = manager.GetSkeletonAnimSet(nullptr, "anims/bench", nullptr);
        auto skeleton = std::make_unique<Skeleton::PackContainer>();
        skeleton->AddSkeleton(Chain());
        set->TakePack(set->LoadAnimation("anims/bench", "anims/bench"), std::move(skeleton));
        auto clip = std::make_unique<Skeleton::PackContainer>();
        clip->AddAnimation(Wave());
        std::vector<uint16_t> bones;
        // The list is the identity, 0 to 29, because Wave writes its keys in the bone order of
        // Chain.
        for (int i = 0; i < kBones; ++i)
            bones.push_back(uint16_t(i));
        clip->AddBinding(0, bones);
        const uint32_t walk = set->LoadAnimation("anims/bench_walk.anim", "walk");
        set->TakePack(walk, std::move(clip));
        for (int i = 0; i < kActors; ++i)
        {
            links.push_back(std::make_unique<Link>());
            // The scene keeps only a plain pointer and never deletes the actor; the destructor has
            // the manager remove it through the handle of its link.
            auto* actor = new CMotionActor(links.back().get());
            manager.RetrieveSkeletonAnimSet(nullptr, "anims/bench", links.back().get(), actor, nullptr);
            actor->Init(*set, set->FindMotionActor(actor));
            // The factor runs from 1.00 for the first actor to 1.99 for the last, so the actors do
            // not all play alike.
            actor->PlayAnimation(walk, true, 0.0f, 1.0f + 0.01f * float(i), true, false);
            actors.push_back(actor);
        }
        std::vector<std::string> names;
        for (const Skeleton::Bone& bone : Chain())
            names.push_back(bone.m_name);
        // The names come from Chain again, so the hierarchy has the skeleton's names in the
        // skeleton's order.
        hierarchy.SetBones(names, std::vector<Bone>(kBones));
        hierarchy.SetAnimManager(&manager);
        element = InputElementDesc::Make(Hierarchy::kSkinConstant, Hierarchy::kSkinFormat, kBones);
        vertex[0] = InputElementDesc::Make("POSITION", 116);
        vertex[1] = InputElementDesc::Make("BLENDINDICES", 116);
        // There is room for one skeleton only. Each actor overwrites the entries of the one
        // before, in both benchmarks.
        constants.resize(size_t(kBones) * kSkinEntryBytes);
        // The record holds the address of the vector's storage, so the vector must not be resized
        // after this.
        record.constants = constants.data();
        record.constantLayout =
            InputLayoutTree::GetInstance().CreateLayout(&element, 1, InputLayout::kStrideUnknown, false);
        record.constantSize = uint32_t(constants.size());
        record.vertexLayout =
            InputLayoutTree::GetInstance().CreateLayout(vertex, 2, InputLayout::kStrideUnknown, false);
    }
    // The body runs while all the members still live. The actors are removed by handle first, as
    // the handles come from the links, and only then does the manager release the rest.
    ~SScene()
    {
        for (const auto& link : links)
            manager.RemoveMotionActor(link->GetInstanceHandle());
        manager.ReleaseAll();
    }

    CAnimManager manager;
    std::vector<std::unique_ptr<Link>> links;
    std::vector<CMotionActor*> actors;
    Hierarchy hierarchy;
    InputElementDesc element;
    InputElementDesc vertex[2];
    std::vector<unsigned char> constants;
    SkinDrawRecord record;
};

void BM_ManagerSampleAndSkin(benchmark::State& state)
{
    SScene scene;
    for (auto _ : state)
    {
        // One step serves all the actors here, given as 16.0; the direct loop steps each control
        // by 0.016. Change the two together, or the benchmarks no longer advance the clip equally.
        scene.manager.Step(16.0f, 16.0f);
        for (const auto& link : scene.links)
        {
            // The pose has to be brought up to date before Apply, which finds the actor by the
            // handle put into the record.
            scene.manager.UpdateLinkPose(*link, link->GetInstanceHandle());
            scene.record.handle = link->GetInstanceHandle();
            scene.hierarchy.Apply(scene.record, 1);
        }
        benchmark::DoNotOptimize(scene.constants.data());
    }
    state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_ManagerSampleAndSkin);

// The same poses by hand: step, sample, model space parent after parent, one entry a bone.
void BM_DirectLoop(benchmark::State& state)
{
    SScene scene;
    const Skeleton::Skeleton& skeleton =
        *scene.manager.FindSkeletonAnimSet(CAnimManager::KeyOf("anims/bench"))->GetSkeleton();
    // These vectors live outside the timed loop so that their memory is used again for each actor.
    // The single control slot matches the one animation that the scene starts.
    std::vector<Skeleton::Transform> local, model(kBones);
    std::vector<const Skeleton::AnimationControl*> controls(1);
    for (auto _ : state)
    {
        for (CMotionActor* actor : scene.actors)
        {
            Skeleton::AnimationControl* control = actor->GetAnimatedSkeleton()->GetAnimationControl(0);
            control->Step(0.016f);
            controls[0] = control;
            Skeleton::SampleAndCombine(skeleton, controls, local);
            for (int bone = 0; bone < kBones; ++bone)
            {
                const int parent = skeleton.GetBone(bone).m_iParent;
                // One pass is enough because the parent's model transform is already there: bone 2
                // composes model[1], written a turn earlier, with its own local transform.
                model[size_t(bone)] = parent < 0
                                          ? local[size_t(bone)]
                                          : Skeleton::Compose(model[size_t(parent)], local[size_t(bone)]);
                const Skeleton::Transform& entry = model[size_t(bone)];
                // An entry is the rotation, then the translation, then a zero that fills the
                // eighth float. The copy below takes kSkinEntryBytes from this array, so that
                // constant must not exceed its 32 bytes.
                const float values[8] = {
                    entry.m_rotation.x,    entry.m_rotation.y,    entry.m_rotation.z,    entry.m_rotation.w,
                    entry.m_translation.x, entry.m_translation.y, entry.m_translation.z, 0.0f};
                std::memcpy(scene.constants.data() + size_t(bone) * kSkinEntryBytes, values, kSkinEntryBytes);
            }
        }
        benchmark::DoNotOptimize(scene.constants.data());
    }
    state.SetItemsProcessed(state.iterations() * kActors);
}
BENCHMARK(BM_DirectLoop);
} // namespace

BENCHMARK_MAIN();
