// The DOS handle services are DOS's own: each call is one INT 21h function, and its error code
// is returned as DOS reports it. Names are passed to DOS as written.

#include "dos_runtime/dos_interrupt.h"
#include "dos_runtime/far_memory.h"
#include "platform/dos_path.h"
#include "platform/dos_services.h"

namespace quorveln {

namespace {

// Enough for any handle DOS hands out (at most 255 per process).
constexpr int kHandleBits = 256;

// Handles whose lock is still held, so that the close releases it first: DOS leaves undefined
// what happens to a lock when its file is closed.
uint8_t g_locked[kHandleBits / 8];

bool IsLocked(DosHandle handle) {
  return handle < kHandleBits && (g_locked[handle / 8] & (1u << (handle % 8))) != 0;
}

void MarkLocked(DosHandle handle, bool locked) {
  if (handle >= kHandleBits) return;
  uint8_t bit = static_cast<uint8_t>(1u << (handle % 8));
  g_locked[handle / 8] =
      static_cast<uint8_t>(locked ? g_locked[handle / 8] | bit : g_locked[handle / 8] & ~bit);
}

// Bit 7 of the device information (function 4400h): the handle is a character device.
constexpr uint16_t kCharacterDevice = 0x80;
constexpr uint16_t kDosInvalidDrive = 15;

// Runs the call in `regs`; returns 0 or DOS's error code.
uint16_t Call(DosRegisters& regs) { return CallDos(regs) ? 0 : regs.ax; }

uint16_t CloseHandle(DosHandle handle) {
  DosRegisters regs;
  regs.ax = 0x3E00;
  regs.bx = handle;
  return Call(regs);
}

// Runs the open or create in `regs` and keeps its handle if it names a file. A character device
// (CON, AUX, NUL, a printer) is closed again and refused, so that the run never waits on one
// nor writes into it.
DosStatus OpenFile(DosRegisters& regs, const char* name, DosHandle* handle) {
  *handle = kNoHandle;
  regs.dx = NearOffset(name);
  if (uint16_t error = Call(regs)) return {error};
  DosHandle opened = regs.ax;
  regs = DosRegisters{};
  regs.ax = 0x4400;
  regs.bx = opened;
  if (Call(regs) != 0 || (regs.dx & kCharacterDevice) != 0) {
    (void)CloseHandle(opened);
    return {kDosAccessDenied};
  }
  *handle = opened;
  return {};
}

DosStatus NativeOpen(const char* name, uint8_t mode, DosHandle* handle) {
  DosRegisters regs;
  regs.ax = static_cast<uint16_t>(0x3D00 | mode);
  return OpenFile(regs, name, handle);
}

DosStatus NativeCreate(const char* name, uint8_t attribute, DosHandle* handle) {
  DosRegisters regs;
  regs.ax = 0x3C00;
  regs.cx = attribute;
  return OpenFile(regs, name, handle);
}

// DOS has no links, so a file of our own only needs to be a file; function 5Bh makes a new one
// and fails on a name that exists.
DosStatus NativeOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  DosRegisters regs;
  regs.ax = create ? 0x5B00 : static_cast<uint16_t>(0x3D00 | (mode & kAccessMask));
  return OpenFile(regs, name, handle);
}

// The largest sector the root directory is read in; a disk of larger ones cannot tell.
constexpr uint16_t kLargestSector = 512;
constexpr uint16_t kEntrySize = 32;
// The first byte of a directory entry: never used (and neither is any after it), or deleted.
constexpr uint8_t kEntryNeverUsed = 0x00;
constexpr uint8_t kEntryDeleted = 0xE5;

// Reads sector `sector` of drive `drive` (0 is A:) into `buffer` with INT 25h. A disk of more
// than 65535 sectors takes the request in a packet (CX FFFFh), which only a DOS that knows such
// disks understands, and a smaller one takes it in registers. INT 25h leaves the flags on the
// stack, and keeps no register but the segments.
bool ReadSector(uint8_t drive, uint32_t sector, bool large_disk, uint8_t* buffer) {
  uint16_t data_segment;
  asm("mov %%ds, %0" : "=r"(data_segment));
  struct [[gnu::packed]] {
    uint32_t sector;
    uint16_t count;
    uint16_t offset;
    uint16_t segment;
  } packet = {sector, 1, NearOffset(buffer), data_segment};
  uint16_t ax = drive;
  uint16_t bx = large_disk ? NearOffset(&packet) : NearOffset(buffer);
  uint16_t cx = large_disk ? 0xFFFF : 1;
  uint16_t dx = static_cast<uint16_t>(sector);
  uint8_t carry;
  asm volatile("push %%ebp\n\tint $0x25\n\tsetc %4\n\taddw $2, %%sp\n\tpop %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=qm"(carry)
               :
               : "esi", "edi", "cc", "memory");
  return carry == 0;
}

// The root directory of a FAT12 or FAT16 disk has a fixed number of entries; every other
// directory grows by clusters, which the free clusters count. Returns the free entries when the
// current directory is such a root, and kEntriesUntold otherwise. They are counted in the root's
// own sectors, which hold the long names and the volume label beside the names a search finds.
// The layout is read from the drive parameter block (function 32h), believed only where its
// sector and cluster sizes are those of function 36h (DOSBox returns a block of zeros). A root
// that cannot be read has no free entry.
uint32_t FreeRootEntries(uint16_t sectors_per_cluster, uint16_t bytes_per_sector) {
  char current[64];
  DosRegisters regs;
  regs.ax = 0x4700;
  regs.si = NearOffset(current);
  if (!CallDos(regs) || current[0] != '\0') return kEntriesUntold;
  uint16_t ax = 0x3200;
  uint16_t offset = 0;
  uint16_t segment = 0;
  // The block's address comes back in DS:BX, and DS must be ours again at once.
  asm volatile("pushw %%ds\n\tint $0x21\n\tmov %%ds, %w2\n\tpopw %%ds"
               : "+a"(ax), "=b"(offset), "=c"(segment)
               : "d"(0)
               : "cc", "memory");
  if ((ax & 0xFF) != 0 || PeekFarWord(segment, offset + 2) != bytes_per_sector ||
      PeekFarByte(segment, offset + 4) + 1 != sectors_per_cluster) {
    return kEntriesUntold;
  }
  uint16_t entries = PeekFarWord(segment, offset + 9);
  if (entries == 0) return kEntriesUntold;  // FAT32, whose root grows like any directory
  if (bytes_per_sector > kLargestSector || bytes_per_sector < kEntrySize) return kEntriesUntold;
  uint8_t drive = PeekFarByte(segment, offset);
  uint16_t first_data = PeekFarWord(segment, offset + 11);
  uint32_t last_cluster = PeekFarWord(segment, offset + 13);
  bool large_disk = first_data + (last_cluster - 1) * sectors_per_cluster > 0xFFFF;
  uint16_t per_sector = bytes_per_sector / kEntrySize;
  uint16_t sectors = static_cast<uint16_t>((entries + per_sector - 1) / per_sector);
  uint8_t sector[kLargestSector];
  uint32_t free_entries = 0;
  for (uint16_t s = 0; s < sectors; ++s) {
    if (!ReadSector(drive, first_data - sectors + s, large_disk, sector)) return 0;
    for (uint16_t e = 0; e < per_sector; ++e) {
      uint8_t first = sector[e * kEntrySize];
      if (first == kEntryNeverUsed) return free_entries + (entries - s * per_sector - e);
      if (first == kEntryDeleted) ++free_entries;
    }
  }
  return free_entries;
}

DosStatus NativeDiskRoom(DiskRoom* room) {
  *room = DiskRoom{};
  DosRegisters regs;
  regs.ax = 0x3600;  // DL 0: the current drive
  // Function 36h leaves the carry alone and says FFFFh in AX for a drive it does not know.
  (void)CallDos(regs);
  if (regs.ax == 0xFFFF) return {kDosInvalidDrive};
  room->cluster_size = static_cast<uint32_t>(regs.ax) * regs.cx;
  room->free_clusters = regs.bx;
  room->free_entries = FreeRootEntries(regs.ax, regs.cx);
  return {};
}

DosStatus NativeSeek(DosHandle handle, SeekOrigin origin, FileOffset offset,
                     FilePosition* position) {
  // CX:DX is unsigned from the start and signed from the other origins; nothing wider is passed
  // to DOS.
  bool fits = origin == SeekOrigin::kStart ? offset >= 0 && offset <= 0xFFFFFFFF
                                           : offset >= -0x80000000LL && offset <= 0x7FFFFFFF;
  if (!fits) return {kDosSeekError};
  DosRegisters regs;
  regs.ax = static_cast<uint16_t>(0x4200 | static_cast<uint8_t>(origin));
  regs.bx = handle;
  regs.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
  regs.dx = static_cast<uint16_t>(offset);
  if (uint16_t error = Call(regs)) return {error};
  *position = (static_cast<uint32_t>(regs.dx) << 16) | regs.ax;
  return {};
}

// Functions 3Fh and 40h take the same registers and return the number of bytes moved in AX.
uint16_t TransferCall(uint16_t ax, DosHandle handle, const void* buffer, uint16_t count,
                      uint16_t* done) {
  *done = 0;
  DosRegisters regs;
  regs.ax = ax;
  regs.bx = handle;
  regs.cx = count;
  regs.dx = NearOffset(buffer);
  if (uint16_t error = Call(regs)) return error;
  *done = regs.ax;
  return 0;
}

DosStatus NativeRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  return {TransferCall(0x3F00, handle, buffer, count, done)};
}

