/*
 * Decodes a zlib stream held wholly in memory and appends the result to the caller's string.
 * InflateZlib checks the header, then reads each block's last flag and type and hands the block to
 * one of three decoders that share a single BitReader. Fixed and dynamic blocks differ only in
 * where their code lengths come from: both build two Huffman tables and finish in InflateCodes.
 * The output string doubles as the window that copies reach back into, so a copy may start in an
 * earlier block. The Adler-32 check runs after the last block.
 */
#include "testing/inflate_zlib.h"

#include <cstdint>

namespace {

constexpr int kMaxCodeBits = 15;
constexpr int kLiteralCodes = 288;
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;

// Indexed by symbol - 257; the extra bits are added to the base. Symbol 265 gives index 8, base 11
// and one extra bit, so a length of 11 or 12.
constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives the lengths of the code-length code.
constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// `buffer` holds `count` bits already taken from `in` but not yet used, the next one lowest; `pos`
// is the next byte to load. `ran_out` is never cleared, so callers may do several reads and test
// it once.
struct BitReader {
  std::string_view in;
  size_t pos = 0;
  uint32_t buffer = 0;
  int count = 0;
  bool ran_out = false;
};

// Deflate packs its fields from the lowest bit of each byte up.
int ReadBits(BitReader* reader, int need) {
  // Bytes are loaded only when needed, so fewer than 8 bits are left after a read and `pos` is
  // already at the next whole byte. Stored blocks and the check value rely on this.
  while (reader->count < need) {
    if (reader->pos >= reader->in.size()) {
      reader->ran_out = true;
      return 0;
    }
    reader->buffer |= static_cast<uint32_t>(static_cast<uint8_t>(reader->in[reader->pos++]))
                      << reader->count;
    reader->count += 8;
  }
  int value = static_cast<int>(reader->buffer & ((1u << need) - 1));
  reader->buffer >>= need;
  reader->count -= need;
  return value;
}

// A canonical Huffman code: how many codes have each length, and the symbols in code order.
struct Huffman {
  int count[kMaxCodeBits + 1] = {};
  int symbol[kLiteralCodes] = {};
};

// Sorts the symbols by code length, then by value, using `offset` as the next free slot for each
// length. Length 0 marks an unused symbol. Lengths 1, 2, 2 for symbols 0 to 2 stand for the codes
// 0, 10 and 11. A set that leaves codes unassigned is accepted; DecodeSymbol returns -1 when it
// meets one of those.
bool BuildHuffman(const int* lengths, int symbols, Huffman* code) {
  *code = Huffman{};
  for (int s = 0; s < symbols; ++s) code->count[lengths[s]]++;
  code->count[0] = 0;
  int offset[kMaxCodeBits + 2] = {};
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = left * 2 - code->count[len];
    if (left < 0) return false;  // more codes than the lengths allow
    offset[len + 1] = offset[len] + code->count[len];
  }
  for (int s = 0; s < symbols; ++s) {
    if (lengths[s] != 0) code->symbol[offset[lengths[s]]++] = s;
  }
  return true;
}

// Huffman codes are packed from their first bit on, so they are read one bit at a time.
int DecodeSymbol(BitReader* reader, const Huffman& code) {
  int value = 0;
  int first = 0;
  int index = 0;
  // `first` is the first code of the current length and `index` the place of its symbol. With the
  // codes 0, 10 and 11, reading 1 then 1 fails at length 1 (1 - 1 is not below 0), moves `first`
  // to 2 and `index` to 1, and at length 2 the value 3 picks symbol[1 + 3 - 2].
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    value |= ReadBits(reader, 1);
    if (reader->ran_out) return -1;
    int count = code.count[len];
    if (value - count < first) return code.symbol[index + (value - first)];
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return -1;
}

