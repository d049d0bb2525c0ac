// The particle block of a link source: its fields by name, parsed, printed and stored as the
// layout's payload.
#include "tools/zef/ParticleSource.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"

namespace ZefTool
{
namespace
{
using Layout = ZorRenderer::ParticleSystemLayout;
using Prop = ZorRenderer::ParticleDynamicProperty;
using Words = std::vector<std::string>;

// The kind sets a field's syntax and also the type that its untyped pointer is cast to in
// ReadValue, ReadElement and ValueLines. The casts are unchecked, so a field's kind in the table
// has to fit its member's type. A new kind needs a case for reading and one for printing.
enum class EKind
{
    Bool,
    Int,
    // Stored like Int, but the parser refuses values below 1.
    Count,
    Float,
    Vec3,
    Prop,
    // This kind and ColourKeys put the whole list on one line; the kinds after them take one line
    // per element.
    Floats,
    // Whole numbers from 0 to 255, four to a key, in one flat list.
    ColourKeys,
    Points,
    Props,
    Spheres,
    Boxes,
    Planes,
    Rotators,
};

// One row of the field table that parsing and printing share, so the two cannot differ in names or
// order.
struct SField
{
    const char* name;
    EKind kind;
    // Gives the member's address inside the layout passed in. The type is lost on the way, and
    // kind is what restores it.
    void* (*at)(Layout&);
};

// The member's own name, turned into text, is the word used in the source, so renaming a member
// changes the text format. The lambda captures nothing, which lets it convert to the plain
// function pointer in SField.
#define PARTICLE_FIELD(kind, member)                                                                         \
    {                                                                                                        \
#member, EKind::kind, [](Layout & l) -> void* { return &l.member; }                                  \
    }

// In payload order.
const SField kFields[] = {
    PARTICLE_FIELD(Bool, m_bPerInstance),
    PARTICLE_FIELD(Int, m_eEmitterShape),
    PARTICLE_FIELD(Vec3, m_vEmitterOffset),
    PARTICLE_FIELD(Vec3, m_vBoxSize),
    PARTICLE_FIELD(Bool, m_bRingOnly),
    PARTICLE_FIELD(Prop, m_propInnerRadius),
    PARTICLE_FIELD(Prop, m_propOuterRadius),
    PARTICLE_FIELD(Float, m_fSphereRadius),
    PARTICLE_FIELD(Vec3, m_vLineVector),
    PARTICLE_FIELD(Bool, m_bSizeOverLifeZ),
    PARTICLE_FIELD(Bool, m_bTextureAnimation),
    PARTICLE_FIELD(Bool, m_bRandomStartFrame),
    PARTICLE_FIELD(Prop, m_propFrameRate),
    PARTICLE_FIELD(Count, m_iAtlasColumns),
    PARTICLE_FIELD(Count, m_iAtlasRows),
    PARTICLE_FIELD(Float, m_fScrollSpeedU),
    PARTICLE_FIELD(Float, m_fScrollSpeedV),
    PARTICLE_FIELD(Float, m_fMaxDuration),
    PARTICLE_FIELD(Int, m_iCycleCount),
    PARTICLE_FIELD(Prop, m_propEmissionTime),
    PARTICLE_FIELD(Prop, m_propPauseTime),
    PARTICLE_FIELD(Bool, m_bStartPaused),
    PARTICLE_FIELD(Bool, m_bLoopParticles),
    PARTICLE_FIELD(Prop, m_propLifetime),
    PARTICLE_FIELD(Prop, m_propSize),
    PARTICLE_FIELD(Bool, m_bUniformSize),
    PARTICLE_FIELD(Prop, m_propSizeY),
    PARTICLE_FIELD(Prop, m_propSizeX),
    PARTICLE_FIELD(Prop, m_propSizeZ),
    PARTICLE_FIELD(Bool, m_bEmitByDistance),
    PARTICLE_FIELD(Prop, m_propSpeed),
    PARTICLE_FIELD(Vec3, m_vDirection),
    PARTICLE_FIELD(Vec3, m_vSpreadAxis),
    PARTICLE_FIELD(Prop, m_propSpreadAngle),
    PARTICLE_FIELD(Prop, m_propEmissionRate),
    PARTICLE_FIELD(Bool, m_bRotation),
    PARTICLE_FIELD(Prop, m_propRotationSpeed),
    PARTICLE_FIELD(Prop, m_propStartRotation),
    PARTICLE_FIELD(Bool, m_bCollisionStopsSpin),
    PARTICLE_FIELD(Bool, m_bOrientation),
    PARTICLE_FIELD(Rotators, m_rotators),
    PARTICLE_FIELD(Vec3, m_vAcceleration),
    PARTICLE_FIELD(Points, m_vortexCentres),
    PARTICLE_FIELD(Points, m_vortexAxes),
    PARTICLE_FIELD(Props, m_vortexSpeeds),
    PARTICLE_FIELD(Bool, m_bSizeOverLife),
    PARTICLE_FIELD(Bool, m_bUniformSizeOverLife),
    PARTICLE_FIELD(Prop, m_propSizeOverLifeX),
    PARTICLE_FIELD(Prop, m_propSizeOverLifeY),
    PARTICLE_FIELD(Prop, m_propSizeOverLifeZ),
    PARTICLE_FIELD(Floats, m_colourKeyTimes),
    PARTICLE_FIELD(ColourKeys, m_colourKeys),
    PARTICLE_FIELD(Points, m_emitterPoints),
    PARTICLE_FIELD(Bool, m_bStrips),
    PARTICLE_FIELD(Float, m_fStripMaxLength),
    PARTICLE_FIELD(Count, m_iStripPoints),
    PARTICLE_FIELD(Float, m_fStripWidth),
    PARTICLE_FIELD(Bool, m_bStripLocal),
    PARTICLE_FIELD(Bool, m_bReserved1),
    PARTICLE_FIELD(Points, m_attractorPoints),
    PARTICLE_FIELD(Floats, m_attractorStrengths),
    PARTICLE_FIELD(Props, m_speedFactors),
    PARTICLE_FIELD(Bool, m_bSpeedStream),
    PARTICLE_FIELD(Float, m_fSpeedScale),
    PARTICLE_FIELD(Float, m_fTimeScale),
    PARTICLE_FIELD(Bool, m_bReserved2),
    PARTICLE_FIELD(Bool, m_bReserved3),
    PARTICLE_FIELD(Bool, m_bReserved4),
    PARTICLE_FIELD(Points, m_oscillatorVectors),
    PARTICLE_FIELD(Floats, m_oscillatorLow),
    PARTICLE_FIELD(Floats, m_oscillatorHigh),
    PARTICLE_FIELD(Bool, m_bSortByDepth),
    PARTICLE_FIELD(Bool, m_bLocalSpace),
    PARTICLE_FIELD(Spheres, m_sphereColliders),
    PARTICLE_FIELD(Planes, m_planeColliders),
    PARTICLE_FIELD(Boxes, m_boxColliders),
};
#undef PARTICLE_FIELD

// Tells which fields may appear on several lines, one element each. A new kind of that sort has to
// be listed here, or ParseParticleLine would refuse its second line as a repeat.
bool IsElementList(EKind kind)
{
    return kind == EKind::Points || kind == EKind::Props || kind == EKind::Spheres || kind == EKind::Boxes ||
           kind == EKind::Planes || kind == EKind::Rotators;
}

// The whole word has to be a number, and "inf" or "nan", which from_chars reads, are refused. The
// value can be overwritten even when the result is false.
bool ReadFloat(const std::string& word, float& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Reads into 64 bits and tests the range there, so a caller that passes 32-bit limits can narrow
// the result without loss. "1.5" fails because the point is left unread.
bool ReadWhole(const std::string& word, int64_t low, int64_t high, int64_t& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

bool ReadFloats(const Words& words, size_t first, size_t count, float* values)
{
    // Checks that there are enough words, not that there are no more; callers with a fixed form
    // compare the full word count themselves.
    if (words.size() < first + count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ReadFloat(words[first + i], values[i]))
            return false;
    return true;
}

bool ReadVector(const Words& words, size_t first, Common::Vector3& vector)
{
    // Read into a local array first, so the vector is left alone unless all three numbers are
    // good.
    float values[3];
    if (!ReadFloats(words, first, 3, values))
        return false;
    vector = {values[0], values[1], values[2]};
    return true;
}

// kind A B keys..., from words[first] to the end.
bool ReadProp(const Words& words, size_t first, Prop& prop, std::string& reason)
{
    int64_t kind = 0;
    float bounds[2];
    // The length test comes first, because words[first] is read right after it and the key count
    // below subtracts the same three words.
    if (words.size() < first + 3 || !ReadWhole(words[first], 0, 5, kind) ||
        !ReadFloats(words, first + 1, 2, bounds))
    {
        reason = "a property takes its kind (0 to 5), A and B, then its keys";
        return false;
    }
    // With first = 1 and ten words in the line, the name, kind, A and B take four, which leaves 6
    // numbers as keys.
    const size_t keys = words.size() - first - 3;
    const uint32_t stride = Prop::GetStride(uint32_t(kind));
    // The stride is how many numbers make up one key of this kind. A stride of 0 means a kind
    // without keys; it is tested before the remainder, which would otherwise divide by zero. With
    // a stride of 2, six numbers pass and five are refused.
    if (keys > kMaxParticleList || (stride == 0 ? keys != 0 : keys % stride != 0))
    {
        reason = "a property's keys are whole keys of its kind (at most 1024 numbers)";
        return false;
    }
    // Built aside and assigned at the end, so a bad key leaves prop unchanged, and keys that prop
    // held before, such as default ones, are replaced and not added to.
    Prop read;
    read.m_eType = uint32_t(kind);
    read.m_fA = bounds[0];
    read.m_fB = bounds[1];
    for (size_t i = 0; i < keys; ++i)
    {
        float key = 0.0f;
        if (!ReadFloat(words[first + 3 + i], key))
        {
            reason = "a property's keys are numbers";
            return false;
        }
        read.m_keys.Add(key);
    }
    prop = read;
    return true;
}

// Each element line adds one value, so the limit is tested against what the list already holds:
// with 1024 elements in it, the next line fails.
template <typename T> bool Append(Common::TArray<T>& list, const T& value, std::string& reason)
{
    if (size_t(list.Count()) >= kMaxParticleList)
    {
        reason = "a particle list holds at most 1024 elements";
        return false;
    }
    list.Add(value);
    return true;
}

// Reads one line as one element and adds it to the list behind field. The word counts include the
// field's name. Nothing is added unless the whole line is good, and the words have the order in
// which ValueLines prints them.
bool ReadElement(EKind kind, const Words& words, void* field, std::string& reason)
{
    switch (kind)
    {
    case EKind::Points:
    {
        Common::Vector3 point;
        // The comma expression sets the reason and then yields false, so the message and the
        // result leave in one statement. The other cases do the same.
        if (words.size() != 4 || !ReadVector(words, 1, point))
            return (reason = "a point takes three numbers"), false;
        return Append(*static_cast<Layout::Points*>(field), Common::LocalVector3{point.x, point.y, point.z},
                      reason);
    }
    case EKind::Props:
    {
        Prop prop;
        return ReadProp(words, 1, prop, reason) &&
               Append(*static_cast<Common::TArray<Prop>*>(field), prop, reason);
    }
    case EKind::Spheres:
    {
        ZorRenderer::stSphereCollision sphere;
        int64_t response = 0;
        // The last number goes into m_fRadiusSquared as it stands, with no squaring here: a radius
        // of 2 is written as 4.
        if (words.size() != 7 || !ReadVector(words, 1, sphere.m_vCentre) ||
            !ReadFloat(words[4], sphere.m_fBounce) || !ReadWhole(words[5], INT32_MIN, INT32_MAX, response) ||
            !ReadFloat(words[6], sphere.m_fRadiusSquared))
            return (reason = "a sphere collider takes its centre, bounce, response and squared radius"),
                   false;
        sphere.m_iResponse = int32_t(response);
        return Append(*static_cast<Common::TArray<ZorRenderer::stSphereCollision>*>(field), sphere, reason);
    }
    case EKind::Boxes:
    // Boxes and planes share one syntax of nine words. The last three numbers become a box's
    // m_vHalfExtent or a plane's m_vNormal.
    case EKind::Planes:
    {
        Common::Vector3 point;
        Common::Vector3 last;
        float bounce = 0.0f;
        int64_t response = 0;
        if (words.size() != 9 || !ReadVector(words, 1, point) || !ReadFloat(words[4], bounce) ||
            !ReadWhole(words[5], INT32_MIN, INT32_MAX, response) || !ReadVector(words, 6, last))
            return (reason = "a box or plane collider takes a point, bounce, response and three numbers"),
                   false;
        // The braces fill the struct by position, so they depend on its members being declared in
        // the order point, bounce, response, vector.
        if (kind == EKind::Boxes)
            return Append(*static_cast<Common::TArray<ZorRenderer::stBoxCollision>*>(field),
                          ZorRenderer::stBoxCollision{point, bounce, int32_t(response), last}, reason);
        return Append(*static_cast<Common::TArray<ZorRenderer::stPlaneCollision>*>(field),
                      ZorRenderer::stPlaneCollision{point, bounce, int32_t(response), last}, reason);
    }
    case EKind::Rotators:
    {
        ZorRenderer::stGeometryRotator rotator;
        int64_t kind01 = 0;
        int64_t flag = 0;
        float bounds[2];
        // Eight words: the name, the speed's kind, A, B, three for the axis and the flag. The
        // speed is limited to kinds 0 and 1 and has no place for keys, unlike a property read by
        // ReadProp.
        if (words.size() != 8 || !ReadWhole(words[1], 0, 1, kind01) || !ReadFloats(words, 2, 2, bounds) ||
            !ReadVector(words, 4, rotator.m_vAxis) || !ReadWhole(words[7], 0, 1, flag))
            return (reason = "a rotator takes its speed kind (0 or 1), A, B, axis and flag"), false;
        rotator.m_speed.m_eType = uint32_t(kind01);
        rotator.m_speed.m_fA = bounds[0];
        rotator.m_speed.m_fB = bounds[1];
        rotator.m_bFlag = uint8_t(flag);
        return Append(*static_cast<Common::TArray<ZorRenderer::stGeometryRotator>*>(field), rotator, reason);
    }
    // The kinds that ReadValue handles itself do not arrive here.
    default:
        return false;
    }
}

// Turns the words after the name into the field's value. The reason it gives lacks the field's
// name, which ParseParticleLine puts in front.
bool ReadValue(EKind kind, const Words& words, void* field, std::string& reason)
{
    int64_t whole = 0;
    switch (kind)
    {
    case EKind::Bool:
        if (words.size() != 2 || !ReadWhole(words[1], 0, 1, whole))
            return (reason = "a flag takes 0 or 1"), false;
        *static_cast<bool*>(field) = whole != 0;
        return true;
    case EKind::Int:
        if (words.size() != 2 || !ReadWhole(words[1], INT32_MIN, INT32_MAX, whole))
            return (reason = "a whole number of 32 bits"), false;
        *static_cast<int32_t*>(field) = int32_t(whole);
        return true;
    case EKind::Count:
        // Starts at 1 where Int takes the full 32-bit range, so 0 and negative counts are refused.
        if (words.size() != 2 || !ReadWhole(words[1], 1, INT32_MAX, whole))
            return (reason = "a count of at least 1"), false;
        *static_cast<int32_t*>(field) = int32_t(whole);
        return true;
    case EKind::Float:
        // Reads straight into the field, so a refused "inf" may already be stored there. The parse
        // ends at that line, and the layout is not written out.
        if (words.size() != 2 || !ReadFloat(words[1], *static_cast<float*>(field)))
            return (reason = "one number"), false;
        return true;
    case EKind::Vec3:
        if (words.size() != 4 || !ReadVector(words, 1, *static_cast<Common::Vector3*>(field)))
            return (reason = "three numbers"), false;
        return true;
    case EKind::Prop:
        return ReadProp(words, 1, *static_cast<Prop*>(field), reason);
    case EKind::Floats:
    {
        auto& list = *static_cast<Common::TArray<float>*>(field);
        // The name is not an element, hence the - 1. A line with the name alone adds nothing and
        // is accepted.
        if (words.size() - 1 > kMaxParticleList)
            return (reason = "a particle list holds at most 1024 elements"), false;
        for (size_t i = 1; i < words.size(); ++i)
        {
            float value = 0.0f;
            if (!ReadFloat(words[i], value))
                return (reason = "a list of numbers"), false;
            // Adds to what the list holds. ParseParticleLine lets a field of this kind through
            // once per block, so two lines cannot run together into one list.
            list.Add(value);
        }
        return true;
    }
    case EKind::ColourKeys:
    {
        auto& list = *static_cast<Common::TArray<int32_t>*>(field);
        // The limit is 1024 keys, so 4096 numbers. Eight numbers are two keys, while six are
        // refused as a key and a half.
        if (words.size() - 1 > 4 * kMaxParticleList || (words.size() - 1) % 4 != 0)
            return (reason = "colour keys take four channels each"), false;
        for (size_t i = 1; i < words.size(); ++i)
        {
            if (!ReadWhole(words[i], 0, 255, whole))
                return (reason = "a colour channel is 0 to 255"), false;
            list.Add(int32_t(whole));
        }
        return true;
    }
    default:
        // The remaining kinds are the lists with one element per line.
        return ReadElement(kind, words, field, reason);
    }
}

// Writes the shortest text that reads back as the same float. FormatParticleFields also relies on
// this when it compares values by their text, since different numbers give different text.
void AppendFloat(std::string& text, float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text += ' ';
    text.append(buffer, result.ptr);
}

void AppendVector(std::string& text, const Common::Vector3& vector)
{
    AppendFloat(text, vector.x);
    AppendFloat(text, vector.y);
    AppendFloat(text, vector.z);
}

// Kind, A, B and then the keys, the order ReadProp expects. The number of keys is not written, as
// the end of the line settles it.
void AppendProp(std::string& text, const Prop& prop)
{
    text += ' ' + std::to_string(prop.m_eType);
    AppendFloat(text, prop.m_fA);
    AppendFloat(text, prop.m_fB);
    for (const float key : prop.m_keys)
        AppendFloat(text, key);
}

// A box or plane collider: point, bounce, response, vector.
std::string PointRecordText(const Common::Vector3& point, float bounce, int32_t response,
                            const Common::Vector3& vector)
{
    std::string text;
    AppendVector(text, point);
    AppendFloat(text, bounce);
    text += ' ' + std::to_string(response);
    AppendVector(text, vector);
    return text;
}

// The value's words after the name (one line); lists of elements give one line per element.
std::vector<std::string> ValueLines(EKind kind, void* field)
{
    // Every line begins with a space, so the caller can put the field's name directly in front.
    std::string text;
    switch (kind)
    {
    case EKind::Bool:
        return {*static_cast<bool*>(field) ? " 1" : " 0"};
    case EKind::Int:
    case EKind::Count:
        return {" " + std::to_string(*static_cast<int32_t*>(field))};
    case EKind::Float:
        AppendFloat(text, *static_cast<float*>(field));
        return {text};
    case EKind::Vec3:
        AppendVector(text, *static_cast<Common::Vector3*>(field));
        return {text};
    case EKind::Prop:
        AppendProp(text, *static_cast<Prop*>(field));
        return {text};
    case EKind::Floats:
        for (const float value : *static_cast<Common::TArray<float>*>(field))
            AppendFloat(text, value);
        // An empty list gives no line at all, not a line with a bare name.
        return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
    case EKind::ColourKeys:
        for (const int32_t value : *static_cast<Common::TArray<int32_t>*>(field))
            text += ' ' + std::to_string(value);
        return text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text};
    default:
        break;
    }
    // One of the blocks below runs, the one for the field's kind. An empty list leaves lines
    // empty, and the field is then missing from the text.
    std::vector<std::string> lines;
    if (kind == EKind::Points)
        for (const Common::LocalVector3& point : *static_cast<Layout::Points*>(field))
        {
            text.clear();
            AppendVector(text, {point.x, point.y, point.z});
            lines.push_back(text);
        }
    if (kind == EKind::Props)
        for (const Prop& prop : *static_cast<Common::TArray<Prop>*>(field))
        {
            text.clear();
            AppendProp(text, prop);
            lines.push_back(text);
        }
    if (kind == EKind::Spheres)
        for (const auto& sphere : *static_cast<Common::TArray<ZorRenderer::stSphereCollision>*>(field))
        {
            text.clear();
            AppendVector(text, sphere.m_vCentre);
            // Bounce, response and squared radius have to stay in the order in which ReadElement
            // takes them.
            AppendFloat(text, sphere.m_fBounce);
            text += ' ' + std::to_string(sphere.m_iResponse);
            AppendFloat(text, sphere.m_fRadiusSquared);
            lines.push_back(text);
        }
    if (kind == EKind::Boxes)
        for (const auto& box : *static_cast<Common::TArray<ZorRenderer::stBoxCollision>*>(field))
            lines.push_back(
                PointRecordText(box.m_vCentre, box.m_fBounce, box.m_iResponse, box.m_vHalfExtent));
    if (kind == EKind::Planes)
        for (const auto& plane : *static_cast<Common::TArray<ZorRenderer::stPlaneCollision>*>(field))
            lines.push_back(
                PointRecordText(plane.m_vPoint, plane.m_fBounce, plane.m_iResponse, plane.m_vNormal));
    if (kind == EKind::Rotators)
        for (const auto& rotator : *static_cast<Common::TArray<ZorRenderer::stGeometryRotator>*>(field))
        {
            // Assigning starts the text anew for each rotator, as clear does in the loops above.
            text = ' ' + std::to_string(rotator.m_speed.m_eType);
            AppendFloat(text, rotator.m_speed.m_fA);
            AppendFloat(text, rotator.m_speed.m_fB);
            AppendVector(text, rotator.m_vAxis);
            // The flag is a uint8_t, which to_string takes as an int, so it prints as a number and
            // not as a character.
            text += ' ' + std::to_string(rotator.m_bFlag);
            lines.push_back(text);
        }
    return lines;
}
} // namespace

// Finds the field by its name in the table and stores the value in the layout. The caller keeps
// seen for one block and clears it before the next. An element line adds to its list, while any
// other field may be given once.
bool ParseParticleLine(const Words& words, Layout& layout, std::set<std::string>& seen, std::string& reason)
{
    for (const SField& field : kFields)
    {
        if (words.empty() || words[0] != field.name)
            continue;
        // Element lists skip the insert altogether, so their names do not enter seen. Other names
        // enter it before the value is read, which does not matter on failure as the parse ends
        // there.
        if (!IsElementList(field.kind) && !seen.insert(field.name).second)
        {
            reason = "a particle field given twice";
            return false;
        }
        std::string why;
        if (ReadValue(field.kind, words, field.at(layout), why))
            return true;
        // Puts the field in front of the reason, as in "m_iAtlasRows: a count of at least 1". The
        // parser adds the line number before that.
        reason = words[0] + ": " + why;
        return false;
    }
    reason = "expected a particle field or end";
    return false;
}

std::string FormatParticleFields(const Layout& layout)
{
    // The fields are read through the same accessors as they are parsed.
    Layout& shown = const_cast<Layout&>(layout);
    // The yardstick for what can be left out. The parser also starts a block from a fresh layout,
    // so an omitted field gets the same value back when the text is parsed.
    Layout defaults;
    std::string text;
    for (const SField& field : kFields)
    {
        const std::vector<std::string> lines = ValueLines(field.kind, field.at(shown));
        // Compares the printed lines, so a single test serves all these kinds without a comparison
        // for each type. Element lists are printed whenever they have elements, whatever the
        // defaults are.
        if (!IsElementList(field.kind) && lines == ValueLines(field.kind, field.at(defaults)))
            continue;
        // A field of one value gives one line here, and an element list repeats its name on each
        // line.
        for (const std::string& line : lines)
            text += std::string(field.name) + line + "\n";
    }
    return text;
}

// Returns an empty vector on failure, which ParticleLine reports as a layout that cannot be
// stored. The layout is not const because the same SerializeRoot call also fills one in
// ReadParticlePayload; the stream decides the direction.
std::vector<uint8_t> WriteParticlePayload(Layout& layout)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    if (!manager.SerializeRoot(layout, &stream))
        return {};
    // The bytes were written to the stream's own memory, so it is turned round and read out into
    // the vector.
    stream.SwitchToReading();
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    // A short read counts as failure as well, so a payload cut off part way is not returned.
    if (!bytes.empty() && !stream.ReadExact(bytes.data(), uint32_t(bytes.size())))
        return {};
    return bytes;
}

// The way back from WriteParticlePayload. The layout passed in should be a fresh one, as
// FormatLinkSource does it.
bool ReadParticlePayload(const std::vector<uint8_t>& payload, Layout& layout)
{
    // The stream works on a copy, so the caller's payload cannot change while it is read.
    std::vector<uint8_t> bytes = payload;
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(layout, &stream);
}
} // namespace ZefTool
