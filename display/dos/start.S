// Start-up of a .COM program: DOS has loaded it at offset 100h of one
// segment (CS = DS = ES = SS), SP near the segment's top. The compiled
// code uses 32-bit registers and calls, so the upper half of ESP is
// cleared; DOS does not clear memory, so .bss is zeroed here; Ctrl-C and
// Ctrl-Break during the program's DOS calls end it with exit code 255.
        .code16gcc
        .section .text.start, "ax"
        .globl  _start
_start:
        cli
        movzwl  %sp, %esp
        sti
        cld
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    $0x2523, %ax            // set the interrupt 23h vector
        movw    $on_ctrl_c, %dx
        int     $0x21
        calll   main
        movb    $0x4C, %ah              // terminate with main's result
        int     $0x21

on_ctrl_c:
        movw    $0x4CFF, %ax
        int     $0x21

        .section .note.GNU-stack, "", @progbits
