#pragma once
// The platform's run-time I/O error: one line on standard error naming the status, what it
// means and the file, then the end of the program with the status as its exit code. No error-log
// entry is made.

#include <cstdint>
#include <string>
#include <string_view>

[[noreturn]] void RunTimeIoError(uint16_t status, std::string_view file);

/// What a status means, in a few words ("file not found", "disk write error").
std::string DescribeStatus(uint16_t status);
