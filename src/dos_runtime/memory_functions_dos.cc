// The C library's memory and string functions that the compiler and the library headers call.
// They are built without loop-pattern recognition (see CMakeLists.txt); otherwise the compiler
// would turn these loops back into calls to themselves.

#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  void* result = to;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return result;
}

void* memmove(void* to, const void* from, size_t count) {
  if (to <= from || static_cast<uint8_t*>(to) >= static_cast<const uint8_t*>(from) + count) {
    return memcpy(to, from, count);
  }
  // The ranges overlap and the target is higher, so copy from the top down.
  void* result = to;
  uint8_t* last_to = static_cast<uint8_t*>(to) + count - 1;
  const uint8_t* last_from = static_cast<const uint8_t*>(from) + count - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld"
               : "+D"(last_to), "+S"(last_from), "+c"(count)
               :
               : "memory", "cc");
  return result;
}

void* memset(void* to, int value, size_t count) {
  void* result = to;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return result;
}

int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* left = static_cast<const uint8_t*>(a);
  const uint8_t* right = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (left[i] != right[i]) return left[i] - right[i];
  }
  return 0;
}

void* memchr(const void* bytes, int value, size_t count) {
  // With a count of 0, scasb compares nothing and leaves ZF unchanged.
  if (count == 0) return nullptr;
  const uint8_t* at = static_cast<const uint8_t*>(bytes);
  bool found;
  asm("repne scasb %%es:(%%edi), %%al"
      : "+D"(at), "+c"(count), "=@ccz"(found)
      : "a"(static_cast<uint8_t>(value))
      : "memory");
  // scasb stops one byte past the byte it found; ZF tells a match on the last byte apart from
  // no match.
  return found ? const_cast<uint8_t*>(at - 1) : nullptr;
}

size_t strlen(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // extern "C"
