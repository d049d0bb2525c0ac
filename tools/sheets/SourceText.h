// The readable text form of the sheet tool: words, quoted texts, lists in [ ] and records in
// { } of named values, with # comments. One parser serves sheet sources and database dumps.
//
//   sheet "GeneralConfig.config" Config {
//       BasePrecision 75
//       SpawnPoints 1.5
//       DiffuseSuffix "dxt5"
//       AvatarXP [ 0 100 300 ]
//       TeamColors [ { Name "Red" Red 255 Green 0 Blue 0 } none ]
//   }
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace SheetTool
{
struct SourceValue
{
    enum EKind
    {
        Word,
        String,
        List,
        Record,
    };
    // Declared here and defined where SourceValue is complete: the fields hold pairs of it.
    SourceValue();
    SourceValue(const SourceValue&);
    SourceValue(SourceValue&&) noexcept;
    SourceValue& operator=(const SourceValue&);
    SourceValue& operator=(SourceValue&&) noexcept;
    ~SourceValue();

    EKind kind = Word;
    std::string text;
    std::vector<SourceValue> items;
    std::vector<std::pair<std::string, SourceValue>> fields;
    int line = 0;

    bool IsWord(const char* word) const { return kind == Word && text == word; }
    const SourceValue* Find(const std::string& field) const;
};

struct SourceSheet
{
    std::string name;
    std::string className;
    SourceValue record;
    std::string where; // "file:line"
};

class CSourceParser
{
public:
    CSourceParser(std::string text, std::string fileName);

    // "sheet <name> <class> { ... }" entries up to the end.
    bool ParseSheets(std::vector<SourceSheet>& sheets);
    // "<keyword> <value>" as the whole text.
    bool ParseDocument(const char* keyword, SourceValue& value);
    const std::string& Error() const { return m_error; }

private:
    bool Next(SourceValue& token);
    bool Peek(SourceValue& token);
    bool ParseValue(SourceValue& value);
    bool ParseRecord(SourceValue& value);
    bool ParseList(SourceValue& value);
    bool Fail(int line, const std::string& message);
    void SkipSpace();
    bool IsPunctuation(char c) const { return c == '{' || c == '}' || c == '[' || c == ']'; }

    std::string m_text;
    std::string m_fileName;
    size_t m_position = 0;
    int m_line = 1;
    std::string m_error;
};

// A text in double quotes with \\, \", \n, \t and \xHH escapes.
std::string QuoteText(const std::string& text);

// Builds indented text, one value per line.
class CTextOut
{
public:
    void Line(const std::string& text);
    void Open(const std::string& text)
    {
        Line(text);
        ++m_depth;
    }
    void Close(const std::string& text)
    {
        --m_depth;
        Line(text);
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    int m_depth = 0;
};
} // namespace SheetTool
