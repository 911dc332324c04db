#include "platform/program_end.h"
#include "run/run_sequence.h"

int main() { EndProgram(RunQuorveln()); }
