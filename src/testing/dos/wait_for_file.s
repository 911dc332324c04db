# WAITFOR.COM NAME waits until a file NAME can be opened, giving up its time slices in between
# (INT 2Fh AX=1680h), so that a test can hold a DOS program back until it has done something
# outside. It opens the file rather than looking for it, because DOSBox answers a search from
# what it cached of the directory and so misses a file made outside it. Ends with exit code 0;
# with 255 when the command line names no file.
        .intel_syntax noprefix
        .code16
        .text
        .globl  start
start:
        cld
        mov     si, 0x81
        call    skip_blanks
        mov     [file_name], si
        call    end_word
        jc      no_name
1:      mov     ax, 0x3d00
        mov     dx, [file_name]
        int     0x21
        jnc     2f
        mov     ax, 0x1680
        int     0x2f
        jmp     1b
2:      mov     bx, ax
        mov     ah, 0x3e
        int     0x21
        mov     ax, 0x4c00
        int     0x21
no_name:
        mov     ax, 0x4cff
        int     0x21

        .include "command_tail.inc"

        .bss
file_name:
        .word   0
