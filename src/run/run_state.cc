/*
 * Defines the one global object that holds a run's shared values.
 */
#include "run/run_state.h"

RunState g_run;
