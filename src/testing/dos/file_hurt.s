# FILEHURT.COM F OFFSET FILE flips the lowest bit of the byte at OFFSET in FILE;
# FILEHURT.COM C OFFSET FILE cuts FILE to OFFSET bytes (a write of no bytes there).
# OFFSET is hexadecimal, up to four digits. A test damages what the program under test wrote
# in the same DOSBox launch, which no file prepared before the launch can do.
# Exit code 0 when done, 1 for a bad command line, 2 when the file cannot be opened or a call
# on it fails, 3 when there is no byte at OFFSET to flip (nothing is written then).
        .intel_syntax noprefix
        .code16
        .text
        .globl  start
start:
        cld
        mov     si, 0x81
        call    skip_blanks
        mov     al, [si]
        and     al, 0xdf                # upper case
        mov     [operation], al
        inc     si
        cmp     al, 'F'
        je      1f
        cmp     al, 'C'
        jne     bad_command_line
1:      call    skip_blanks
        call    read_hex
        jc      bad_command_line
        mov     [position], dx
        call    skip_blanks
        mov     dx, si
        call    end_word
        jc      bad_command_line

        mov     ax, 0x3d02              # open for reading and writing
        int     0x21
        jc      file_failed
        mov     bx, ax
        call    seek_to_offset
        jc      file_failed
        cmp     byte ptr [operation], 'C'
        je      write_byte_count        # CX is 0: the write of no bytes cuts the file there

        mov     ah, 0x3f
        mov     cx, 1
        mov     dx, offset byte_read
        int     0x21
        jc      file_failed
        cmp     ax, 1
        jne     no_byte
        xor     byte ptr [byte_read], 1
        call    seek_to_offset
        jc      file_failed
        mov     cx, 1
write_byte_count:
        mov     ah, 0x40
        mov     dx, offset byte_read
        int     0x21
        jc      file_failed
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
no_byte:
        mov     ah, 0x3e
        int     0x21
        mov     ax, 0x4c03
        int     0x21

# Moves the file BX to [position] from its start; CX is 0 after it. CF set on failure.
seek_to_offset:
        mov     ax, 0x4200
        xor     cx, cx
        mov     dx, [position]
        int     0x21
        ret

        .include "command_tail.inc"

        .data
position:   .word 0
operation:  .byte 0
byte_read:  .byte 0
