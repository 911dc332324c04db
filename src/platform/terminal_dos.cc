#include "platform/terminal.h"

// Until the text screen is drawn on, the console keeps to its in-memory screen.
bool OpenTerminal() { return false; }
bool DrawTerminalCells(int, int, const TerminalCell*, int) { return true; }
bool ClearTerminal(uint8_t) { return true; }
bool RestoreTerminal() { return true; }
bool FlushTerminal() { return true; }
