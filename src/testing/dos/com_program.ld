/* A .COM program: one segment, loaded at offset 100h after the PSP. The file holds the code
   and the initialised data; .bss follows it in memory and is not in the file, so DOS leaves
   whatever was there: the programs clear what they read before writing it. */
ENTRY(start)
SECTIONS {
  . = 0x100;
  .text : { *(.text) *(.data) *(.rodata*) }
  .bss (NOLOAD) : { *(.bss) *(COMMON) }
  end_of_image = .;
  /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame) }
}
