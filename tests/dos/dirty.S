// DIRTY.COM: fills the memory above itself with CCh, then ends, so that
// the next program is loaded into memory that is not zero, as on a PC
// that has run other programs (DOSBox starts with it all zero).
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    %cs, %ax
        addw    $0x1000, %ax            // from the next 64 KiB up...
        movw    %ax, %es
        movw    $6, %dx                 // ...six segments of 64 KiB
1:      xorw    %di, %di
        movw    $0x8000, %cx
        movw    $0xCCCC, %ax
        cld
        rep stosw
        movw    %es, %ax
        addw    $0x1000, %ax
        movw    %ax, %es
        decw    %dx
        jnz     1b
        // and this program's own segment, above its code and stack frame
        pushw   %cs
        popw    %es
        movw    $0x200, %di
        movw    $0x7E00, %cx
        movw    $0xCCCC, %ax
        rep stosw
        movw    $0x4C00, %ax
        int     $0x21
        .section .note.GNU-stack, "", @progbits
