#include <gtest/gtest.h>

#include "platform/dos_path.h"

namespace {

struct PathCase {
  const char* dos_path;
  uint16_t error;
  const char* native;
};

TEST(DosPathWin32Test, PathsGoAsWrittenBarTrailingSpaces) {
  const PathCase cases[] = {
      {"C:\\HOST\\MAKEWILD.DAT", 0, "C:\\HOST\\MAKEWILD.DAT"},
      {"c:host/nodeinfo.dat", 0, "c:host/nodeinfo.dat"},
      {"\\\\SERVER\\BBS\\STATS.BBS", 0, "\\\\SERVER\\BBS\\STATS.BBS"},
      {"C:\\HOST\\", 0, "C:\\HOST\\"},
      {"TOTALS.BBS   ", 0, "TOTALS.BBS"},
      {"C:\\HOST  \\DISP \\STATS.BBS ", 0, "C:\\HOST\\DISP\\STATS.BBS"},
      {"   ", 2, ""},
      {"C:\\   \\STATS.BBS", 3, ""},
      {"", 2, ""},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.dos_path);
    std::string native;
    EXPECT_EQ(TranslateDosPath(c.dos_path, &native), c.error);
    if (c.error == 0) {
      EXPECT_EQ(native, c.native);
    }
  }
}

}  // namespace
