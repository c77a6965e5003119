// CRC-32C with the x86 instruction, three streams at a time; elsewhere the instruction is absent.
#include "platform/crc32c_instruction.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <nmmintrin.h>
#endif

namespace platform {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Each 2040 bytes go as three independent streams of 680, so that the instruction's latency is
// hidden; the streams are joined by moving a register over 680 zero bytes (a linear map, kept
// as four tables of 256).
constexpr std::size_t kStream = 680;

// t[p][v] is the register that results when byte p, counted from the lowest, holds v, the other
// bytes are zero and kStream zero bytes follow.
struct ShiftTables {
  std::uint32_t t[4][256];
};

// Moves the register over one zero byte, bit by bit, with the reflected CRC-32C polynomial.
std::uint32_t zeroByte(std::uint32_t state) {
  for (int k = 0; k < 8; ++k) state = (state & 1u) != 0 ? (state >> 1) ^ 0x82F63B78u : state >> 1;
  return state;
}

ShiftTables makeShiftTables() {
  std::uint32_t basis[32];
  // Because the map is linear under XOR, the images of the 32 single bits are enough to build
  // every table entry: value 5 in part 0 is basis[0] ^ basis[2].
  for (int bit = 0; bit < 32; ++bit) {
    std::uint32_t state = std::uint32_t{1} << bit;
    for (std::size_t n = 0; n < kStream; ++n) state = zeroByte(state);
    basis[bit] = state;
  }
  ShiftTables tables{};
  for (int part = 0; part < 4; ++part)
    for (std::uint32_t value = 0; value < 256; ++value) {
      std::uint32_t shifted = 0;
      for (int bit = 0; bit < 8; ++bit)
        if ((value >> bit & 1u) != 0) shifted ^= basis[part * 8 + bit];
      tables.t[part][value] = shifted;
    }
  return tables;
}

std::uint32_t shift(const ShiftTables& tables, std::uint32_t state) {
  return tables.t[0][state & 0xFFu] ^ tables.t[1][(state >> 8) & 0xFFu] ^ tables.t[2][(state >> 16) & 0xFFu] ^
         tables.t[3][state >> 24];
}

#if defined(__x86_64__)
using Word = std::uint64_t;
// The copy through memcpy allows data at any alignment. The intrinsic leaves the upper half of its
// 64-bit result zero, so the cast loses nothing.
__attribute__((target("sse4.2"))) inline std::uint32_t step(std::uint32_t state, const unsigned char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return static_cast<std::uint32_t>(_mm_crc32_u64(state, word));
}
#else
using Word = std::uint32_t;
__attribute__((target("sse4.2"))) inline std::uint32_t step(std::uint32_t state, const unsigned char* p) {
  Word word;
  std::memcpy(&word, p, sizeof word);
  return _mm_crc32_u32(state, word);
}
#endif

}  // namespace

bool hasCrc32cInstruction() {
  static const bool present = __builtin_cpu_supports("sse4.2");
  return present;
}

// The target attribute lets this function use SSE 4.2 without building the whole program for it;
// on a processor that lacks it the call would fault.
__attribute__((target("sse4.2"))) std::uint32_t crc32cInstruction(std::uint32_t state, const unsigned char* data,
                                                                  std::size_t length) {
  static const ShiftTables tables = makeShiftTables();
  while (length >= 3 * kStream) {
    // Only the first stream carries the incoming state; the others start at zero so that XOR can
    // join them.
    std::uint32_t a = state, b = 0, c = 0;
    // kStream must stay a multiple of the word size: 680 is 85 steps of 8 bytes or 170 of 4.
    for (std::size_t at = 0; at < kStream; at += sizeof(Word)) {
      a = step(a, data + at);
      b = step(b, data + kStream + at);
      c = step(c, data + 2 * kStream + at);
    }
    // The first stream is moved over 1360 bytes in all, the second over 680, the third not at all.
    state = shift(tables, shift(tables, a) ^ b) ^ c;
    data += 3 * kStream;
    length -= 3 * kStream;
  }
  // Takes what is left below 2040 bytes: with 8-byte words, a length of 2053 leaves 13, one word
  // and five single bytes.
  for (; length >= sizeof(Word); data += sizeof(Word), length -= sizeof(Word)) state = step(state, data);
  for (; length > 0; ++data, --length) state = _mm_crc32_u8(state, *data);
  return state;
}

#else

bool hasCrc32cInstruction() { return false; }

// The data is not looked at and state comes back as it was, so the caller must test
// hasCrc32cInstruction() and compute the sum another way.
std::uint32_t crc32cInstruction(std::uint32_t state, const unsigned char*, std::size_t) { return state; }

#endif

}  // namespace platform
