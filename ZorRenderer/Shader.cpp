// The shader: techniques and pass records read from its effect, its layouts, its handle cache.
#include "ZorRenderer/Shader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <strings.h>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DX9/EffectCompiler.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceLoader.h"
#include "ZorRenderer/ShaderDefines.h"

namespace ZorRenderer
{
namespace
{
using Platform::Gpu::EffectClass;
using Platform::Gpu::EffectHandle;
using Platform::Gpu::EffectParameterDesc;
using Platform::Gpu::EffectType;

// Turns a named effect into the data the renderer draws with. SetName fixes the id and defines,
// and Compile either makes the effect at once or queues a load. SetEffect then takes the result,
// builds the layouts and fills the technique records, step masks and step shaders. SelectTechnique
// and GetParameterHandle work from those records and need an effect, until ReleaseDeviceObjects
// drops it together with the cached handles. The names below stand in the order of TechniqueKind,
// because ReadTechniques uses a name's position as the record index.
const char* const kVariantNames[Shader::TECHNIQUE_COUNT] = {"Default", "Instanced", "Skinned",
                                                            "InstancedSkin"};

// The renderer's CRC-32 of a name: register from 0, result inverted.
uint32_t NameCrc(const char* text)
{
    return Common::Crc32String(text, 0xFFFFFFFFu);
}

EffectParameterClass ToClass(EffectClass value)
{
    switch (value)
    {
    case EffectClass::Scalar:
        return EffectParameterClass::Scalar;
    case EffectClass::Vector:
        return EffectParameterClass::Vector;
    case EffectClass::MatrixRows:
        return EffectParameterClass::MatrixRows;
    case EffectClass::MatrixColumns:
        return EffectParameterClass::MatrixColumns;
    case EffectClass::Object:
        return EffectParameterClass::Object;
    case EffectClass::Struct:
        return EffectParameterClass::Struct;
    }
    // Only a value outside the listed enumerators gets here; it is treated as a Struct.
    return EffectParameterClass::Struct;
}

EffectParameterType ToType(EffectType value)
{
    switch (value)
    {
    case EffectType::Void:
        return EffectParameterType::Void;
    case EffectType::Boolean:
        return EffectParameterType::Bool;
    case EffectType::Int:
        return EffectParameterType::Int;
    case EffectType::Float:
        return EffectParameterType::Float;
    // String parameters, among others, end up here; only the four types above keep a type of their
    // own.
    default:
        return EffectParameterType::Other;
    }
}

bool HasAnnotation(const EffectParameterDesc& desc, const char* name)
{
    return std::any_of(desc.annotations.begin(), desc.annotations.end(),
                       [name](const Platform::Gpu::EffectAnnotation& annotation)
                       { return annotation.name == name; });
}

// The text after key up to the next ";" (or the end); false when key is absent.
bool ScriptValue(const std::string& script, const char* key, std::string& value)
{
    const size_t at = script.find(key);
    if (at == std::string::npos)
        return false;
    // In "Clear=Color;ClearSetColor=bg;" the key "ClearSetColor=" is found at 12 and is 14 long,
    // so the value starts at 26, ends before the ";" at 28 and is "bg". When the key is absent,
    // value keeps its old text.
    const size_t start = at + std::strlen(key);
    const size_t end = script.find(';', start);
    value = script.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}
} // namespace

Shader::~Shader() = default;

const char* Shader::GetVariantName(uint32_t kind)
{
    return kind < TECHNIQUE_COUNT ? kVariantNames[kind] : kVariantNames[0];
}

void Shader::SetName(const char* name, const char* defines, uint8_t definesFlag)
{
    if (!name)
    {
        ENGINE_ASSERT(false, "Null shader name");
        return;
    }
    m_fullName = name;
    if (defines && defines[0])
        m_fullName.append(";").append(defines);
    // Hashes the same text that m_fullName now holds. Null and empty defines both leave the name
    // alone, so they give the same id.
    m_id = GenerateShaderId(name, defines);
    m_definesFlag = definesFlag;
    m_defines = ParseDefines(m_fullName.c_str(), definesFlag == 0);
}

uint32_t Shader::GenerateShaderId(const char* name, const char* defines)
{
    if (!name)
        return 0;
    if (!defines || !defines[0])
        return NameCrc(name);
    const std::string fullName = std::string(name) + ";" + defines;
    return NameCrc(fullName.c_str());
}

char* Shader::SplitShaderName(char* fullName)
{
    // The cut is made in the caller's own buffer, which must be writable. The returned pointer
    // leads into that buffer, so it lives no longer than the buffer does.
    char* semicolon = std::strchr(fullName, ';');
    // Returns the address of the closing zero, so callers get an empty text and never a null
    // pointer.
    if (!semicolon)
        return fullName + std::strlen(fullName);
    *semicolon = 0;
    return semicolon + 1;
}

std::vector<ShaderDefine> Shader::ParseDefines(const char* fullName, bool includeGlobals)
{
    std::vector<ShaderDefine> defines;
    if (!fullName)
        return defines;
    const std::string_view text(fullName);
    // "skin;A=1;B=2" has two of each and passes. "skin;A" (one against none) and "skin;A=1;" (two
    // against one) yield an empty list, without even the global defines.
    if (std::count(text.begin(), text.end(), ';') != std::count(text.begin(), text.end(), '='))
        return defines;
    const size_t semicolon = text.find(';');
    const std::string_view own =
        semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    // Tested before the global defines are added, so a refused text gives an empty list and not
    // one with the globals alone.
    if (own.size() > kMaxDefinesLength)
    {
        LogMessage(LOG_POS, "Shader defines of %zu characters refused (at most %zu): \"%s\"", own.size(),
                   kMaxDefinesLength, fullName);
        return defines;
    }
    if (includeGlobals)
        defines = GetGlobalDefines();
    // For "A=1;B=2" (7 characters) the items start at 0 and 4; start then becomes 8, past the
    // size, and the loop ends. The semicolon test keeps a name without defines from producing one
    // empty item, since start 0 would still be within a size of 0.
    for (size_t start = 0; semicolon != std::string_view::npos && start <= own.size();)
    {
        const size_t end = std::min(own.find(';', start), own.size());
        const std::string_view item = own.substr(start, end - start);
        const size_t equals = item.find('=');
        const std::string name(item.substr(0, equals));
        const std::string value(equals == std::string_view::npos ? std::string_view()
                                                                 : item.substr(equals + 1));
        defines.emplace_back(name.c_str(), value.c_str());
        start = end + 1;
    }
    // The closing null define is added only behind at least one real define, so a shader without
    // defines keeps an empty list.
    if (!defines.empty())
        defines.emplace_back();
    return defines;
}

const std::string& Shader::GetSourceFolder()
{
    static const std::string s_folder = "3d/shaders/";
    return s_folder;
}

const std::string& Shader::GetSourceExtension()
{
    static const std::string s_extension = ".fx";
    return s_extension;
}

Shader* Shader::GetShaderForStep(uint32_t step)
{
    Shader* const* found = m_stepShaders.Find(step);
    // A step stored with a null shader counts as one without a replacement.
    return found && *found ? *found : this;
}

int Shader::GetOrCreateBatch(uint64_t key)
{
    const int index = m_batches.FindIndex(key);
    if (index >= 0)
        return index;
    m_batches.Set(key, Common::TArray<const RenderDrawItem*>());
    return m_batches.FindIndex(key);
}

void Shader::ResetBatch(uint64_t key)
{
    if (Common::TArray<const RenderDrawItem*>* batch = m_batches.Find(key))
        batch->RemoveAll();
}

std::string Shader::GetVariantKey() const
{
    const size_t semicolon = m_fullName.find(';');
    std::string key;
    if (semicolon == std::string::npos)
        key = m_fullName;
    else
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%s_%x", m_fullName.substr(0, semicolon).c_str(),
                      NameCrc(m_fullName.c_str() + semicolon + 1));
        key = text;
    }
    // Either branch ends with at most 31 characters. For example, "skin;A=1" becomes "skin_"
    // followed by the CRC of "A=1" in hexadecimal.
    return key.substr(0, 31);
}

