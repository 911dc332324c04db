# STANDIN.COM PROGRAM [ARGUMENTS] plays a windowing multitasker for one child program, so that
# a test can see what the child does inside a window:
#
# - INT 10h AH=FEh answers with ES:DI at a window buffer of our own, at offset 0 of its
#   segment (80 x 25 cells, each 7Eh "~" in attribute 5Ah at the start), and notes how often
#   it was asked and what ES:DI the child passed the first time;
# - INT 10h AH=FFh (ES:DI the first changed cell, CX the number of cells) is counted and logged
#   with a copy of the cells as they stand at the call;
# - every other INT 10h call goes on to the BIOS.
#
# Before the child starts, the real colour screen at B800h is filled with B1h in attribute
# 1Bh, so that a draw that misses the window shows there. After the child ends, the INT 10h
# vector is put back and three files are written in the current directory:
#
#   WINDOW.SCR  the window buffer, 4000 bytes
#   REAL.SCR    the real screen at B800h, 4000 bytes
#   NOTIFY.BIN  little-endian 16-bit words: AH=FEh calls, ES and DI of the first of them,
#               the window's segment, AH=FFh calls, 1 when the log ran out of room (later
#               calls were counted, not logged), the exec error (0 when the child ran); then
#               one entry per logged AH=FFh call: ES, DI, CX and CX cells from ES:DI.
#
# The exit code is the child's; 254 when it could not be started, 253 when a file failed.
        .intel_syntax noprefix
        .code16

        .set    WINDOW_CELLS, 2000
        .set    WINDOW_FILL, 0x5a7e
        .set    REAL_FILL, 0x1bb1
        .set    LOG_END, 0xf000         # the stack lives above it
        .set    PROGRAM_PARAGRAPHS, 0x1000
        .set    COUNT_WORDS, 7          # the words before the log in NOTIFY.BIN

        .text
        .globl  start
start:
        cld
        mov     sp, 0xfffe
        # Give back all memory beyond our 64 KiB, for the child.
        mov     ah, 0x4a
        mov     bx, PROGRAM_PARAGRAPHS
        int     0x21

        # The child's name ends at the first blank; what follows is its command tail.
        mov     [code_segment], cs
        mov     si, 0x81
        call    skip_blanks
        mov     [program_name], si
        call    end_word
        jc      cannot_start
        mov     [name_end], si
        mov     byte ptr [si], al       # the blank or CR starts the child's tail
        mov     di, offset child_tail + 1
        xor     cx, cx
1:      lodsb
        stosb
        cmp     al, 13
        je      2f
        inc     cx
        jmp     1b
2:      mov     [child_tail], cl
        mov     bx, [name_end]
        mov     byte ptr [bx], 0

        push    cs
        pop     es
        mov     di, offset counts
        xor     ax, ax
        mov     cx, COUNT_WORDS
        rep     stosw
        mov     ax, offset window       # the window starts a paragraph: it is window_segment:0
        shr     ax, 4
        mov     bx, cs
        add     ax, bx
        mov     [window_segment], ax
        call    fill_window
        call    fill_real_screen
        mov     word ptr [log_next], offset log_start

        mov     ax, 0x3510              # keep the BIOS vector
        int     0x21
        mov     [bios_video], bx
        mov     [bios_video + 2], es
        mov     ax, 0x2510
        mov     dx, offset on_video
        int     0x21

        mov     [exec_block + 4], cs
        mov     [exec_block + 8], cs
        mov     [exec_block + 12], cs
        push    cs
        pop     es
        mov     bx, offset exec_block
        mov     dx, [program_name]
        mov     [saved_sp], sp
        mov     ax, 0x4b00
        int     0x21
        cli                             # DOS 2 left nothing but CS:IP as it was
        mov     ss, cs:[code_segment]
        mov     sp, cs:[saved_sp]
        sti
        push    cs
        pop     ds
        push    cs
        pop     es
        jnc     5f
        mov     [exec_error], ax
        mov     byte ptr [exit_code], 254
        jmp     6f
5:      mov     ah, 0x4d
        int     0x21
        mov     [exit_code], al

