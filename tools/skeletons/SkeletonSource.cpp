// Building skeleton packs from their readable sources, and listing packs.
#include "tools/skeletons/SkeletonSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace SkeletonTool
{
namespace
{
// Turns skeleton source text into a pack, and lists a pack as text. CBuilder works in two stages:
// Parse hands each statement to Statement, which checks it and collects bones and clips, then
// Finish fills the pack and has BuildClip resample each clip's keys through KeyAt. Finish is meant
// to follow a Parse that succeeded. An included source goes through a second CBuilder, of which
// just the bones are taken. Between the stages a bone is known by its index in m_bones, so that
// order must not change once clips refer to it.
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

struct SKey
{
    float time = 0.0f;
    Skeleton::Transform transform;
};

struct SClip
{
    std::string name;
    float rate = 30.0f;
    // Zero stands for a duration not given: Statement accepts only values above 0, and BuildClip
    // refuses a clip that still has 0.
    float duration = 0.0f;
    // The key is the index in m_bones, so walking the map yields the tracks in bone order. An
    // entry is made only when a key is added, so no list here is empty, which KeyAt relies on.
    std::map<int, std::vector<SKey>> keys; // by bone
    struct SMark
    {
        // An index in m_bones, not a track number; BuildClip translates it.
        int bone;
        float time;
        std::string text;
    };
    std::vector<SMark> marks;
};

class CBuilder
{
public:
    CBuilder(std::string name, std::filesystem::path folder)
        : m_name(std::move(name)), m_folder(std::move(folder))
    {
    }

    bool Parse(const std::string& text, std::string& error);
    bool Finish(Skeleton::PackContainer& pack, std::string& error);
    const std::vector<Skeleton::Bone>& Bones() const { return m_bones; }

private:
    bool Statement(std::istringstream& line, const std::string& word);
    bool ReadPlacement(std::istringstream& line, Skeleton::Transform& transform);
    int FindBone(const std::string& name) const;
    // Records the reason with the source's name and current line, and returns false so that a
    // caller can fail with "return Fail(...)".
    bool Fail(const std::string& reason)
    {
        m_error = m_name + ":" + std::to_string(m_iLine) + ": " + reason;
        return false;
    }
    bool BuildClip(const SClip& clip, Skeleton::PackContainer& pack, std::string& error) const;

    std::string m_name;
    std::filesystem::path m_folder;
    int m_iLine = 0;
    std::string m_error;
    std::vector<Skeleton::Bone> m_bones;
    // Set by the first bone statement and never together with m_bIncluded: a source either defines
    // its bones or borrows them. Finish adds a skeleton to the pack only when this is set.
    bool m_bOwnBones = false;
    bool m_bIncluded = false;
    std::vector<SClip> m_clips;
};

bool CBuilder::Parse(const std::string& text, std::string& error)
{
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw))
    {
        // Counted before blank lines are skipped, so that messages give the line's true number,
        // starting from 1.
        ++m_iLine;
        const size_t hash = raw.find('#');
        // Without a '#', hash is npos and the whole line is kept. The cut comes before any
        // statement is read, so a mark's text cannot contain '#' either.
        const std::string content = raw.substr(0, hash);
        std::istringstream line(content);
        std::string word;
        if (!(line >> word))
            continue;
        if (!Statement(line, word))
        {
            error = m_error;
            return false;
        }
    }
    return true;
}

