// The OpenGL effect: programs per pass, states, uniforms, textures and samplers.
#define GL_GLEXT_PROTOTYPES 1
#include "Platform/Gpu/GlGpuEffect.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cctype>

namespace Platform::Gpu
{
namespace
{
// On success the caller owns the shader. On failure shader is 0 and the driver's log is added to
// messages under the name in what.
bool Compile(GLenum kind, const std::string& source, const char* what, GLuint& shader, std::string& messages)
{
    shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one character, so there is room for the terminator when the driver reports no log.
    // c_str() below stops at that terminator and drops the rest of the buffer.
    std::string log(size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    messages += std::string(what) + ": " + log.c_str() + "\n";
    glDeleteShader(shader);
    shader = 0;
    return false;
}

// Modes other than Clamp and Mirror end up as GL_REPEAT.
GLint Address(EffectAddress address)
{
    return address == EffectAddress::Clamp    ? GL_CLAMP_TO_EDGE
           : address == EffectAddress::Mirror ? GL_MIRRORED_REPEAT
                                              : GL_REPEAT;
}
} // namespace

// Makes no GL calls; Build has to run before a pass can begin.
GlGpuEffect::GlGpuEffect(EffectDesc desc, uint32_t id, TextureLookup lookup)
    : GpuEffectBase(std::move(desc), id), m_lookup(std::move(lookup))
{
}

// The GL context must still be current here, as programs and samplers are deleted through it.
GlGpuEffect::~GlGpuEffect()
{
    DeletePrograms();
}

// Shared by all programs, so one vertex layout fits them all. The names must match the attribute
// names in the vertex sources, and the numbers 0 to 15 fill the 16 attributes that OpenGL
// guarantees.
const std::vector<std::pair<const char*, uint32_t>>& GlGpuEffect::GetAttributeLocations()
{
    static const std::vector<std::pair<const char*, uint32_t>> s_locations = {
        {"POSITION", 0},   {"BLENDWEIGHT", 1}, {"BLENDINDICES", 2}, {"NORMAL", 3},
        {"COLOR0", 4},     {"COLOR1", 5},      {"TEXCOORD0", 6},    {"TEXCOORD1", 7},
        {"TEXCOORD2", 8},  {"TEXCOORD3", 9},   {"TEXCOORD4", 10},   {"TEXCOORD5", 11},
        {"TEXCOORD6", 12}, {"TEXCOORD7", 13},  {"TANGENT", 14},     {"BINORMAL", 15}};
    return s_locations;
}

// Turns the shader's own main into effectMain and appends a new main that calls it and then
// converts the position from the device's clip space to OpenGL's.
std::string GlGpuEffect::MakeVertexSource(const std::string& source)
{
    // Renames the identifier "main" wherever it stands alone.
    std::string renamed;
    size_t i = 0;
    while (i < source.size())
    {
        // Whole identifiers are read at once, so "mainLight" and "domain" stay as they are. The
        // cast matters because isalpha is undefined for negative char values.
        const bool starts = std::isalpha(static_cast<unsigned char>(source[i])) || source[i] == '_';
        if (!starts)
        {
            renamed += source[i++];
            continue;
        }
        const size_t start = i;
        while (i < source.size() && (std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '_'))
            ++i;
        const std::string word = source.substr(start, i - start);
        renamed += word == "main" ? "effectMain" : word;
    }
    // The y axis is flipped, and depth goes from 0..w to -w..w. With w = 1, z = 0 becomes -1, 0.5
    // becomes 0 and 1 stays 1. ApplyStates allows for the winding that the flip reverses.
    return renamed +
           "\nvoid main()\n{\n    effectMain();\n"
           "    gl_Position = vec4(gl_Position.x, -gl_Position.y, 2.0 * gl_Position.z - gl_Position.w,"
           " gl_Position.w);\n}\n";
}

// Makes one program for each pass, then a texture unit and sampler for each texture parameter. A
// failure does not stop the loop, so messages collects the errors of all passes. A pass whose
// shaders do not compile keeps program name 0, and OnBeginPass refuses it.
bool GlGpuEffect::Build(std::string& messages)
{
    const EffectDesc& desc = GetDesc();
    bool built = true;
    m_programs.resize(desc.techniques.size());
    for (size_t t = 0; t < desc.techniques.size(); ++t)
    {
        const EffectTechniqueDesc& technique = desc.techniques[t];
        m_programs[t].resize(technique.passes.size());
        for (size_t p = 0; p < technique.passes.size(); ++p)
        {
            const EffectPassDesc& pass = technique.passes[p];
            const std::string where = technique.name + "." + pass.name;
            GLuint vertex = 0;
            GLuint fragment = 0;
            // Both, so that the messages tell of both.
            const bool vertexCompiled = Compile(GL_VERTEX_SHADER, MakeVertexSource(pass.vertexSource),
                                                (where + " vertex").c_str(), vertex, messages);
            const bool fragmentCompiled = Compile(GL_FRAGMENT_SHADER, pass.fragmentSource,
                                                  (where + " fragment").c_str(), fragment, messages);
            if (!vertexCompiled || !fragmentCompiled)
            {
                // Compile left 0 for the one that failed, and glDeleteShader ignores 0.
                glDeleteShader(vertex);
                glDeleteShader(fragment);
                built = false;
                continue;
            }
            Program& program = m_programs[t][p];
            program.name = glCreateProgram();
            glAttachShader(program.name, vertex);
            glAttachShader(program.name, fragment);
            // Attribute locations take effect at linking, so they must be set before it. Names
            // that a shader does not use do no harm.
            for (const auto& [name, location] : GetAttributeLocations())
                glBindAttribLocation(program.name, location, name);
            glLinkProgram(program.name);
            // Attached shaders are only marked here and go away with the program.
            glDeleteShader(vertex);
            glDeleteShader(fragment);
            GLint linked = 0;
            glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
            if (!linked)
            {
                char log[1024] = {};
                glGetProgramInfoLog(program.name, sizeof(log), nullptr, log);
                messages += where + " link: " + log + "\n";
                built = false;
                continue;
            }
            // One entry per parameter, in the order of desc.parameters, because SendValues uses
            // one index for both. Parameters this program does not use get -1.
            for (const EffectParameterDesc& parameter : desc.parameters)
                program.locations.push_back(glGetUniformLocation(program.name, parameter.name.c_str()));
        }
    }
    for (const EffectParameterDesc& parameter : desc.parameters)
    {
        // Texture parameters get units counting from 0, others -1: float, texture, float, texture
        // gives -1, 0, -1, 1. The unit is also the index into m_samplers.
        m_units.push_back(parameter.type == EffectType::Texture ? int32_t(m_samplers.size()) : -1);
        if (parameter.type != EffectType::Texture)
            continue;
        GLuint sampler = 0;
        glGenSamplers(1, &sampler);
        const bool point = parameter.sampler.filter == EffectFilter::Point;
        // Neither minifying filter uses mipmaps, so sampling stays on the base level.
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, Address(parameter.sampler.addressU));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, Address(parameter.sampler.addressV));
        m_samplers.push_back(sampler);
    }
    return built;
}

