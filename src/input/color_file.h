#pragma once
// The optional colour file QuorVeln.CLR in the current directory. Its first seven lines give the
// colours of the background, the frame, the title, the headings, the scale, the bars and the
// text on the bars, one digit each at the start of the line; the rest of a line and every line
// after the seventh are ignored. The code at the end of each line never comes from the file.

#include <string_view>

#include "common/colors.h"

inline constexpr std::string_view kColorFileName = "QuorVeln.CLR";

/// Overwrites the seven slots from the colour file. A file that cannot be opened is no failure:
/// the slots keep their values. A failed read ends the run through ReportFatal with "Invalid
/// parameters specified in QUORVELN.CLR."; a failed close with the run-time I/O error.
///
/// The slots take what the text-file rules give, unchecked: an empty line gives a carriage
/// return (13) and the skip after it passes the next line as well; past the end of the file
/// every slot gets Ctrl-Z (26).
void ReadColorFile(ColorSlots& slots);