bool InflateStored(BitReader* reader, std::string* out, std::string* err) {
  // A stored block starts on a byte boundary, so the unused bits of the current byte are dropped.
  reader->buffer = 0;
  reader->count = 0;
  if (reader->pos + 4 > reader->in.size()) {
    *err = "stored block cut short";
    return false;
  }
  auto byte_at = [&](size_t i) { return static_cast<uint8_t>(reader->in[reader->pos + i]); };
  size_t length = byte_at(0) | byte_at(1) << 8;
  size_t complement = byte_at(2) | byte_at(3) << 8;
  reader->pos += 4;
  // The second field is the length with all bits inverted: 0x000B goes with 0xFFF4.
  if ((length ^ 0xFFFF) != complement) {
    *err = "stored block length damaged";
    return false;
  }
  if (reader->pos + length > reader->in.size()) {
    *err = "stored block cut short";
    return false;
  }
  out->append(reader->in.substr(reader->pos, length));
  reader->pos += length;
  return true;
}

bool InflateCodes(BitReader* reader, const Huffman& literals, const Huffman& distances,
                  std::string* out, std::string* err) {
  for (;;) {
    int symbol = DecodeSymbol(reader, literals);
    if (symbol < 0) break;
    if (symbol < kEndOfBlock) {
      out->push_back(static_cast<char>(symbol));
      continue;
    }
    if (symbol == kEndOfBlock) return true;
    symbol -= kEndOfBlock + 1;
    // The fixed code can also yield symbols 286 and 287, which have no entry in the length tables.
    if (symbol >= 29) break;
    int length = kLengthBase[symbol] + ReadBits(reader, kLengthExtra[symbol]);
    int distance_symbol = DecodeSymbol(reader, distances);
    if (distance_symbol < 0 || distance_symbol >= kDistanceCodes) break;
    size_t distance = static_cast<size_t>(kDistanceBase[distance_symbol] +
                                          ReadBits(reader, kDistanceExtra[distance_symbol]));
    // Tests the extra-bit reads above, which return 0 when input ends, and refuses a distance that
    // reaches back before the start of `out`.
    if (reader->ran_out || distance > out->size()) break;
    // The copy may overlap what it writes, so it goes byte by byte.
    for (int i = 0; i < length; ++i) out->push_back((*out)[out->size() - distance]);
  }
  *err = "damaged or cut short compressed block";
  return false;
}

bool InflateFixed(BitReader* reader, std::string* out, std::string* err) {
  int lengths[kLiteralCodes];
  for (int s = 0; s < kLiteralCodes; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  Huffman literals;
  // The results need no test: 24 codes of 7 bits, 152 of 8 and 112 of 9 fill the code space
  // exactly, and 30 distance codes of 5 bits fit in 32.
  BuildHuffman(lengths, kLiteralCodes, &literals);
  for (int s = 0; s < kDistanceCodes; ++s) lengths[s] = 5;
  Huffman distances;
  BuildHuffman(lengths, kDistanceCodes, &distances);
  return InflateCodes(reader, literals, distances, out, err);
}

// Reads the literal and distance code lengths of a dynamic block, themselves Huffman-coded.
bool ReadDynamicLengths(BitReader* reader, int* lengths, int* literal_count, int* distance_count) {
  *literal_count = ReadBits(reader, 5) + 257;
  *distance_count = ReadBits(reader, 5) + 1;
  // Between 4 and 19 lengths follow; those not sent stay 0, meaning unused.
  int length_code_count = ReadBits(reader, 4) + 4;
  int length_lengths[19] = {};
  for (int i = 0; i < length_code_count; ++i)
    length_lengths[kCodeLengthOrder[i]] = ReadBits(reader, 3);
  Huffman length_code;
  if (reader->ran_out || !BuildHuffman(length_lengths, 19, &length_code)) return false;
  // Both sets are read as one run, so a repeat may cross from literals into distances. The largest
  // total, 288 + 32, is the size of the caller's array.
  int wanted = *literal_count + *distance_count;
  int index = 0;
  while (index < wanted) {
    int symbol = DecodeSymbol(reader, length_code);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[index++] = symbol;
      continue;
    }
    int repeated = 0;
    int times = 0;
    if (symbol == 16) {
      // Symbol 16 repeats the previous length, so it cannot come first; 17 and 18 write runs of
      // zeros.
      if (index == 0) return false;
      repeated = lengths[index - 1];
      times = 3 + ReadBits(reader, 2);
    } else if (symbol == 17) {
      times = 3 + ReadBits(reader, 3);
    } else {
      times = 11 + ReadBits(reader, 7);
    }
    if (reader->ran_out || index + times > wanted) return false;
    while (times-- > 0) lengths[index++] = repeated;
  }
  return true;
}

