// quorveln_hold_file: plays another node of the host, for the tests of sharing between
// processes. It opens one file through the DOS services and keeps it open until its standard
// input ends.
//
//   quorveln_hold_file MODE NAME
//
// MODE is the DOS access-and-sharing byte in hex (41: write only, deny none), "create" for
// the create service, or "lock" to open the file for reading and hold the lock on it, as a run
// holds QUORVELN.LCK. If the file was opened with read access, all of it is read. As soon as
// that is done, one line is written to standard output: "open=E read=N", where E is the DOS
// error code of the open and N the number of bytes read. Then the program waits for the end of
// its standard input, closes the file and exits with code 0 (2 for wrong arguments).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos_services.h"

namespace quorveln {

namespace {

DosStatus OpenAsAsked(const std::string& mode, const char* name, DosHandle* handle,
                      bool* readable) {
  if (mode == "lock") {
    *readable = false;
    DosStatus opened = NativeDosCalls().open(name, kOpenReadCompat, handle);
    return opened.failed() ? opened : NativeDosCalls().lock(*handle);
  }
  if (mode == "create") {
    *readable = true;
    return NativeDosCalls().create(name, 0, handle);
  }
  uint8_t byte = static_cast<uint8_t>(std::strtoul(mode.c_str(), nullptr, 16));
  *readable = (byte & kAccessMask) != kAccessWrite;
  return NativeDosCalls().open(name, byte, handle);
}

unsigned long ReadAll(DosHandle handle) {
  unsigned long total = 0;
  char buffer[4096];
  uint16_t done = 0;
  while (!NativeDosCalls().read(handle, buffer, sizeof buffer, &done).failed() && done > 0) {
    total += done;
  }
  return total;
}

}  // namespace

}  // namespace quorveln

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorveln_hold_file MODE NAME\n");
    return 2;
  }
  quorveln::DosHandle handle = quorveln::kNoHandle;
  bool readable = false;
  quorveln::DosStatus opened = quorveln::OpenAsAsked(argv[1], argv[2], &handle, &readable);
  unsigned long read = !opened.failed() && readable ? quorveln::ReadAll(handle) : 0;
  std::printf("open=%u read=%lu\n", static_cast<unsigned>(opened.code), read);
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  // The process ends next, which releases the file whatever the close returns.
  if (!opened.failed()) (void)quorveln::NativeDosCalls().close(handle);
  return 0;
}
