/* The small-model DOS program: the code in a segment of its own, at most 64 KiB, and one data
   segment of 64 KiB (DS = SS = ES) holding the read-only data, the data, the zeroed data, the
   heap and, at the top, the stack. Both segments start at offset 0; in the file the data
   follows the code at the next paragraph. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

__segment_size = 0x10000;
/* The most code the build lets through: the wall is met here, at the link, with room to spare,
   and never by a sysop whose next version would not load. */
__code_limit = 62K;
__stack_size = 12K;
/* Below this much heap a run would not get through its activity-log scan. */
__heap_minimum = 8K;

SECTIONS
{
  .text 0 : AT(0)
  {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  __code_size = SIZEOF(.text);
  __data_load = ALIGN(__code_size, 16);

  .data 0 : AT(__data_load)
  {
    /* Nothing lives at offset 0, where a null pointer points. */
    LONG(0) LONG(0) LONG(0) LONG(0)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __data_size = SIZEOF(.data);

  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  __heap_start = __bss_end;
  __stack_top = __segment_size - 16;
  __stack_bottom = __stack_top - __stack_size;
  __heap_end = __stack_bottom;

  /DISCARD/ :
  {
    *(.eh_frame .eh_frame_hdr .comment .note .note.* .fini_array .fini_array.* .dtors .ctors)
    *(.gnu.* .rel.* .got .got.plt .igot.* .iplt)
  }
}

ASSERT(__code_size <= __code_limit, "the code passes the 62 KiB the build allows of its 64 KiB segment")
ASSERT(__heap_end >= __heap_start + __heap_minimum,
       "the data segment leaves no room for the heap and the stack")
