#pragma once
// Standard output as a terminal: the small part of the console that needs the operating system.
// The console decides whether to draw on the terminal and buffers what it draws; this only asks
// and writes.

#include <string>
#include <string_view>

/// Whether standard output is a terminal.
bool StdoutIsTerminal();

/// Writes all of `bytes` to standard output, resuming after interruptions and short writes.
/// Returns false when the operating system refuses the write; what was left is dropped.
bool WriteTerminal(std::string_view bytes);

/// While `capture` is set, WriteTerminal appends to it instead of writing to standard output, so
/// tests can read what the terminal would have been sent. nullptr returns to standard output.
void SetTerminalCapture(std::string* capture);
