// The skeleton tool: sources become packs (bones, resampled clips, bindings, marks), the tool
// itself builds and lists packs, and faulty sources are refused with their line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/Skeleton/PackContainer.h"
#include "Support/TempFolder.h"
#include "tools/skeletons/SkeletonSource.h"

namespace
{
const char* kTwoBones = "# two bones\n"
                        "bone root - at 0 0 0 turn 0 0 1 0\n"
                        "bone arm root at 0 0 10 turn 0 0 1 90   # a quarter turn\n";

TEST(SkeletonSourceTest, BonesBecomeASkeletonInOrderWithTheirPlacements)
{
    Skeleton::PackContainer pack;
    std::string error;
    ASSERT_TRUE(SkeletonTool::BuildPackFromText(kTwoBones, "two.skelsrc", ".", pack, error)) << error;
    ASSERT_EQ(pack.GetSkeletons().size(), 1u);
    EXPECT_TRUE(pack.GetAnimations().empty());
    const Skeleton::Skeleton& skeleton = *pack.GetSkeletons()[0];
    ASSERT_EQ(skeleton.GetBoneCount(), 2);
    // The "-" in the source stands for no parent and becomes -1; a named parent becomes its index.
    EXPECT_EQ(skeleton.GetBone(0).m_iParent, -1);
    EXPECT_EQ(skeleton.GetBone(1).m_name, "arm");
    EXPECT_EQ(skeleton.GetBone(1).m_iParent, 0);
    EXPECT_EQ(skeleton.GetBone(1).m_reference.m_translation.z, 10.0f);
    // A turn is given as an axis and degrees but kept as a quaternion, which uses half the angle:
    // 90 degrees about z gives sin 45 = cos 45 = 0.7071 for z and w.
    EXPECT_FLOAT_EQ(skeleton.GetBone(1).m_reference.m_rotation.z, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(skeleton.GetBone(1).m_reference.m_rotation.w, std::sqrt(0.5f));
}

TEST(SkeletonSourceTest, AClipIsResampledAtItsRateWithItsMarksOnTheirTracks)
{
    // The arm moves from x = 0 to x = 8 within one second. Two keys are given, and the frames
    // between them have to be computed.
    const std::string text = std::string(kTwoBones) + "clip wave\n"
                                                      "rate 4\n"
                                                      "duration 1\n"
                                                      "key arm 0 at 0 0 10 turn 0 0 1 0\n"
                                                      "key arm 1 at 8 0 10 turn 0 0 1 0\n"
                                                      "mark arm 0.5 the hit lands\n";
    Skeleton::PackContainer pack;
    std::string error;
    ASSERT_TRUE(SkeletonTool::BuildPackFromText(text, "wave.skelsrc", ".", pack, error)) << error;
    ASSERT_EQ(pack.GetAnimations().size(), 1u);
    const Skeleton::Animation& clip = *pack.GetAnimations()[0];
    EXPECT_EQ(clip.GetDuration(), 1.0f);
    ASSERT_EQ(clip.GetFrameCount(), 5u); // 1 s at 4 a second, both ends
    // Tracks are made for bones with keys. The root has none, so there is one track for two bones.
    ASSERT_EQ(clip.GetTrackCount(), 1);
    // 8 units over 4 steps make 2 a frame: frame 3, at 0.75 s, lies at x = 6.
    for (uint32_t frame = 0; frame < 5; ++frame)
        EXPECT_FLOAT_EQ(clip.GetKey(frame, 0).m_translation.x, 2.0f * float(frame));
    ASSERT_EQ(clip.GetAnnotations().size(), 1u);
    EXPECT_EQ(clip.GetAnnotations()[0].m_text, "the hit lands");
    // The mark names a bone but is stored with the number of its track: the arm is bone 1 and
    // track 0.
    EXPECT_EQ(clip.GetAnnotations()[0].m_uTrack, 0);
    EXPECT_EQ(clip.GetAnnotations()[0].m_fTime, 0.5f);
    ASSERT_EQ(pack.GetBindings().size(), 1u);
    // The binding leads back from tracks to bones: track 0 drives bone 1.
    EXPECT_EQ(pack.GetBindings()[0]->GetTrackToBone(), std::vector<uint16_t>{1});
}

TEST(SkeletonSourceTest, AFaultySourceIsRefusedWithItsLine)
{
    struct SCase
    {
        const char* name;
        std::string text;
        const char* reason;
    };
    const SCase cases[] = {
        {"an unknown parent", "bone a b at 0 0 0 turn 0 0 1 0\n", "x.skelsrc:1: the parent \"b\""},
        {"a placement without turn", "bone a - at 0 0 0\n", "x.skelsrc:1: expected: at"},
        {"a key of no bone", std::string(kTwoBones) + "clip c\nduration 1\nkey leg 0 at 0 0 0 turn 0 0 1 0\n",
         "x.skelsrc:6: no bone \"leg\""},
        {"a rate of 0", std::string(kTwoBones) + "clip c\nrate 0\n",
         "x.skelsrc:5: \"rate\" takes a number above 0"},
        {"a clip without duration", std::string(kTwoBones) + "clip c\nkey arm 0 at 0 0 0 turn 0 0 1 0\n",
         "has no duration"},
        {"a mark on an unkeyed bone",
         std::string(kTwoBones) + "clip c\nduration 1\nkey arm 0 at 0 0 0 turn 0 0 1 0\nmark root 0 x\n",
         "which it has no keys for"},
        {"a missing skeleton file", "skeleton nowhere.skelsrc\n", "x.skelsrc:1: cannot read"},
        {"an unknown statement", "bones a\n", "x.skelsrc:1: unknown statement \"bones\""},
        {"nothing at all", "# empty\n", "neither bones nor clips"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Skeleton::PackContainer pack;
        std::string error;
        EXPECT_FALSE(SkeletonTool::BuildPackFromText(c.text, "x.skelsrc", ".", pack, error));
        // The reason is searched for within the message, so the cases need not repeat its full
        // wording.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(SkeletonSourceTest, TheToolBuildsAPackFromASourceNamingItsSkeletonAndListsIt)
{
    TestSupport::CTempFolder dir;
    const std::filesystem::path folder = dir.Path();
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete on disk before the tool is started.
    std::ofstream(folder / "pair.skelsrc") << kTwoBones;
    std::ofstream(folder / "pair_wave.anim.skelsrc")
        << "skeleton pair.skelsrc\nclip wave\nrate 1\nduration 1\n"
           "key arm 0 at 0 0 10 turn 0 0 1 0\n"
           "key arm 1 at 0 0 12 turn 0 0 1 0\nmark arm 0.5 hit\n";
    const std::string tool = std::string(VORLUND_BINARY_DIR) + "/tools/skeletons/vorlund_skeletons";
    const std::string pack = (folder / "pair_wave.anim").string();
    // The tool runs as a process of its own, and an exit status of 0 is its report of success.
    ASSERT_EQ(
        std::system((tool + " build " + (folder / "pair_wave.anim.skelsrc").string() + " " + pack).c_str()),
        0);
    const std::string listing = (folder / "listing.txt").string();
    // std::system returns just the status, so the shell sends the listing to a file that is read
    // afterwards.
    ASSERT_EQ(std::system((tool + " dump " + pack + " > " + listing).c_str()), 0);
    std::ifstream in(listing);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One second at rate 1 gives 2 frames, as both ends count. The binding line shows bone 1, the
    // arm, for the single track.
    EXPECT_EQ(text, "animation of 1 s, 2 frames, 1 tracks\n"
                    "  annotation track 0 at 0.5 \"hit\"\n"
                    "binding of tracks to bones 1\n");
    // A damaged pack is refused by the listing with its reason.
    std::ofstream(folder / "bad") << "VSKP\x02";
    // The exit status must tell the failure; the message on the error stream is dropped to keep it
    // out of the test's output.
    EXPECT_NE(std::system((tool + " dump " + (folder / "bad").string() + " 2>/dev/null").c_str()), 0);
}
} // namespace
