// The Windows build's console as its screen buffer holds it. Wine gives a Windows program a
// console only on a terminal, so quorveln.exe runs inside tmux, started by our
// quorveln_read_console, which first fills the console with marks and writes out the buffer's
// cells after the run. Runs only if the build is pointed at a Windows build
// (QUORVELN_WINDOWS_BUILD).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/cp437_unicode.h"
#include "console/console.h"
#include "console/show_banner.h"
#include "console/show_summary.h"
#include "testing/host_builder.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

struct WineScreen {
  int exit_code = -1;
  int cursor_column = 0;
  int cursor_row = 0;
  TerminalCell cells[kConsoleRows][kConsoleColumns];
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Returns the wine settings of the test's environment, for the command that tmux runs.
std::string WineEnvironment() {
  std::string settings;
  for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"}) {
    const char* value = std::getenv(name);
    if (value != nullptr) settings += std::string(name) + "=" + Quoted(value) + " ";
  }
  return settings;
}

// Reads the file quorveln_read_console writes: "exit N", "cursor C R", 25 rows of glyphs, 25
// rows of attributes in hex.
bool ParseScreen(const std::string& text, WineScreen* screen) {
  std::map<std::string, uint8_t> byte_of_glyph;
  for (int byte = 1; byte <= 0xFF; ++byte) {
    byte_of_glyph[std::string(Cp437ToUtf8(static_cast<uint8_t>(byte)))] =
        static_cast<uint8_t>(byte);
  }
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() != 2 + 2 * kConsoleRows || lines[0].rfind("exit ", 0) != 0 ||
      std::sscanf(lines[1].c_str(), "cursor %d %d", &screen->cursor_column, &screen->cursor_row) !=
          2) {
    return false;
  }
  screen->exit_code = std::atoi(lines[0].c_str() + 5);
  for (int row = 0; row < kConsoleRows; ++row) {
    const std::string& glyphs = lines[2 + row];
    const std::string& attributes = lines[2 + kConsoleRows + row];
    if (attributes.size() != 2 * kConsoleColumns) return false;
    size_t at = 0;
    for (int column = 0; column < kConsoleColumns; ++column) {
      uint8_t lead = at < glyphs.size() ? static_cast<uint8_t>(glyphs[at]) : 0;
      size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
      auto found = byte_of_glyph.find(glyphs.substr(at, size));
      if (found == byte_of_glyph.end()) return false;
      at += size;
      screen->cells[row][column] = {
          found->second,
          static_cast<uint8_t>(std::stoi(attributes.substr(2 * column, 2), nullptr, 16))};
    }
    if (at != glyphs.size()) return false;
  }
  return true;
}

// Runs quorveln.exe as node 3 in the current directory, in an 80 by 25 console, and reads the
// console back. Wine occasionally fails to start a process at all; only such a start is
// retried.
bool RunInWineConsole(WineScreen* screen) {
  const std::string build = QUORVELN_WINDOWS_BUILD;
  const std::string directory = std::filesystem::current_path().string();
  const std::string tmux = "tmux -L quorveln-wine-test-" + std::to_string(getpid()) + " ";
  const std::string command =
      "cd " + Quoted(directory) + " && " + WineEnvironment() + "WCNODEID=3 " +
      Quoted(QUORVELN_WINE) + " " + Quoted(build + "/quorveln_read_console.exe") + " screen.txt " +
      Quoted("Z:" + build + "/quorveln.exe") + " 2>wine.err; echo $? >rc; mv rc done; sleep 60";
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove("done");
    std::filesystem::remove("screen.txt");
    std::string start = tmux + "new-session -d -x 80 -y 25 \"" + command + "\"";
    if (system(start.c_str()) != 0) return false;
    for (int i = 0; i < 1200 && !FileExists("done"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (system((tmux + "kill-server 2>/dev/null").c_str()) != 0) {
      ADD_FAILURE() << "tmux server already gone";
    }
    if (!FileExists("done")) return false;
    bool not_started =
        ReadWholeFile("done") == "1\n" &&
        ReadWholeFile("wine.err").find("failed to map the shared user data") != std::string::npos;
    if (not_started) continue;
    EXPECT_EQ(ReadWholeFile("done"), "0\n") << ReadWholeFile("wine.err");
    std::string text = ReadWholeFile("screen.txt");
    if (ParseScreen(text, screen)) return true;
    ADD_FAILURE() << "the console held what no CP437 screen shows:\n" << text;
    return false;
  }
  return false;
}

class ConsoleWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(QUORVELN_WINDOWS_BUILD).empty()) GTEST_SKIP() << "no Windows build given";
    if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::filesystem::create_directories("host");
    WriteWholeFile("host/MAKEWILD.DAT", MakeHostConfigRecord("host/"));
    WriteWholeFile("host/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
    WriteWholeFile("QUORVELN.CFG",
                   CrLfLines({"THE BOARD", "Daily", "host/", "logs/", "T.BBS", "P.BBS"}));
  }
  ScopedTempDir dir;
};

