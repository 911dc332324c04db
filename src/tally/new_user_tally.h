#pragma once
// The monthly count of new users, kept from run to run in QUORVELN.DAT in the current
// directory: one record of 4 bytes, little-endian:
//   offset 0  uint16  count of new users in the month below
//   offset 2  uint16  month of the count, 1 to 12 (no year: the same month a year later goes on
//                     counting)
//
// Each run adds one when the last call in this node's activity log was a new user's. Runs on
// several nodes may overlap, so the read, scan and rewrite happen under an exclusive lock on
// QUORVELN.LCK (never removed, and never the data file itself, since the data file is replaced
// by a rename); the lock goes with the process when a run dies.
//
// The replace is built for a crash or power cut at any moment, under DOS's rename, which never
// replaces a file:
//   1. the new record is written to QUORVELN.TMP and committed to the disk;
//   2. QUORVELN.DAT is removed;
//   3. QUORVELN.TMP is renamed to QUORVELN.DAT.
// The stored count is QUORVELN.DAT, or, while it is missing, a complete QUORVELN.TMP: a failure
// in step 1 leaves the old QUORVELN.DAT (and removes the temporary), one after step 2 leaves the
// new record in QUORVELN.TMP, and the next run's ReadTally finishes the replace before anything
// else. QUORVELN.TMP is never removed once QUORVELN.DAT is gone.

#include <cstdint>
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

// The first 18 characters of the two activity-log lines that matter. A call's entries start
// with the line settings, so the marker seen last tells whether the last call was a new user's.
inline constexpr std::string_view kLineSettingsMarker = "      * 8 Databits";
inline constexpr std::string_view kNewUserMarker = "      * New user a";
inline constexpr int kMarkerLength = 18;

/// Reads the tally, counts this run's caller when new and writes the tally back, all under the
/// tally lock. On return `*new_user_count` holds the current month's count. The activity log is
/// `activity_dir` + "ACTIVITY." + the node number. A log that cannot be opened is a logged
/// failure, any other failed file operation the run-time error; either way QUORVELN.DAT is left
/// as it was. The lock is let go of on every road. The scan goes on from where the node's last
/// run stopped when QUORVELN.SCN allows it (tally/scan_resume.h); with `resume`, where this one
/// stopped is given there for the run to record.
RunFailure UpdateNewUserTally(std::string_view activity_dir, uint16_t* new_user_count,
                              ScanResume* resume = nullptr);

/// The record a run starts from, as it is stored now.
struct StoredTally {
  bool found = false;    // there is one
  bool in_temp = false;  // in QUORVELN.TMP, QUORVELN.DAT being missing: a replace to finish
  uint16_t count = 0;
  uint16_t month = 0;
  // QUORVELN.DAT being missing, the DOS error of a QUORVELN.TMP that is there but cannot be
  // opened (a directory, a file this run may not write); 0 otherwise. `found` is then false.
  uint16_t temp_open_error = 0;
};

/// Reads the stored record and changes nothing: QUORVELN.DAT, or while it is missing a
/// QUORVELN.TMP with a whole record. A QUORVELN.DAT that is there but cannot be opened or is
/// shorter than one record (status 100), or a failed read or close are the run-time error; a
/// QUORVELN.TMP that cannot be opened is told in `temp_open_error`.
RunFailure ReadStoredTally(StoredTally* stored);

/// The stored count in `*count`, or 0 when there is no tally file or it holds another month than
/// `current_month`. When QUORVELN.DAT is missing and QUORVELN.TMP holds a whole record, an
/// earlier run stopped in its replace: QUORVELN.TMP is renamed to QUORVELN.DAT first and read
/// as the tally. A tally file that is there but cannot be opened, or is shorter than one record
/// (run-time error 100), and a failed rename are the run-time error. A QUORVELN.TMP that cannot
/// be opened, QUORVELN.DAT being missing, gives the count 0 and its DOS error in
/// `*temp_open_error` (0 otherwise), for the caller to end the run with before it replaces the
/// tally.
RunFailure ReadTally(uint16_t current_month, uint16_t* count, uint16_t* temp_open_error);

/// Adds 1 to `*count` when the last call in this node's activity log was a new user's. The node
/// is named by WCNODEID. A log that cannot be opened is the logged failure "Error reading ", the
/// path and "."; a failed read or close is the run-time error. The scan goes on from the node's
/// resume record when it holds, and with `resume` gives where it stopped.
RunFailure ScanActivityLog(std::string_view activity_dir, uint16_t* count,
                           ScanResume* resume = nullptr);

/// Replaces QUORVELN.DAT with one record of `count` and `current_month`, in the three steps
/// above. Any failure is the run-time error; the stored count is then the old one, or the
/// new one in QUORVELN.TMP when the failure came after QUORVELN.DAT was removed.
RunFailure WriteTally(uint16_t count, uint16_t current_month);

/// The node number made three characters: "" becomes "001", a shorter one gets "0" in front.
ShortString<3> PadNodeNumber(ShortString<3> node_text);

}  // namespace quorveln
