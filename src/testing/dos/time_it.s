# TIMEIT.COM OUTFILE PROGRAM [ARGUMENTS] runs PROGRAM (a full path with its extension) with
# ARGUMENTS through INT 21h EXEC and writes one line to OUTFILE, in hexadecimal:
#     TTTTTTTT PPPP TTTTTTTT PPPP XXXX
# the time before the EXEC and after it, each as the BIOS tick count at 0040:006Ch and the
# position within that tick in timer-chip counts (1193182 a second, 10000h a tick), then the
# word INT 21h AH=4Dh gives (termination type in the high byte, exit code in the low one).
# Ends with the program's exit code; with 255 and no line written when the command line is
# bad, the EXEC fails or OUTFILE cannot be written.
#
# The timer's channel 0 is set to mode 2 for the time it runs: the BIOS leaves it in mode 3,
# where the count runs down twice a tick and so cannot tell the two halves apart.
        .intel_syntax noprefix
        .code16
        .text
        .globl  start
start:
        cld
        mov     sp, offset stack_top
        # A .COM owns all free memory; give back what lies past our image and stack, so that
        # the program has room to load.
        mov     bx, offset end_of_image
        add     bx, 15
        shr     bx, 4
        mov     ah, 0x4a
        int     0x21
        jc      failed
        call    read_command_line
        jc      failed
        mov     [tail_pointer + 2], cs
        mov     [first_fcb + 2], cs
        mov     [second_fcb + 2], cs
        call    timer_linear

        mov     di, offset time_before
        call    read_time
        mov     [saved_sp], sp
        push    ds
        pop     es
        mov     bx, offset exec_block
        mov     dx, [program_name]
        mov     ax, 0x4b00
        int     0x21
        # DOS before 3.0 keeps no register across EXEC but CS and IP; the flags stay.
        cli
        mov     bx, cs
        mov     ss, bx
        mov     sp, cs:[saved_sp]
        sti
        mov     ds, bx
        mov     es, bx
        jc      exec_failed
        mov     di, offset time_after
        call    read_time
        mov     ah, 0x4d
        int     0x21
        mov     [child_result], ax
        call    timer_as_bios_left_it
        call    write_result
        jc      failed
        mov     ah, 0x4c
        mov     al, byte ptr [child_result]
        int     0x21

exec_failed:
        call    timer_as_bios_left_it
failed:
        mov     ax, 0x4cff
        int     0x21

# Reads OUTFILE and PROGRAM as ASCIZ names in place and builds the program's command tail from
# what follows. CF set when either name is missing.
read_command_line:
        mov     si, 0x81
        call    skip_blanks
        mov     [output_name], si
        call    end_word
        jc      2f
        cmp     al, 13
        je      2f
        inc     si
        call    skip_blanks
        mov     [program_name], si
        call    end_word
        jc      2f
        mov     di, offset child_tail + 1
        cmp     al, 13
        je      1f
        # The tail keeps the blank before the arguments, as COMMAND.COM passes it.
        inc     si
        mov     al, ' '
3:      stosb
        lodsb
        cmp     al, 13
        jne     3b
1:      mov     byte ptr [di], 13
        mov     ax, di
        sub     ax, offset child_tail + 1
        mov     [child_tail], al
        clc
        ret
2:      stc
        ret

# Channel 0 in mode 2 with the BIOS's divisor (10000h): the same tick rate, a count that runs
# down once a tick.
timer_linear:
        mov     al, 0x34
        jmp     1f
timer_as_bios_left_it:
        mov     al, 0x36
1:      cli
        out     0x43, al
        xor     al, al
        out     0x40, al
        out     0x40, al
        sti
        ret

# Latches channel 0 and reads its count into AX.
read_count:
        xor     al, al
        out     0x43, al
        in      al, 0x40
        mov     ah, al
        in      al, 0x40
        xchg    al, ah
        ret

# Puts the tick count at [DI] and the position within the tick at [DI+4]. The count may run
# out between reading the ticks and latching it, before the tick's interrupt has counted it:
# two readings around a moment with interrupts on must agree on the tick and go forward, and
# no tick may be waiting in the interrupt controller, or it reads again.
read_time:
        push    es
        xor     ax, ax
        mov     es, ax
1:      cli
        mov     ebx, es:[0x46c]
        call    read_count
        mov     cx, ax
        sti
        nop
        nop
        cli
        mov     al, 0x0a                # read the interrupt request register next
        out     0x20, al
        in      al, 0x20
        test    al, 1
        jnz     2f
        cmp     ebx, es:[0x46c]
        jne     2f
        call    read_count
        sti
        neg     ax                      # the count runs down from 10000h
        neg     cx
        cmp     ax, cx
        jb      1b
        mov     [di], ebx
        mov     [di + 4], cx
        pop     es
        ret
2:      sti
        jmp     1b

# Writes the line to OUTFILE. CF set on failure.
write_result:
        mov     di, offset line
        mov     eax, [time_before]
        mov     cx, 8
        call    put_hex
        mov     ax, [time_before + 4]
        call    put_hex_word
        mov     eax, [time_after]
        mov     cx, 8
        call    put_hex
        mov     ax, [time_after + 4]
        call    put_hex_word
        mov     ax, [child_result]
        call    put_hex_word
        mov     byte ptr [di - 1], 13
        mov     byte ptr [di], 10
        inc     di
        mov     ah, 0x3c
        xor     cx, cx
        mov     dx, [output_name]
        int     0x21
        jc      1f
        mov     bx, ax
        mov     cx, di
        sub     cx, offset line
        mov     dx, offset line
        mov     ah, 0x40
        int     0x21
        jc      1f
        cmp     ax, cx
        jne     2f
        mov     ah, 0x3e
        int     0x21
1:      ret
2:      stc
        ret

# Writes AX as four hex digits and a blank at DI.
put_hex_word:
        shl     eax, 16
        mov     cx, 4
# Writes the top CX hex digits of EAX and a blank at DI.
put_hex:
        rol     eax, 4
        mov     dl, al
        and     dl, 15
        add     dl, '0'
        cmp     dl, '9'
        jbe     1f
        add     dl, 7
1:      mov     [di], dl
        inc     di
        loop    put_hex
        mov     byte ptr [di], ' '
        inc     di
        ret

        .include "command_tail.inc"

        .data
exec_block:
            .word 0                     # the environment: a copy of ours
tail_pointer:
            .word child_tail, 0
first_fcb:  .word 0x5c, 0
second_fcb: .word 0x6c, 0

        .bss
output_name:    .space 2
program_name:   .space 2
saved_sp:       .space 2
child_result:   .space 2
time_before:    .space 6
time_after:     .space 6
child_tail:     .space 130
line:           .space 40
                .space 512
stack_top:
