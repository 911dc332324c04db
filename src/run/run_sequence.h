#pragma once
// One run of the program, from the console's start to the exit code.

[[noreturn]] void RunQuorveln();
