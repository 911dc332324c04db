#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/environment.h"

namespace quorveln {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

enum class Lookup { kFound, kMissing, kAmbiguous };

// Finds `name` in `dir`: the exact entry if there is one, otherwise the only entry that differs
// from it only in letter case.
Lookup FindEntry(const std::string& dir, std::string_view name, std::string* found) {
  std::string exact = Join(dir, name);
  if (name == "." || name == ".." || Exists(exact)) {
    *found = exact;
    return Lookup::kFound;
  }
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return Lookup::kMissing;
  int matches = 0;
  while (struct dirent* entry = readdir(listing)) {
    if (SameIgnoringCase(entry->d_name, name)) {
      ++matches;
      *found = Join(dir, entry->d_name);
    }
  }
  closedir(listing);
  if (matches == 1) return Lookup::kFound;
  return matches == 0 ? Lookup::kMissing : Lookup::kAmbiguous;
}

// DOS drops trailing spaces from a name: "STATS.BBS   " is STATS.BBS.
std::string_view WithoutTrailingSpaces(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Finds the directory a path starts from, and the rest of the path after its drive.
uint16_t FindBase(std::string_view path, std::string* base, std::string_view* rest) {
  bool has_drive = path.size() >= 2 && path[1] == ':' &&
                   ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (has_drive) {
    std::string variable = std::string("QUORVELN_DRIVE_") + FoldCase(path[0]);
    *base = GetEnvironment(variable);
    if (base->empty()) return kDosPathNotFound;
    *rest = path.substr(2);
    return 0;
  }
  *rest = path;
  if (!path.empty() && IsSeparator(path[0])) {
    *base = "/";
  } else {
    base->clear();
  }
  return 0;
}

// Fills in what is at `report.native` once the path has been looked up.
void DescribeEntry(DosPathReport& report) {
  struct stat st;
  if (stat(report.native.c_str(), &st) == 0) {
    report.is_directory = S_ISDIR(st.st_mode);
    report.is_other = !report.is_directory && !S_ISREG(st.st_mode);
    report.size = report.is_directory ? 0 : static_cast<uint64_t>(st.st_size);
    // A file nobody may write to is read-only to the run, even for root, whom access() would
    // allow.
    bool read_only = S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
    report.writable = !read_only && access(report.native.c_str(), W_OK) == 0;
    return;
  }
  report.is_dangling_link = lstat(report.native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  size_t slash = report.native.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".")
                    : slash == 0               ? std::string("/")
                                               : report.native.substr(0, slash);
  // A file where the directory should be is a directory on the way that does not exist.
  if (stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    report.finding = DosPathFinding::kNoDirectory;
    return;
  }
  report.writable = access(dir.c_str(), W_OK | X_OK) == 0;
}

// The other entries beside `report.native` whose names match `name` in letter case alone.
void CountCaseTwins(DosPathReport& report, std::string_view name) {
  size_t slash = report.native.find_last_of('/');
  if (name.empty() || name == "." || name == ".." ||
      report.native.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) !=
          0) {
    return;
  }
  std::string dir = slash == std::string::npos ? std::string() : report.native.substr(0, slash + 1);
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  while (struct dirent* entry = readdir(listing)) {
    if (entry->d_name != name && SameIgnoringCase(entry->d_name, name)) {
      ++report.case_twins;
      report.case_twin = dir + entry->d_name;
    }
  }
  closedir(listing);
}

}  // namespace

bool SystemFoldsCase() { return false; }

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
  return std::string(buffer.data());
}

namespace {

// Looks the path up, name by name: the system's path, the finding and the error an open meets,
// without describing the entry. `*last_name` is the path's last name, as written.
DosPathReport LookUpDosPath(const char* dos_path, std::string_view* last_name) {
  DosPathReport report;
  std::string_view path(dos_path);
  if (path.empty()) {
    report.error = kDosFileNotFound;
    return report;
  }
  std::string current;
  std::string_view rest;
  if (FindBase(path, &current, &rest) != 0) {
    report.finding = DosPathFinding::kUnmappedDrive;
    report.error = kDosPathNotFound;
    report.name = std::string("QUORVELN_DRIVE_") + FoldCase(path[0]);
    return report;
  }

  bool directory_missing = false;
  bool last_missing = false;
  std::vector<std::string_view> parts = SplitComponents(rest);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = WithoutTrailingSpaces(parts[i]);
    bool last = i + 1 == parts.size();
    // A name made only of spaces is not a name.
    if (part.empty() && !parts[i].empty()) {
      report.error = last ? kDosFileNotFound : kDosPathNotFound;
      return report;
    }
    if (part.empty()) {
      // A separator at the start, a doubled one or one at the end names no entry. At the end it
      // leaves the directory itself as what is opened.
      if (last && current.empty()) current = ".";
      continue;
    }
    std::string found;
    switch (FindEntry(current, part, &found)) {
      case Lookup::kFound:
        current = found;
        break;
      case Lookup::kMissing:
        current = Join(current, part);
        if (last) {
          last_missing = true;
        } else {
          directory_missing = true;
        }
        break;
      case Lookup::kAmbiguous:
        report.finding = DosPathFinding::kAmbiguous;
        report.error = last ? kDosFileNotFound : kDosPathNotFound;
        report.name = std::string(part);
        return report;
    }
  }
  report.native = current.empty() ? "." : current;
  if (!parts.empty()) *last_name = WithoutTrailingSpaces(parts.back());
  report.finding = directory_missing ? DosPathFinding::kNoDirectory
                   : last_missing    ? DosPathFinding::kNotFound
                                     : DosPathFinding::kFound;
  return report;
}

}  // namespace

DosPathReport DescribeNativePath(const char* dos_path) {
  std::string_view last_name;
  DosPathReport report = LookUpDosPath(dos_path, &last_name);
  if (report.error != 0) return report;
  if (report.finding == DosPathFinding::kFound) CountCaseTwins(report, last_name);
  if (report.finding != DosPathFinding::kNoDirectory) DescribeEntry(report);
  return report;
}

// The opens need only the system's path: no describing, and no listing of the directory.
uint16_t TranslateDosPath(const char* dos_path, std::string* native) {
  std::string_view last_name;
  DosPathReport report = LookUpDosPath(dos_path, &last_name);
  if (report.error == 0) *native = report.native;
  return report.error;
}

}  // namespace quorveln
