// KEYPUT.COM: puts a Space key into the BIOS keyboard buffer (interrupt
// 16h function 05h), so that the next program finds a key waiting.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        movb    $0x05, %ah
        movw    $0x3920, %cx            // scan code 39h, character 20h
        int     $0x16
        movw    $0x4C00, %ax
        int     $0x21
        .section .note.GNU-stack, "", @progbits
