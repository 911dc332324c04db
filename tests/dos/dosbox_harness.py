"""Runs DOS programs inside a headless DOSBox and brings out what they leave behind.

A directory of the host is mounted as C:. One launch runs a list of steps from one batch file,
each in a directory of its own under C:, and after each step records its exit code (through an
IF ERRORLEVEL ladder, the only way a batch file can see it) and, when asked, the text screen as
the step left it (SCRNCOPY.COM, our own tool). A launch costs under a second, so tests put
related cases into one launch; launches are independent and may run at once.
"""

import dataclasses
import os
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))

SCREEN_COLUMNS = 80
SCREEN_ROWS = 25
SCREEN_BYTES = SCREEN_COLUMNS * SCREEN_ROWS * 2
COLOUR_SCREEN = "B800"
MONOCHROME_SCREEN = "B000"

# Where the harness keeps what it brings out, beside the steps' own directories.
RESULTS_DIRECTORY = "RESULTS"

# Fixed cycles, so that a run costs the same emulated time however loaded the machine is.
# Sound, joystick, network and MIDI are off: nothing in a run uses them, and with the dummy
# audio driver they would only cost time.
CONFIG_TEMPLATE = """\
[sdl]
fullscreen=false
output=surface
autolock=false
[dosbox]
machine={machine}
memsize=16
[render]
frameskip=10
[cpu]
core=normal
cputype=auto
cycles=fixed {cycles}
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=true
ems=false
umb=true
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
mount c "{mount}"
c:
{autoexec}
exit
"""
CYCLES = 30000


@dataclasses.dataclass
class Step:
    """One program run inside DOSBox."""
    directory: str  # under C:, the step's current directory ("" for the root)
    command: str  # as typed at the DOS prompt, for example C:\\QUORVELN.EXE
    environment: dict = dataclasses.field(default_factory=dict)  # set for this step only
    screen: str = ""  # COLOUR_SCREEN or MONOCHROME_SCREEN: copy that screen after the step


@dataclasses.dataclass
class StepResult:
    exit_code: int  # None when the step never finished
    screen: bytes  # SCREEN_BYTES of character and attribute, or None when not asked for


def find_program(variable, *candidates):
    """The path in the environment variable, else the first candidate under the checkout that
    exists; None when there is none."""
    named = os.environ.get(variable)
    if named:
        return named if os.path.exists(named) else None
    for candidate in candidates:
        path = os.path.join(TOP, candidate)
        if os.path.exists(path):
            return path
    return None


def dos_tools_directory():
    """Where the build put SCRNCOPY.COM and the other DOS test tools."""
    return find_program("QUORVELN_DOS_TOOLS", "build/dos/tests/dos")


def dos_program():
    """The DOS program under test, QUORVELN.EXE, or None when it is not built."""
    return find_program("QUORVELN_DOS_EXE", "build/dos/QUORVELN.EXE")


def linux_program():
    """The Linux build of the same program, for comparison, or None."""
    return find_program("QUORVELN_LINUX_BINARY", "build/dev/quorveln", "build/release/quorveln")


def why_dosbox_cannot_run():
    """A reason to skip, or None when DOSBox and our tools are there."""
    if shutil.which("dosbox") is None:
        return "dosbox is not installed (Debian package dosbox)"
    tools = dos_tools_directory()
    if tools is None or not os.path.exists(os.path.join(tools, "SCRNCOPY.COM")):
        return "the DOS test tools are not built (set QUORVELN_DOS_TOOLS or build the dos preset)"
    return None


def why_dos_program_cannot_run():
    """A reason to skip the tests of QUORVELN.EXE, or None."""
    reason = why_dosbox_cannot_run()
    if reason is None and dos_program() is None:
        reason = ("build/dos/QUORVELN.EXE is not built (set QUORVELN_DOS_EXE or build the dos "
                  "preset)")
    return reason


def exit_code_ladder():
    """A batch file that writes the exit code of the program run before it into the file named
    by its argument. IF ERRORLEVEL n holds for every code n or higher, so the rungs go from the
    highest code down and the first that holds is the code."""
    lines = ["@echo off"]
    lines += [f"if errorlevel {code} goto code{code}" for code in range(255, -1, -1)]
    for code in range(255, -1, -1):
        lines += [f":code{code}", f"echo exit {code}>%1", "goto end"]
    lines.append(":end")
    return "".join(line + "\r\n" for line in lines)


