#include "run/run_sequence.h"

#include "platform/program_end.h"

void RunQuorveln() { EndProgram(0); }
