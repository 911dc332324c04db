/*
 * Builds and edits text under fixed byte limits, cutting what does not fit; the append functions
 * take a raw buffer, its length and its capacity, so one body serves every ShortString size.
 */
#include "common/short_string.h"

namespace quorveln {

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    // Cannot wrap below zero, since each append adds at most room bytes; at 255 bytes later parts
    // add nothing.
    size_t room = static_cast<size_t>(kMaxShortString) - out.size();
    out.append(part.substr(0, room));
  }
  return out;
}

void AppendCut(char* bytes, uint8_t& length, int capacity, std::string_view text) {
  // Needs length <= capacity on entry, which the append functions keep on return.
  size_t room = static_cast<size_t>(capacity - length);
  size_t n = text.size() < room ? text.size() : room;
  if (n > 0) std::memcpy(bytes + length, text.data(), n);
  length = static_cast<uint8_t>(length + n);
}

void AppendRunCut(char* bytes, uint8_t& length, int capacity, int count, char c) {
  int n = count < capacity - length ? count : capacity - length;
  // Catches a negative count before the cast to size_t would make it huge.
  if (n <= 0) return;
  std::memset(bytes + length, c, static_cast<size_t>(n));
  length = static_cast<uint8_t>(length + n);
}

void UpperCaseInPlace(char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
  }
}

std::string UpperCased(std::string_view text) {
  std::string out(text);
  UpperCaseInPlace(out.data(), out.size());
  return out;
}

}  // namespace quorveln
