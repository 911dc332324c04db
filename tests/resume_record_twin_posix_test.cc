// The resume record QUORVELN.SCN only saves work, so a host that keeps it must fare exactly as
// its twin, the same host whose record can never be written (quorveln_faulty, every open of the
// record refused): after every run of a history the exit codes and every file but the record
// are the same. The cases are where a record could cost something: a nearly full disk, counted
// in pages, in inodes and in 1 KiB blocks; a FIFO, links and a display file under the record's
// name; a file-size limit the record's growth meets; records forged with a good checksum.
// The small disks are file systems of their own, which only root can mount; elsewhere those
// cases are skipped.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

#include "common/little_endian.h"
#include "tally/scan_resume.h"
#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

const std::string kRecord(kScanResumeFileName);
// Every open of the record fails, so the twin never has one.
const char kNoRecord[] = "kind=own nth=1 every=1 error=5";

std::string Config(const std::string& path1 = "TOTALS.BBS",
                   const std::string& path2 = "PERIOD.BBS") {
  return CrLfLines({"THE BOARD", "Daily", "host/", "logs/", path1, path2});
}

void LayOutHost(const std::string& dir, const std::string& config) {
  fs::create_directories(dir + "/host");
  fs::create_directories(dir + "/stats");
  fs::create_directories(dir + "/logs");
  WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
  WriteWholeFile(dir + "/stats/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  WriteWholeFile(dir + "/QUORVELN.CFG", config);
}

// One more call in the node's log, every third by a new user.
void AddCall(const std::string& dir, const std::string& node, int number) {
  std::string path = dir + "/logs/ACTIVITY." + node;
  std::string log = FileExists(path) ? ReadWholeFile(path) : std::string();
  WriteWholeFile(path, log + MakeActivityLog({number % 3 == 0}));
}

// Every plain file under `dir` but the record, by its path; the time in the error log's entries
// is masked, since the twins run one after the other.
std::map<std::string, std::string> Files(const std::string& dir, bool with_record) {
  static const std::regex kStamp("(Sun|Mon|Tue|Wed|Thu|Fri|Sat)  [0-9/]+ - [0-9:]+\r\n");
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).string();
    if (!entry.is_regular_file() || entry.is_symlink() || (name == kRecord && !with_record)) {
      continue;
    }
    std::string bytes = ReadWholeFile(entry.path().string());
    if (name == "QUORVELN.ERR") bytes = std::regex_replace(bytes, kStamp, "(stamp)\r\n");
    files[name] = bytes;
  }
  return files;
}

struct Twins {
  std::string keeping;  // the host that keeps its record
  std::string without;  // its twin, whose record is never written
};

BoundedRun Run(const std::string& dir, const std::string& node, bool keeping, int64_t limit) {
  BoundedRunOptions options;
  options.environment = {{"WCNODEID", node}};
  if (!keeping) options.environment.emplace_back("QUORVELN_FAULT", kNoRecord);
  options.file_size_limit = limit;
  options.timeout_seconds = 30;
  return RunBoundedProgram(keeping ? QUORVELN_BINARY : QUORVELN_FAULTY_BINARY, dir, options);
}

using GrowLog = std::function<void(const std::string& dir, int run)>;

// Runs both twins `runs` times on `node`, the log grown before each run (by one more call, or
// by `grow`), and checks after each run that they ended alike and hold the same files. Returns
// the exit codes of the host that keeps its record.
std::vector<int> RunTwins(const Twins& twins, const std::string& node, int runs,
                          bool with_record = false, int64_t limit = -1,
                          const GrowLog& grow = nullptr) {
  std::vector<int> codes;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    for (const std::string& dir : {twins.keeping, twins.without}) {
      if (grow) {
        grow(dir, run);
      } else {
        AddCall(dir, node, run);
      }
    }
    BoundedRun keeping = Run(twins.keeping, node, true, limit);
    BoundedRun without = Run(twins.without, node, false, limit);
    EXPECT_FALSE(keeping.timed_out || without.timed_out) << "a run waited";
    EXPECT_EQ(keeping.result.signal, 0);
    EXPECT_EQ(SanitizerReport(keeping.result.standard_error), "");
    EXPECT_EQ(keeping.result.exit_code, without.result.exit_code)
        << keeping.result.standard_error << " / " << without.result.standard_error;
    EXPECT_EQ(keeping.result.standard_error, without.result.standard_error);
    EXPECT_TRUE(Files(twins.keeping, with_record) == Files(twins.without, with_record))
        << "the twins' files differ";
    codes.push_back(keeping.result.exit_code);
  }
  return codes;
}

