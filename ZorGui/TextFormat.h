// TextFormat: the one formatter of localized texts. Texts are data: a conversion takes the next
// argument read as its own type (%s as a text, %d %i %u %x as an integer, %f as a number), with
// the flags "-+ 0#", a width and a precision; "%%" is a percent sign; any other sequence, and a
// conversion left without an argument, is written as it stands. Nothing is ever read past the
// arguments given, and the result always ends inside the buffer.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace ZorGui
{
class TextFormat
{
public:
    // One value handed to a text.
    class Argument
    {
    public:
        Argument(int32_t value) : m_kind(Integer), m_iValue(value) {}
        Argument(uint32_t value) : m_kind(Integer), m_iValue(value) {}
        Argument(int64_t value) : m_kind(Integer), m_iValue(value) {}
        Argument(double value) : m_kind(Number), m_fValue(value) {}
        Argument(const char* value) : m_kind(Text), m_pszValue(value) {}

        // The value as each conversion reads it: a text reads 0 as a number, a number is
        // written in decimals as a text.
        int64_t AsInteger() const;
        double AsNumber() const;
        std::string AsText() const;

    private:
        enum Kind
        {
            Integer,
            Number,
            Text
        };
        Kind m_kind;
        int64_t m_iValue = 0;
        double m_fValue = 0.0;
        const char* m_pszValue = nullptr;
    };

    // Formats into a buffer of size characters, the terminator included (nothing for size 0);
    // the length written without the terminator.
    static size_t Format(char* buffer, size_t size, const char* format, std::initializer_list<Argument> args);
    // The same with the arguments of a C argument list, each read by its conversion's type
    // (%s a text, %d %i an int, %u %x an unsigned int, "l" and "ll" their long forms, %f a
    // double). The list must hold an argument for every conversion of the format.
    static size_t FormatV(char* buffer, size_t size, const char* format, va_list args);
    // The whole result, uncut.
    static std::string Format(const char* format, std::initializer_list<Argument> args);
    static std::string Format(const char* format, const Argument* args, size_t count);
};
} // namespace ZorGui
