// Fuzz target of the skeleton pack reader: any bytes give a pack or a clean refusal; a pack
// read is sampled at the start, middle and end of each of its clips on its first skeleton, and
// every bone is taken in model space.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Skeleton/AnimatedSkeleton.h"
#include "Platform/Skeleton/PackContainer.h"
#include "fuzz/FuzzSupport.h"
#include "tools/skeletons/SkeletonSource.h"

namespace
{
// The sample skeleton and clips, built by the skeleton tool from their sources.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::string folder = Fuzz::SourceFolder() + "/data/anims/";
    for (const char* name : {"imp.skelsrc", "imp_idle.anim.skelsrc", "warrior_attack_cqc_01.anim.skelsrc",
                             "bat_fly.anim.skelsrc"})
    {
        Skeleton::PackContainer pack;
        std::string error;
        std::vector<uint8_t> bytes;
        if (!SkeletonTool::BuildPack(folder + name, pack, error) || !pack.Write(bytes, error))
            std::abort();
        seeds.Add(name, bytes);
    }
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

void Exercise(const Skeleton::PackContainer& pack)
{
    static const Skeleton::Skeleton s_fallback({{"root", -1, {}}, {"child", 0, {}}});
    const Skeleton::Skeleton& skeleton = pack.GetSkeletons().empty() ? s_fallback : *pack.GetSkeletons()[0];
    for (const auto& binding : pack.GetBindings())
    {
        Skeleton::AnimatedSkeleton animated(skeleton);
        Skeleton::AnimationControl* control = animated.AddAnimationControl(
            std::make_unique<Skeleton::AnimationControl>(binding.get(), true, 0));
        Skeleton::Pose pose(skeleton);
        const float duration = control->GetDuration();
        for (float time : {0.0f, duration * 0.5f, duration})
        {
            control->SetLocalTime(time);
            animated.SampleAndCombineAnimations(pose);
            for (int bone = 0; bone < pose.GetBoneCount(); ++bone)
                pose.GetBoneModelSpace(bone);
        }
        animated.StepDeltaTime(duration * 0.25f);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Skeleton::MemoryStreamReader reader(data, size);
    Skeleton::PackContainer pack;
    std::string error;
    if (!pack.Load(reader, error))
    {
        // A refusal leaves nothing behind and says why.
        if (error.empty() || !pack.GetSkeletons().empty() || !pack.GetAnimations().empty() ||
            !pack.GetBindings().empty())
            std::abort();
        return 0;
    }
    Exercise(pack);
    return 0;
}
