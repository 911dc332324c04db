// The entry of a fuzz target built without libFuzzer (g++): every file named on the command
// line, and every file in a directory named there, is given once to LLVMFuzzerTestOneInput. It
// replays a corpus or a crash file, and lets a build without clang keep the targets compiling.
// Arguments that start with "-" are libFuzzer's flags and are passed over, so one command line
// replays a corpus with either build.

#include <unistd.h>
#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

bool g_replay_finished = false;

// A target that ends the program in the middle of an input (a failure it was not meant to
// reach) has found something; its exit code must not pass for success.
void RefuseEarlyExit() {
  if (g_replay_finished) return;
  std::fprintf(stderr, "the fuzz target ended the program in the middle of an input\n");
  std::fflush(stderr);
  _exit(1);
}

void RunOne(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::atexit(RefuseEarlyExit);
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    // libFuzzer's own flags (-runs=0 and the like) mean nothing here.
    if (argv[i][0] == '-') continue;
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (!entry.is_regular_file()) continue;
        RunOne(entry.path());
        ++inputs;
      }
    } else {
      RunOne(path);
      ++inputs;
    }
  }
  std::printf("%d inputs replayed\n", inputs);
  g_replay_finished = true;
  // Nothing to replay is a corpus gone missing, not a pass.
  return inputs == 0 ? 1 : 0;
}
