#pragma once
// The optional colour file QuorVeln.CLR in the current directory. Its first seven lines give the
// colours of the background, the frame, the title, the headings, the scale, the bars and the
// text on the bars, one digit each at the start of the line; the rest of a line and every line
// after the seventh are ignored. The code at the end of each line never comes from the file.

#include <string_view>

#include "common/colors.h"
#include "common/run_failure.h"

namespace quorveln {

inline constexpr std::string_view kColorFileName = "QuorVeln.CLR";

/// Overwrites the seven slots from the colour file. A file that cannot be opened is not a
/// failure: the slots keep their values. A failed read is the logged failure "Invalid parameters
/// specified in QUORVELN.CLR." (slots read before it keep their new values); a failed close is
/// the run-time error.
///
/// The slots take whatever the text-file rules give, unchecked: an empty line gives a carriage
/// return (13), and the skip after it passes over the next line as well; past the end of the
/// file every slot gets Ctrl-Z (26).
RunFailure ReadColorFile(ColorSlots* slots);

}  // namespace quorveln