// No pass may be open, since m_pCurrent points into m_programs. The emptied lists make a second
// call harmless.
void GlGpuEffect::DeletePrograms()
{
    for (const std::vector<Program>& passes : m_programs)
        for (const Program& program : passes)
            if (program.name)
                glDeleteProgram(program.name);
    m_programs.clear();
    if (!m_samplers.empty())
        glDeleteSamplers(GLsizei(m_samplers.size()), m_samplers.data());
    m_samplers.clear();
}

// Sets both the on and the off case of its states, so nothing from an earlier pass or another draw
// shows through. OnEndPass does not put the old values back.
void GlGpuEffect::ApplyStates(const EffectPassDesc& pass) const
{
    // Device winding: clockwise faces the viewer; with y negated it is OpenGL's
    // counter-clockwise.
    glFrontFace(GL_CCW);
    if (pass.cull == EffectCull::Off)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        // Triangles that are counter-clockwise to the device are back faces to OpenGL under the
        // setting above, so culling them means GL_BACK.
        glCullFace(pass.cull == EffectCull::CounterClockwise ? GL_BACK : GL_FRONT);
    }
    if (pass.depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // OpenGL writes no depth while the depth test is off, so depthWrite matters only together with
    // depthTest.
    glDepthMask(pass.depthWrite ? GL_TRUE : GL_FALSE);
    if (pass.blend)
    {
        glEnable(GL_BLEND);
        // An alpha of 0.25 gives a quarter of the new colour and three quarters of the old.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
        glDisable(GL_BLEND);
}

bool GlGpuEffect::OnBeginPass(const EffectPassDesc& pass, uint32_t index)
{
    const EffectHandle technique = GetCurrentTechnique();
    // Technique handles count from 1, with 0 for none: handle 1 uses m_programs[0].
    if (technique == 0 || technique > m_programs.size() || index >= m_programs[technique - 1].size())
        return false;
    const Program& program = m_programs[technique - 1][index];
    if (!program.name)
        return false;
    m_pCurrent = &program;
    glUseProgram(program.name);
    ApplyStates(pass);
    // Uniform values belong to a program, while the change flags belong to the effect. A change
    // sent to one program has not reached the others, so a new pass sends everything.
    SendValues(true);
    return true;
}

// Works between OnBeginPass and OnEndPass; outside a pass there is no program to send to, and it
// returns false.
bool GlGpuEffect::OnCommitChanges()
{
    if (!m_pCurrent)
        return false;
    SendValues(false);
    return true;
}

void GlGpuEffect::OnEndPass()
{
    m_pCurrent = nullptr;
    glUseProgram(0);
}

void GlGpuEffect::SendValues(bool all)
{
    // Textures always: another draw may have bound other textures to the units.
    for (uint32_t i = 0; i < m_pCurrent->locations.size(); ++i)
        if (all || HasChanged(i) || m_units[i] >= 0)
            SendValue(i, m_pCurrent->locations[i]);
    // The next commit then sends just what was set after this point, plus the textures.
    ClearChanged();
}

// Sends one parameter to the program in use, which glUniform calls act on, so OnBeginPass must
// have selected it. Textures go through a unit, other values straight from their stored bytes.
void GlGpuEffect::SendValue(uint32_t index, int32_t location)
{
    const EffectParameterDesc& desc = GetDesc().parameters[index];
    if (m_units[index] >= 0)
    {
        // The program does not use this texture, so its unit is left alone.
        if (location < 0)
            return;
        const uint32_t unit = uint32_t(m_units[index]);
        uint32_t name = 0;
        uint32_t target = GL_TEXTURE_2D;
        // The lookup turns the effect's texture handle into a GL name and target. If it fails,
        // name is set back to 0 in case it was written, and the unit is left without a texture.
        if (!m_lookup || !m_lookup(GetValueTexture(index), name, target))
            name = 0;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(target, name);
        // A sampler object overrides the texture's own filter and wrap settings, so one texture
        // can be sampled differently by two parameters.
        glBindSampler(unit, m_samplers[unit]);
        glUniform1i(location, GLint(unit));
        glActiveTexture(GL_TEXTURE0);
        return;
    }
    if (location < 0 || desc.type == EffectType::String)
        return;
    const std::vector<uint8_t>& bytes = GetValueBytes(index);
    // Zero elements means a plain value, not an array, and is sent as a count of 1.
    const GLsizei count = GLsizei(desc.elements == 0 ? 1 : desc.elements);
    const auto* floats = reinterpret_cast<const GLfloat*>(bytes.data());
    const auto* ints = reinterpret_cast<const GLint*>(bytes.data());
    // Booleans are read as 32-bit integers like Int, which OpenGL accepts for bool uniforms.
    if (desc.type == EffectType::Int || desc.type == EffectType::Boolean)
    {
        if (desc.columns == 4)
            glUniform4iv(location, count, ints);
        else
            glUniform1iv(location, count, ints);
        return;
    }
    // OpenGL takes 4 floats for each column, so an array of 2 matrices with 3 columns reads 24
    // floats. Column counts other than 2, 3 and 4 send nothing.
    if (desc.parameterClass == EffectClass::MatrixRows || desc.parameterClass == EffectClass::MatrixColumns)
    {
        // Stored column by column: a 4-row matrix of c columns is OpenGL's matCx4.
        if (desc.columns == 4)
            glUniformMatrix4fv(location, count, GL_FALSE, floats);
        else if (desc.columns == 3)
            glUniformMatrix3x4fv(location, count, GL_FALSE, floats);
        else if (desc.columns == 2)
            glUniformMatrix2x4fv(location, count, GL_FALSE, floats);
        return;
    }
    // Vectors lie packed in the bytes: 4 elements of 3 columns are read as 12 floats in a row,
    // without padding between them.
    switch (desc.columns)
    {
    case 1:
        glUniform1fv(location, count, floats);
        break;
    case 2:
        glUniform2fv(location, count, floats);
        break;
    case 3:
        glUniform3fv(location, count, floats);
        break;
    default:
        glUniform4fv(location, count, floats);
        break;
    }
}
} // namespace Platform::Gpu
