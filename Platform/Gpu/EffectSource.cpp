// The effect source reader: a tokenizer (identifiers, numbers, strings, "{{ }}" code blocks,
// punctuation, comments) and a recursive reader of parameters, textures and techniques.
#include "Platform/Gpu/EffectSource.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace Platform::Gpu
{
namespace
{
// Turns effect source text into an EffectDesc in one forward pass. Parse hands the text to a
// SourceReader, which pulls tokens from its Tokenizer and holds one token of lookahead; its
// declaration readers each consume one construct and leave that lookahead on the token behind it.
// Defines enter a shader source at the moment its code block is read. The parameters a technique
// uses are worked out after the whole text has been read, from the finished parameter list. The
// first error stops the reading, and Parse then hands back an empty description.
enum class TokenKind
{
    End,
    Identifier,
    Number,
    String,
    Code,
    Punctuation,
};

// The text comes without its delimiters: a string without the quotes, a code block without the
// double braces. It stays empty for End.
struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;
    int line = 1;
};

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Walks the text by index up to m_size, so no terminating zero is needed. The text is not copied
// and must outlive the tokenizer; the tokens hold copies of their own.
class Tokenizer
{
public:
    // A null text counts as empty whatever size says, so the first token is End.
    Tokenizer(const char* text, size_t size) : m_text(text), m_size(text ? size : 0) {}

    // The next token; false with an error for an unclosed string, comment or code block.
    bool Next(Token& token, std::string& error)
    {
        SkipSpaceAndComments();
        token = Token();
        // Noted before the token is read, because a code block moves m_line on to the line where
        // it closes.
        token.line = m_line;
        if (m_failed)
        {
            error = "unclosed comment";
            return false;
        }
        // The fresh token already has kind End, so reaching the end is a success, and asking again
        // gives End again.
        if (m_position >= m_size)
            return true;
        const char c = m_text[m_position];
        if (IsIdentifierStart(c))
            return Take(token, TokenKind::Identifier, [](char next) { return IsIdentifierChar(next); });
        // A sign or a dot opens a number, and the run goes on over letters and signs so that 1e-5
        // stays one token. A malformed run such as 1-2 is one token too, and TakeNumber refuses
        // it.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
            return Take(token, TokenKind::Number,
                        [](char next) {
                            return std::isalnum(static_cast<unsigned char>(next)) || next == '.' ||
                                   next == '-' || next == '+';
                        });
        if (c == '"')
            return ReadString(token, error);
        // Must come before the punctuation fallback, which would otherwise split the opening pair
        // into two single braces.
        if (c == '{' && m_position + 1 < m_size && m_text[m_position + 1] == '{')
            return ReadCode(token, error);
        token.kind = TokenKind::Punctuation;
        token.text = std::string(1, c);
        ++m_position;
        return true;
    }

private:
    template <typename Predicate> bool Take(Token& token, TokenKind kind, Predicate predicate)
    {
        // The first character was already judged by Next, so it is taken without asking the
        // predicate.
        const size_t start = m_position++;
        while (m_position < m_size && predicate(m_text[m_position]))
            ++m_position;
        token.kind = kind;
        token.text.assign(m_text + start, m_position - start);
        return true;
    }

    bool ReadString(Token& token, std::string& error)
    {
        const size_t start = ++m_position;
        // A string has to close on the line where it opens. There are no escapes: a backslash is
        // kept as it stands, and a quote always ends the text.
        while (m_position < m_size && m_text[m_position] != '"' && m_text[m_position] != '\n')
            ++m_position;
        if (m_position >= m_size || m_text[m_position] != '"')
        {
            error = "unclosed string";
            return false;
        }
        token.kind = TokenKind::String;
        token.text.assign(m_text + start, m_position - start);
        ++m_position;
        return true;
    }

    bool ReadCode(Token& token, std::string& error)
    {
        m_position += 2;
        const size_t start = m_position;
        // The block ends at the first two adjacent closing braces, whatever their nesting in the
        // GLSL, so a source has to keep its own closing braces apart. Newlines are counted on the
        // way to keep the lines of later tokens right.
        while (m_position + 1 < m_size && !(m_text[m_position] == '}' && m_text[m_position + 1] == '}'))
        {
            if (m_text[m_position] == '\n')
                ++m_line;
            ++m_position;
        }
        // With fewer than two characters left, no closing pair was found.
        if (m_position + 1 >= m_size)
        {
            error = "unclosed code block";
            return false;
        }
        token.kind = TokenKind::Code;
        token.text.assign(m_text + start, m_position - start);
        m_position += 2;
        return true;
    }

    void SkipSpaceAndComments()
    {
        while (m_position < m_size)
        {
            const char c = m_text[m_position];
            if (c == '\n')
                ++m_line;
            // Zero bytes pass as space, so a buffer whose size includes its terminating zero still
            // ends in a plain End.
            if (std::isspace(static_cast<unsigned char>(c)) || c == 0)
            {
                ++m_position;
                continue;
            }
            // A slash that opens no comment is left in place, and Next returns it as punctuation.
            if (c != '/' || m_position + 1 >= m_size)
                return;
            const char second = m_text[m_position + 1];
            if (second == '/')
            {
                // Stops on the newline without consuming it; the outer loop then counts it once.
                while (m_position < m_size && m_text[m_position] != '\n')
                    ++m_position;
                continue;
            }
            if (second != '*')
                return;
            m_position += 2;
            while (m_position + 1 < m_size && !(m_text[m_position] == '*' && m_text[m_position + 1] == '/'))
            {
                if (m_text[m_position] == '\n')
                    ++m_line;
                ++m_position;
            }
            if (m_position + 1 >= m_size)
            {
                // This method returns nothing, so the flag carries the failure to Next.
                m_failed = true;
                m_position = m_size;
                return;
            }
            m_position += 2;
        }
    }

    const char* m_text;
    size_t m_size;
    size_t m_position = 0;
    int m_line = 1;
    bool m_failed = false;
};

// The class, type and sizes of a type name; false for an unknown one.
bool DescribeType(const std::string& type, EffectParameterDesc& desc)
{
    struct Known
    {
        const char* name;
        EffectClass parameterClass;
        EffectType type;
        uint32_t rows;
        uint32_t columns;
    };
    // Matrix names give the rows first: float4x3 has 4 rows of 3 columns. A linear search does for
    // so short a table.
    static const Known kTypes[] = {
        {"float", EffectClass::Scalar, EffectType::Float, 1, 1},
        {"float2", EffectClass::Vector, EffectType::Float, 1, 2},
        {"float3", EffectClass::Vector, EffectType::Float, 1, 3},
        {"float4", EffectClass::Vector, EffectType::Float, 1, 4},
        {"float4x2", EffectClass::MatrixRows, EffectType::Float, 4, 2},
        {"float4x3", EffectClass::MatrixRows, EffectType::Float, 4, 3},
        {"float4x4", EffectClass::MatrixRows, EffectType::Float, 4, 4},
        {"int", EffectClass::Scalar, EffectType::Int, 1, 1},
        {"int4", EffectClass::Vector, EffectType::Int, 1, 4},
        {"bool", EffectClass::Scalar, EffectType::Boolean, 1, 1},
        {"string", EffectClass::Object, EffectType::String, 1, 1},
    };
    for (const Known& known : kTypes)
    {
        if (type != known.name)
            continue;
        desc.parameterClass = known.parameterClass;
        desc.type = known.type;
        desc.rows = known.rows;
        desc.columns = known.columns;
        // Each component takes 4 bytes, bool included, so float4x3 gives 4 * 4 * 3 = 48. A string
        // has no fixed size; its value goes into text, not into initial.
        desc.bytes = known.type == EffectType::String ? 0 : 4 * known.rows * known.columns;
        return true;
    }
    return false;
}

// A recursive reader whose methods return false at the first failure, with the reason already
// stored by Error. It holds the defines and the description by reference, so both must outlive it.
// After a failure the description still has what was read until then.
class SourceReader
{
public:
    SourceReader(const char* text, size_t size, const std::vector<EffectDefine>& defines, EffectDesc& desc)
        : m_tokenizer(text, size), m_defines(defines), m_desc(desc)
    {
    }

    bool Read(std::string& messages)
    {
        if (!Advance())
            return Fail(messages);
        // Each reader starts on its keyword and returns with m_token behind the declaration, so
        // the loop itself never advances.
        while (m_token.kind != TokenKind::End)
        {
            bool read = false;
            if (IsWord("parameter"))
                read = ReadParameter();
            else if (IsWord("texture"))
                read = ReadTexture();
            else if (IsWord("technique"))
                read = ReadTechnique();
            else
                read = Error("expected parameter, texture or technique");
            if (!read)
                return Fail(messages);
        }
        // Has to wait for the end of the text, because a technique may stand before parameters
        // that its sources name.
        for (EffectTechniqueDesc& technique : m_desc.techniques)
            technique.usedParameters = EffectSource::FindUsedParameters(m_desc, technique);
        return true;
    }

private:
    bool Fail(std::string& messages)
    {
        // Appended, so whatever the caller already had in messages stays.
        messages += "line " + std::to_string(m_errorLine) + ": " + m_error + "\n";
        return false;
    }

    // Keeps the first error only, and returns false so that callers can return the call itself.
    // The line is that of the current token, which can lie behind the cause: a name declared twice
    // is noticed after the token following it has been read.
    bool Error(const std::string& text)
    {
        if (m_error.empty())
        {
            m_error = text;
            m_errorLine = m_token.line;
        }
        return false;
    }

    bool Advance()
    {
        std::string error;
        const int line = m_token.line;
        if (m_tokenizer.Next(m_token, error))
            return true;
        m_token.line = line;
        return Error(error);
    }

    bool IsWord(const char* word) const
    {
        return m_token.kind == TokenKind::Identifier && m_token.text == word;
    }
    bool IsPunctuation(char c) const
    {
        // The kind is compared as well, since a string that holds just a brace has the same text
        // as the brace itself.
        return m_token.kind == TokenKind::Punctuation && m_token.text.size() == 1 && m_token.text[0] == c;
    }

    // Also fails when the character is right but the token behind it cannot be read, because it
    // steps on at once.
    bool Expect(char c)
    {
        if (!IsPunctuation(c))
            return Error(std::string("expected '") + c + "'");
        return Advance();
    }

    bool TakeIdentifier(std::string& out)
    {
        if (m_token.kind != TokenKind::Identifier)
            return Error("expected a name");
        out = m_token.text;
        return Advance();
    }

    bool TakeNumber(double& out)
    {
        if (m_token.kind != TokenKind::Number)
            return Error("expected a number");
        char* end = nullptr;
        out = std::strtod(m_token.text.c_str(), &end);
        // The whole token has to be used up: 1.0f stops at the f and is refused, and so is a lone
        // sign, from which nothing is converted.
        if (!end || *end != 0)
            return Error("bad number '" + m_token.text + "'");
        return Advance();
    }

    bool TakeBool(bool& out)
    {
        // The two spellings are interchangeable wherever a switch is read, in annotations and
        // initial values as well as in pass states.
        if (IsWord("true") || IsWord("on"))
            out = true;
        else if (IsWord("false") || IsWord("off"))
            out = false;
        else
            return Error("expected true or false");
        return Advance();
    }

    bool FindParameter(const std::string& name) const
    {
        for (const EffectParameterDesc& parameter : m_desc.parameters)
            if (parameter.name == name)
                return true;
        return false;
    }

    // "< type name = value; ... >"
    bool ReadAnnotations(std::vector<EffectAnnotation>& annotations)
    {
        // Annotations are optional: without the opening bracket nothing is consumed and the list
        // is left alone.
        if (!IsPunctuation('<'))
            return true;
        if (!Advance())
            return false;
        // The end of the text cannot trap this loop, because TakeIdentifier refuses an End token.
        while (!IsPunctuation('>'))
        {
            EffectAnnotation annotation;
            std::string type;
            if (!TakeIdentifier(type) || !TakeIdentifier(annotation.name) || !Expect('='))
                return false;
            if (type == "string")
            {
                if (m_token.kind != TokenKind::String)
                    return Error("expected a string");
                annotation.type = EffectType::String;
                annotation.text = m_token.text;
                if (!Advance())
                    return false;
            }
            else if (type == "bool")
            {
                bool value = false;
                if (!TakeBool(value))
                    return false;
                annotation.type = EffectType::Boolean;
                annotation.intValue = value ? 1 : 0;
            }
            else if (type == "int" || type == "float")
            {
                double value = 0;
                if (!TakeNumber(value))
                    return false;
                annotation.type = type == "int" ? EffectType::Int : EffectType::Float;
                // Both fields are filled for either type: 2.5 gives an intValue of 2 and a
                // floatValue of 2.5.
                annotation.intValue = int32_t(value);
                annotation.floatValue = float(value);
            }
            else
                return Error("unknown annotation type '" + type + "'");
            annotations.push_back(std::move(annotation));
            if (!Expect(';'))
                return false;
        }
        return Advance();
    }

    // The value after "=": numbers separated by commas, true/false, or a string.
    bool ReadInitial(EffectParameterDesc& desc)
    {
        if (desc.type == EffectType::String)
        {
            if (m_token.kind != TokenKind::String)
                return Error("expected a string");
            desc.text = m_token.text;
            return Advance();
        }
        // An element count of 0 marks a parameter that is no array and counts as one here: float3
        // has room for 12 bytes, an array of two for 24.
        const uint32_t total = desc.bytes * (desc.elements == 0 ? 1 : desc.elements);
        while (true)
        {
            uint32_t word = 0;
            if (desc.type == EffectType::Boolean)
            {
                bool value = false;
                if (!TakeBool(value))
                    return false;
                word = value ? 1 : 0;
            }
            else
            {
                double value = 0;
                if (!TakeNumber(value))
                    return false;
                // The step through int32_t keeps the bits of a negative value: -1 becomes
                // 0xFFFFFFFF.
                if (desc.type == EffectType::Int)
                    word = uint32_t(int32_t(value));
                else
                {
                    const float single = float(value);
                    // Copies the bit pattern of the float; a cast would convert its value instead.
                    std::memcpy(&word, &single, 4);
                }
            }
            // Only an excess is refused. With fewer values than components, initial simply ends
            // early, so its size can be less than the full size of the parameter.
            if (desc.initial.size() + 4 > total)
                return Error("too many values for '" + desc.name + "'");
            // Shifting puts the lowest byte first on any host: the float 1 is 0x3F800000 and is
            // stored as 00 00 80 3F.
            for (int i = 0; i < 4; ++i)
                desc.initial.push_back(uint8_t(word >> (8 * i)));
            if (!IsPunctuation(','))
                return true;
            if (!Advance())
                return false;
        }
    }

    // Serves parameters and textures alike, which therefore share one set of names. The order is
    // fixed: name, element count, semantic.
    bool ReadName(EffectParameterDesc& desc)
    {
        if (!TakeIdentifier(desc.name))
            return false;
        if (FindParameter(desc.name))
            return Error("parameter '" + desc.name + "' declared twice");
        if (IsPunctuation('['))
        {
            double count = 0;
            if (!Advance() || !TakeNumber(count))
                return false;
            // The last comparison refuses fractions: 2.5 becomes 2 and no longer matches. A count
            // of 0 is refused because that value means no array, while a count of 1 makes an array
            // of one element.
            if (count < 1 || count > kMaxEffectParameterElements || count != double(uint32_t(count)))
                return Error("bad element count");
            desc.elements = uint32_t(count);
            if (!Expect(']'))
                return false;
        }
        if (!IsPunctuation(':'))
            return true;
        return Advance() && TakeIdentifier(desc.semantic);
    }

    bool ReadParameter()
    {
        EffectParameterDesc desc;
        std::string type;
        if (!Advance() || !TakeIdentifier(type))
            return false;
        if (!DescribeType(type, desc))
            return Error("unknown type '" + type + "'");
        if (!ReadName(desc) || !ReadAnnotations(desc.annotations))
            return false;
        // Tested before the value is read, since ReadInitial takes a single string and does not
        // look at the element count.
        if (desc.type == EffectType::String && desc.elements != 0)
            return Error("string arrays are not supported");
        if (IsPunctuation('='))
            if (!Advance() || !ReadInitial(desc))
                return false;
        // The parameter is stored before its semicolon is checked. If that is missing, the failure
        // still ends in Parse clearing the whole description.
        m_desc.parameters.push_back(std::move(desc));
        return Expect(';');
    }

    bool ReadSamplerState(EffectSamplerDesc& sampler)
    {
        std::string state;
        std::string value;
        if (!TakeIdentifier(state) || !Expect('=') || !TakeIdentifier(value))
            return false;
        // A filter with some other value matches no branch here and ends in the last error, which
        // prints both the state and its value.
        if (state == "filter" && (value == "point" || value == "linear"))
            sampler.filter = value == "point" ? EffectFilter::Point : EffectFilter::Linear;
        else if (state == "address" || state == "addressu" || state == "addressv")
        {
            EffectAddress address = EffectAddress::Wrap;
            if (value == "clamp")
                address = EffectAddress::Clamp;
            else if (value == "mirror")
                address = EffectAddress::Mirror;
            else if (value != "wrap")
                return Error("unknown address '" + value + "'");
            // The two tests let the plain address state set both directions, while addressu and
            // addressv each set their own.
            if (state != "addressv")
                sampler.addressU = address;
            if (state != "addressu")
                sampler.addressV = address;
        }
        else
            return Error("unknown sampler state '" + state + " = " + value + "'");
        return Expect(';');
    }

    bool ReadTexture()
    {
        EffectParameterDesc desc;
        // A texture has no type name to look up, so the fields that DescribeType would set are
        // filled by hand; rows and columns keep their defaults.
        desc.parameterClass = EffectClass::Object;
        desc.type = EffectType::Texture;
        desc.bytes = 4;
        if (!Advance() || !ReadName(desc) || !ReadAnnotations(desc.annotations))
            return false;
        if (desc.elements != 0)
            return Error("texture arrays are not supported");
        // The sampler block may be left out, and the sampler then keeps its default states.
        if (IsPunctuation('{'))
        {
            if (!Advance())
                return false;
            while (!IsPunctuation('}'))
            {
                // Caught here to give a clearer message than the missing name that
                // ReadSamplerState would report.
                if (m_token.kind == TokenKind::End)
                    return Error("unclosed sampler states");
                if (!ReadSamplerState(desc.sampler))
                    return false;
            }
            if (!Advance())
                return false;
        }
        m_desc.parameters.push_back(std::move(desc));
        return Expect(';');
    }

    bool ReadPassState(EffectPassDesc& pass)
    {
        std::string state;
        std::string value;
        if (!TakeIdentifier(state) || !Expect('='))
            return false;
        // The reference value is a number and the cull mode a word of its own, so these two are
        // read apart from the switches below.
        if (state == "alpharef")
        {
            double reference = 0;
            if (!TakeNumber(reference))
                return false;
            pass.alphaReference = float(reference);
            return Expect(';');
        }
        if (state == "cull")
        {
            if (!TakeIdentifier(value))
                return false;
            if (value == "none")
                pass.cull = EffectCull::Off;
            else if (value == "cw")
                pass.cull = EffectCull::Clockwise;
            else if (value == "ccw")
                pass.cull = EffectCull::CounterClockwise;
            else
                return Error("unknown cull '" + value + "'");
            return Expect(';');
        }
        // What remains are on/off switches: the name picks the field, and one shared line at the
        // end reads the value into it.
        bool* flag = nullptr;
        if (state == "depth")
            flag = &pass.depthTest;
        else if (state == "depthwrite")
            flag = &pass.depthWrite;
        else if (state == "blend")
            flag = &pass.blend;
        else if (state == "alphatest")
            flag = &pass.alphaTest;
        else
            return Error("unknown pass state '" + state + "'");
        return TakeBool(*flag) && Expect(';');
    }

    bool ReadSource(std::string& source)
    {
        if (!Advance())
            return false;
        if (m_token.kind != TokenKind::Code)
            return Error("expected a {{ }} code block");
        // A source that is still empty counts as not yet given, so no separate flag is kept.
        if (!source.empty())
            return Error("source given twice");
        // From here on the stored source already contains the define lines, and the search for
        // used parameters sees them too.
        source = EffectSource::ApplyDefines(m_token.text, m_defines);
        return Advance();
    }

    bool ReadPass(EffectTechniqueDesc& technique)
    {
        EffectPassDesc pass;
        if (!Advance() || !TakeIdentifier(pass.name) || !ReadAnnotations(pass.annotations) || !Expect('{'))
            return false;
        while (!IsPunctuation('}'))
        {
            bool read = false;
            // Comes first so that a missing brace is reported with the name of the pass;
            // ReadPassState would only ask for a name.
            if (m_token.kind == TokenKind::End)
                read = Error("unclosed pass '" + pass.name + "'");
            else if (IsWord("vertex"))
                read = ReadSource(pass.vertexSource);
            else if (IsWord("fragment"))
                read = ReadSource(pass.fragmentSource);
            else
                read = ReadPassState(pass);
            if (!read)
                return false;
        }
        // There is no default for either stage. The check waits for the closing brace because the
        // two blocks may come in any order, with states between them.
        if (pass.vertexSource.empty() || pass.fragmentSource.empty())
            return Error("pass '" + pass.name + "' needs a vertex and a fragment source");
        technique.passes.push_back(std::move(pass));
        return Advance();
    }

    bool ReadTechnique()
    {
        EffectTechniqueDesc technique;
        if (!Advance() || !TakeIdentifier(technique.name) || !Expect('{'))
            return false;
        while (!IsPunctuation('}'))
        {
            // The end of the text lands here as well, so an unclosed technique cannot loop. A
            // technique without a pass is accepted.
            if (!IsWord("pass"))
                return Error("expected pass");
            if (!ReadPass(technique))
                return false;
        }
        m_desc.techniques.push_back(std::move(technique));
        return Advance();
    }

    Tokenizer m_tokenizer;
    const std::vector<EffectDefine>& m_defines;
    EffectDesc& m_desc;
    // The token to be consumed next, not the last one consumed.
    Token m_token;
    std::string m_error;
    int m_errorLine = 0;
};

// Scans the characters without knowing GLSL, so words in comments, in preprocessor lines and after
// a dot are collected too. A parameter that a source merely mentions therefore counts as used.
void CollectIdentifiers(const std::string& source, std::set<std::string>& identifiers)
{
    size_t i = 0;
    while (i < source.size())
    {
        if (!IsIdentifierStart(source[i]))
        {
            // A number's letters (1e5, 0x1F) are not names.
            const bool digit = std::isdigit(static_cast<unsigned char>(source[i])) != 0;
            ++i;
            while (digit && i < source.size() && IsIdentifierChar(source[i]))
                ++i;
            continue;
        }
        const size_t start = i;
        while (i < source.size() && IsIdentifierChar(source[i]))
            ++i;
        identifiers.insert(source.substr(start, i - start));
    }
}
} // namespace

