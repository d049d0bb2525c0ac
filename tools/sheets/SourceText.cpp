// Parsing and writing the sheet tool's text form.
#include "tools/sheets/SourceText.h"

#include <cctype>
#include <cstdio>

namespace SheetTool
{
// Parses the tool's text form into trees of SourceValue and writes text in the same form. Next
// cuts the text into tokens, and ParseValue peeks at one to choose between a plain value,
// ParseRecord and ParseList, which call it again for their contents. ParseSheets reads a run of
// sheets, while ParseDocument reads one keyword with one value. All of them share the parser's
// position and line, which must move together for messages to name the right line. QuoteText
// produces the escapes that Next decodes.
SourceValue::SourceValue() = default;
SourceValue::SourceValue(const SourceValue&) = default;
SourceValue::SourceValue(SourceValue&&) noexcept = default;
SourceValue& SourceValue::operator=(const SourceValue&) = default;
SourceValue& SourceValue::operator=(SourceValue&&) noexcept = default;
SourceValue::~SourceValue() = default;

// A linear search in source order. Names are unique in parsed records because ParseRecord rejects
// repeats. The pointer refers into fields and is valid only while they are unchanged.
const SourceValue* SourceValue::Find(const std::string& field) const
{
    for (const auto& [name, value] : fields)
        if (name == field)
            return &value;
    return nullptr;
}

CSourceParser::CSourceParser(std::string text, std::string fileName)
    : m_text(std::move(text)), m_fileName(std::move(fileName))
{
}

// Keeps only the first error, so callers further out can fail in turn without replacing the
// message closest to the cause. It returns false so that a caller can report and leave in one
// statement.
bool CSourceParser::Fail(int line, const std::string& message)
{
    if (m_error.empty())
        m_error = m_fileName + ":" + std::to_string(line) + ": " + message;
    return false;
}

void CSourceParser::SkipSpace()
{
    while (m_position < m_text.size())
    {
        const char c = m_text[m_position];
        if (c == '#')
        {
            while (m_position < m_text.size() && m_text[m_position] != '\n')
                ++m_position;
            // The newline that ends a comment is left in place, so the next pass of the loop
            // counts it.
            continue;
        }
        // The cast is needed because isspace is undefined for negative values, which bytes above
        // 0x7F have where char is signed.
        if (!std::isspace(static_cast<unsigned char>(c)))
            return;
        if (c == '\n')
            ++m_line;
        ++m_position;
    }
}

// Reads one token and advances past it. Brackets come out as words and quoted texts as strings, so
// a quoted "{" is never taken for the start of a record.
bool CSourceParser::Next(SourceValue& token)
{
    SkipSpace();
    token = SourceValue();
    // Taken after the space is skipped, so it is the line the token starts on and not the one the
    // previous token ended on.
    token.line = m_line;
    if (m_position >= m_text.size())
        return Fail(m_line, "unexpected end of text");
    const char first = m_text[m_position];
    if (IsPunctuation(first))
    {
        token.text = std::string(1, first);
        ++m_position;
        return true;
    }
    if (first != '"')
    {
        const size_t start = m_position;
        // A word also ends at a bracket, a quote or a '#', so no space is needed before them. It
        // has at least one character, since SkipSpace and the tests above have excluded those that
        // would end it at once.
        while (m_position < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_position])) &&
               !IsPunctuation(m_text[m_position]) && m_text[m_position] != '"' && m_text[m_position] != '#')
            ++m_position;
        token.text = m_text.substr(start, m_position - start);
        return true;
    }
    token.kind = SourceValue::String;
    ++m_position;
    while (m_position < m_text.size() && m_text[m_position] != '"')
    {
        char c = m_text[m_position++];
        // A quoted text may run over several lines, and its raw newlines are kept and counted.
        if (c == '\n')
            ++m_line;
        if (c != '\\')
        {
            token.text += c;
            continue;
        }
        // A backslash as the very last character leaves the loop and is reported below as a
        // missing closing quote.
        if (m_position >= m_text.size())
            break;
        const char escaped = m_text[m_position++];
        if (escaped == 'n')
            token.text += '\n';
        else if (escaped == 't')
            token.text += '\t';
        else if (escaped == 'x' && m_position + 2 <= m_text.size() &&
                 std::isxdigit(static_cast<unsigned char>(m_text[m_position])) &&
                 std::isxdigit(static_cast<unsigned char>(m_text[m_position + 1])))
        {
            token.text += static_cast<char>(std::stoi(m_text.substr(m_position, 2), nullptr, 16));
            m_position += 2;
        }
        else if (escaped == '\\' || escaped == '"')
            token.text += escaped;
        else
            return Fail(m_line, std::string("unknown escape \\") + escaped);
    }
    if (m_position >= m_text.size())
        return Fail(token.line, "text without its closing quote");
    ++m_position;
    return true;
}

// Restores position and line, but an error recorded by Next stays, so a failed look ahead fails
// the parse as a whole.
bool CSourceParser::Peek(SourceValue& token)
{
    const size_t position = m_position;
    const int line = m_line;
    const bool ok = Next(token);
    m_position = position;
    m_line = line;
    return ok;
}

