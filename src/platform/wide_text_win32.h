#pragma once
// Converts code page 437 text (names as written in the configuration and the host's records) to
// and from the UTF-16 that the Windows API takes. ASCII is unchanged; each byte of the upper half
// becomes the PC's own glyph.

#include <string>
#include <string_view>

namespace quorveln {

/// The UTF-16 text of a code page 437 name. Control bytes stay control characters, so that
/// Windows refuses them in a name as DOS does.
std::wstring WideFromCp437(std::string_view cp437);

/// The code page 437 text of a UTF-16 one; a character that code page 437 cannot represent
/// becomes "?".
std::string Cp437FromWide(std::wstring_view wide);

}  // namespace quorveln
