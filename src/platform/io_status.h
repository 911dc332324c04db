#pragma once
// The pending file status of the run. A failing file operation sets it; reading it with IoResult
// returns it and resets it to 0. While it is not 0, further reads and writes on any file do
// nothing: a text read gives empty text, a character read gives Ctrl-Z, the end test gives false.

#include <cstdint>
#include <string_view>

inline constexpr uint16_t kStatusFileNotFound = 2;
inline constexpr uint16_t kStatusPathNotFound = 3;
inline constexpr uint16_t kStatusAccessDenied = 5;
inline constexpr uint16_t kStatusInvalidHandle = 6;
// Our own two statuses for failures that DOS would have hidden.
inline constexpr uint16_t kStatusDiskRead = 100;   // a read failed or found less than a record
inline constexpr uint16_t kStatusDiskWrite = 101;  // a write failed or wrote short (full disk)
// The line layer's misuse statuses.
inline constexpr uint16_t kStatusNotAssigned = 102;
inline constexpr uint16_t kStatusNotOpen = 103;
inline constexpr uint16_t kStatusNotOpenForInput = 104;
inline constexpr uint16_t kStatusNotOpenForOutput = 105;

/// Returns the pending status and resets it to 0.
uint16_t IoResult();

/// True while a status is pending; file operations then do nothing.
bool IoPending();

/// Records a failure. The first failure wins: a status already pending is kept.
void SetIoStatus(uint16_t status);

/// For a file operation whose status nobody tests: a pending status ends the run with the
/// platform's run-time I/O error, naming `file`.
void CheckIo(std::string_view file);
