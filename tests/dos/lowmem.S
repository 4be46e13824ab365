// LOWMEM.COM N: stays resident so that only about N KB of conventional
// memory are left for the next program, as on a PC with drivers and
// resident programs loaded. N is decimal, from the command line.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cld
        movw    $0x81, %si              // the command tail
        xorw    %bx, %bx                // N
1:      lodsb
        cmpb    $' ', %al
        je      1b
2:      subb    $'0', %al
        cmpb    $9, %al
        ja      3f
        movzbw  %al, %ax
        imulw   $10, %bx
        addw    %ax, %bx
        lodsb
        jmp     2b
3:      shlw    $6, %bx                 // KB to paragraphs
        movw    0x0002, %dx             // the segment past this program's memory
        movw    %cs, %ax
        subw    %ax, %dx                // paragraphs this program was given
        subw    %bx, %dx                // keep all but N KB of them
        movw    $0x3100, %ax            // terminate and stay resident
        int     $0x21
        .section .note.GNU-stack, "", @progbits