// The record a run of `node` would leave after scanning `log` whole, as the program encodes it.
std::string RecordFor(const std::string& node, const std::string& log,
                      void (*change)(ScanResume&) = nullptr) {
  ScanResume resume;
  resume.known = true;
  resume.node = MakeShortString<3>(node);
  resume.path = "logs/ACTIVITY." + node;
  resume.state.scanned = log.size();
  size_t context = std::min<size_t>(kLogScanContextSize, log.size() + 2);
  std::string text = "\r\n" + log;
  std::memcpy(resume.state.context, text.data() + text.size() - context, context);
  resume.state.context_size = static_cast<uint8_t>(context);
  size_t span = std::min<size_t>(kFingerprintSpan, log.size());
  resume.fingerprint =
      HashBytes(kFnvStart, reinterpret_cast<const uint8_t*>(log.data() + log.size() - span), span);
  if (change != nullptr) change(resume);
  std::string record(kScanResumeRecordSize, '\0');
  EncodeScanResume(resume, reinterpret_cast<uint8_t*>(record.data()));
  return record;
}

// Records of other nodes, to make the record file as long as a host with many nodes has it.
std::string OtherNodes(int count) {
  std::string records;
  for (int n = 0; n < count; ++n) {
    std::string node = "A" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    records += RecordFor(node, "log of " + node);
  }
  return records;
}

class ResumeRecordTwinTest : public ::testing::Test {
 protected:
  // Lays out the twins on two small disks of their own, or in the temporary directory when
  // `bytes` is 0. Returns false, with the reason in `why_`, where no small disk can be made.
  bool LayOut(uint64_t bytes, uint64_t inodes, uint32_t block_size, const std::string& config) {
    if (bytes != 0) {
      disks_[0] = std::make_unique<ScopedSmallDisk>(bytes, inodes, block_size);
      disks_[1] = std::make_unique<ScopedSmallDisk>(bytes, inodes, block_size);
      if (disks_[0]->path.empty() || disks_[1]->path.empty()) {
        why_ = disks_[0]->why + disks_[1]->why;
        return false;
      }
      twins_ = {disks_[0]->path, disks_[1]->path};
    } else {
      twins_ = {temp_.path + "/keeping", temp_.path + "/without"};
    }
    LayOutHost(twins_.keeping, config);
    LayOutHost(twins_.without, config);
    return true;
  }

  void Both(const std::function<void(const std::string& dir)>& change) {
    change(twins_.keeping);
    change(twins_.without);
  }

  ScopedTempDir temp_;
  std::unique_ptr<ScopedSmallDisk> disks_[2];
  Twins twins_;
  std::string why_;
};

// A tmpfs counts pages of 4 KiB. With the room left at every count of pages from none to well
// past what a run needs, a run with the record ends as its twin's.
TEST_F(ResumeRecordTwinTest, ANearlyFullDiskOfPages) {
  for (uint64_t left = 0; left <= 24; ++left) {
    SCOPED_TRACE(std::to_string(left) + " pages left");
    ASSERT_TRUE(LayOut(128 * 1024, 0, 0, Config()) || !why_.empty());
    if (!why_.empty()) GTEST_SKIP() << why_;
    Both([&](const std::string& dir) { ASSERT_TRUE(FillDisk(dir, "FILLER", left * 4096)); });
    RunTwins(twins_, "003", 3);
  }
}

// Out of inodes: each file the run makes takes one.
TEST_F(ResumeRecordTwinTest, ADiskOutOfInodes) {
  for (int spare = 0; spare <= 12; ++spare) {
    SCOPED_TRACE(std::to_string(spare) + " inodes left");
    ASSERT_TRUE(LayOut(1024 * 1024, 40, 0, Config()) || !why_.empty());
    if (!why_.empty()) GTEST_SKIP() << why_;
    AddCall(twins_.keeping, "003", 99);
    AddCall(twins_.without, "003", 99);
    Both([&](const std::string& dir) {
      struct statvfs st;
      ASSERT_EQ(statvfs(dir.c_str(), &st), 0);
      for (uint64_t i = spare; i < st.f_favail; ++i) {
        WriteWholeFile(dir + "/F" + std::to_string(i), "");
      }
    });
    RunTwins(twins_, "003", 3);
  }
}

// On 1 KiB blocks eight records fill a block, so the ninth node's record takes a new one.
TEST_F(ResumeRecordTwinTest, ANewNodesRecordTakesANewBlock) {
  for (uint64_t left = 0; left <= 24; ++left) {
    SCOPED_TRACE(std::to_string(left) + " blocks left");
    ASSERT_TRUE(LayOut(2 * 1024 * 1024, 0, 1024, Config()) || !why_.empty());
    if (!why_.empty()) GTEST_SKIP() << why_;
    // The log's first block is taken before the disk fills, so that the calls added to it
    // need no more. The twins are filled alike, then the records take one block of the host
    // that keeps them, which its twin has free.
    Both([&](const std::string& dir) { AddCall(dir, "009", 1); });
    Both([&](const std::string& dir) { ASSERT_TRUE(FillDisk(dir, "FILLER", (left + 1) * 1024)); });
    WriteWholeFile(twins_.keeping + "/" + kRecord, OtherNodes(8));
    RunTwins(twins_, "009", 3);
  }
}