bool Shader::EnsureCompiled(Renderer& renderer, bool synchronous)
{
    // The flag is tested before the effect because SetEffect stores the effect first and clears
    // the flag last. In the other order, a caller could get true while the layouts and techniques
    // are still being read. The early return also keeps a second load from being queued.
    if (IsCompilePending())
        return false;
    if (m_pEffect)
        return true;
    const bool compiled = Compile(renderer, synchronous);
    return synchronous || (compiled && m_pEffect != nullptr);
}

bool Shader::Compile(Renderer& renderer, bool synchronous)
{
    std::string path = GetSourceFolder() + GetName() + GetSourceExtension();
    std::vector<ShaderDefine> defines;
    // Leaves out the null define that ends m_defines, so both paths below work on real name and
    // value pairs only.
    for (const ShaderDefine& define : m_defines)
        if (define.GetName() && define.GetValue())
            defines.push_back(define);
    if (synchronous)
    {
        Platform::Gpu::IGpuDevice* device = renderer.GetDevice();
        if (!device)
            return false;
        Platform::Gpu::EffectPointer effect = EffectCompiler::CreateEffectFromFile(*device, path, defines);
        if (!effect)
            return false;
        SetEffect(std::move(effect), &renderer);
        return true;
    }
    // A queued load needs the bucket, whose owner is the render thread that supplies the loading
    // thread.
    if (!m_pBucket)
    {
        ENGINE_ASSERT(false, "Shader without bucket : can't load its effect");
        return false;
    }
    // The defines travel inside the path text: with A=1 and B=2 the shader "skin" is requested as
    // "3d/shaders/skin.fx /DA=1 /DB=2". Their order is that of m_defines, global ones first.
    for (const ShaderDefine& define : defines)
    {
        path += " /D";
        path += define.GetName();
        path += "=";
        path += define.GetValue();
    }
    // Must be set before the work is queued. The load may finish on other threads before AddWork
    // returns, and setting the flag afterwards would undo the clearing in SetEffect and leave the
    // shader pending.
    m_compilePending.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    RenderThread& thread = m_pBucket->GetOwner();
    LoadingThread& loading = thread.GetLoadingThread();
    loading.AddWork(new LoaderT<EffectCompiler>(m_pBucket, new EffectCompiler(this), path.c_str(), &loading));
    return true;
}

