// Random sequences of the shared driver's operations on one SharedTextFile over the fake DOS,
// held against a model of the file that knows the text rules, the Ctrl-Z rule of the append and
// where the 128-byte blocks must land, but nothing of the driver's buffer or routines. After
// every operation the status, the result, the bytes on the fake disk and the file mode byte must
// be the model's; at the end no handle may be left open.
//
// Input: a first byte for the file's starting bytes (255: no file; else 3 bytes per unit follow),
// then one operation per byte, with its arguments from the bytes after it.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "dosfile/shared_text_file.h"
#include "fuzz_check.h"
#include "platform/dos_error.h"
#include "testing/fake_dos.h"
#include "text_rules_model.h"

namespace quorveln {

namespace {

constexpr const char* kName = "F.TXT";
constexpr const char* kNameInMissingDir = "NO\\F.TXT";
constexpr size_t kBlock = 128;
constexpr int kMaxOperations = 256;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  bool Done() const { return at >= size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
  std::string Take(size_t count) {
    count = std::min(count, size - at);
    std::string bytes(reinterpret_cast<const char*>(data + at), count);
    at += count;
    return bytes;
  }
};

enum class Mode { kUnassigned, kClosed, kInput, kOutput };

struct Model {
  Mode mode = Mode::kUnassigned;
  bool missing_dir = false;
  std::optional<std::string> file;  // F.TXT on the fake disk
  size_t read_position = 0;
  std::string pending;  // written but not yet on disk
  size_t write_position = 0;
};

void PutOnDisk(Model& model, const std::string& bytes) {
  model.file = model.file->substr(0, model.write_position) + bytes;
  model.write_position += bytes.size();
}

void ModelWrite(Model& model, const std::string& bytes) {
  model.pending += bytes;
  while (model.pending.size() >= kBlock) {
    PutOnDisk(model, model.pending.substr(0, kBlock));
    model.pending.erase(0, kBlock);
  }
}

// Close as the driver does it; the status of a close that is not one.
uint16_t ModelClose(Model& model) {
  if (model.mode != Mode::kInput && model.mode != Mode::kOutput) return kDosNotOpen;
  if (model.mode == Mode::kOutput) PutOnDisk(model, model.pending);
  model.pending.clear();
  model.mode = Mode::kClosed;
  return 0;
}

// Where appended text starts: the first Ctrl-Z of the last 128-byte block, else the end.
size_t AppendPosition(const std::string& file) {
  if (file.empty()) return 0;
  size_t block = (file.size() - 1) / kBlock * kBlock;
  size_t mark = file.find('\x1A', block);
  return mark == std::string::npos ? file.size() : mark;
}

enum class OpenKind { kRead, kRewrite, kAppend };

uint16_t ModelOpen(Model& model, OpenKind kind) {
  if (model.mode == Mode::kUnassigned) return kDosNotAssigned;
  ModelClose(model);
  model.mode = Mode::kClosed;
  if (model.missing_dir) return kDosPathNotFound;
  if (kind == OpenKind::kRead) {
    if (!model.file) return kDosFileNotFound;
    model.mode = Mode::kInput;
    model.read_position = 0;
    return 0;
  }
  if (kind == OpenKind::kRewrite || !model.file) model.file = std::string();
  model.write_position = AppendPosition(*model.file);
  model.file->resize(model.write_position);
  model.pending.clear();
  model.mode = Mode::kOutput;
  return 0;
}

void CheckDisk(const FakeDos& dos, const Model& model) {
  auto found = dos.files.find(kName);
  std::optional<std::string> on_disk;
  if (found != dos.files.end()) on_disk = found->second;
  FuzzCheck(on_disk == model.file, "the bytes on the disk");
  FuzzCheck(dos.files.count(kNameInMissingDir) == 0, "nothing made in a missing directory");
}

void Step(Input& input, SharedTextFile& file, Model& model, FakeDos& dos) {
  uint16_t expected = 0;
  DosStatus got;
  uint8_t operation = input.Next() % 8;
  switch (operation) {
    case 0: {
      if (model.mode == Mode::kInput || model.mode == Mode::kOutput) return;
      model.missing_dir = input.Next() % 8 == 0;
      AssignShared(file, model.missing_dir ? kNameInMissingDir : kName);
      model.mode = Mode::kClosed;
      break;
    }
    case 1:
    case 2:
    case 3: {
      static const OpenKind kKinds[] = {OpenKind::kRead, OpenKind::kRewrite, OpenKind::kAppend};
      OpenKind kind = kKinds[operation - 1];
      expected = ModelOpen(model, kind);
      if (kind == OpenKind::kRead) got = OpenSharedForReading(file);
      if (kind == OpenKind::kRewrite) got = CreateSharedText(file);
      if (kind == OpenKind::kAppend) got = OpenSharedForAppending(file);
      break;
    }
    case 4: {
      int max = input.Next();
      std::string line;
      got = ReadLine(file, max, &line);
      std::string wanted;
      if (model.mode != Mode::kInput) {
        expected = kDosNotOpenForInput;
      } else {
        TextModel text{*model.file, model.read_position};
        wanted = ModelReadLine(text, static_cast<size_t>(std::clamp(max, 1, 255)));
        model.read_position = text.position;
      }
      FuzzCheck(line == wanted, "the line read");
      break;
    }
    case 5: {
      bool at_end = false;
      got = AtEnd(file, &at_end);
      bool wanted = false;
      if (model.mode != Mode::kInput) {
        expected = kDosNotOpenForInput;
      } else {
        wanted = ModelAtEnd(TextModel{*model.file, model.read_position});
      }
      FuzzCheck(at_end == wanted, "the end test");
      break;
    }
    case 6: {
      std::string text = input.Take(input.Next() % 160);
      got = WriteLine(file, text);
      if (model.mode != Mode::kOutput) {
        expected = kDosNotOpenForOutput;
      } else {
        ModelWrite(model, text + "\r\n");
      }
      break;
    }
    case 7:
      expected = ModelClose(model);
      got = CloseShared(file);
      break;
  }
  FuzzCheck(got.code == expected, "the status");
  CheckDisk(dos, model);
}

int TestOneInput(const uint8_t* data, size_t size) {
  Input input{data, size};
  FakeDos dos;
  Model model;
  uint8_t first = input.Next();
  if (first != 0xFF) {
    model.file = input.Take(size_t{first} * 3);
    dos.files[kName] = *model.file;
  }
  ScopedFakeDos installed(dos);
  SharedTextFile file;
  for (int i = 0; i < kMaxOperations && !input.Done(); ++i) Step(input, file, model, dos);
  if (model.mode == Mode::kInput || model.mode == Mode::kOutput) {
    ModelClose(model);
    FuzzCheck(!CloseShared(file).failed(), "the last close");
    CheckDisk(dos, model);
  }
  FuzzCheck(dos.open_files.empty(), "no handle left open");
  return 0;
}

}  // namespace

}  // namespace quorveln

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorveln::TestOneInput(data, size);
}
