#include "check/screen_report.h"

#include <algorithm>
#include <string_view>

#include "common/decimal_text.h"

namespace quorveln {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view kCut = "..."sv;
constexpr std::string_view kWarning = "warning:"sv;
constexpr std::string_view kDetails = "details:"sv;
constexpr std::string_view kSummary = "summary:"sv;
constexpr size_t kWrapIndent = 2;

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Cuts each quoted text longer than `longest` in its middle.
std::string CutLongQuotes(const std::string& line, size_t longest) {
  std::string cut;
  size_t at = 0;
  while (at < line.size()) {
    size_t open = line.find('"', at);
    size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) break;
    cut.append(line, at, open + 1 - at);
    std::string_view quoted(line.data() + open + 1, close - open - 1);
    if (quoted.size() > longest) {
      size_t head = (longest - kCut.size()) / 2;
      size_t tail = longest - kCut.size() - head;
      cut.append(quoted.substr(0, head)).append(kCut).append(quoted.substr(quoted.size() - tail));
    } else {
      cut.append(quoted);
    }
    cut += '"';
    at = close + 1;
  }
  cut.append(line, at < line.size() ? at : line.size(), std::string::npos);
  return cut;
}

// Breaks a line at spaces into pieces no wider than `width`; a piece without a space is cut.
void AddWrapped(const std::string& line, size_t width, std::vector<std::string>& out) {
  size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) indent = 0;
  // The indent of the line's own text does not count as a place to break.
  size_t no_break = indent;
  std::string_view rest = line;
  size_t lead = 0;  // the spaces before each piece
  for (;;) {
    bool last = lead + rest.size() <= width;
    size_t room = width - lead;
    size_t space = last ? rest.size() : rest.rfind(' ', room);
    if (space == std::string_view::npos || space <= no_break) space = room;
    std::string piece(lead, ' ');
    out.push_back(piece.append(rest.substr(0, space)));
    if (last) return;
    rest.remove_prefix(rest[space] == ' ' ? space + 1 : space);
    lead = std::min(indent + kWrapIndent, width / 2);
    no_break = 0;
  }
}

}  // namespace

std::vector<std::string> FitReportToScreen(const std::vector<std::string>& lines, size_t width,
                                           size_t summary_rows, bool on_screen) {
  // Room for the quotes, a label before them and a word after.
  size_t longest = width > 40 ? width - 20 : width / 2;
  auto fit = [&](const std::string& line, std::vector<std::string>& out) {
    AddWrapped(line.size() > width ? CutLongQuotes(line, longest) : line, width, out);
  };
  std::vector<std::string> verdict;
  if (!lines.empty()) fit(lines.back(), verdict);
  std::vector<std::vector<std::string>> each;
  size_t all_rows = verdict.size();
  for (const std::string& line : lines) {
    if (!StartsWith(line, kWarning)) continue;
    each.emplace_back();
    fit(line, each.back());
    all_rows += each.back().size();
  }
  // Where not all fit, whole warnings are kept in their order, with a row for the count of the
  // rest.
  std::vector<std::string> warnings;
  size_t kept = 0;
  while (kept < each.size() &&
         (all_rows <= summary_rows ||
          verdict.size() + warnings.size() + each[kept].size() + 1 <= summary_rows)) {
    warnings.insert(warnings.end(), each[kept].begin(), each[kept].end());
    ++kept;
  }
  if (size_t left_out = each.size() - kept; left_out != 0) {
    fit("and " + DecimalText(static_cast<int64_t>(left_out)) +
            (left_out == 1 ? " more warning" : " more warnings") +
            (on_screen ? " above" : " below"),
        warnings);
  }
  std::vector<std::string> fitted;
  auto append = [&](const std::vector<std::string>& rows) {
    fitted.insert(fitted.end(), rows.begin(), rows.end());
  };
  if (on_screen) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) fit(lines[i], fitted);
    fit(std::string(kSummary), fitted);
    append(warnings);
    append(verdict);
    return fitted;
  }
  append(verdict);
  append(warnings);
  fit(std::string(kDetails), fitted);
  for (const std::string& line : lines) fit(line, fitted);
  return fitted;
}

}  // namespace quorveln
