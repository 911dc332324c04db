#pragma once
// Code page 437 text, as the configuration and the host's records hold names, to and from the
// UTF-16 that the Windows API takes. ASCII stays as it is; the upper half is the PC's own glyph.

#include <string>
#include <string_view>

namespace quorveln {

/// The UTF-16 text of a code page 437 name. Control bytes stay control characters, so that
/// Windows refuses them in a name as DOS does.
std::wstring WideFromCp437(std::string_view cp437);

/// The code page 437 text of a UTF-16 one; a character code page 437 has no byte for becomes
/// "?".
std::string Cp437FromWide(std::wstring_view wide);

}  // namespace quorveln