DosStatus NativeWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  return {TransferCall(0x4000, handle, buffer, count, done)};
}

// Calls function 5Ch on the whole file: from offset 0, with the largest possible length.
uint16_t LockCall(DosHandle handle, uint8_t unlock) {
  DosRegisters regs;
  regs.ax = static_cast<uint16_t>(0x5C00 | unlock);
  regs.bx = handle;
  regs.si = 0xFFFF;
  regs.di = 0xFFFF;
  return Call(regs);
}

// Gives up the rest of the time slice while another node holds a lock, so that under a
// multitasker that node runs sooner (INT 2Fh AX=1680h; without a multitasker it does nothing).
void NativeIdle() {
  uint16_t ax = 0x1680;
  asm volatile("int $0x2F" : "+a"(ax) : : "cc", "memory");
}

DosStatus NativeClose(DosHandle handle) {
  if (IsLocked(handle)) {
    (void)LockCall(handle, 1);
    MarkLocked(handle, false);
  }
  return {CloseHandle(handle)};
}

// Without SHARE the function is not there (1); the caller then locks another way.
DosStatus NativeLock(DosHandle handle) {
  uint16_t error = LockCall(handle, 0);
  if (error == 0) MarkLocked(handle, true);
  return {error == kDosSharingViolation ? kDosLockViolation : error};
}