6:      push    ds
        mov     ax, 0x2510
        lds     dx, [bios_video]
        int     0x21
        pop     ds

        mov     dx, offset name_window
        push    ds
        mov     ax, [window_segment]
        xor     si, si
        mov     cx, WINDOW_CELLS * 2
        call    write_file
        pop     ds
        jc      file_failed
        mov     dx, offset name_real
        push    ds
        mov     ax, 0xb800
        xor     si, si
        mov     cx, WINDOW_CELLS * 2
        call    write_file
        pop     ds
        jc      file_failed
        mov     dx, offset name_notify
        push    ds
        mov     si, offset counts
        mov     cx, [log_next]
        sub     cx, si
        mov     ax, ds
        call    write_file
        pop     ds
        jc      file_failed
        mov     ah, 0x4c
        mov     al, [exit_code]
        int     0x21

cannot_start:
        mov     ax, 0x4cfe
        int     0x21
file_failed:
        mov     ax, 0x4cfd
        int     0x21

# Creates the file named at DS:DX and writes CX bytes from AX:SI into it. CF set on any
# failure. Changes DS.
write_file:
        push    ax
        mov     ah, 0x3c
        push    cx
        xor     cx, cx
        int     0x21
        pop     cx
        pop     dx                      # the segment of the bytes
        jc      1f
        mov     bx, ax
        mov     ds, dx
        mov     dx, si
        mov     ah, 0x40
        push    cx
        int     0x21
        pop     cx
        jc      1f
        cmp     ax, cx
        jne     3f
        mov     ah, 0x3e
        int     0x21
        ret
3:      stc
1:      ret

fill_window:
        mov     es, [window_segment]
        xor     di, di
        mov     ax, WINDOW_FILL
        mov     cx, WINDOW_CELLS
        rep     stosw
        push    cs
        pop     es
        ret

fill_real_screen:
        mov     ax, 0xb800
        mov     es, ax
        xor     di, di
        mov     ax, REAL_FILL
        mov     cx, WINDOW_CELLS
        rep     stosw
        push    cs
        pop     es
        ret

# The INT 10h hook. Every register but the ones AH=FEh answers in comes back as it was.
on_video:
        cmp     ah, 0xfe
        je      window_asked
        cmp     ah, 0xff
        je      change_told
        jmp     dword ptr cs:[bios_video]

window_asked:
        inc     word ptr cs:[window_calls]
        cmp     word ptr cs:[window_calls], 1
        jne     1f
        mov     cs:[first_es], es
        mov     cs:[first_di], di
1:      mov     es, cs:[window_segment]
        xor     di, di
        iret

change_told:
        inc     word ptr cs:[change_calls]
        pusha
        push    ds
        push    es
        cld
        cmp     cx, WINDOW_CELLS
        ja      2f
        mov     ax, cx                  # room for ES, DI, CX and the cells?
        shl     ax, 1
        add     ax, 6
        add     ax, cs:[log_next]
        jc      2f
        cmp     ax, LOG_END
        ja      2f
        mov     si, di
        mov     ax, es
        mov     ds, ax
        push    cs
        pop     es
        mov     di, cs:[log_next]
        stosw                           # ES of the call
        mov     ax, si
        stosw
        mov     ax, cx
        stosw
        rep     movsw
        mov     cs:[log_next], di
        jmp     3f
2:      mov     word ptr cs:[log_full], 1
3:      pop     es
        pop     ds
        popa
        iret

        .include "command_tail.inc"

        .data
code_segment:   .word 0
bios_video:     .long 0
saved_sp:       .word 0
program_name:   .word 0
exit_code:      .byte 0
name_window:    .asciz "WINDOW.SCR"
name_real:      .asciz "REAL.SCR"
name_notify:    .asciz "NOTIFY.BIN"
exec_block:     .word 0                 # the child gets a copy of our environment
                .word child_tail, 0
                .word 0x5c, 0           # our FCBs, as COMMAND.COM would pass them
                .word 0x6c, 0
name_end:       .word 0
log_next:       .word 0

        .bss
child_tail:     .space 130
        .balign 16
window:         .space WINDOW_CELLS * 2
# NOTIFY.BIN is written from here to log_next: the counts, then the log.
counts:
window_calls:   .space 2
first_es:       .space 2
first_di:       .space 2
window_segment: .space 2
change_calls:   .space 2
log_full:       .space 2
exec_error:     .space 2
log_start:
