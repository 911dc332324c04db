// The previewer's parser on any bytes: fed in pieces of any size it gives what it gives for the
// whole file at once; no row is wider than the screen; only rows carry cells; and every cell
// shows a byte of the file, so there are never more cells than bytes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "view/parse_display_text.h"

namespace quorveln {

namespace {

int TestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece size; the rest is the file.
  size_t piece = data[0] % 17 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<ScreenEvent> whole = ParseDisplayText(bytes);

  DisplayParser parser;
  std::vector<ScreenEvent> pieces;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    FeedDisplayBytes(bytes.substr(at, piece), &parser, &pieces);
  }
  FinishDisplayBytes(&parser, &pieces);
  FuzzCheck(pieces == whole, "pieces parse as the whole");

  size_t cells = 0;
  for (const ScreenEvent& event : whole) {
    FuzzCheck(event.cells.size() <= static_cast<size_t>(kScreenColumns), "row width");
    FuzzCheck(event.kind == ScreenEventKind::kRow || event.cells.empty(), "cells only in rows");
    cells += event.cells.size();
  }
  FuzzCheck(cells <= bytes.size(), "no more cells than bytes");
  return 0;
}

}  // namespace

}  // namespace quorveln

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorveln::TestOneInput(data, size);
}
