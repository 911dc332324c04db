/*
 * Brings two accounts of a run into one form, a map from folded name to what happened, so that
 * they can be compared directly. One account comes from listings taken before and after the run,
 * the other from parsing the check's text lines, so both must word a change in exactly the same
 * way. The verdict line and the error log are likewise reduced to the bare message.
 */
#include "testing/check_against_run.h"

#include <regex>

namespace quorveln {

namespace {
// FilesUnder's word for a symbolic link.
constexpr char kLink[] = "(link)";
}  // namespace

// For example, ".\data\a.txt" becomes "DATA/A.TXT". The slashes are turned first, so one test for
// "./" finds both spellings.
std::string FoldedName(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name.rfind("./", 0) == 0 ? name.substr(2) : name;
}

FileChanges ChangesBetween(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
  FileChanges changes;
  for (const auto& [name, bytes] : after) {
    auto old = before.find(name);
    // A link now stands where something else was, so the name itself gets no entry; a change to
    // the file it leads to shows under that file's own name.
    if (bytes == kLink && old != before.end() && old->second != kLink) continue;
    if (old == before.end() || (old->second == kLink && bytes != kLink)) {
      changes[FoldedName(name)] = "made " + std::to_string(bytes.size());
    } else if (old->second != bytes) {
      changes[FoldedName(name)] = "changed " + std::to_string(bytes.size());
    }
  }
  for (const auto& [name, bytes] : before) {
    if (after.count(name) == 0) changes[FoldedName(name)] = "removed";
  }
  return changes;
}

FileChanges ForeseenChanges(const std::vector<std::string>& lines,
                            const std::function<std::string(const std::string&)>& reached,
                            const std::map<std::string, std::string>* before) {
  static const std::regex made(
      R"re(leaves: "(.*)" made by the run, (\d+) bytes(, the same .*)?)re");
  static const std::regex removed(R"re(leaves: "(.*)" removed(, the same .*)?)re");
  static const std::regex changed(R"re(leaves: "(.*)" rewritten, (\d+) bytes \(was .*)re");
  // A listing tells a directory as "(other)".
  static const std::regex directory(R"re(leaves: "(.*)" made by the run, a lock's directory .*)re");
  FileChanges changes;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, made)) {
      changes[FoldedName(reached(m[1]))] = "made " + m[2].str();
    } else if (std::regex_match(line, m, removed)) {
      changes[FoldedName(reached(m[1]))] = "removed";
    } else if (std::regex_match(line, m, changed)) {
      std::string name = reached(m[1]);
      bool made_there = false;
      if (before != nullptr) {
        // Looked up before folding, because the listing's keys are not folded.
        auto old = before->find(name);
        made_there = old == before->end() || old->second == kLink;
      }
      changes[FoldedName(name)] = (made_there ? "made " : "changed ") + m[2].str();
    } else if (std::regex_match(line, m, directory)) {
      // The size is the length of the listing's word for a directory, 7, so the entry equals the
      // one ChangesBetween makes from that word.
      changes[FoldedName(reached(m[1]))] = "made " + std::to_string(sizeof "(other)" - 1);
    }
  }
  return changes;
}

ForeseenEnd ReadVerdict(const std::string& verdict) {
  // "(the run's exit code 3): No room" gives 3 and, in the third group, "No room"; with a comma in
  // place of the colon that group stays empty.
  static const std::regex exit_code(R"re(\(the run's exit code (\d+)\)(: (.*)|, .*)?$)re");
  ForeseenEnd end;
  std::smatch m;
  if (!std::regex_search(verdict, m, exit_code)) return end;
  end.exit_code = std::stoi(m[1]);
  if (verdict.find("error-log entry") != std::string::npos) end.entry = m[3];
  return end;
}

std::string LastLogEntry(const std::string& log) {
  constexpr char kMessageStart[] = "\r\n     * ";
  size_t at = log.rfind(kMessageStart);
  if (at == std::string::npos) return "";
  at += sizeof kMessageStart - 1;
  // With no line end after the message, find gives npos and the count stays huge, so substr takes
  // the rest of the log.
  return log.substr(at, log.find("\r\n", at) - at);
}

}  // namespace quorveln
