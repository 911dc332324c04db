#include "check/run_seen_record.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace quorveln {

namespace {

// One walk over the record serves both ways: the writer appends each value, the reader takes it
// back in the same order.
struct RecordWriter {
  std::string bytes;

  template <typename T>
  void Plain(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Text(const std::string& text) {
    Plain(static_cast<uint32_t>(text.size()));
    bytes.append(text);
  }
  template <typename T, typename Item>
  void List(const std::vector<T>& items, Item item) {
    Plain(static_cast<uint32_t>(items.size()));
    for (const T& each : items) item(*this, const_cast<T&>(each));
  }
};

struct RecordReader {
  std::string_view rest;
  bool cut = false;

  // The next `size` bytes, or null (and the record cut) where fewer are left.
  const char* Take(size_t size) {
    if (cut || rest.size() < size) {
      cut = true;
      return nullptr;
    }
    const char* at = rest.data();
    rest.remove_prefix(size);
    return at;
  }
  template <typename T>
  void Plain(T& value) {
    if (const char* at = Take(sizeof value)) std::memcpy(&value, at, sizeof value);
  }
  void Text(std::string& text) {
    uint32_t size = 0;
    Plain(size);
    if (const char* at = Take(size)) text.assign(at, size);
  }
  template <typename T, typename Item>
  void List(std::vector<T>& items, Item item) {
    uint32_t count = 0;
    Plain(count);
    // Each item takes a byte at least, so a count the bytes cannot hold is a cut record.
    if (count > rest.size()) cut = true;
    if (cut) return;
    items.resize(count);
    for (T& each : items) item(*this, each);
  }
};

template <typename Codec>
void CodeIdentity(Codec& c, FileIdentity& id) {
  c.Plain(id.error);
  c.Plain(id.exists);
  c.Plain(id.volume);
  c.Plain(id.file);
  c.Text(id.name);
}

template <typename Codec>
void CodeFile(Codec& c, ForeseenFile& file) {
  c.Text(file.dos_name);
  c.Text(file.native);
  CodeIdentity(c, file.identity);
  c.Plain(file.by_name);
  CodeIdentity(c, file.place);
  c.Plain(file.volume);
  c.Plain(file.fate);
  c.Plain(file.disk_size);
  c.Plain(file.disk_taken);
  c.Plain(file.kept);
  c.Text(file.bytes);
}

// What the report reads of the table: what the run reached, wrote and left, and the room it
// left. The open handles and stamps end with the run.
template <typename Codec>
void CodeForeseeing(Codec& c, ForeseeingCalls& f) {
  c.Plain(f.room);
  c.List(f.volumes, [](Codec& code, VolumeRoom& volume) { code.Plain(volume); });
  c.Plain(f.size_limit);
  c.List(f.files, CodeFile<Codec>);
  c.List(f.reached, [](Codec& code, ForeseeingCalls::Reach& reach) {
    code.Text(reach.dos_name);
    code.Plain(reach.for_writing);
    code.Plain(reach.error);
  });
  c.List(f.lock_waits, [](Codec& code, ForeseeingCalls::LockWait& wait) {
    code.Text(wait.dos_name);
    code.Plain(wait.holder);
  });
  c.List(f.directories, [](Codec& code, ForeseeingCalls::MadeDirectory& made) {
    code.Text(made.name);
    code.Plain(made.volume);
    code.Plain(made.clusters);
    code.Plain(made.stamp_size);
  });
}

// The run's values the report reads; the resume record's stop is the run's own affair.
template <typename Codec>
void CodeRunValues(Codec& c, RunValues& run) {
  c.Plain(run.config);
  c.Plain(run.node);
  c.Plain(run.host_config_record);
  c.Plain(run.host_stats_record);
  c.Plain(run.new_user_count);
  c.Plain(run.color_slots);
  c.Plain(run.config_read);
  c.Plain(run.host_config_read);
  c.Plain(run.host_stats_read);
  c.Plain(run.tally_counted);
  c.Plain(run.colors_read);
}

template <typename Codec>
void CodeRunSeen(Codec& c, RunSeen& seen) {
  CodeRunValues(c, seen.run);
  for (std::string& line : seen.lines.text) c.Text(line);
  CodeForeseeing(c, seen.foreseeing);
  c.Plain(seen.stored);
  c.Plain(seen.stored_read);
  c.Plain(seen.failure);
  c.Plain(seen.end);
  c.Text(seen.log_path);
}

}  // namespace

std::string EncodeRunSeen(const RunSeen& seen) {
  RecordWriter writer;
  CodeRunSeen(writer, const_cast<RunSeen&>(seen));
  return std::move(writer.bytes);
}

bool DecodeRunSeen(std::string_view bytes, RunSeen* seen) {
  RecordReader reader{bytes};
  CodeRunSeen(reader, *seen);
  seen->run.config_lines = &seen->lines;
  return !reader.cut && reader.rest.empty();
}

}  // namespace quorveln
