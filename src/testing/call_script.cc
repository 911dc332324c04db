/*
 * Runs a scripted series of DOS calls and turns each result into a line of text, then uses this to
 * hold the foreseeing table against the native one. Both runs go through whatever table Dos()
 * gives at that moment, so the native one must be installed when the comparison begins; the second
 * run installs its own. Each run works in a separate directory laid out the same way, so neither
 * sees what the other did.
 */
#include "testing/call_script.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "check/foreseeing_calls.h"
#include "testing/test_files.h"

namespace quorveln {

namespace fs = std::filesystem;

std::vector<std::string> AnswerScript(const std::string& dir,
                                      const std::vector<ScriptStep>& steps) {
  std::vector<std::string> answers;
  DosHandle handle = kNoHandle;
  for (const ScriptStep& step : steps) {
    std::string name = dir + "/" + step.name;
    std::string other = dir + "/" + step.other;
    std::string answer;
    uint16_t code = 0;
    switch (step.op) {
      case ScriptOp::kOpen:
        code = Dos().open(name.c_str(), step.mode, &handle).code;
        break;
      case ScriptOp::kCreate:
        code = Dos().create(name.c_str(), 0, &handle).code;
        break;
      case ScriptOp::kWrite: {
        uint16_t done = 0;
        code =
            Dos().write(handle, step.other, static_cast<uint16_t>(strlen(step.other)), &done).code;
        answer = " wrote " + std::to_string(done);
        break;
      }
      case ScriptOp::kTruncate: {
        uint16_t done = 0;
        FilePosition at = 0;
        // A write of zero bytes sets a DOS file's length to the current position, so seeking to 1
        // first cuts "hello" down to "h". If the seek fails, the write is skipped and the seek's
        // code is the answer.
        code = Dos().seek(handle, SeekOrigin::kStart, 1, &at).code;
        if (code == 0) code = Dos().write(handle, "", 0, &done).code;
        break;
      }
      case ScriptOp::kRead: {
        FilePosition at = 0;
        // Back to the start, so the answer shows the file's first bytes, 64 at most, and not what
        // follows the last write.
        code = Dos().seek(handle, SeekOrigin::kStart, 0, &at).code;
        char buffer[64] = {};
        uint16_t done = 0;
        if (code == 0) code = Dos().read(handle, buffer, sizeof buffer, &done).code;
        answer = " read \"" + std::string(buffer, done) + "\"";
        break;
      }
      case ScriptOp::kClose:
        code = Dos().close(handle).code;
        // Forgotten even when the close fails, so neither a later step nor the close at the end
        // uses it again.
        handle = kNoHandle;
        break;
      case ScriptOp::kLock:
        code = Dos().lock(handle).code;
        break;
      case ScriptOp::kRename:
        code = Dos().rename(name.c_str(), other.c_str()).code;
        break;
      case ScriptOp::kRemove:
        code = Dos().remove(name.c_str()).code;
        break;
      case ScriptOp::kDescribe: {
        DosPathReport report;
        code = Dos().describe(name.c_str(), &report).code;
        answer = " finding " + std::to_string(static_cast<int>(report.finding)) + " size " +
                 std::to_string(report.size) + (report.is_directory ? " directory" : "");
        break;
      }
    }
    answers.push_back(std::to_string(code) + answer);
  }
  if (handle != kNoHandle) (void)Dos().close(handle);
  return answers;
}

void ExpectForeseenAsNative(const std::string& base, int index, const DiskState& state) {
  SCOPED_TRACE(state.what);
  std::string native_dir = base + "/native-" + std::to_string(index);
  std::string foreseen_dir = base + "/foreseen-" + std::to_string(index);
  for (const std::string& dir : {native_dir, foreseen_dir}) {
    fs::create_directory(dir);
    if (state.lay_out) state.lay_out(dir);
  }
  std::vector<std::string> native = AnswerScript(native_dir, state.steps);
  // Listed after the layout and before the script, so the later comparison shows only what the
  // script did.
  std::map<std::string, std::string> before = FilesUnder(foreseen_dir);
  ForeseeingCalls foreseeing;
  std::vector<std::string> foreseen;
  {
    ScopedForeseeingCalls installed(foreseeing, NativeDosCalls());
    foreseen = AnswerScript(foreseen_dir, state.steps);
  }
  EXPECT_EQ(foreseen, native);
  EXPECT_EQ(FilesUnder(foreseen_dir), before) << "the foreseeing table changed the disk";
  std::error_code ignored;
  for (const std::string& dir : {native_dir, foreseen_dir}) {
    for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
      // An entry is visited before the iterator goes down into it, so a directory its owner could
      // not read is opened up in time. Links are passed over because the permissions would be set
      // on what they lead to.
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, ignored);
    }
  }
}

}  // namespace quorveln