// Reads the rest of a bone or key statement into transform. On false the reason is already
// recorded through Fail, and the callers drop the half-made bone or key.
bool CBuilder::ReadPlacement(std::istringstream& line, Skeleton::Transform& transform)
{
    std::string at, turn;
    float x, y, z, ax, ay, az, degrees;
    if (!(line >> at >> x >> y >> z >> turn >> ax >> ay >> az >> degrees) || at != "at" || turn != "turn")
        return Fail("expected: at <x> <y> <z> turn <axis x> <axis y> <axis z> <degrees>");
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    // One sum tests several values at once: an infinity or NaN in any term makes it non-finite,
    // and opposite infinities add up to NaN. The axis is covered by its length, so an axis whose
    // squares overflow is refused too.
    if (!std::isfinite(x + y + z + degrees + length))
        return Fail("a value is not a finite number");
    transform.m_translation = {x, y, z};
    // The axis may have any length and is scaled to 1 here: "turn 0 0 2 90" turns 90 degrees,
    // about 1.5708 radians, around 0 0 1. An axis of 0 0 0 has no direction and gives no rotation,
    // whatever the degrees.
    transform.m_rotation = length > 0.0f
                               ? Common::Quaternion::FromAxisAngle(degrees * kDegreesToRadians,
                                                                   {ax / length, ay / length, az / length})
                               : Common::Quaternion::Identity();
    std::string extra;
    if (line >> extra)
        return Fail("unexpected \"" + extra + "\"");
    return true;
}

// Returns the bone's index in m_bones, or -1 if the name is unknown; bone names are compared
// exactly.
int CBuilder::FindBone(const std::string& name) const
{
    for (size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].m_name == name)
            return static_cast<int>(i);
    return -1;
}

// Handles one statement, with word already taken from line. The statements that need no clip come
// first; after them, everything applies to the last clip started.
bool CBuilder::Statement(std::istringstream& line, const std::string& word)
{
    if (word == "skeleton")
    {
        std::string file;
        if (m_bOwnBones || m_bIncluded || !(line >> file))
            return Fail("\"skeleton <file>\" comes once, before any bone");
        std::ifstream in(m_folder / file);
        std::stringstream text;
        text << in.rdbuf();
        if (!in)
            return Fail("cannot read " + (m_folder / file).string());
        CBuilder included(file, m_folder);
        std::string error;
        // The included source's message already has its own name and line, and Fail puts the
        // including line in front, so the text shows both places.
        if (!included.Parse(text.str(), error))
            return Fail(error);
        // Clips in the included source are checked by its Parse but not taken over.
        m_bones = included.Bones();
        m_bIncluded = true;
        return true;
    }
    if (word == "bone")
    {
        Skeleton::Bone bone;
        std::string parent;
        if (m_bIncluded || !m_clips.empty() || !(line >> bone.m_name >> parent))
            return Fail("\"bone <name> <parent>\" comes before the clips, in a file without \"skeleton\"");
        if (FindBone(bone.m_name) >= 0)
            return Fail("the bone \"" + bone.m_name + "\" is there already");
        // The new bone is not in m_bones yet, so it cannot be its own parent, and a parent's index
        // is always below its child's. "-" makes a root, with parent -1.
        bone.m_iParent = parent == "-" ? -1 : FindBone(parent);
        if (parent != "-" && bone.m_iParent < 0)
            return Fail("the parent \"" + parent + "\" is not an earlier bone");
        if (!ReadPlacement(line, bone.m_reference))
            return false;
        m_bones.push_back(bone);
        m_bOwnBones = true;
        return true;
    }
    if (word == "clip")
    {
        SClip clip;
        if (!(line >> clip.name))
            return Fail("\"clip <name>\"");
        m_clips.push_back(clip);
        return true;
    }
    if (word != "rate" && word != "duration" && word != "key" && word != "mark")
        return Fail("unknown statement \"" + word + "\"");
    if (m_clips.empty())
        return Fail("\"" + word + "\" outside a clip");
    SClip& clip = m_clips.back();
    if (word == "rate" || word == "duration")
    {
        float value;
        // The comparison comes after the finite test; zero is refused because BuildClip divides
        // the clip into frames from both values.
        if (!(line >> value) || !std::isfinite(value) || value <= 0.0f)
            return Fail("\"" + word + "\" takes a number above 0");
        (word == "rate" ? clip.rate : clip.duration) = value;
        return true;
    }
    std::string boneName;
    float time;
    if (!(line >> boneName >> time) || !std::isfinite(time))
        return Fail("\"" + word + " <bone> <seconds> ...\"");
    const int bone = FindBone(boneName);
    if (bone < 0)
        return Fail("no bone \"" + boneName + "\"");
    if (word == "key")
    {
        SKey key{time, {}};
        if (!ReadPlacement(line, key.transform))
            return false;
        // Keys are kept in source order and may come in any order of time; BuildClip sorts them.
        clip.keys[bone].push_back(key);
        return true;
    }
    std::string text;
    std::getline(line, text);
    const size_t first = text.find_first_not_of(" \t");
    // The '\r' drops the line end of a source with CRLF lines. If nothing but '\r' follows the
    // time, last is npos, the length wraps round to 0 and the text comes out empty, which the next
    // test refuses.
    const size_t last = text.find_last_not_of(" \t\r");
    text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    if (text.empty() || text.size() > 255)
        return Fail("a mark takes a text of 1 to 255 bytes");
    clip.marks.push_back({bone, time, text});
    return true;
}

