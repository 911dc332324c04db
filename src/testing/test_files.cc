#include "testing/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "platform/environment.h"
#include "testing/test_environment.h"

namespace quorveln {

namespace {

// Where a death test cannot fork (Windows), its statement runs in a fresh copy of the test binary
// that replays the test from the start. That copy must work in the directories the test made,
// not in new ones of its own. So every directory a test makes is listed here, after the test's
// name, one per line, and a death-test child takes them over in the order it reaches them.
constexpr char kMadeDirectories[] = "QUORVELN_TEST_DIRECTORIES";

std::string CurrentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info == nullptr ? std::string()
                         : std::string(info->test_suite_name()) + "." + info->name();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Makes a directory of our own under the system's temporary directory. Creating a directory
// fails if the name is taken, so a name that another test binary got at the same moment is never
// shared.
std::string MakeFreshDirectory() {
  static std::mt19937_64 names{std::random_device{}()};
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / ("quorveln-" + std::to_string(names() % 1000000000));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) return candidate.string();
  }
  ADD_FAILURE() << "no fresh temporary directory under " << base;
  return std::string();
}

void ListMadeDirectory(const std::string& path) {
  std::string test = CurrentTestName();
  std::vector<std::string> listed = SplitLines(NativeEnvironment(kMadeDirectories));
  std::string list =
      !listed.empty() && listed[0] == test ? NativeEnvironment(kMadeDirectories) : test;
  SetTestEnvironment(kMadeDirectories, list + "\n" + path);
}

// Returns the directory the test made as its `ordinal`th. If the test has removed it since, it
// is made again and the child removes it; if the test still works in it, it is left to the
// test.
std::string TakeOverDirectory(size_t ordinal, bool* owned) {
  std::vector<std::string> listed = SplitLines(NativeEnvironment(kMadeDirectories));
  if (listed.empty() || listed[0] != CurrentTestName() || ordinal + 1 >= listed.size()) {
    *owned = true;
    return MakeFreshDirectory();
  }
  const std::string& path = listed[ordinal + 1];
  std::error_code ec;
  *owned = std::filesystem::create_directory(path, ec);
  return path;
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  static size_t taken_over = 0;
  if (::testing::internal::InDeathTestChild()) {
    path = TakeOverDirectory(taken_over++, &owned);
  } else {
    path = MakeFreshDirectory();
    if (!path.empty()) ListMadeDirectory(path);
  }
  previous = std::filesystem::current_path().string();
  if (!path.empty()) std::filesystem::current_path(path);
}

ScopedTempDir::~ScopedTempDir() {
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::current_path(previous, ec);
  if (owned) std::filesystem::remove_all(path, ec);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    // Lexically: relative() would follow a link to the name of its target.
    std::string name = entry.path().lexically_relative(dir).generic_string();
    files[name] = entry.is_symlink()        ? "(link)"
                  : entry.is_regular_file() ? ReadWholeFile(entry.path().string())
                                            : "(other)";
  }
  return files;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace quorveln
