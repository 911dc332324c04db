#include "sharedfile/set_file_mode.h"

#include <gtest/gtest.h>

#include "platform/file_mode.h"
#include "testing/fake_dos.h"

namespace {

struct ModeCase {
  uint8_t version;
  uint8_t kind;
  uint8_t expected;
};

class SetFileModeTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void TearDown() override { SetFileModeByte(kDefaultFileMode); }
  FakeDos dos;
  ScopedFakeDos installed{dos};
};

TEST_P(SetFileModeTest, StoresTheByteOfTheKindForTheVersion) {
  const ModeCase& c = GetParam();
  dos.version = c.version;
  SetFileModeByte(0x5A);  // a byte no kind gives, to see whether it was written
  SetFileMode(c.kind);
  EXPECT_EQ(FileModeByte(), c.expected);
  EXPECT_EQ(CountCalls(dos, DosCall::kGetVersion), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SetFileModeTest,
                         ::testing::Values(
                             // DOS 5: the sharing bits are there.
                             ModeCase{5, kReadDenyWrite, 0x20}, ModeCase{5, kWriteDenyAll, 0x11},
                             ModeCase{5, kReadWriteCompat, 0x02}, ModeCase{5, kReadDenyNone, 0x40},
                             ModeCase{5, kWriteDenyNone, 0x41},
                             // DOS 3 is the first with sharing.
                             ModeCase{3, kReadDenyNone, 0x40},
                             // DOS 2: the access code alone.
                             ModeCase{2, kReadDenyWrite, 0x00}, ModeCase{2, kWriteDenyAll, 0x01},
                             ModeCase{2, kReadWriteCompat, 0x02}, ModeCase{2, kReadDenyNone, 0x00},
                             ModeCase{2, kWriteDenyNone, 0x01},
                             // An unknown kind leaves the byte, but the version is still asked.
                             ModeCase{5, 7, 0x5A}, ModeCase{2, 7, 0x5A}, ModeCase{5, 5, 0x5A}));

}  // namespace
