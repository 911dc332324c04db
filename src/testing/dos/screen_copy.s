# SCRNCOPY.COM SEGMENT FILE copies the 80 x 25 text screen at SEGMENT:0000 (4000 bytes, each
# cell its character then its attribute) to FILE, so that a test can read the screen a program
# left behind. SEGMENT is hexadecimal: B800 for the colour text modes, B000 for mode 7.
# Exit code 0 when the file is written, 1 for a bad command line, 2 when the file fails.
        .intel_syntax noprefix
        .code16
        .text
        .globl  start
start:
        cld
        mov     si, 0x81
        call    skip_blanks
        call    read_hex
        jc      bad_command_line
        mov     [screen_segment], dx
        call    skip_blanks
        mov     dx, si
        call    end_word
        jc      bad_command_line

        mov     ah, 0x3c                # create, normal attributes
        xor     cx, cx
        int     0x21
        jc      file_failed
        mov     bx, ax
        push    ds
        mov     ds, [screen_segment]
        xor     dx, dx
        mov     cx, 4000
        mov     ah, 0x40
        int     0x21
        pop     ds
        jc      file_failed
        cmp     ax, 4000
        jne     file_failed
        mov     ah, 0x3e
        int     0x21
        jc      file_failed
        mov     ax, 0x4c00
        int     0x21

bad_command_line:
        mov     ax, 0x4c01
        int     0x21
file_failed:
        mov     ax, 0x4c02
        int     0x21

        .include "command_tail.inc"

        .data
screen_segment: .word 0
