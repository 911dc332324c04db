#pragma once
// A script of DOS calls made on the installed table, for the tests that hold two tables against
// each other on two copies of one disk state: every answer, each byte read back and each
// describe comes back as a line to compare.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_services.h"

namespace quorveln {

/// The calls of a script. A write, truncate, read, lock or close uses the last handle opened.
enum class ScriptOp {
  kOpen,
  kCreate,
  kWrite,
  kTruncate,
  kRead,
  kClose,
  kLock,
  kRename,
  kRemove,
  kDescribe
};

struct ScriptStep {
  ScriptOp op;
  const char* name = "";   // open, create, rename's old name, remove, describe
  const char* other = "";  // rename: the new name; write: the bytes
  uint8_t mode = kOpenReadCompat;
};

/// Makes the steps on the installed table, names taken under `dir`, and returns what each
/// answered; a handle still open at the end is closed.
std::vector<std::string> AnswerScript(const std::string& dir, const std::vector<ScriptStep>& steps);

/// A disk state and a script to run on it.
struct DiskState {
  const char* what;
  std::function<void(const std::string& dir)> lay_out;  // may be null: an empty directory
  std::vector<ScriptStep> steps;
};

/// Lays `state` out twice under `base` (named by `index`), runs the script through the native
/// table on one copy and through the foreseeing table on the other, and expects the same answers
/// and the foreseen copy unchanged. Every entry is made writable again afterwards.
void ExpectForeseenAsNative(const std::string& base, int index, const DiskState& state);

}  // namespace quorveln
