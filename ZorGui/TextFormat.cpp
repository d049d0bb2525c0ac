// TextFormat: conversions, flags, width and precision of localized texts, without any C
// formatter.
#include "ZorGui/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace ZorGui
{
namespace
{
// Texts are data: a width or precision beyond these is cut to them.
constexpr size_t kMaxWidth = 1024;
constexpr int kMaxPrecision = 100;
constexpr int kDefaultPrecision = 6;

struct Spec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    size_t width = 0;
    int precision = -1;
    char conversion = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits into a value cut to limit.
size_t ReadNumber(const char* format, size_t& i, size_t limit)
{
    size_t value = 0;
    while (IsDigit(format[i]))
    {
        value = std::min(limit, value * 10 + size_t(format[i] - '0'));
        ++i;
    }
    return value;
}

// Reads the sequence after a '%' at i; false when it is not a conversion of texts.
bool ReadSpec(const char* format, size_t& i, Spec& spec)
{
    for (;; ++i)
    {
        const char c = format[i];
        if (c == '-')
            spec.left = true;
        else if (c == '+')
            spec.plus = true;
        else if (c == ' ')
            spec.space = true;
        else if (c == '0')
            spec.zero = true;
        else if (c == '#')
            spec.alternate = true;
        else
            break;
    }
    spec.width = ReadNumber(format, i, kMaxWidth);
    if (format[i] == '.')
    {
        ++i;
        spec.precision = int(ReadNumber(format, i, size_t(kMaxPrecision)));
    }
    while (format[i] == 'l' || format[i] == 'h')
        ++i;
    spec.conversion = format[i];
    return std::strchr("sdiuxf", spec.conversion) != nullptr && spec.conversion != 0;
}

// The digits of an unsigned value in base 10 or 16, at least precision of them.
std::string Digits(uint64_t value, int base, int precision)
{
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value, base).ptr;
    std::string text(digits, end);
    if (precision == 0 && value == 0)
        text.clear();
    if (precision > 0 && text.size() < size_t(precision))
        text.insert(0, size_t(precision) - text.size(), '0');
    return text;
}

std::string FixedNumber(double value, int precision)
{
    std::vector<char> digits(400 + size_t(precision));
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, precision);
    return result.ec == std::errc() ? std::string(digits.data(), result.ptr) : std::string();
}

// Sign or prefix, then the body, padded to the width.
void Pad(std::string& out, const Spec& spec, const std::string& prefix, const std::string& body,
         bool zeroPadding)
{
    const size_t length = prefix.size() + body.size();
    const size_t fill = spec.width > length ? spec.width - length : 0;
    if (spec.left)
    {
        out += prefix + body;
        out.append(fill, ' ');
        return;
    }
    if (zeroPadding)
    {
        out += prefix;
        out.append(fill, '0');
        out += body;
        return;
    }
    out.append(fill, ' ');
    out += prefix + body;
}

std::string SignOf(bool negative, const Spec& spec)
{
    return negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
}

void Convert(std::string& out, const Spec& spec, const TextFormat::Argument& argument)
{
    switch (spec.conversion)
    {
    case 's':
    {
        std::string text = argument.AsText();
        if (spec.precision >= 0 && text.size() > size_t(spec.precision))
            text.resize(size_t(spec.precision));
        Pad(out, spec, "", text, false);
        return;
    }
    case 'd':
    case 'i':
    {
        const int64_t value = int32_t(argument.AsInteger());
        const uint64_t magnitude = value < 0 ? uint64_t(-value) : uint64_t(value);
        Pad(out, spec, SignOf(value < 0, spec), Digits(magnitude, 10, spec.precision),
            spec.zero && spec.precision < 0);
        return;
    }
    case 'u':
    case 'x':
    {
        const uint32_t value = uint32_t(argument.AsInteger());
        const bool hex = spec.conversion == 'x';
        const std::string prefix = hex && spec.alternate && value != 0 ? "0x" : "";
        Pad(out, spec, prefix, Digits(value, hex ? 16 : 10, spec.precision), spec.zero && spec.precision < 0);
        return;
    }
    default:
    {
        const double value = argument.AsNumber();
        const bool negative = std::signbit(value);
        const std::string body =
            FixedNumber(negative ? -value : value, spec.precision < 0 ? kDefaultPrecision : spec.precision);
        Pad(out, spec, SignOf(negative, spec), body, spec.zero);
        return;
    }
    }
}
} // namespace

int64_t TextFormat::Argument::AsInteger() const
{
    if (m_kind == Integer)
        return m_iValue;
    if (m_kind == Number)
    {
        // Cut toward zero, within the 64-bit range.
        if (!(m_fValue == m_fValue))
            return 0;
        return int64_t(std::clamp(m_fValue, -9.2e18, 9.2e18));
    }
    return 0;
}

double TextFormat::Argument::AsNumber() const
{
    return m_kind == Integer ? double(m_iValue) : m_kind == Number ? m_fValue : 0.0;
}

std::string TextFormat::Argument::AsText() const
{
    if (m_kind == Text)
        return m_pszValue ? m_pszValue : "";
    if (m_kind == Integer)
    {
        const uint64_t magnitude = m_iValue < 0 ? 0 - uint64_t(m_iValue) : uint64_t(m_iValue);
        return (m_iValue < 0 ? "-" : "") + Digits(magnitude, 10, -1);
    }
    return FixedNumber(m_fValue, kDefaultPrecision);
}

std::string TextFormat::Format(const char* format, std::initializer_list<Argument> args)
{
    return Format(format, args.begin(), args.size());
}

std::string TextFormat::Format(const char* format, const Argument* args, size_t count)
{
    std::string out;
    if (!format)
        return out;
    const Argument* next = args;
    const Argument* const end = count ? args + count : args;
    for (size_t i = 0; format[i] != 0; ++i)
    {
        if (format[i] != '%')
        {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%')
        {
            out += '%';
            ++i;
            continue;
        }
        size_t close = i + 1;
        Spec spec;
        if (!ReadSpec(format, close, spec) || next == end)
        {
            // Written as it stands: the '%' here, the rest as plain text.
            out += '%';
            continue;
        }
        Convert(out, spec, *next++);
        i = close;
    }
    return out;
}

size_t TextFormat::Format(char* buffer, size_t size, const char* format, std::initializer_list<Argument> args)
{
    if (!buffer || size == 0)
        return 0;
    const std::string text = Format(format, args);
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return length;
}
} // namespace ZorGui
