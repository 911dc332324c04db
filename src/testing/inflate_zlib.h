#pragma once
// A small decoder of zlib streams (a two-byte header, deflate blocks of the three kinds, an
// Adler-32 check), enough to read the pixels of the PNG screenshots the page tests take. It
// favours brevity over speed.

#include <string>
#include <string_view>

/// Appends the data of the zlib stream `compressed` to `out`. False with `err` set when the
/// header, a block or the check value is damaged, or the stream ends early; `out` then holds
/// what was decoded before.
bool InflateZlib(std::string_view compressed, std::string* out, std::string* err);
