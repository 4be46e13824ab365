// What the compiler may call on its own for copies and clears of larger
// objects; there is no C library to provide them.

#include <cstddef>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  while (count-- > 0) {
    *t++ = *f++;
  }
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
  if (t < f) {
    while (count-- > 0)
      *t++ = *f++;
  } else {
    t += count;
    f += count;
    while (count-- > 0)
      *--t = *--f;
  }
  return to;
}

void* memset(void* to, int value, size_t count) {
  auto* t = static_cast<unsigned char*>(to);
  while (count-- > 0) {
    *t++ = static_cast<unsigned char>(value);
  }
  return to;
}

}  // extern "C"