// A record that grows past a file-size limit meets a failed write, not a signal.
TEST_F(ResumeRecordTwinTest, AFileSizeLimitTheRecordMeets) {
  ASSERT_TRUE(LayOut(0, 0, 0, Config()));
  // Both pages in one file are about 11 KiB, under the limit; the record is at it.
  constexpr int64_t kLimit = 96 * kScanResumeRecordSize;
  WriteWholeFile(twins_.keeping + "/" + kRecord, OtherNodes(96));
  std::vector<int> codes = RunTwins(twins_, "003", 2, false, kLimit);
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  EXPECT_EQ(fs::file_size(twins_.keeping + "/" + kRecord), kLimit);
}

// What the record's name reaches besides a file of ours is never opened in a way that waits,
// never written through and never followed.
TEST_F(ResumeRecordTwinTest, WhatIsNoRecordOfOursIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> make;
    std::string config = Config();
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& dir) { mkfifo((dir + "/" + kRecord).c_str(), 0666); }},
      {"a link to the log",
       [](const std::string& dir) {
         fs::create_symlink("logs/ACTIVITY.003", dir + "/" + kRecord);
       }},
      {"a link to the tally",
       [](const std::string& dir) {
         WriteWholeFile(dir + "/QUORVELN.DAT", MakeTallyRecord(4, CurrentMonth()));
         fs::create_symlink("QUORVELN.DAT", dir + "/" + kRecord);
       }},
      {"a second name of the configuration",
       [](const std::string& dir) {
         fs::create_hard_link(dir + "/QUORVELN.CFG", dir + "/" + kRecord);
       }},
      {"a link to nowhere",
       [](const std::string& dir) { fs::create_symlink("MADE.TXT", dir + "/" + kRecord); }},
      {"a directory", [](const std::string& dir) { fs::create_directory(dir + "/" + kRecord); }},
      {"display file 1", [](const std::string&) {}, Config(kRecord, "PERIOD.BBS")},
      {"both display files", [](const std::string&) {}, Config(kRecord, kRecord)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(temp_.path + "/keeping");
    fs::remove_all(temp_.path + "/without");
    ASSERT_TRUE(LayOut(0, 0, 0, c.config));
    AddCall(twins_.keeping, "003", 1);
    AddCall(twins_.without, "003", 1);
    Both(c.make);
    // The name is compared as well where it is a display file or the configuration's.
    RunTwins(twins_, "003", 3, true);
    EXPECT_FALSE(fs::exists(twins_.keeping + "/MADE.TXT"));
  }
}

// Records with a good checksum whose fields the log contradicts change no count. Each log and
// its growth are such that a run believing the record would count otherwise than its twin.
TEST_F(ResumeRecordTwinTest, ForgedRecordsChangeNoCount) {
  const std::string calls = MakeActivityLog({false, false});
  // A stop in the middle of the new-user marker, which only the context completes.
  const std::string cut = calls + "      * New us";
  struct Case {
    const char* name;
    std::string log;
    std::string growth;  // added before every run
    void (*change)(ScanResume&);
    uint8_t flags = 0;  // set in the encoded record, past what the encoder writes
  };
  const Case cases[] = {
      {"ended by a Ctrl-Z that is not there", calls, MakeActivityLog({true}),
       [](ScanResume& r) { r.state.ended = true; }},
      {"nothing scanned, a new user, the empty fingerprint", "no marker\r\n", "more\r\n",
       [](ScanResume& r) {
         r.state = LogScanState{};
         r.state.new_user = true;
         r.fingerprint = kFnvStart;
       }},
      {"a context that is not the log's", cut, "er account created\r\n",
       [](ScanResume& r) { r.state.context[r.state.context_size - 1] ^= 1; }},
      {"an unknown flag", calls, MakeActivityLog({true}),
       [](ScanResume& r) { r.state.ended = true; }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(temp_.path + "/keeping");
    fs::remove_all(temp_.path + "/without");
    ASSERT_TRUE(LayOut(0, 0, 0, Config()));
    Both([&](const std::string& dir) { WriteWholeFile(dir + "/logs/ACTIVITY.003", c.log); });
    std::string forged = RecordFor("003", c.log, c.change);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(forged.data());
    if (c.flags != 0) {
      bytes[97] |= c.flags;
      EncodeUint32Le(HashBytes(kFnvStart, bytes, kScanResumeRecordSize - 4),
                     bytes + kScanResumeRecordSize - 4);
    }
    WriteWholeFile(twins_.keeping + "/" + kRecord, forged);
    RunTwins(twins_, "003", 2, false, -1, [&](const std::string& dir, int) {
      std::string path = dir + "/logs/ACTIVITY.003";
      WriteWholeFile(path, ReadWholeFile(path) + c.growth);
    });
  }
}

}  // namespace

}  // namespace quorveln
