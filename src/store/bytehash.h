// A fast hash of bytes for the ledger's fingerprints and checksums: stable across runs, builds
// and machines (unlike qHash, which is seeded and may use the processor's AES unit), not meant
// to stand against anyone who crafts collisions.
#pragma once

#include <cstddef>
#include <cstdint>

struct Hash128 {
    uint64_t a = 0;
    uint64_t b = 0;
};

// 64 bits of the bytes, made for short texts.
uint64_t HashBytes(const void* data, size_t size, uint64_t seed = 0);
// 128 bits, made for long runs of bytes (checksums, digests).
Hash128 HashBytes128(const void* data, size_t size, uint64_t seed = 0);

// Folds one more 64-bit value into a running hash.
inline uint64_t HashMix(uint64_t h, uint64_t v) {
    v *= 0x9E3779B97F4A7C15ull;
    v ^= v >> 29;
    h ^= v;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}
