#pragma once
// The platform's line-oriented text files, used for the configuration file, the colour file and
// the error log. A carriage return ends a line and one line feed directly after it belongs to
// it; a lone line feed is an ordinary character. Ctrl-Z or the physical end ends the text.
// Every operation does nothing while a status is pending (io_status.h) and sets the status when
// it fails; nothing here ends the run.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_services.h"

enum class TextMode : uint8_t { kClosed, kInput, kOutput };

inline constexpr int kTextBufferSize = 128;

struct TextFile {
  std::string name;
  DosHandle handle = kNoHandle;
  TextMode mode = TextMode::kClosed;
  uint16_t buffer_pos = 0;
  uint16_t buffer_end = 0;
  uint8_t buffer[kTextBufferSize] = {};
};

void AssignText(TextFile& file, std::string_view name);
/// Opens the existing file read-only in compatibility mode, whatever the FileModeByte holds.
void OpenTextForReading(TextFile& file);
/// Creates the file, cutting an existing one to length 0.
void CreateText(TextFile& file);
/// Opens the existing file for writing at its end; when the last 128 bytes (the whole file when
/// shorter) hold a Ctrl-Z, the file is cut at the first such byte.
void OpenTextForAppending(TextFile& file);

/// Up to `max` characters before the next carriage return or Ctrl-Z; the position stays there.
std::string ReadText(TextFile& file, int max);
/// The next character, moving past it; Ctrl-Z at the end of the data, without moving.
uint8_t ReadChar(TextFile& file);
/// Moves past the next carriage return and one line feed directly after it; stops before a
/// Ctrl-Z and at the end of the data.
void SkipLine(TextFile& file);
/// True when the next character is Ctrl-Z or there is none; false while a status is pending.
bool AtEndText(TextFile& file);

/// Writes go straight to the file; a failed or short write sets status 101.
void WriteText(TextFile& file, std::string_view text);
void WriteLineEnd(TextFile& file);

void CloseText(TextFile& file);