DosStatus NativeRename(const char* from, const char* to) {
  DosRegisters regs;
  regs.ax = 0x5600;
  regs.dx = NearOffset(from);
  regs.di = NearOffset(to);
  return {Call(regs)};
}

// Functions 39h, 3Ah and 41h take the name in DS:DX.
DosStatus NameCall(uint16_t ax, const char* name) {
  DosRegisters regs;
  regs.ax = ax;
  regs.dx = NearOffset(name);
  return {Call(regs)};
}

DosStatus NativeRemove(const char* name) { return NameCall(0x4100, name); }

DosStatus NativeCommit(DosHandle handle) {
  DosRegisters regs;
  regs.ax = 0x6800;
  regs.bx = handle;
  uint16_t error = Call(regs);
  if (error != kDosInvalidFunction) return {error};
  // A DOS without function 68h flushes a file's buffers and directory entry when a handle to it
  // is closed, so the handle is duplicated and the duplicate closed.
  regs = DosRegisters{};
  regs.ax = 0x4500;
  regs.bx = handle;
  if (uint16_t dup_error = Call(regs)) return {dup_error};
  return {CloseHandle(regs.ax)};
}

DosStatus NativeDescribe(const char* name, DosPathReport* report) {
  *report = DescribeNativePath(name);
  return {report->error};
}

