// Effects from source files and from compiled bytes, with the compiler's messages logged.
#include "ZorRenderer/DX9/EffectCompiler.h"

#include <fstream>
#include <iterator>

#include "Common/Logger.h"
#include "Common/System/FileSystem/DataProviderLocal.h"
#include "Common/System/FileSystem/PathHelpers.h"
#include "Platform/Gpu/EffectBinary.h"
#include "Platform/Gpu/EffectSource.h"

namespace ZorRenderer
{
namespace
{
using Platform::Gpu::EffectDesc;
using Platform::Gpu::EffectPointer;

void LogMessages(const std::string& path, const std::string& messages)
{
    // Without messages nothing is logged, so a clean compile leaves no heading behind.
    if (messages.empty())
        return;
    std::string text = "Error in shader : ";
    text += path;
    text += "\n";
    text += messages;
    text += "\n";
    LogLine(text.c_str());
}

// A null desc stands for a failed read: the device is not asked, yet the messages and the failure
// line are still logged, so both loaders end here on success and on failure alike.
EffectPointer Create(Platform::Gpu::IGpuDevice& device, const EffectDesc* desc, const std::string& path,
                     std::string& messages)
{
    EffectPointer effect = desc ? device.CreateEffect(*desc, &messages) : nullptr;
    LogMessages(path, messages);
    if (!effect)
        LogLine("Effect can't be created...\n");
    return effect;
}
} // namespace

// Reads the file whole, parses it with the defines into a desc and hands that to Create. The log
// names the path as given; a failed open also names the resolved file.
EffectPointer EffectCompiler::CreateEffectFromFile(Platform::Gpu::IGpuDevice& device, const std::string& path,
                                                   const std::vector<ShaderDefine>& defines)
{
    const std::string file = Common::ResolvePathCase(Common::GetDataProvider().GetDataFolder() + "/" + path);
    std::ifstream stream(file, std::ios::binary);
    std::string messages;
    if (!stream)
    {
        messages = "cannot open " + file;
        return Create(device, nullptr, path, messages);
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::vector<Platform::Gpu::EffectDefine> list;
    // An entry lacking a name or a value is skipped and the later ones still count: of A=1, a null
    // define and B=2, the parser gets A and B.
    for (const ShaderDefine& define : defines)
        if (define.GetName() && define.GetValue())
            list.push_back({define.GetName(), define.GetValue()});
    EffectDesc desc;
    const bool read = Platform::Gpu::EffectSource::Parse(text.data(), text.size(), list, desc, messages);
    return Create(device, read ? &desc : nullptr, path, messages);
}

EffectPointer EffectCompiler::CreateEffectFromMemory(Platform::Gpu::IGpuDevice& device, const uint8_t* data,
                                                     size_t size)
{
    EffectDesc desc;
    std::string messages;
    const bool read = Platform::Gpu::EffectBinary::Read(data, size, desc, messages);
    // The failed read gets its own line first; Create then adds the messages and its general
    // failure line.
    if (!read)
        LogLine("D3DXCreateEffect failed \n");
    return Create(device, read ? &desc : nullptr, "", messages);
}
} // namespace ZorRenderer
