// QVCHECK.EXE, the DOS program's --check. It is a separate program because the check and the
// run do not fit in one 64 KiB code segment. QUORVELN.EXE --check starts it and passes on its
// exit code. Its check follows the run's steps by hand (check_walk_dos.cc), so it is given no
// run sequence.

#include "check/check_host.h"
#include "platform/program_end.h"

int main(int, char**) { quorveln::EndProgram(quorveln::ShowHostCheck(nullptr)); }
