#pragma once
// The end of the program with an exit code.

[[noreturn]] void EndProgram(int exit_code);
