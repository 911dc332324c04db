"""The DOS programs' link refuses code past 62 KiB: a program that grows into the last 2 KiB of
its segment fails the build, instead of reaching a sysop a few releases before it no longer
loads. The fixture is code of a chosen size linked with the programs' own linker script.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

LINKER_SCRIPT = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "dos_runtime", "dos_program.ld"
)
LIMIT = 62 * 1024


def link_code_of(size, directory):
    """Links `size` bytes of code with the linker script; returns ld's exit code and message."""
    source = os.path.join(directory, "code.s")
    with open(source, "w") as f:
        f.write('.section .text.start, "ax", @progbits\n.globl _start\n')
        f.write(f"_start: .fill {size}, 1, 0x90\n")
    object_file = os.path.join(directory, "code.o")
    subprocess.run(["as", "--32", "-o", object_file, source], check=True)
    linked = subprocess.run(
        ["ld", "-m", "elf_i386", "-T", LINKER_SCRIPT, "-o", os.path.join(directory, "code.elf"),
         object_file],
        capture_output=True,
        text=True,
    )
    return linked.returncode, linked.stderr


class DosCodeLimitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("as", "ld"):
            if shutil.which(tool) is None:
                raise unittest.SkipTest(f"no {tool} to link with")

    def test_code_up_to_the_limit_links_and_one_byte_more_fails(self):
        for size, links in ((LIMIT, True), (LIMIT + 1, False)):
            with self.subTest(size=size), tempfile.TemporaryDirectory() as directory:
                code, message = link_code_of(size, directory)
                self.assertEqual(code == 0, links, message)
                if not links:
                    self.assertIn("passes the 62 KiB", message)


if __name__ == "__main__":
    unittest.main()
