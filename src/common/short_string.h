#pragma once
// ShortString: a length byte and up to N bytes of code page 437 text. The program keeps all its
// text in these, and the capacities are part of the behaviour: a value that is too long is cut,
// never rejected, and the page layouts depend on exactly where the cut falls.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quorveln {

inline constexpr int kMaxShortString = 255;

// A literal passed as text is written "..."sv: its length is then known where it is written,
// where one converted from a char pointer is measured at run time, at a cost in code at every
// call of the DOS build.
using namespace std::string_view_literals;

template <int N>
struct ShortString {
  static_assert(N >= 1 && N <= kMaxShortString, "capacity is 1 to 255");
  uint8_t length = 0;
  char bytes[N] = {};

  std::string_view view() const { return std::string_view(bytes, length); }
  static constexpr int capacity() { return N; }
};

/// Replaces the text with the first N bytes of `text`.
template <int N>
void Assign(ShortString<N>& s, std::string_view text) {
  size_t n = text.size() < static_cast<size_t>(N) ? text.size() : static_cast<size_t>(N);
  if (n > 0) std::memmove(s.bytes, text.data(), n);
  s.length = static_cast<uint8_t>(n);
}

/// Adds as much of `text` to the end as there is room for: a line built in place, cut where a
/// concatenation would cut it, without the code of a std::string.
void AppendCut(char* bytes, uint8_t& length, int capacity, std::string_view text);

/// Adds `count` copies of `c` (none if `count` is not positive), as many as there is room for.
void AppendRunCut(char* bytes, uint8_t& length, int capacity, int count, char c);

template <int N>
void Append(ShortString<N>& s, std::string_view text) {
  AppendCut(s.bytes, s.length, N, text);
}

template <int N>
void Append(ShortString<N>& s, char c) {
  AppendRunCut(s.bytes, s.length, N, 1, c);
}

template <int N>
void AppendRun(ShortString<N>& s, int count, char c) {
  AppendRunCut(s.bytes, s.length, N, count, c);
}

/// A line of a display file, built piece by piece and cut at 255 bytes like every line.
using TextLine = ShortString<kMaxShortString>;

template <int N>
ShortString<N> MakeShortString(std::string_view text) {
  ShortString<N> s;
  Assign(s, text);
  return s;
}

/// Joins the parts and keeps at most 255 bytes, like every concatenation in the program.
std::string Concat(std::initializer_list<std::string_view> parts);

/// Turns the ASCII letters a to z into capitals; other bytes are unchanged.
std::string UpperCased(std::string_view text);
/// The same on `size` bytes in place.
void UpperCaseInPlace(char* bytes, size_t size);

template <int N>
void UpperCase(ShortString<N>& s) {
  UpperCaseInPlace(s.bytes, s.length);
}

/// Byte-for-byte, case-sensitive equality of the two texts.
template <int N, int M>
bool Equal(const ShortString<N>& a, const ShortString<M>& b) {
  return a.view() == b.view();
}

}  // namespace quorveln