bool EffectSource::Parse(const char* text, size_t size, const std::vector<EffectDefine>& defines,
                         EffectDesc& desc, std::string& messages)
{
    // Cleared before the reader starts, because it appends to the lists of desc in place and
    // checks new names against them.
    desc = EffectDesc();
    SourceReader reader(text, size, defines, desc);
    if (reader.Read(messages))
        return true;
    desc = EffectDesc();
    return false;
}

std::string EffectSource::ApplyDefines(const std::string& source, const std::vector<EffectDefine>& defines)
{
    if (defines.empty())
        return source;
    std::string lines;
    for (const EffectDefine& define : defines)
        lines += "#define " + define.name + " " + define.value + "\n";
    // GLSL lets only comments and white space stand before the version line, so the defines cannot
    // simply go in front.
    const size_t version = source.find("#version");
    if (version == std::string::npos)
        return lines + source;
    const size_t end = source.find('\n', version);
    // The version line is the last one and lacks its newline, which is added so that the first
    // define gets a line of its own.
    if (end == std::string::npos)
        return source + "\n" + lines;
    // The split falls behind the newline, so the version line stays whole. Lines below it move
    // down by the number of lines inserted, which shifts the line numbers a GLSL compiler reports.
    return source.substr(0, end + 1) + lines + source.substr(end + 1);
}

std::vector<std::string> EffectSource::FindUsedParameters(const EffectDesc& desc,
                                                          const EffectTechniqueDesc& technique)
{
    // One set for all passes and both stages, so a parameter named in several of them is still
    // listed once.
    std::set<std::string> identifiers;
    for (const EffectPassDesc& pass : technique.passes)
    {
        CollectIdentifiers(pass.vertexSource, identifiers);
        CollectIdentifiers(pass.fragmentSource, identifiers);
    }
    std::vector<std::string> used;
    // Walking the parameters and not the set returns the names in order of declaration.
    for (const EffectParameterDesc& parameter : desc.parameters)
        if (identifiers.count(parameter.name) != 0)
            used.push_back(parameter.name);
    return used;
}
} // namespace Platform::Gpu
