#include "store/bytehash.h"

#include <QtEndian>

namespace {

// The finaliser of splitmix64: every input bit reaches every output bit.
uint64_t Avalanche(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Word(const unsigned char* p) {
    // Read little-endian so that every machine gets the same hash.
    return qFromLittleEndian<quint64>(p);
}

}  // namespace

uint64_t HashBytes(const void* data, size_t size, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (size * 0x9E3779B97F4A7C15ull);
    while (size >= 8) {
        h = HashMix(h, Word(p));
        p += 8;
        size -= 8;
    }
    uint64_t tail = 0;
    for (size_t i = size; i > 0; --i) tail = (tail << 8) | p[i - 1];
    return Avalanche(HashMix(h, tail ^ (uint64_t(size) << 56)));
}

Hash128 HashBytes128(const void* data, size_t size, uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    const uint64_t start = Avalanche(seed ^ (size * 0x9E3779B97F4A7C15ull));
    // Four lanes side by side: the mixing of one word does not wait for the one before, which
    // makes a megabyte of ledger quick to check.
    uint64_t lane[4] = {start, start ^ 0x243F6A8885A308D3ull, start ^ 0x13198A2E03707344ull,
                        start ^ 0xA4093822299F31D0ull};
    while (size >= 32) {
        for (int i = 0; i < 4; ++i) lane[i] = HashMix(lane[i], Word(p + 8 * i));
        p += 32;
        size -= 32;
    }
    while (size >= 8) {
        lane[0] = HashMix(lane[0], Word(p));
        p += 8;
        size -= 8;
    }
    uint64_t tail = 0;
    for (size_t i = size; i > 0; --i) tail = (tail << 8) | p[i - 1];
    lane[1] = HashMix(lane[1], tail ^ (uint64_t(size) << 56));
    Hash128 h;
    h.a = Avalanche(HashMix(HashMix(HashMix(lane[0], lane[1]), lane[2]), lane[3]));
    h.b = Avalanche(HashMix(HashMix(HashMix(lane[3], lane[2]), lane[1]), lane[0] ^ 0x5851F42Dull));
    return h;
}