// The placement of a bone's keys at a time: held before the first and after the last key,
// interpolated between the two around it.
Skeleton::Transform KeyAt(const std::vector<SKey>& keys, float time)
{
    // Needs at least one key, sorted by time. This also answers any time up to the first key, so
    // the loop can start at 1 and look back one key.
    if (time <= keys.front().time)
        return keys.front().transform;
    for (size_t i = 1; i < keys.size(); ++i)
        if (time <= keys[i].time)
        {
            const float span = keys[i].time - keys[i - 1].time;
            // With keys at 1 s and 3 s, a time of 1.5 s gives 0.5 / 2 = 0.25, a quarter of the way
            // to the later key.
            const float t = span > 0.0f ? (time - keys[i - 1].time) / span : 1.0f;
            return Skeleton::Interpolate(keys[i - 1].transform, keys[i].transform, t);
        }
    return keys.back().transform;
}

// Resamples one clip at evenly spaced frames and adds the animation and its binding to the pack.
// The pack is left alone if the clip has no duration or a mark has no track.
bool CBuilder::BuildClip(const SClip& clip, Skeleton::PackContainer& pack, std::string& error) const
{
    if (clip.duration <= 0.0f)
    {
        error = m_name + ": the clip \"" + clip.name + "\" has no duration";
        return false;
    }
    // The extra frame puts samples on both ends: 2 s at rate 30 gives 60 + 1 = 61 frames. A clip
    // too short for one step, such as 0.01 s at 30, rounds to 0 and gets a single frame.
    const uint32_t frames = static_cast<uint32_t>(std::lround(clip.duration * clip.rate)) + 1;
    std::vector<uint16_t> bones;
    std::vector<std::vector<SKey>> tracks;
    for (const auto& [bone, keys] : clip.keys)
    {
        std::vector<SKey> sorted = keys;
        // The sort is stable, so of two keys at the same time the first written ends the motion
        // before it and the last written starts the motion after it, making a jump.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const SKey& a, const SKey& b) { return a.time < b.time; });
        bones.push_back(static_cast<uint16_t>(bone));
        tracks.push_back(std::move(sorted));
    }
    std::vector<Skeleton::Transform> samples;
    samples.reserve(frames * tracks.size());
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        // Spreads the frames over the exact duration even where duration times rate was rounded:
        // frame 30 of 61 in a 2 s clip falls at 1 s, and the last frame at 2 s.
        const float time =
            frames > 1 ? clip.duration * static_cast<float>(frame) / static_cast<float>(frames - 1) : 0.0f;
        // The samples lie frame by frame, one per track: the sample of track t in frame f is at f
        // * tracks.size() + t.
        for (const std::vector<SKey>& keys : tracks)
            samples.push_back(KeyAt(keys, time));
    }
    std::vector<Skeleton::Annotation> annotations;
    for (const SClip::SMark& mark : clip.marks)
    {
        // The position in bones is the track number: with keys for bones 2 and 5, a mark on bone 5
        // goes to track 1. A mark on a bone without keys has no track to sit on, so the clip is
        // refused.
        const auto track = std::find(bones.begin(), bones.end(), static_cast<uint16_t>(mark.bone));
        if (track == bones.end())
        {
            error = m_name + ": the clip \"" + clip.name + "\" marks \"" + m_bones[size_t(mark.bone)].m_name +
                    "\", which it has no keys for";
            return false;
        }
        annotations.push_back({static_cast<uint16_t>(track - bones.begin()), mark.time, mark.text});
    }
    pack.AddAnimation(std::make_unique<Skeleton::Animation>(clip.duration, frames,
                                                            static_cast<uint16_t>(tracks.size()),
                                                            std::move(samples), std::move(annotations)));
    // Refers to the animation just added by its index, the last one, so this must follow
    // AddAnimation.
    pack.AddBinding(pack.GetAnimations().size() - 1, bones);
    return true;
}

