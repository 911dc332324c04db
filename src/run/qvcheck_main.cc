// QVCHECK.EXE, the DOS program's --check: a program of its own, since the check and the run do
// not fit in one 64 KiB code segment. QUORVELN.EXE --check starts it and passes its exit code on.

#include "platform/program_end.h"
#include "run/check_host.h"

int main(int, char**) { EndProgram(ShowHostCheck()); }