uint8_t Attribute(const ConsoleCell& cell) {
  return static_cast<uint8_t>(cell.foreground | cell.background << 4);
}

TEST_F(ConsoleWineTest, ARunThatStopsAfterTheSummaryLeavesBothScreensCellForCell) {
  // No activity log, so the run ends once the summary is shown.
  WineScreen got;
  ASSERT_TRUE(RunInWineConsole(&got));

  // Written out by hand: a few cells of each colour the two screens use, and blanks below
  // them.
  struct Run {
    int column, row;
    const char* cp437;
    uint8_t attribute;
  };
  const Run runs[] = {
      {19, 1, "\xD5\xCD\xCD", 0x18},     {33, 2, "Quorvelian v1.20", 0x1E},
      {22, 7, "\xD5\xCD\xCD", 0x71},     {32, 8, "System Statistics", 0x74},
      {24, 10, "Total", 0x78},           {24, 12, "Calls : ", 0x75},
      {32, 12, "  12345", 0x70},         {59, 16, "\xBE", 0x71},
      {1, 17, "                ", 0x07},
  };
  for (const Run& run : runs) {
    for (int i = 0; run.cp437[i] != '\0'; ++i) {
      const TerminalCell& cell = got.cells[run.row - 1][run.column - 1 + i];
      EXPECT_EQ(cell.ch, static_cast<uint8_t>(run.cp437[i])) << run.cp437 << " " << i;
      EXPECT_EQ(cell.attribute, run.attribute) << run.cp437 << " " << i;
    }
  }

  // Every cell as the console's own screen holds it after the same steps.
  Console console;
  ConsoleStart(console, kSystemTerminal, ConsoleOutput::kOff);
  ConsoleClear(console);
  ShowBanner(console, 1, 8, 14, "Quorvelian v1.20", "2026");
  ShowSummary(console, MakeShortString<15>("Daily"), WorkedExampleStatistics());
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      const ConsoleCell& want = console.screen.cells[row - 1][column - 1];
      const TerminalCell& cell = got.cells[row - 1][column - 1];
      ASSERT_TRUE(cell.ch == want.ch && cell.attribute == Attribute(want))
          << "column " << column << " row " << row << ": buffer " << int{cell.ch} << " " << std::hex
          << int{cell.attribute} << ", screen " << std::dec << int{want.ch} << " " << std::hex
          << int{Attribute(want)};
    }
  }
}

TEST_F(ConsoleWineTest, ARunTimeErrorLeavesTheCursorOnTheRowBelowTheSummary) {
  // Display file 2's directory is missing: run-time error 3 once both screens are drawn. The
  // report itself goes to standard error, here a file, and would begin at the cursor.
  std::filesystem::create_directories("logs");
  WriteWholeFile("logs/ACTIVITY.003", MakeActivityLog({false}));
  WriteWholeFile("QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host/", "logs/", "T.BBS", "NOWHERE/P.BBS"}));
  WineScreen got;
  ASSERT_TRUE(RunInWineConsole(&got));
  EXPECT_EQ(got.exit_code, 3);
  EXPECT_EQ(got.cursor_column, 1);
  EXPECT_EQ(got.cursor_row, 17);
  const TerminalCell& corner = got.cells[15][58];
  EXPECT_EQ(corner.ch, 0xBE) << "the summary's last corner still stands";
}

TEST_F(ConsoleWineTest, ANormalRunEndsWithTheConsoleCleared) {
  std::filesystem::create_directories("logs");
  WriteWholeFile("logs/ACTIVITY.003", MakeActivityLog({false, true}));
  WineScreen got;
  ASSERT_TRUE(RunInWineConsole(&got));
  EXPECT_EQ(got.exit_code, 0);
  EXPECT_TRUE(FileExists("T.BBS"));
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      const TerminalCell& cell = got.cells[row - 1][column - 1];
      ASSERT_TRUE(cell.ch == ' ' && cell.attribute == 0x07)
          << "column " << column << " row " << row << ": " << int{cell.ch} << " " << std::hex
          << int{cell.attribute};
    }
  }
}

}  // namespace

}  // namespace quorveln