DosStatus NativeMakeDirectory(const char* name) { return NameCall(0x3900, name); }

// A search finds directories, read-only, hidden and system files as well as plain ones.
constexpr uint16_t kSearchAnyEntry = 0x17;
constexpr size_t kCanonicalNameSize = 128;
// What function 5Bh answers for a name that exists, where function 3Ch answers 5.
constexpr uint16_t kDosFileExists = 80;

// What a directory search (function 4Eh) for `name` answers; it fills a transfer area of its
// own and opens nothing.
uint16_t SearchAnswer(const char* name) {
  uint8_t record[kSearchRecordSize] = {};
  return FindFirstEntry(name, kSearchAnyEntry, record);
}

// What function 5Bh answers, asked only where it makes nothing: over a name that exists as a
// directory (DOSBox says 2 where a DOS kernel says 80, its 3Ch's 5), or in a full root.
uint16_t CreateNewAnswer(const char* name) {
  DosRegisters regs;
  regs.ax = 0x5B00;
  regs.dx = NearOffset(name);
  if (CallDos(regs)) {
    // Never seen; the file it made is taken back.
    (void)CloseHandle(regs.ax);
    (void)NativeRemove(name);
    return 0;
  }
  return regs.ax == kDosFileExists ? kDosAccessDenied : regs.ax;
}

}  // namespace

FileIdentity IdentifyFile(const char* name) {
  FileIdentity id;
  char canonical[kCanonicalNameSize] = {};
  DosRegisters regs;
  regs.ax = 0x6000;
  regs.si = NearOffset(name);
  regs.di = NearOffset(canonical);
  if (!CallDos(regs)) {
    id.error = regs.ax;
    return id;
  }
  id.exists = DescribeNativePath(name).finding == DosPathFinding::kFound;
  id.volume = static_cast<uint8_t>(canonical[0]);
  id.name = canonical;
  // DOSBox keeps the dot of an empty extension ("E."), which its create drops, as a DOS kernel's
  // canonical name does.
  size_t last = id.name.size() - 1;
  if (id.name[last] == '.' && id.name[last - 1] != '\\' && id.name[last - 1] != '.') {
    id.name.pop_back();
  }
  return id;
}

uint16_t ForeseeCreate(const char* name) {
  // A create of "" is a file not found.
  if (*name == '\0') return kDosFileNotFound;
  DosPathReport report = DescribeNativePath(name);
  bool found = report.finding == DosPathFinding::kFound;
  if (found && report.is_directory) return CreateNewAnswer(name);
  // The open refuses a device with 5, as the create does.
  DosHandle handle = kNoHandle;
  uint16_t opened = NativeOpen(name, kOpenReadDenyNone, &handle).code;
  if (opened == 0) {
    (void)NativeClose(handle);
    return found && !report.writable ? kDosAccessDenied : 0;
  }
  if (opened != kDosFileNotFound && opened != kDosPathNotFound) return opened;
  // A missing name that DOS cannot make canonical is refused by the create with the same error:
  // DOSBox says 2 for "A.B.C" and " LEAD", a DOS kernel 2 for "A+B.BBS" and ".X".
  FileIdentity made = IdentifyFile(name);
  if (made.error != 0) return made.error;
  // The create fails as the open did where its directory is missing too (DOSBox says 2 for
  // "NOWHERE/X", 3 for "NOWHERE\X"), or where the name's attributes cannot be asked for the same
  // cause (a DOS kernel's 3 for a name with wildcards, which DOSBox makes), and makes the file
  // otherwise (DOSBox makes MISS for "MISS\", whose open says 3 and whose search says 12h).
  uint16_t attributes = 0;
  bool no_attributes = GetAttributes(name, &attributes) == kDosPathNotFound;
  if (SearchAnswer(name) == kDosPathNotFound || no_attributes) return opened;
  // A new name in the current directory, where that is a FAT root with no free entry (a DOS
  // kernel's create says 4 there).
  std::string root = IdentifyFile("\\").name;
  DiskRoom room;
  if (made.name.rfind('\\') + 1 == root.size() && made.name.compare(0, root.size(), root) == 0 &&
      !NativeDiskRoom(&room).failed() && room.free_entries == 0) {
    return CreateNewAnswer(name);
  }
  return 0;
}