// Empties the pack, then adds the skeleton, if any, and the clips in source order. When a later
// clip fails, what was added before it stays in the pack, so the pack is of use only when this
// returns true.
bool CBuilder::Finish(Skeleton::PackContainer& pack, std::string& error)
{
    pack.Clear();
    // Tested before BuildClip narrows bone indices to 16 bits; it applies to included bones as
    // well.
    if (m_bones.size() > static_cast<size_t>(Skeleton::PackContainer::kMaxBones))
    {
        error = m_name + ": more than 255 bones";
        return false;
    }
    if (m_bOwnBones)
        pack.AddSkeleton(m_bones);
    for (const SClip& clip : m_clips)
        if (!BuildClip(clip, pack, error))
            return false;
    // A source that merely includes another one's bones ends here too, since included bones add no
    // skeleton to the pack.
    if (!m_bOwnBones && m_clips.empty())
    {
        error = m_name + ": neither bones nor clips";
        return false;
    }
    return true;
}

// Prints the rotation as a quaternion in the order x y z w, not as the axis and degrees of the
// source, so a listing cannot be fed back to BuildPack. Values show six significant digits.
void AppendTransform(std::ostringstream& out, const Skeleton::Transform& t)
{
    char text[160];
    std::snprintf(text, sizeof(text), "at %g %g %g rotation %g %g %g %g", t.m_translation.x,
                  t.m_translation.y, t.m_translation.z, t.m_rotation.x, t.m_rotation.y, t.m_rotation.z,
                  t.m_rotation.w);
    out << text;
}
} // namespace

bool BuildPackFromText(const std::string& text, const std::string& name, const std::filesystem::path& folder,
                       Skeleton::PackContainer& pack, std::string& error)
{
    CBuilder builder(name, folder);
    return builder.Parse(text, error) && builder.Finish(pack, error);
}

bool BuildPack(const std::filesystem::path& source, Skeleton::PackContainer& pack, std::string& error)
{
    std::ifstream in(source);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that did not open. An empty file passes and fails later in Finish, which
    // finds neither bones nor clips.
    if (!in)
    {
        error = "cannot read " + source.string();
        return false;
    }
    return BuildPackFromText(text.str(), source.filename().string(), source.parent_path(), pack, error);
}

// Bones are printed with their index, the number by which the parents refer to them.
std::string DumpPack(const Skeleton::PackContainer& pack)
{
    std::ostringstream out;
    for (const auto& skeleton : pack.GetSkeletons())
    {
        out << "skeleton of " << skeleton->GetBoneCount() << " bones\n";
        for (int i = 0; i < skeleton->GetBoneCount(); ++i)
        {
            const Skeleton::Bone& bone = skeleton->GetBone(i);
            out << "  bone " << i << " \"" << bone.m_name << "\" parent " << bone.m_iParent << " ";
            AppendTransform(out, bone.m_reference);
            out << "\n";
        }
    }
    for (const auto& animation : pack.GetAnimations())
    {
        out << "animation of " << animation->GetDuration() << " s, " << animation->GetFrameCount()
            << " frames, " << animation->GetTrackCount() << " tracks\n";
        for (const Skeleton::Annotation& annotation : animation->GetAnnotations())
            out << "  annotation track " << annotation.m_uTrack << " at " << annotation.m_fTime << " \""
                << annotation.m_text << "\"\n";
    }
    for (const auto& binding : pack.GetBindings())
    {
        out << "binding of tracks to bones";
        for (uint16_t bone : binding->GetTrackToBone())
            out << " " << bone;
        out << "\n";
    }
    return out.str();
}
} // namespace SkeletonTool
