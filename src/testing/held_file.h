#pragma once
// A file held open by another process, as another node of the host would hold it, for testing
// the sharing rules Windows enforces between processes (Windows only).
//
//   HeldFile log("logs/ACTIVITY.003", 0x41);  // another node writes its log, denying nothing
//   ASSERT_EQ(log.open_error, 0);
//   ... run the program ...                   // the file stays open until `log` goes

#include <cstdint>
#include <string>

namespace quorveln {

struct HeldFile {
  /// Starts the holder in the current directory and waits until it has opened `name` with the
  /// DOS access-and-sharing byte `mode`, and read all of it when the mode allows reading.
  HeldFile(const std::string& name, uint8_t mode);
  /// The same with the DOS create service in place of the open.
  explicit HeldFile(const std::string& name);
  /// Opens `name` for reading and holds the lock on it, as another node's run holds the host's.
  enum class Locked { kLocked };
  HeldFile(const std::string& name, Locked);
  /// Lets the holder close the file and waits for it to end.
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  uint16_t open_error = 0xFFFF;  // 0xFFFF when the holder gave no answer
  uint32_t bytes_read = 0;
  void* process = nullptr;
  void* input = nullptr;  // the write end of the holder's standard input
};

}  // namespace quorveln