def step_batch_lines(index, step):
    code_file = f"C:\\{RESULTS_DIRECTORY}\\STEP{index}.EXT"
    screen_file = f"C:\\{RESULTS_DIRECTORY}\\STEP{index}.SCR"
    lines = [f"set {name}={value}" for name, value in step.environment.items()]
    lines.append("cd \\" + step.directory)
    lines.append(step.command)
    # The ladder comes straight after the program: the screen copy ends with a code of its own.
    lines.append(f"call C:\\EXITCODE.BAT {code_file}")
    if step.screen:
        lines.append(f"C:\\SCRNCOPY.COM {step.screen} {screen_file}")
    lines += [f"set {name}=" for name in step.environment]
    lines.append("cd \\")
    return lines


def run_in_dosbox(mount, steps, machine="svga_s3", timeout=120, mount_options=""):
    """Runs the steps in one DOSBox with `mount` as drive C: (with DOSBox's `mount_options`, such
    as the disk's size as "-size 512,1,1000,5"), whose root gets our tools and the batch files. Gives one StepResult per step. DOSBox's own failure (it does not start, or runs
    past `timeout` seconds) raises RuntimeError."""
    tools = dos_tools_directory()
    for tool in os.listdir(tools):
        if tool.endswith(".COM"):
            shutil.copy(os.path.join(tools, tool), os.path.join(mount, tool))
    results_dir = os.path.join(mount, RESULTS_DIRECTORY)
    shutil.rmtree(results_dir, ignore_errors=True)
    os.makedirs(results_dir)
    with open(os.path.join(mount, "EXITCODE.BAT"), "w", newline="") as out:
        out.write(exit_code_ladder())
    batch = ["@echo off"]
    for index, step in enumerate(steps):
        batch += step_batch_lines(index, step)
    with open(os.path.join(mount, "RUN.BAT"), "w", newline="") as out:
        out.write("".join(line + "\r\n" for line in batch))

    with tempfile.TemporaryDirectory(prefix="dosbox-") as home:
        config = os.path.join(home, "dosbox.conf")
        with open(config, "w") as out:
            # Without CALL, DOSBox runs the batch file and ignores the autoexec lines after it.
            template = CONFIG_TEMPLATE
            if mount_options:
                template = template.replace('mount c "{mount}"',
                                            f'mount c "{{mount}}" {mount_options}')
            out.write(template.format(machine=machine, cycles=CYCLES,
                                      mount=os.path.abspath(mount),
                                      autoexec="call RUN.BAT"))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home)
        process = subprocess.Popen(["dosbox", "-conf", config], cwd=home, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        try:
            output, _ = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise RuntimeError(f"DOSBox ran past {timeout} s in {mount}")
        if process.returncode != 0:
            raise RuntimeError(f"DOSBox failed ({process.returncode}): "
                               + output.decode(errors="replace"))
    return [read_step_result(results_dir, index, step) for index, step in enumerate(steps)]


def read_step_result(results_dir, index, step):
    exit_code = None
    code_path = os.path.join(results_dir, f"STEP{index}.EXT")
    if os.path.exists(code_path):
        with open(code_path, "rb") as f:
            match = re.match(rb"exit (\d+)", f.read())
        if match:
            exit_code = int(match.group(1))
    screen = None
    if step.screen:
        screen_path = os.path.join(results_dir, f"STEP{index}.SCR")
        if os.path.exists(screen_path):
            with open(screen_path, "rb") as f:
                screen = f.read()
    return StepResult(exit_code, screen)


def cell(screen, column, row):
    """(character, attribute) of the cell at column and row, counted from 1."""
    at = ((row - 1) * SCREEN_COLUMNS + (column - 1)) * 2
    return screen[at], screen[at + 1]


def skip_unless_ci(test, reason):
    """Skips the test for `reason`; under CI, where everything must be there, fails it."""
    if os.environ.get("CI"):
        test.fail("CI is set but " + reason)
    test.skipTest(reason)


def main():
    """unittest.main, with exit code 77 (skipped, for ctest) when every test was skipped."""
    import unittest
    program = unittest.main(exit=False)
    result = program.result
    if not result.wasSuccessful():
        raise SystemExit(1)
    # A class skipped in setUpClass runs no test and leaves one skip.
    if result.skipped and len(result.skipped) >= result.testsRun:
        for _, reason in result.skipped:
            print("skipped:", reason)
        raise SystemExit(77)
    raise SystemExit(0)
