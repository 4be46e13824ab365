// Start-up of a .COM program: DOS has loaded it at offset 100h of one
// segment (CS = DS = ES = SS) and given it memory up to the segment in
// word 2 of the program segment prefix at offset 0. With 64 KiB or more,
// SP is near the segment's top; with less, the stack is moved to the top
// of what DOS gave, and if that cannot hold the program's image, .bss and
// stack the program says so on standard error and ends with ERRORLEVEL 8
// (DOS's "insufficient memory") before it touches anything. The compiled
// code uses 32-bit registers and calls, so the upper half of ESP is
// cleared; DOS does not clear memory, so .bss is zeroed here; Ctrl-C and
// Ctrl-Break during the program's DOS calls end it with exit code 255.
        .code16gcc
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    0x0002, %ax             // the segment past the program's memory
        movw    %cs, %bx
        subw    %bx, %ax                // paragraphs the program has
        cmpw    $0x1000, %ax
        jae     1f                      // the whole segment: keep DOS's stack
        cmpw    $__paragraphs_needed, %ax
        jb      too_little_memory
        shlw    $4, %ax                 // the top of the memory, below 64 KiB
        cli
        movw    %ax, %sp
        sti
1:      cli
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

too_little_memory:
        movw    $0x4000, %ax            // write to handle 2, standard error
        movw    $2, %bx
        movw    $too_little_text_end - too_little_text, %cx
        movw    $too_little_text, %dx
        int     $0x21
        movw    $0x4C08, %ax
        int     $0x21

too_little_text:
        .ascii  "Not enough free memory to run: close a resident program and try again.\r\n"
too_little_text_end:

        .section .note.GNU-stack, "", @progbits
