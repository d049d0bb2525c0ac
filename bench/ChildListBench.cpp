// Bone-following children: one child list update placing 64 children on the bones of a 64-bone
// skeleton, beside reading the same 64 model-space bone transforms straight from the pose.
// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/CHavokChildListModifier.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace
{
using namespace ZorRenderer;

// Builds one scene, a parent link with an animated actor and one child link attached to each bone,
// and times two ways of getting at the bones. One benchmark runs the modifier's whole update from
// a saved parent state; the other locks the pose and reads the model-space transforms directly.
// Both count 64 items an iteration, so their rates compare bone for bone.
constexpr int kBones = 64;

struct SScene
{
    SScene()
    {
        SkeletonAnimSet* set = manager.GetSkeletonAnimSet(nullptr, "anims/bench", nullptr);
        auto pack = std::make_unique<Skeleton::PackContainer>();
        std::vector<Skeleton::Bone> bones;
        // The bones form a single chain: bone 0 has parent -1, bone 1 has parent 0, and so on to
        // bone 63. Each turns 0.05 radians about x from its parent, so the chain curls.
        for (int i = 0; i < kBones; ++i)
            bones.push_back({"bone_" + std::to_string(i),
                             i - 1,
                             {{0, 0, 1}, Common::Quaternion::FromAxisAngle(0.05f, {1, 0, 0})}});
        pack->AddSkeleton(bones);
        set->TakePack(set->LoadAnimation("anims/bench", "anims/bench"), std::move(pack));
        actor = new CMotionActor(&parent);
        manager.RetrieveSkeletonAnimSet(nullptr, "anims/bench", &parent, actor, nullptr);
        // FindMotionActor looks the actor up in the set, so this follows RetrieveSkeletonAnimSet,
        // which is handed the actor.
        actor->Init(*set, set->FindMotionActor(actor));
        parent.SetRotation(Common::Quaternion::FromAxisAngle(0.5f, {0, 0, 1}));
        parent.SetScale(2.0f);
        modifier.SetAnimManager(&manager);
        for (int i = 0; i < kBones; ++i)
        {
            // The modifier is given a raw pointer; holding each link by unique_ptr keeps its
            // address fixed while the vector grows.
            children.push_back(std::make_unique<Link>());
            modifier.AttachLink({0, 0, 1}, false, children.back().get(), bones[size_t(i)].m_name.c_str(), 2,
                                Common::Quaternion::Identity(), false, false);
        }
        // Taken last, so the state handed to the update carries the rotation and the scale of 2
        // set above.
        state = parent;
    }
    // The actor is removed by the parent's handle while the parent still exists, since members are
    // destroyed only after this body.
    ~SScene()
    {
        manager.RemoveMotionActor(parent.GetInstanceHandle());
        manager.ReleaseAll();
    }

    CAnimManager manager;
    Link parent;
    CMotionActor* actor = nullptr; // the manager's
    CHavokChildListModifier modifier;
    std::vector<std::unique_ptr<Link>> children;
    LinkState state;
};

void BM_ChildListUpdate(benchmark::State& state)
{
    SScene scene;
    for (auto _ : state)
    {
        scene.modifier.Update(nullptr, &scene.state, nullptr);
        benchmark::DoNotOptimize(scene.children.back()->GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_ChildListUpdate);

// The same 64 bones read from the current pose under its lock, one lock a bone.
void BM_PoseRead(benchmark::State& state)
{
    SScene scene;
    for (auto _ : state)
    {
        for (int bone = 0; bone < kBones; ++bone)
        {
            CMotionActor::PoseBuffer* buffer = scene.actor->LockCurrentPose();
            // Copied into a local under the lock, so the value stays usable after UnlockPose.
            const Skeleton::Transform transform = buffer->m_pPose->GetBoneModelSpace(bone);
            scene.actor->UnlockPose(buffer);
            benchmark::DoNotOptimize(transform);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_PoseRead);
} // namespace

BENCHMARK_MAIN();
