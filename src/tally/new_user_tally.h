#pragma once
// The monthly count of new users, kept from run to run in QUORVELN.DAT in the current
// directory: one record of 4 bytes, little-endian:
//   offset 0  uint16  count of new users in the month below
//   offset 2  uint16  month of the count, 1 to 12 (no year: the same month a year later goes on
//                     counting)
//
// Each run adds one when the last call in this node's activity log was a new user's. Runs on
// several nodes may overlap, so the read, scan and rewrite happen under an exclusive lock on
// QUORVELN.LCK. The lock is not taken on the data file because the data file is replaced by a
// rename, and QUORVELN.LCK is never removed. If a run dies, the system releases its lock.
//
// DOS's rename never replaces an existing file, so the record is replaced in three steps that
// survive a crash or power cut at any point:
//   1. the new record is written to QUORVELN.TMP and committed to the disk, and read back once
//      the file is closed (a system may accept writes it cannot make and lose them at the
//      close: DOSBox on a full host disk), so that a temporary that holds less is a failure;
//   2. QUORVELN.DAT is removed;
//   3. QUORVELN.TMP is renamed to QUORVELN.DAT.
// The stored count is in QUORVELN.DAT or, if that is missing, in a complete QUORVELN.TMP. A
// failure in step 1 keeps the old QUORVELN.DAT and removes the temporary file. A failure after
// step 2 leaves the new record in QUORVELN.TMP, and the next run's ReadTally finishes the
// replace before doing anything else. QUORVELN.TMP is never removed while QUORVELN.DAT is
// missing.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_failure.h"
#include "common/short_string.h"
#include "tally/scan_resume.h"

namespace quorveln {

inline constexpr std::string_view kTallyFileName = "QUORVELN.DAT";
inline constexpr std::string_view kTallyTempName = "QUORVELN.TMP";
inline constexpr uint16_t kTallyRecordSize = 4;
inline constexpr uint16_t kTallyCountOffset = 0;
inline constexpr uint16_t kTallyMonthOffset = 2;

// A node's activity log is this followed by the node number, "ACTIVITY.001" for node 1.
inline constexpr std::string_view kActivityLogPrefix = "ACTIVITY.";

// The first 18 characters of the two activity-log lines the scan looks for. Each call's entries
// start with the line-settings line, so the last marker found tells whether the last call was
// a new user's.
inline constexpr std::string_view kLineSettingsMarker = "      * 8 Databits";
inline constexpr std::string_view kNewUserMarker = "      * New user a";
inline constexpr int kMarkerLength = 18;

/// Reads the tally, counts this run's caller if they are new, and writes the tally back, all
/// under the tally lock. On return `*new_user_count` holds the current month's count. The
/// activity log is `activity_dir` + "ACTIVITY." + `node`, the node number. If the log cannot be
/// opened, the failure is logged; any other failed file operation is the run-time error. In both
/// cases QUORVELN.DAT is left unchanged, and the lock is always released. The scan resumes where
/// the node's last run stopped when QUORVELN.SCN allows it (tally/scan_resume.h). If `resume` is
/// given, it receives where this scan stopped, for the run to record.
RunFailure UpdateNewUserTally(std::string_view activity_dir, const ShortString<3>& node,
                              uint16_t* new_user_count, ScanResume* resume = nullptr);

/// The record a run starts from, as it is stored now.
struct StoredTally {
  bool found = false;    // a record was found
  bool in_temp = false;  // it is in QUORVELN.TMP and QUORVELN.DAT is missing: a replace to finish
  uint16_t count = 0;
  uint16_t month = 0;
  // If QUORVELN.DAT is missing and QUORVELN.TMP exists but cannot be opened (it is a directory,
  // or a file this run may not write), the DOS error of that open; 0 otherwise. `found` is then
  // false.
  uint16_t temp_open_error = 0;
};

/// Reads the stored record without changing anything: QUORVELN.DAT or, if that is missing, a
/// QUORVELN.TMP that holds a whole record. It is the run-time error if QUORVELN.DAT exists but
/// cannot be opened or is shorter than one record (status 100), or if a read or close fails. If
/// QUORVELN.TMP cannot be opened, the error goes in `temp_open_error`.
RunFailure ReadStoredTally(StoredTally* stored);

/// Sets `*count` to the stored count, or to 0 if there is no tally file or it holds a month other
/// than `current_month`. If QUORVELN.DAT is missing and QUORVELN.TMP holds a whole record, an
/// earlier run stopped during its replace: QUORVELN.TMP is renamed to QUORVELN.DAT and then read
/// as the tally. It is the run-time error if the tally file exists but cannot be opened or is
/// shorter than one record (status 100), or if the rename fails. If QUORVELN.DAT is
/// missing and QUORVELN.TMP cannot be opened, the count is 0 and `*temp_open_error` gets the DOS
/// error (it is 0 otherwise); the caller ends the run with that error before replacing the tally.
RunFailure ReadTally(uint16_t current_month, uint16_t* count, uint16_t* temp_open_error);

/// Adds 1 to `*count` if the last call in the activity log of `node` was a new user's. If the log
/// cannot be opened, the failure is logged as "Error reading ", the path and "."; a failed read or
/// close is the run-time error. The scan resumes from the node's resume record when that record is
/// valid. If `resume` is given, it receives where the scan stopped.
RunFailure ScanActivityLog(std::string_view activity_dir, const ShortString<3>& node,
                           uint16_t* count, ScanResume* resume = nullptr);

/// Replaces QUORVELN.DAT with one record of `count` and `current_month`, in the three steps
/// above. Any failure is the run-time error; the stored count is then the old one, or the
/// new one in QUORVELN.TMP if the failure came after QUORVELN.DAT was removed.
RunFailure WriteTally(uint16_t count, uint16_t current_month);

/// The node number as WCNODEID gives it, padded. The run reads it once and hands it down.
ShortString<3> NodeNumber();

/// The node's activity log as the scan forms its path: `activity_dir`, "ACTIVITY." and the
/// node number.
std::string ActivityLogPath(std::string_view activity_dir, const ShortString<3>& node);

/// Pads the node number to three characters with leading zeros; "" becomes "001".
ShortString<3> PadNodeNumber(ShortString<3> node_text);

}  // namespace quorveln
