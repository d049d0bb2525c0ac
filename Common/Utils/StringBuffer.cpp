// Helpers over the engine's fixed character buffers.
#include "Common/Utils/StringBuffer.h"

#include <cstring>

namespace Common
{
// Copies, searches, joins and cuts C strings held in fixed buffers. CopyBounded does the cutting
// and terminating for the joining and whole-copy helpers. Joining and cutting go through a scratch
// buffer, so their input may lie in the buffer they write.
bool CopyBounded(char* out, size_t capacity, const char* text)
{
    if (!out || capacity == 0)
        return false;
    const char* source = text ? text : "";
    const size_t length = std::strlen(source);
    // One byte is kept for the terminator: with capacity 4, a text of 6 characters copies 3 and
    // the result is false.
    const size_t copied = length < capacity ? length : capacity - 1;
    std::memcpy(out, source, copied);
    out[copied] = '\0';
    return copied == length;
}

int FindLastChar(const char* text, char character)
{
    if (!text)
        return -1;
    const char* found = std::strrchr(text, character);
    // strrchr finds the terminator when asked for '\0', so that search is turned into -1 here.
    return found && character != '\0' ? int(found - text) : -1;
}

int FindChar(const char* text, int start, char character)
{
    if (!text || start < 0)
        return kNpos;
    const int length = int(std::strlen(text));
    for (int i = start; i < length; ++i)
        if (text[i] == character)
            return i;
    return kNpos;
}

void ConcatToBuffer(char (&out)[kStringBufferSize], const char* a, const char* b)
{
    // Build in a scratch buffer: a or b may be out itself.
    char joined[kStringBufferSize];
    CopyBounded(joined, b);
    const size_t used = std::strlen(joined);
    // At most 1023 characters are used by now, so there is always room left for a terminator.
    CopyBounded(joined + used, kStringBufferSize - used, a);
    std::memcpy(out, joined, kStringBufferSize);
}

void StrCopy1024(char (&out)[kStringBufferSize], const char* text)
{
    // memcpy must not be given overlapping ranges, so a self-copy stops here.
    if (text == out)
        return;
    CopyBounded(out, text);
}

void ClearString(char (&out)[kStringBufferSize])
{
    out[0] = '\0';
}

void CopySubstring(const char* text, char (&out)[kStringBufferSize], int first, int last)
{
    const int length = text ? int(std::strlen(text)) : 0;
    if (first < 0)
        first = 0;
    if (last < 0 || last > length)
        last = length;
    // A null text has length 0 and ends here too, before text + first is formed.
    if (first >= last)
    {
        out[0] = '\0';
        return;
    }
    char part[kStringBufferSize];
    const int count = last - first < int(kStringBufferSize) ? last - first : int(kStringBufferSize) - 1;
    std::memcpy(part, text + first, size_t(count));
    part[count] = '\0';
    std::memcpy(out, part, size_t(count) + 1);
}

void CopyName32(char (&out)[32], const char* name)
{
    // CopyBounded leaves the bytes after the terminator as they were, so they are zeroed first.
    std::memset(out, 0, sizeof(out));
    CopyBounded(out, name);
}
} // namespace Common