bool CSourceParser::ParseValue(SourceValue& value)
{
    SourceValue token;
    if (!Peek(token))
        return false;
    // Brackets are only peeked at, because ParseRecord and ParseList consume their own opening
    // one.
    if (token.kind == SourceValue::Word && token.text == "{")
        return ParseRecord(value);
    if (token.kind == SourceValue::Word && token.text == "[")
        return ParseList(value);
    // Reached when a field name is followed directly by a closing bracket, as in "{ a }".
    if (token.kind == SourceValue::Word && (token.text == "}" || token.text == "]"))
        return Fail(token.line, "a value is missing before '" + token.text + "'");
    return Next(value);
}

bool CSourceParser::ParseRecord(SourceValue& value)
{
    SourceValue open;
    // Callers have already seen the '{' with Peek, so the result needs no check.
    Next(open);
    value = SourceValue();
    value.kind = SourceValue::Record;
    value.line = open.line;
    for (;;)
    {
        SourceValue name;
        if (!Next(name))
            return Fail(open.line, "record without its closing '}'");
        if (name.IsWord("}"))
            return true;
        // The kind test comes first because a quoted name may be empty, while a word has a first
        // character to look at.
        if (name.kind != SourceValue::Word || IsPunctuation(name.text[0]))
            return Fail(name.line, "a field name is expected, not '" + name.text + "'");
        if (value.Find(name.text))
            return Fail(name.line, "field '" + name.text + "' is given twice");
        SourceValue field;
        if (!ParseValue(field))
            return false;
        value.fields.emplace_back(name.text, std::move(field));
    }
}

// Peeks before each item, since the first token belongs to the item and ParseValue must still find
// it. Items may be of mixed kinds; what a field accepts is checked when the record is written.
bool CSourceParser::ParseList(SourceValue& value)
{
    SourceValue open;
    Next(open);
    value = SourceValue();
    value.kind = SourceValue::List;
    value.line = open.line;
    for (;;)
    {
        SourceValue token;
        if (!Peek(token))
            return Fail(open.line, "list without its closing ']'");
        if (token.IsWord("]"))
        {
            Next(token);
            return true;
        }
        SourceValue item;
        if (!ParseValue(item))
            return false;
        value.items.push_back(std::move(item));
    }
}

// Appends to sheets, so those parsed before an error stay in the vector.
bool CSourceParser::ParseSheets(std::vector<SourceSheet>& sheets)
{
    for (;;)
    {
        // Skipping space and comments first lets the text end cleanly between sheets, where Next
        // would report an unexpected end.
        SkipSpace();
        if (m_position >= m_text.size())
            return true;
        SourceValue keyword;
        SourceValue name;
        SourceValue className;
        Next(keyword);
        if (!keyword.IsWord("sheet"))
            return Fail(keyword.line, "'sheet' is expected, not '" + keyword.text + "'");
        if (!Next(name) || name.kind != SourceValue::String || name.text.empty())
            return Fail(keyword.line, "a sheet name in quotes is expected");
        if (!Next(className) || className.kind != SourceValue::Word)
            return Fail(keyword.line, "a sheet class is expected");
        SourceSheet sheet;
        sheet.name = name.text;
        sheet.className = className.text;
        sheet.where = m_fileName + ":" + std::to_string(keyword.line);
        SourceValue token;
        if (!Peek(token) || !token.IsWord("{"))
            return Fail(keyword.line, "the sheet's record in { } is expected");
        if (!ParseRecord(sheet.record))
            return false;
        sheets.push_back(std::move(sheet));
    }
}

bool CSourceParser::ParseDocument(const char* keyword, SourceValue& value)
{
    SourceValue first;
    if (!Next(first) || !first.IsWord(keyword))
        return Fail(first.line, std::string("'") + keyword + "' is expected");
    if (!ParseValue(value))
        return false;
    // Only space and comments may follow the value.
    SkipSpace();
    if (m_position < m_text.size())
        return Fail(m_line, "text after the end");
    return true;
}

// The result never holds a raw newline, which DumpBody relies on when it splits its text into
// lines.
std::string QuoteText(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        // As a signed char, a byte above 0x7F would be negative and pass the test for control
        // characters. Unsigned, it is copied unchanged, so UTF-8 text stays readable.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
            quoted += '\\';
            quoted += c;
        }
        else if (c == '\n')
            quoted += "\\n";
        else if (c == '\t')
            quoted += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
        {
            // An escape such as \x01 needs 4 characters and the terminator, which fits in 8.
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
            quoted += escaped;
        }
        else
            quoted += c;
    }
    return quoted + "\"";
}

// Indents by 4 spaces per depth, so depth 2 gives 8. The closing newline is always added, and
// DumpBody needs it to find the last line.
void CTextOut::Line(const std::string& text)
{
    m_text.append(static_cast<size_t>(m_depth) * 4, ' ');
    m_text += text;
    m_text += '\n';
}
} // namespace SheetTool