namespace {

DosStatus NativeRemoveDirectory(const char* name) { return NameCall(0x3A00, name); }

}  // namespace

uint16_t ForeseeMakeDirectory(const char* name) {
  DosStatus made = NativeMakeDirectory(name);
  // Never seen where the disk or its root is full; the directory it made is taken back.
  if (!made.failed()) (void)NativeRemoveDirectory(name);
  return made.code;
}

namespace {

const DosCalls kNativeCalls = {
    NativeOpen,     NativeCreate,  NativeSeek,     NativeRead,          NativeWrite,
    NativeClose,    NativeLock,    NativeRename,   NativeRemove,        NativeCommit,
    NativeDescribe, NativeOpenOwn, NativeDiskRoom, NativeMakeDirectory, NativeRemoveDirectory,
    NativeIdle,
};

}  // namespace

const DosCalls& NativeDosCalls() { return kNativeCalls; }

uint8_t NativeRegionLockKind() { return kShareRegionLock; }

}  // namespace quorveln

// The questions that change nothing, for --check: DOS has no file numbers, no links and no
// file-size limit but FAT's, so a file is its canonical name and each answer is asked of DOS
// itself rather than chosen, since DOSBox and a DOS kernel answer some calls differently.
namespace quorveln {

namespace {

constexpr uint16_t kDosNotSameDevice = 17;
// FAT keeps a file's size in 32 bits.
constexpr uint64_t kLargestFatFile = 0xFFFFFFFF;

// What 43h cannot find, 41h cannot either, and says so alike (2 for a missing directory in
// DOSBox, 3 on a DOS kernel). A read-only file is refused, and so is a directory, which DOSBox
// looks for as a file and does not find, as its create of a new file does.
uint16_t ForeseeRemove(const char* name) {
  uint16_t attributes = 0;
  if (uint16_t error = GetAttributes(name, &attributes)) return error;
  if ((attributes & kAttributeDirectory) != 0) return CreateNewAnswer(name);
  return (attributes & kAttributeReadOnly) != 0 ? kDosAccessDenied : 0;
}

uint16_t ForeseeRename(const char* from, const char* to, bool from_made) {
  uint16_t attributes = 0;
  if (!from_made) {
    if (uint16_t error = GetAttributes(from, &attributes)) return error;
  }
  FileIdentity target = IdentifyFile(to);
  if (target.error != 0) return target.error;
  // A missing directory: 43h says what 56h says (DOSBox 2, a DOS kernel 3).
  if (DescribeNativePath(to).finding == DosPathFinding::kNoDirectory) {
    uint16_t error = GetAttributes(to, &attributes);
    return error != 0 ? error : kDosPathNotFound;
  }
  if (IdentifyFile(from).name[0] != target.name[0]) return kDosNotSameDevice;
  return 0;
}

// The lock tried on a handle of the file's own and let go at once; DOS does not tell who holds it.
uint32_t ForeseeLockHolder(const char* name) {
  DosHandle handle = kNoHandle;
  if (NativeOpen(name, kOpenReadDenyNone, &handle).failed()) return 0;
  uint16_t error = LockCall(handle, 0);
  if (error == 0) (void)LockCall(handle, 1);
  (void)CloseHandle(handle);
  return error == kDosSharingViolation || error == kDosLockViolation ? kHolderUntold : 0;
}

// The disk is the drive, whose room function 36h tells of the current one (another's is left
// untold); new names are counted only where they go in the root (the directory `name` is, or
// the one that holds it), and only that of the current directory can be told.
VolumeRoom ForeseeRoom(const char* name) {
  VolumeRoom room;
  FileIdentity id = IdentifyFile(name);
  if (id.error != 0) return room;
  room.volume = static_cast<uint8_t>(id.name[0]);
  DosRegisters regs;
  regs.ax = 0x1900;
  (void)CallDos(regs);
  if ('A' + (regs.ax & 0xFF) != id.name[0]) return room;
  (void)NativeDiskRoom(&room.room);
  constexpr size_t kRootSize = 3;  // "C:\\"
  uint16_t attributes = 0;
  bool directory = GetAttributes(name, &attributes) == 0 && (attributes & kAttributeDirectory) != 0;
  bool in_root = directory ? id.name.size() == kRootSize : id.name.rfind('\\') + 1 == kRootSize;
  if (!in_root) room.room.free_entries = kEntriesUntold;
  return room;
}

// The handle a file of the run's would take: one on NUL, which every DOS opens, for writing alone,
// so that it refuses a read as a handle opened so does.
DosStatus HoldHandle(DosHandle* handle) {
  DosRegisters regs;
  regs.ax = static_cast<uint16_t>(0x3D00 | kAccessWrite);
  regs.dx = NearOffset("NUL");
  *handle = kNoHandle;
  if (uint16_t error = Call(regs)) return {error};
  *handle = regs.ax;
  return {};
}

// Function 5Ch tried on a handle of NUL and let go at once: 1 where the function is not there.
uint16_t ForeseeLock() {
  DosHandle handle = kNoHandle;
  if (HoldHandle(&handle).failed()) return 0;
  uint16_t error = LockCall(handle, 0);
  if (error == 0) (void)LockCall(handle, 1);
  (void)CloseHandle(handle);
  return error == kDosInvalidFunction ? error : 0;
}

EntryFacts ForeseeFacts(const char* name) {
  EntryFacts facts;
  uint16_t attributes = 0;
  if (GetAttributes(name, &attributes) != 0) return facts;
  facts.kind = (attributes & kAttributeDirectory) != 0 ? EntryKind::kDirectory : EntryKind::kFile;
  DosHandle handle = kNoHandle;
  if (facts.kind == EntryKind::kFile &&
      NativeOpen(name, kOpenReadDenyNone, &handle).code == kDosAccessDenied) {
    facts.kind = EntryKind::kDevice;
  }
  if (handle != kNoHandle) (void)CloseHandle(handle);
  return facts;
}

uint64_t FileSizeLimit() { return kLargestFatFile; }

const DosForesight kNativeForesight = {
    .identify = IdentifyFile,
    .create = ForeseeCreate,
    .remove = ForeseeRemove,
    .rename = ForeseeRename,
    .lock_holder = ForeseeLockHolder,
    .room = ForeseeRoom,
    .hold = HoldHandle,
    .facts = ForeseeFacts,
    .file_size_limit = FileSizeLimit,
    .lock = ForeseeLock,
    // What a DOS kernel's create answers in a root with no free entry.
    .no_entry_error = kDosTooManyOpenFiles,
    .directory_clusters = 1,
    .make_directory = ForeseeMakeDirectory,
};

}  // namespace

const DosForesight& NativeForesight() { return kNativeForesight; }

}  // namespace quorveln
