# The native DOS program: g++ for a 386 in real mode (-m16: 32-bit code with operand-size
# prefixes, which runs in a 16-bit segment), freestanding, against the ordinary libstdc++
# headers of g++-multilib's 32-bit target. No C library is linked: src/dos_runtime/ is the
# runtime, and the linker script and tools/make_dos_exe.py make the MZ executable.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The code must be position-dependent (Debian's g++ makes PIE by default, whose GOT the small
# model has no room for); unwind tables, stack protection and thread-safe statics need runtime
# support that a single-threaded DOS program has no use for. Small structs come back in
# registers, not through a hidden pointer: every DosStatus the program checks is one, and the
# whole program is built alike, so the calling convention is ours to choose (2.3 KB less code;
# CMakeLists.txt takes it further).
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie -freg-struct-return \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -fno-threadsafe-statics \
-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -static -no-pie -Wl,--gc-sections -Wl,--no-check-sections -Wl,--build-id=none")

set(QUORVELN_DOS ON CACHE BOOL "Build the native DOS program")
