# PROBE.COM CODE stands in for the program under test when the harness tests itself: it draws
# a fixed pattern on the text screen the way a well-behaved program does and ends with exit
# code CODE (decimal, 0 to 255).
#
# The screen is at B000h in mode 7 and at B800h otherwise. INT 10h AH=FEh is asked for the
# window buffer (ES:DI comes back unchanged when no multitasker answers), "PROBE" goes to row
# 1, columns 1 to 5, in attribute 1Eh and a full block (DBh) to row 25, column 80, in 4Fh;
# each of the two draws is followed by INT 10h AH=FFh for its cells.
        .intel_syntax noprefix
        .code16
        .text
        .globl  start
start:
        cld
        mov     si, 0x81
        call    skip_blanks
        call    read_decimal
        mov     [exit_code], al

        mov     ah, 0x0f                # current video mode in AL
        int     0x10
        mov     dx, 0xb800
        cmp     al, 7
        jne     1f
        mov     dx, 0xb000
1:      mov     es, dx
        xor     di, di
        mov     ah, 0xfe
        int     0x10
        mov     [buffer_segment], es
        mov     [buffer_offset], di

        mov     si, offset word_probe
        mov     cx, 5
        mov     ah, 0x1e
2:      lodsb
        stosw
        loop    2b
        mov     di, [buffer_offset]
        mov     cx, 5
        mov     ah, 0xff
        int     0x10

        mov     di, [buffer_offset]
        add     di, 3998
        mov     ax, 0x4fdb
        stosw
        sub     di, 2
        mov     cx, 1
        mov     ah, 0xff
        int     0x10

        mov     ah, 0x4c
        mov     al, [exit_code]
        int     0x21

# Reads the decimal number at SI into AX (0 when there is none).
read_decimal:
        xor     ax, ax
1:      mov     bl, [si]
        sub     bl, '0'
        cmp     bl, 9
        ja      2f
        mov     cx, 10
        mul     cx
        xor     bh, bh
        add     ax, bx
        inc     si
        jmp     1b
2:      ret

        .include "command_tail.inc"

        .data
word_probe:     .ascii "PROBE"
exit_code:      .byte 0
buffer_segment: .word 0
buffer_offset:  .word 0
