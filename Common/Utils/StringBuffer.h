// Helpers over the engine's fixed character buffers: bounded copies, searches and cuts.
// Every helper writes at most its buffer's size and always terminates what it writes.
#pragma once

#include <cstddef>

namespace Common
{
// The engine's short strings are fixed 1024-character buffers.
constexpr size_t kStringBufferSize = 1024;
constexpr int kNpos = -1;

// Copies text into out (capacity bytes, terminator included); a longer text is cut.
// Returns false when the text was cut. A null text copies as empty.
bool CopyBounded(char* out, size_t capacity, const char* text);
template <size_t N> bool CopyBounded(char (&out)[N], const char* text)
{
    return CopyBounded(out, N, text);
}

// Index of the last occurrence of character in text, -1 when absent.
int FindLastChar(const char* text, char character);
// First index at or after start holding character, kNpos when absent (or start is past the end).
int FindChar(const char* text, int start, char character);
inline int FindChar(const char* text, char character)
{
    return FindChar(text, 0, character);
}
// out = b followed by a (cut at the buffer size).
void ConcatToBuffer(char (&out)[kStringBufferSize], const char* a, const char* b);
void StrCopy1024(char (&out)[kStringBufferSize], const char* text);
void ClearString(char (&out)[kStringBufferSize]);
// The characters of text from position first up to, not including, position last; last = -1
// copies to the end. Positions are clamped to the text.
void CopySubstring(const char* text, char (&out)[kStringBufferSize], int first, int last);
// Copies the name and fills the rest of the 32 bytes with zeros (a longer name is cut at 31).
void CopyName32(char (&out)[32], const char* name);
} // namespace Common
