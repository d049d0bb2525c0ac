// TextFormat: conversions, flags, width and precision of localized texts, without any C
// formatter.
#include "ZorGui/TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace ZorGui
{
namespace
{
// Texts are data: a width or precision beyond these is cut to them.
constexpr size_t kMaxWidth = 1024;
// This limit also bounds the buffer FixedNumber allocates, since the precision comes from the text
// itself.
constexpr int kMaxPrecision = 100;
constexpr int kDefaultPrecision = 6;

// One parsed conversion, filled by ReadSpec and read by FetchArgument and Convert. For "%-8.3f" it
// holds left, width 8, precision 3 and conversion 'f'.
struct Spec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    size_t width = 0;
    // -1 means no precision was written, which differs from 0: "%f" gives six decimals, "%.0f"
    // none.
    int precision = -1;
    // The 'l' length letters read ("%ld" 1, "%lld" 2).
    int longs = 0;
    char conversion = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits into a value cut to limit.
size_t ReadNumber(const char* format, size_t& i, size_t limit)
{
    // The cut is made at each digit, so the value cannot overflow however many digits the text
    // holds, and i still moves past all of them.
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
    // Flags may come in any order and may repeat. A '0' counts as a flag only before the width
    // begins: "%08d" is the zero flag and width 8, while "%10d" is width 10.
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
        // A '.' without digits after it gives precision 0.
        spec.precision = int(ReadNumber(format, i, size_t(kMaxPrecision)));
    }
    // An 'h' is skipped without effect, so "%hd" still shows the full 32-bit value.
    for (; format[i] == 'l' || format[i] == 'h'; ++i)
        spec.longs += format[i] == 'l' ? 1 : 0;
    spec.conversion = format[i];
    // strchr also finds the terminating zero of its string, so a format that ends inside a
    // sequence, such as "50%", needs the second test to be refused. On success i stands on the
    // conversion letter.
    return std::strchr("sdiuxf", spec.conversion) != nullptr && spec.conversion != 0;
}

// The digits of an unsigned value in base 10 or 16, at least precision of them.
std::string Digits(uint64_t value, int base, int precision)
{
    // Large enough for 64 bits in the bases used: 20 digits in base 10, 16 in base 16.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value, base).ptr;
    std::string text(digits, end);
    // As in C, zero with an explicit precision of 0 has no digits; "%.0d" of 0 writes only sign
    // and padding.
    if (precision == 0 && value == 0)
        text.clear();
    if (precision > 0 && text.size() < size_t(precision))
        text.insert(0, size_t(precision) - text.size(), '0');
    return text;
}

std::string FixedNumber(double value, int precision)
{
    // The largest double has 309 digits before the point, so 400 places plus the precision hold
    // any fixed result.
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
    // Compared before subtracting, because the sizes are unsigned; a text longer than the width is
    // written whole.
    const size_t fill = spec.width > length ? spec.width - length : 0;
    // Tested before zero padding, so '-' wins over '0': zeros after a number would change its
    // value.
    if (spec.left)
    {
        out += prefix + body;
        out.append(fill, ' ');
        return;
    }
    if (zeroPadding)
    {
        // Zeros go between prefix and body: "%05d" of -42 gives "-0042", and "%#06x" of 255 gives
        // "0x00ff".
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
    // A minus comes before the '+' flag, and '+' before the space flag.
    return negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
}

void Convert(std::string& out, const Spec& spec, const TextFormat::Argument& argument)
{
    switch (spec.conversion)
    {
    case 's':
    {
        std::string text = argument.AsText();
        // For texts the precision is an upper limit counted in chars: "%.3s" of "hello" gives
        // "hel".
        if (spec.precision >= 0 && text.size() > size_t(spec.precision))
            text.resize(size_t(spec.precision));
        Pad(out, spec, "", text, false);
        return;
    }
    case 'd':
    case 'i':
    {
        // 32 bits unless a length letter asks for more.
        const int64_t whole = argument.AsInteger();
        // Without an 'l' only the low 32 bits count, even for a 64-bit argument: 4294967297 is
        // shown as 1.
        const int64_t value = spec.longs > 0 ? whole : int32_t(whole);
        // Negated as unsigned, since the smallest 64-bit value has no positive signed counterpart.
        const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
        // A given precision turns zero padding off: "%05.3d" of 7 gives two spaces and "007".
        Pad(out, spec, SignOf(value < 0, spec), Digits(magnitude, 10, spec.precision),
            spec.zero && spec.precision < 0);
        return;
    }
    case 'u':
    case 'x':
    {
        const uint64_t whole = uint64_t(argument.AsInteger());
        // Negative integers show as their unsigned bit pattern: "%u" of -1 gives 4294967295, "%x"
        // gives "ffffffff".
        const uint64_t value = spec.longs > 0 ? whole : uint32_t(whole);
        const bool hex = spec.conversion == 'x';
        // Zero gets no "0x", even with the '#' flag.
        const std::string prefix = hex && spec.alternate && value != 0 ? "0x" : "";
        Pad(out, spec, prefix, Digits(value, hex ? 16 : 10, spec.precision), spec.zero && spec.precision < 0);
        return;
    }
    // Only 'f' comes here, as ReadSpec accepts no other letter beyond the cases above.
    default:
    {
        const double value = argument.AsNumber();
        // The sign bit is read instead of comparing with zero, so -0.0 keeps its minus. The body
        // is then built from the value without sign, which lets Pad put zeros after the minus.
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
        // The bounds lie just inside the 64-bit range of about 9.223e18, because converting a
        // double outside it is undefined. NaN passes through clamp unchanged, hence the test
        // before it.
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
    // A null text reads as an empty one.
    if (m_kind == Text)
        return m_pszValue ? m_pszValue : "";
    if (m_kind == Integer)
    {
        const uint64_t magnitude = m_iValue < 0 ? 0 - uint64_t(m_iValue) : uint64_t(m_iValue);
        return (m_iValue < 0 ? "-" : "") + Digits(magnitude, 10, -1);
    }
    // A number under "%s" looks as under a plain "%f": 1.5 becomes "1.500000".
    return FixedNumber(m_fValue, kDefaultPrecision);
}

std::string TextFormat::Format(const char* format, std::initializer_list<Argument> args)
{
    return Format(format, args.begin(), args.size());
}

namespace
{
// The one walk over a format: next (spec) gives the argument of a conversion, or none when
// the conversion is to stay as written.
template <typename Next> std::string FormatWith(const char* format, Next next)
{
    std::string out;
    if (!format)
        return out;
    for (size_t i = 0; format[i] != 0; ++i)
    {
        if (format[i] != '%')
        {
            out += format[i];
            continue;
        }
        // Only a directly following '%' is the escape; "%5%" is no conversion and stays as
        // written.
        if (format[i + 1] == '%')
        {
            out += '%';
            ++i;
            continue;
        }
        // Parsing moves its own index, so when the sequence is refused the walk goes on right
        // after the '%' and copies the rest.
        size_t close = i + 1;
        Spec spec;
        const bool conversion = ReadSpec(format, close, spec);
        // next runs only for a recognised conversion, so an unknown sequence uses up no argument.
        const std::optional<TextFormat::Argument> argument =
            conversion ? next(spec) : std::optional<TextFormat::Argument>();
        if (!argument)
        {
            // Written as it stands: the '%' here, the rest as plain text.
            out += '%';
            continue;
        }
        Convert(out, spec, *argument);
        // close is on the conversion letter; the loop's own step moves past it.
        i = close;
    }
    return out;
}

size_t CopyToBuffer(char* buffer, size_t size, const std::string& text)
{
    // size must be at least 1, or the subtraction wraps; both callers return early for 0. The
    // length returned is that of the cut text: "hello" into 4 chars stores "hel" and returns 3.
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return length;
}

// The argument of a conversion read from the list by the conversion's own type.
TextFormat::Argument FetchArgument(const Spec& spec, va_list& args)
{
    switch (spec.conversion)
    {
    case 's':
        return TextFormat::Argument(va_arg(args, const char*));
    case 'd':
    case 'i':
        if (spec.longs >= 2)
            return TextFormat::Argument(int64_t(va_arg(args, long long)));
        if (spec.longs == 1)
            return TextFormat::Argument(int64_t(va_arg(args, long)));
        // char and short arguments arrive promoted to int, so this read serves them too.
        return TextFormat::Argument(int32_t(va_arg(args, int)));
    case 'u':
    case 'x':
        // Unsigned 64-bit values are stored as signed; Convert casts them back and shows the full
        // range.
        if (spec.longs >= 2)
            return TextFormat::Argument(int64_t(va_arg(args, unsigned long long)));
        if (spec.longs == 1)
            return TextFormat::Argument(int64_t(va_arg(args, unsigned long)));
        return TextFormat::Argument(uint32_t(va_arg(args, unsigned int)));
    default:
        return TextFormat::Argument(va_arg(args, double));
    }
}
} // namespace

std::string TextFormat::Format(const char* format, const Argument* args, size_t count)
{
    // Lives outside the lambda, so it counts across conversions. With the single argument 5,
    // "%d/%d" gives "5/%d".
    size_t used = 0;
    return FormatWith(format,
                      [&](const Spec&) -> std::optional<Argument>
                      {
                          if (!args || used >= count)
                              return std::nullopt;
                          return args[used++];
                      });
}

size_t TextFormat::FormatV(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0)
        return 0;
    // On some platforms va_list is an array type, and a parameter of it is really a pointer that
    // cannot bind to FetchArgument's reference. The local copy has the true type, and it leaves
    // the caller's list unread.
    va_list copy;
    va_copy(copy, args);
    const std::string text = FormatWith(
        format, [&copy](const Spec& spec) -> std::optional<Argument> { return FetchArgument(spec, copy); });
    va_end(copy);
    return CopyToBuffer(buffer, size, text);
}

size_t TextFormat::Format(char* buffer, size_t size, const char* format, std::initializer_list<Argument> args)
{
    if (!buffer || size == 0)
        return 0;
    return CopyToBuffer(buffer, size, Format(format, args));
}
} // namespace ZorGui
