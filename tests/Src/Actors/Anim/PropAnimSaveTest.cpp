// The animation player state inside a prop's saved piece: 22 bytes in field order, and a read
// piece plays the saved animation again on the given owner (waiting while it loads).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Common/Crc32.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Platform/Skeleton/AnimationControl.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace
{
// Saves a playing prop animation through the serialization manager, checks the bytes at their
// offsets and reads them into a second player whose object is still loading. This root gives the
// manager one Serialize for both directions and passes on an owner, which the reading side sets
// beforehand and the writing side leaves null. Supplying the missing clip and updating the player
// must then start the saved animation at its saved time. A piece that is one byte short must be
// refused.
struct SPropRoot
{
    Gnar::CPropAnim m_anim;
    Gnar::Gfx::CObject* m_pOwner = nullptr;
    void Serialize(ZorRenderer::Serializer s) { m_anim.Serialize(m_pOwner, s); }
};

// An animated object of the set "anims/propsave", with an animation of its own when named.
std::unique_ptr<Gnar::Gfx::CObject> AnimatedObject(const char* own = nullptr)
{
    Gnar::Gfx::CObjectDesc desc;
    std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "anims/propsave");
    desc.m_bAnimated = true;
    auto object = Gnar::Gfx::CObject::Create(desc);
    if (own)
        object->LoadAnimation("anims/propsave_own.anim", own);
    object->Update();
    return object;
}

TEST(PropAnimSaveTest, TheStateIs22BytesInFieldOrderAndPlaysAgainWhenRead)
{
    ZorRenderer::SkeletonAnimSet& set = ZorRenderer::SkeletonAnimSet::Retrieve("anims/propsave");
    // The id is chosen so that its bytes, lowest first, read 1, 2, 3, 4, which makes a wrong byte
    // order visible. The clip lasts 3 s, so the start at 2.25 s lies inside it.
    set.SetAnimation(0x04030201u, Skeleton::Animation(3.0f, {}));
    std::unique_ptr<Gnar::Gfx::CObject> shown = AnimatedObject();
    SPropRoot root;
    root.m_anim.SetObject(shown.get(), shown.get());
    ASSERT_TRUE(root.m_anim.Play(0x04030201u,
                                 Gnar::SAnimPlayerState::kLoop | Gnar::SAnimPlayerState::kShortFadeOut, 1.5f,
                                 2.25f, false));
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    ZorRenderer::SerializationManager writer;
    ASSERT_TRUE(writer.SerializeRoot(root, &out));
    // The stream was opened for writing and has to be switched before the bytes can be read from
    // it.
    out.SwitchToReading();
    std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
    out.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(bytes.size(), Gnar::SAnimPlayerState::kSavedSize);
    // The loop limits start at -1 because 0 is expected: a zero then has to come from the saved
    // bytes.
    float speed = 0.0f, position = 0.0f, loopStart = -1.0f, loopEnd = -1.0f;
    // The offsets are id 0, speed 4, position 8, two flag bytes from 12, loop start 14 and loop
    // end 18, which ends at 22. The last two are not multiples of 4, so the values are copied out
    // and not read through a float pointer.
    std::memcpy(&speed, bytes.data() + 4, 4);
    std::memcpy(&position, bytes.data() + 8, 4);
    std::memcpy(&loopStart, bytes.data() + 14, 4);
    std::memcpy(&loopEnd, bytes.data() + 18, 4);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x02\x03\x04", 4)) << "animation id";
    EXPECT_EQ(speed, 1.5f);
    EXPECT_EQ(position, 2.25f);
    EXPECT_EQ(bytes.substr(12, 2), std::string("\x01\x01", 2)) << "flags: loop and short fade-out";
    EXPECT_EQ(loopStart, 0.0f);
    EXPECT_EQ(loopEnd, 0.0f);

    // The reading owner still loads (an animation of its set has no clip yet).
    std::unique_ptr<Gnar::Gfx::CObject> loading = AnimatedObject("late");
    ASSERT_FALSE(loading->IsLoaded());
    SPropRoot read;
    Gnar::Gfx::CObject* owner = loading.get();
    // Must be set before the root is read, because Serialize passes this pointer to the player.
    read.m_pOwner = owner;
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), static_cast<uint32_t>(bytes.size()), false, true);
    ZorRenderer::SerializationManager reader;
    ASSERT_TRUE(reader.SerializeRoot(read, &in));
    EXPECT_EQ(read.m_anim.GetObject(), owner);
    EXPECT_EQ(read.m_anim.GetCurrent().m_uAnimationId, 0x04030201u);
    // The two saved flags make 0x101, and 0x004 is added while the start is put off. It is gone
    // again once the animation runs, as the later check for 0x101 shows.
    EXPECT_EQ(read.m_anim.GetCurrent().m_iFlags, 0x105) << "waiting for the object";
    EXPECT_EQ(read.m_anim.GetCurrent().m_fSpeed, 1.5f);
    EXPECT_EQ(read.m_anim.GetCurrent().m_fPosition, 2.25f);
    // The clip is stored under the checksum of the name that the object was told to load, so this
    // ends its wait.
    set.SetAnimation(Common::Crc32Strings("late", nullptr, 0xFFFFFFFFu), Skeleton::Animation(1.0f, {}));
    // The waiting play is started by the player's update, not by the arrival of the clip.
    read.m_anim.Update();
    ASSERT_NE(read.m_anim.GetCurrent().m_pControl, nullptr);
    EXPECT_EQ(read.m_anim.GetCurrent().m_iFlags, 0x101);
    EXPECT_EQ(read.m_anim.GetCurrent().m_pControl->GetLocalTime(), 2.25f);

    SPropRoot cut;
    // One byte less than the 22 of a whole piece, so the last field is cut.
    ZorRenderer::IOSTreamExistingMemory shortIn(bytes.data(), 21, false, true);
    ZorRenderer::SerializationManager refused;
    EXPECT_FALSE(refused.SerializeRoot(cut, &shortIn));
    EXPECT_EQ(cut.m_anim.GetCurrent().m_uAnimationId, 0u) << "a short piece plays nothing";
    ZorRenderer::SkeletonAnimSet::ReleaseAll();
}
} // namespace
