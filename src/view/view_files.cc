/*
 * Streams files through one renderer to `out`. ViewFiles begins and ends the output, ViewFile
 * feeds each file to a fresh parser chunk by chunk, and the rendered text collects in one shared
 * buffer that WriteOut empties. A file that cannot be opened or read is reported and the next one
 * still tried, so end_output completes the output in either case.
 */
#include "view/view_files.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "view/parse_display_text.h"

namespace quorveln {

namespace {

constexpr size_t kReadChunkSize = 64 * 1024;

// Empties the buffer even when the write fails, so the same text is not written again later.
bool WriteOut(std::string* text, std::FILE* out) {
  bool written = std::fwrite(text->data(), 1, text->size(), out) == text->size();
  text->clear();
  return written;
}

void RenderEvents(const ViewRenderer& renderer, std::vector<ScreenEvent>* events,
                  RenderState* state, std::string* text) {
  for (const ScreenEvent& event : *events) renderer.render_event(event, state, text);
  events->clear();
}

// Shows one file, under its name if `name` is not empty. Returns false with `err` set if the
// file cannot be opened (nothing of it is shown, not even its name) or read (what was already
// shown stays).
bool ViewFile(const std::string& path, std::string_view name, const ViewRenderer& renderer,
              RenderState* state, std::string* text, std::FILE* out, std::string* err) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *err = path + ": " + std::strerror(errno);
    return false;
  }
  // Comes after the open, so a file that cannot be opened leaves the state, and any open screen,
  // of the file before it untouched.
  renderer.begin_file(name, state, text);
  DisplayParser parser;
  std::vector<ScreenEvent> events;
  std::vector<char> chunk(kReadChunkSize);
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
    FeedDisplayBytes(std::string_view(chunk.data(), got), &parser, &events);
    RenderEvents(renderer, &events, state, text);
    // The stream's error flag stays set, so ViewFiles still reports the failed write at the end.
    if (!WriteOut(text, out)) break;
  }
  bool read_failed = std::ferror(in) != 0;
  // Saved before fclose, which may change errno.
  int read_errno = errno;
  std::fclose(in);
  if (read_failed) {
    *err = path + ": " + std::strerror(read_errno);
    return false;
  }
  FinishDisplayBytes(&parser, &events);
  // This text stays in the buffer until the next WriteOut, in a later file or at the end of
  // ViewFiles.
  RenderEvents(renderer, &events, state, text);
  return true;
}

std::string JoinNames(const std::vector<std::string>& files) {
  std::string title;
  for (const std::string& file : files) {
    if (!title.empty()) title.append(", ");
    title.append(file);
  }
  return title;
}

}  // namespace

int ViewFiles(const ViewArguments& arguments, std::FILE* out, std::FILE* errors) {
  const ViewRenderer& renderer = RendererFor(arguments.format);
  bool show_names = arguments.files.size() > 1;
  int result = kExitViewed;
  RenderState state;
  std::string text;
  renderer.begin_output(JoinNames(arguments.files), &text);
  for (const std::string& file : arguments.files) {
    std::string err;
    std::string_view name = show_names ? std::string_view(file) : std::string_view();
    if (!ViewFile(file, name, renderer, &state, &text, out, &err)) {
      std::fprintf(errors, "quorveln-view: %s\n", err.c_str());
      result = kExitFileError;
    }
  }
  renderer.end_output(&state, &text);
  WriteOut(&text, out);
  // Buffered bytes may fail only at the flush, while ferror recalls earlier failed writes; either
  // one outranks `result`.
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    std::fprintf(errors, "quorveln-view: writing the output failed: %s\n", std::strerror(errno));
    return kExitFileError;
  }
  return result;
}

}  // namespace quorveln