void Shader::SetEffect(Platform::Gpu::EffectPointer effect, const Renderer* renderer)
{
    if (m_pEffect || !effect)
        return;
    m_pEffect = std::move(effect);
    // BuildLayouts reports an existing constant layout as an error, so it is called only when
    // there is none.
    if (!m_pConstantLayout)
        BuildLayouts();
    ReadAnnotations(renderer);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_compilePending.store(false);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

uint32_t Shader::ParseRenderStepMask(const Renderer* renderer, const char* text)
{
    uint32_t mask = 0;
    if (!renderer || !text)
        return mask;
    std::string_view rest(text);
    while (true)
    {
        const size_t bar = rest.find('|');
        const std::string part(rest.substr(0, bar));
        // With "Shadow" at step 3 and "Main" at step 5, "Shadow|Main" gives 0x28. A name the table
        // lacks adds no bit, and blanks around the bar count as part of the name. Steps 32 apart
        // share a bit: 35 sets the same one as 3.
        if (const uint32_t* bit = renderer->GetRenderSteps().Find(NameCrc(part.c_str())))
            mask |= 1u << (*bit & 31);
        if (bar == std::string_view::npos)
            return mask;
        rest.remove_prefix(bar + 1);
    }
}

void Shader::BuildLayouts()
{
    if (m_pConstantLayout)
    {
        ENGINE_ASSERT(false, "InputLayout already exist");
        return;
    }
    if (!m_pEffect)
    {
        ENGINE_ASSERT(false, "No Effect !");
        return;
    }
    Platform::Gpu::IGpuEffect& effect = *m_pEffect;
    std::vector<InputElementDesc> constants;
    std::vector<InputElementDesc> instance;
    // The first element carries the variant key in place of a parameter, so the element lists of
    // shaders with different keys differ even when their parameters agree.
    constants.push_back(InputElementDesc::Make(GetVariantKey().c_str(), 0));
    for (uint32_t i = 0; i < effect.GetParameterCount(); ++i)
    {
        const EffectHandle parameter = effect.GetParameter(i);
        const EffectParameterDesc* desc = effect.GetParameterDesc(parameter);
        if (!desc || desc->semantic.empty())
            continue;
        bool used = false;
        // One technique that uses the parameter is enough, and the search stops there. Parameters
        // no technique uses stay out of both layouts.
        for (uint32_t t = 0; t < effect.GetTechniqueCount() && !used; ++t)
            used = effect.IsParameterUsed(parameter, effect.GetTechnique(t));
        if (!used)
            continue;
        const int64_t format = GetFormatFromEffectParameter(ToClass(desc->parameterClass), ToType(desc->type),
                                                            desc->bytes, desc->rows, desc->columns);
        // A negative result means that the parameter has no matching format; it is skipped, not
        // reported.
        if (format < 0)
            continue;
        constants.push_back(InputElementDesc::Make(desc->semantic.c_str(), int32_t(format), desc->elements));
        if (!HasAnnotation(*desc, GetInstanceDataName()))
            continue;
        EffectParameterType type = ToType(desc->type);
        uint32_t bytes = desc->bytes;
        // The annotations pack instance data tighter than the constant. A four-column float
        // parameter takes 16 bytes as a constant, 8 with Float16 (4 * 2) and 4 with UByte, which
        // also switches the type to Int. Float16 wins when both are present.
        if (HasAnnotation(*desc, "Float16"))
            bytes = desc->columns * 2;
        else if (HasAnnotation(*desc, "UByte"))
        {
            type = EffectParameterType::Int;
            bytes = desc->columns;
        }
        const int64_t instanceFormat = GetFormatFromEffectParameter(ToClass(desc->parameterClass), type,
                                                                    bytes, desc->rows, desc->columns);
        // The instance layout takes at most 4 array elements of a parameter, while the constant
        // layout above keeps the full count.
        if (instanceFormat >= 0)
            instance.push_back(InputElementDesc::Make(desc->semantic.c_str(), int32_t(instanceFormat),
                                                      std::min<uint32_t>(desc->elements, 4)));
    }
    InputLayoutTree& tree = InputLayoutTree::GetInstance();
    m_pConstantLayout = tree.GetLayout(constants.data(), uint32_t(constants.size()));
    // Without any instance element the pointer stays null, so GetInstanceLayout tells whether the
    // effect declares instance data.
    if (!instance.empty())
        m_pInstanceLayout = tree.GetLayout(instance.data(), uint32_t(instance.size()));
}

EffectHandle Shader::FindParameter(const std::string& name) const
{
    // The name is tried before the semantic here; GetParameterHandle searches in the opposite
    // order.
    const EffectHandle byName = m_pEffect->GetParameterByName(name.c_str());
    return byName ? byName : m_pEffect->GetParameterBySemantic(name.c_str());
}

void Shader::ReadPassScript(const std::string& script, ShaderPassRecord& pass) const
{
    // The closing ";" is part of the searched text, so a "Clear=Color" at the very end of a script
    // without it is not recognised. The values read through ScriptValue may end with the script.
    pass.clearColour = script.find("Clear=Color;") != std::string::npos;
    pass.clearDepth = script.find("Clear=Depth;") != std::string::npos;
    std::string name;
    // The colour comes from the effect parameter that the script names, not from the script
    // itself. Without such a parameter the clear still happens with the record's default, black
    // with zero alpha; depth likewise keeps 1.
    if (pass.clearColour && ScriptValue(script, "ClearSetColor=", name))
        if (const EffectHandle parameter = FindParameter(name))
            m_pEffect->GetValue(parameter, pass.colour, sizeof(pass.colour));
    if (pass.clearDepth && ScriptValue(script, "ClearSetDepth=", name))
        if (const EffectHandle parameter = FindParameter(name))
            m_pEffect->GetValue(parameter, &pass.depth, sizeof(pass.depth));
    if (ScriptValue(script, "RenderColorTarget0=", name))
    {
        pass.hasTarget = true;
        // The CRC fills the upper 32 bits and the lower ones stay 0: 0x12345678 becomes
        // 0x1234567800000000. It is taken from the parameter's own name, even when the script gave
        // its semantic.
        if (const EffectHandle parameter = FindParameter(name))
            pass.targetKey = uint64_t(NameCrc(m_pEffect->GetParameterDesc(parameter)->name.c_str())) << 32;
    }
}

void Shader::ReadAnnotations(const Renderer* renderer)
{
    if (!m_pEffect)
    {
        LogMessage(LOG_POS, "Effect not compiled : can't select technique");
        return;
    }
    // Records of an earlier effect hold that effect's handles, and a kind missing from the new
    // effect must read as handle 0.
    for (ShaderTechniqueRecord& record : m_techniques)
        record = ShaderTechniqueRecord();
    m_renderStepId = 0;
    ReadEffectValues(renderer);
    ReadTechniques();
}

void Shader::ReadEffectValues(const Renderer* renderer)
{
    Platform::Gpu::IGpuEffect& effect = *m_pEffect;
    // Gives null for a missing parameter and for one that is not a string. The pointer leads into
    // the effect's own description, so it is used at once and not stored.
    const auto text = [&effect](const char* name) -> const std::string*
    {
        const EffectParameterDesc* desc = effect.GetParameterDesc(effect.GetParameterByName(name));
        return desc && desc->type == EffectType::String ? &desc->text : nullptr;
    };
    if (const std::string* id = text("RenderStepID"))
        m_renderStepId = NameCrc(id->c_str());
    int32_t bias = 0;
    if (effect.GetValue(effect.GetParameterByName("RenderSortBias"), &bias, sizeof(bias)))
        m_sortBias = bias;
    // Case is ignored, and any other word leaves the sort mode as it was.
    if (const std::string* mode = text("RenderSortMode"))
    {
        if (strcasecmp(mode->c_str(), "None") == 0)
            m_sortMode = 2;
        else if (strcasecmp(mode->c_str(), "Forward") == 0)
            m_sortMode = 1;
    }
    // RenderStepDiscard wins when both are present. RenderStepSelect lists the steps to draw in,
    // so its mask is inverted: selecting step 3 alone parses to 0x8 and discards 0xFFFFFFF7.
    // Without a renderer the parse gives 0, and a select list then discards every step.
    if (const std::string* discard = text("RenderStepDiscard"))
        m_discardMask = ParseRenderStepMask(renderer, discard->c_str());
    else if (const std::string* select = text("RenderStepSelect"))
        m_discardMask = ~ParseRenderStepMask(renderer, select->c_str());
    // Always the complement of the discard mask, so a freshly made shader whose effect names no
    // steps takes part in all 32.
    m_stepMask = ~m_discardMask;
    if (const std::string* steps = text("RenderStepShader"))
        ReadStepShaders(*steps);
    uint32_t flag = 1;
    // Only a value that is present and zero turns instancing off. IgnoreStepShader below works the
    // other way round: only a present, nonzero value turns it on.
    if (effect.GetValue(effect.GetParameterByName("AllowInstancing"), &flag, sizeof(flag)) && flag == 0)
        m_allowInstancing = 0;
    flag = 0;
    m_ignoreStepShader =
        effect.GetValue(effect.GetParameterByName("IgnoreStepShader"), &flag, sizeof(flag)) && flag != 0;
}

void Shader::ReadStepShaders(const std::string& text)
{
    std::string_view rest(text);
    while (!rest.empty())
    {
        const size_t bar = rest.find('|');
        const std::string part(rest.substr(0, bar));
        const size_t equals = part.find('=');
        // An item without "=" ends the reading; the replacements stored from earlier items stay.
        if (equals == std::string::npos)
            return;
        const std::string step = part.substr(0, equals);
        std::string name = part.substr(equals + 1);
        std::string variant;
        // The first blank parts the shader name from its defines: "Shadow=depth A=1" asks the
        // bucket for "depth" with the defines "A=1" for the step "Shadow".
        const size_t blank = name.find(' ');
        if (blank != std::string::npos)
        {
            variant = name.substr(blank + 1);
            name.resize(blank);
        }
        // The map key is the CRC of the step's name, so GetShaderForStep finds these entries by
        // that CRC and not by a step's bit number. Without a bucket, or when it gives no shader,
        // nothing is stored and the step keeps this shader.
        if (Shader* shader = m_pBucket ? m_pBucket->GetShader(name.c_str(), variant.c_str(), 0) : nullptr)
            m_stepShaders.Set(NameCrc(step.c_str()), shader);
        if (bar == std::string_view::npos)
            return;
        rest.remove_prefix(bar + 1);
    }
}

void Shader::ReadTechniques()
{
    Platform::Gpu::IGpuEffect& effect = *m_pEffect;
    for (uint32_t t = 0; t < effect.GetTechniqueCount(); ++t)
    {
        const EffectHandle handle = effect.GetTechnique(t);
        const Platform::Gpu::EffectTechniqueDesc* desc = effect.GetTechniqueDesc(handle);
        // The match is exact, including case; techniques with other names are passed over.
        const auto kind = std::find_if(std::begin(kVariantNames), std::end(kVariantNames),
                                       [desc](const char* name) { return desc->name == name; });
        if (kind == std::end(kVariantNames))
            continue;
        ShaderTechniqueRecord& record = m_techniques[kind - std::begin(kVariantNames)];
        record.handle = handle;
        if (desc->passes.size() > ShaderTechniqueRecord::kMaxPasses)
            LogMessage(LOG_POS, "Shader pass container too short : or too much pass in this shader");
        // The records have room for 10 passes: an effect with 12 is logged and its last two are
        // dropped, which keeps the loop below inside the array.
        record.passCount = uint32_t(std::min<size_t>(desc->passes.size(), ShaderTechniqueRecord::kMaxPasses));
        for (uint32_t p = 0; p < record.passCount; ++p)
        {
            const Platform::Gpu::EffectPassDesc& pass = desc->passes[p];
            // The restore pass is marked for the whole technique but still counts in passCount and
            // keeps its own record.
            if (strcasecmp(pass.name.c_str(), GetRestorePassName()) == 0)
                record.restorePass = true;
            for (const Platform::Gpu::EffectAnnotation& annotation : pass.annotations)
                if (annotation.name == "Script")
                    ReadPassScript(annotation.text, record.passes[p]);
        }
    }
}

bool Shader::SelectTechnique(uint32_t kind)
{
    if (!m_pEffect)
    {
        LogMessage(LOG_POS, "Effect not compiled : imposible to select technique");
        return false;
    }
    const ShaderTechniqueRecord& record = m_techniques[kind & 3];
    if (record.handle == 0)
    {
        LogMessage(LOG_POS, "Technique not supported : switch to default");
        return false;
    }
    if (!m_pEffect->SetTechnique(record.handle))
    {
        LogMessage(LOG_POS, "m_pEffect->SetTechnique( handle ) failed");
        return false;
    }
    // Stored only after the effect has taken the technique, so after a failure GetCurrentTechnique
    // still names the last kind that was set.
    m_technique = kind & 3;
    return true;
}

EffectHandle Shader::GetParameterHandle(uint64_t cacheKey, uint32_t index, const char* semantic,
                                        uint32_t kind)
{
    if (!m_pEffect || !semantic)
        return 0;
    // Bit 8 of the state says that the lookup was done. The low 8 bits hold two bits for each
    // kind: 0 not asked yet, 1 used, 2 unused. For kind 2 the shift is 4, so a used parameter ends
    // with state 0x110.
    constexpr uint32_t kLookedUp = 0x100;
    std::vector<CachedHandle>& list = m_handles[cacheKey];
    if (list.size() <= index)
        list.resize(size_t(index) + 1);
    CachedHandle& entry = list[index];
    const uint32_t crc = NameCrc(semantic);
    // A list is shared by properties of equal layouts, whose texture names may differ.
    if (!(entry.state & kLookedUp) || entry.nameCrc != crc)
    {
        entry.handle = m_pEffect->GetParameterBySemantic(semantic);
        if (!entry.handle)
            entry.handle = m_pEffect->GetParameterByName(semantic);
        // Assigned and not or-ed, which clears the usage bits belonging to the entry's previous
        // name. A lookup that found nothing is remembered too, so a missing parameter is not
        // searched for again on each draw.
        entry.state = kLookedUp;
        entry.nameCrc = crc;
    }
    if (!entry.handle)
        return 0;
    kind &= 3;
    const uint32_t shift = kind * 2;
    if (((entry.state >> shift) & 3) == 0)
    {
        // A kind the effect does not have is judged by the default technique, and the answer is
        // cached under the kind that was asked for.
        EffectHandle technique = m_techniques[kind].handle;
        if (!technique)
            technique = m_techniques[TECHNIQUE_DEFAULT].handle;
        const bool used = m_pEffect->IsParameterUsed(entry.handle, technique);
        entry.state |= (used ? 1u : 2u) << shift;
    }
    return ((entry.state >> shift) & 3) == 1 ? entry.handle : 0;
}

void Shader::InvalidateParameterHandles(uint64_t cacheKey)
{
    // The next GetParameterHandle call with this key starts an empty list and looks its parameters
    // up anew.
    m_handles.erase(cacheKey);
}

bool Shader::CommitChanges()
{
    if (!m_pEffect || !m_pEffect->CommitChanges())
    {
        LogMessage(LOG_POS, "m_pEffect->CommitChanges() failed");
        return false;
    }
    return true;
}

bool Shader::AcceptsStepShader(const Shader& stepShader) const
{
    return m_ignoreStepShader || m_renderStepId == stepShader.GetId();
}

uint32_t Shader::GetLayoutKey() const
{
    return m_pConstantLayout ? m_pConstantLayout->GetId() : 0;
}

void Shader::ReleaseDeviceObjects(Renderer& renderer)
{
    // The buffer goes back through the renderer; the two layouts came from the InputLayoutTree, so
    // only the pointers to them are dropped. With the constant layout null, a later SetEffect
    // builds both again.
    if (m_pInstanceBuffer)
        renderer.ReleaseReference(m_pInstanceBuffer);
    m_pInstanceBuffer = nullptr;
    m_pConstantLayout = nullptr;
    m_pInstanceLayout = nullptr;
    // The shader should hold the effect's last reference.
    if (m_pEffect && m_pEffect->AddRef() != 2)
        ENGINE_ASSERT(false, "Refcount problem !");
    // Takes back the reference that the test above added: a sole owner's count went from 1 to 2
    // there and returns to 1 here. The reset then gives up the shader's own reference.
    if (m_pEffect)
        m_pEffect->Release();
    m_pEffect.reset();
    // The cached handles belong to the effect just released and must not be used with the next
    // one.
    m_handles.clear();
}
} // namespace ZorRenderer