bool InflateDynamic(BitReader* reader, std::string* out, std::string* err) {
  // Literal lengths first, the distance lengths straight after them.
  int lengths[kLiteralCodes + 32] = {};
  int literal_count = 0;
  int distance_count = 0;
  if (!ReadDynamicLengths(reader, lengths, &literal_count, &distance_count)) {
    *err = "damaged code lengths";
    return false;
  }
  Huffman literals;
  Huffman distances;
  if (!BuildHuffman(lengths, literal_count, &literals) ||
      !BuildHuffman(lengths + literal_count, distance_count, &distances)) {
    *err = "damaged code lengths";
    return false;
  }
  return InflateCodes(reader, literals, distances, out, err);
}

// `a` is one plus the sum of the bytes and `b` the sum of the successive values of `a`, both
// modulo 65521. For the single byte 'a' (97) both are 98, giving 0x00620062.
uint32_t Adler32(std::string_view data) {
  uint32_t a = 1;
  uint32_t b = 0;
  for (char c : data) {
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

bool CheckZlibHeader(std::string_view compressed, std::string* err) {
  if (compressed.size() < 6) {
    *err = "zlib stream too short";
    return false;
  }
  int method = static_cast<uint8_t>(compressed[0]);
  int flags = static_cast<uint8_t>(compressed[1]);
  // The low four bits name deflate as the method, and the two bytes read as one big-endian number
  // must be a multiple of 31: 0x7801 is 30721, or 31 * 991. Flag 0x20 announces a preset
  // dictionary, which is not supported.
  if ((method & 0x0F) != 8 || (method * 256 + flags) % 31 != 0 || (flags & 0x20) != 0) {
    *err = "not a zlib stream";
    return false;
  }
  return true;
}

}  // namespace

bool InflateZlib(std::string_view compressed, std::string* out, std::string* err) {
  if (!CheckZlibHeader(compressed, err)) return false;
  BitReader reader;
  reader.in = compressed;
  reader.pos = 2;
  // `out` may already hold text, which the check value must not cover.
  size_t start = out->size();
  bool last = false;
  while (!last) {
    last = ReadBits(&reader, 1) == 1;
    int type = ReadBits(&reader, 2);
    bool ok = false;
    if (reader.ran_out) {
      *err = "zlib stream cut short";
    } else if (type == 0) {
      ok = InflateStored(&reader, out, err);
    } else if (type == 1) {
      ok = InflateFixed(&reader, out, err);
    } else if (type == 2) {
      ok = InflateDynamic(&reader, out, err);
    } else {
      *err = "unknown block type";
    }
    if (!ok) return false;
  }
  // The check value starts at the next whole byte.
  if (reader.pos + 4 > compressed.size()) {
    *err = "zlib check value missing";
    return false;
  }
  uint32_t stored = 0;
  // The check value is stored high byte first, unlike the fields of the deflate blocks.
  for (int i = 0; i < 4; ++i) {
    stored = stored << 8 | static_cast<uint8_t>(compressed[reader.pos + static_cast<size_t>(i)]);
  }
  if (stored != Adler32(std::string_view(*out).substr(start))) {
    *err = "zlib check value does not match";
    return false;
  }
  return true;
}
