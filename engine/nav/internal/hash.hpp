// A small incremental 64-bit hash (multiply-rotate over 8-byte words with a
// final avalanche): the key of a cached bake and the checksum of its file.
// Not for security; stable for one build on one machine, which is what a cache needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace engine::nav {

class Hasher {
 public:
  void bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    mLength += size;
    while (size >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      mix(w);
      p += 8;
      size -= 8;
    }
    if (size > 0) {
      uint64_t w = 0;
      std::memcpy(&w, p, size);
      mix(w ^ (0xffull << 56));  // a short tail differs from a zero-padded full word
    }
  }
  template <class T>
  void value(const T& v) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "hash fields one by one");
    bytes(&v, sizeof v);
  }
  uint64_t digest() const {
    uint64_t h = mState ^ (mLength * 0x9e3779b97f4a7c15ull);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
  }

 private:
  void mix(uint64_t w) {
    w *= 0x87c37b91114253d5ull;
    w = (w << 31) | (w >> 33);
    w *= 0x4cf5ad432745937full;
    mState ^= w;
    mState = ((mState << 27) | (mState >> 37)) * 5 + 0x52dce729;
  }
  uint64_t mState = 0x6a09e667f3bcc908ull;
  uint64_t mLength = 0;
};

}  // namespace engine::nav
