#pragma once
// Reading what --check foresees, for the tests that lay a broken host out twice, run --check on
// one copy and the program on the other, and hold the check's report against what the run did:
// the exit code, the error-log entry and every file the run makes, rewrites or removes.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorveln {

/// What a run did to the files of a host, by folded name (FoldedName): "made N", "changed N" (N
/// the bytes the file then holds) or "removed".
using FileChanges = std::map<std::string, std::string>;

/// `name` in capitals with '/' for every '\', less a leading "./": one spelling for every name
/// that finds the same file where names match in any letter case.
std::string FoldedName(std::string name);

/// The changes between two listings of a host (FilesUnder). A link the run's remove and rename
/// replaced by a file is made; a link a rename moved onto a name is told at what it leads to.
FileChanges ChangesBetween(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after);

/// The changes the check's "leaves:" lines foresee. `reached` turns a DOS name as the check
/// quotes it into the name, relative to the host, of the file the run's call reaches with it.
/// Given the host's listing before the run, a file rewritten through a link the run moved there,
/// which the host did not hold or held as a link, is made.
FileChanges ForeseenChanges(const std::vector<std::string>& lines,
                            const std::function<std::string(const std::string&)>& reached,
                            const std::map<std::string, std::string>* before = nullptr);

/// What the check's verdict line foresees: the run's exit code (-1 where the line names none)
/// and the error-log entry it quotes (empty for none).
struct ForeseenEnd {
  int exit_code = -1;
  std::string entry;
};
ForeseenEnd ReadVerdict(const std::string& verdict);

/// The message line of the last entry in an error log's bytes; empty for none.
std::string LastLogEntry(const std::string& log);

}  // namespace quorveln
