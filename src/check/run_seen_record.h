#pragma once
// RunSeen as bytes, the way one program hands another what the run saw (the DOS program's
// --check: QUORVELN.EXE runs the run over the foreseeing table, QVCHECK.EXE writes the report).
// Both programs come from one build, so plain values travel as their own bytes, texts and lists
// as a length and their items. It is no file format: nothing keeps it beyond the check.

#include <string>
#include <string_view>

#include "check/run_seen.h"

namespace quorveln {

std::string EncodeRunSeen(const RunSeen& seen);

/// Fills `seen` (fresh) from `bytes`; false where the bytes end before the record does or go on
/// after it. The table's `native` and `foresight` are left for the caller to install.
[[nodiscard]] bool DecodeRunSeen(std::string_view bytes, RunSeen* seen);

}  // namespace quorveln
