// CTRLC.COM N: stays resident and raises interrupt 23h, as DOS does when
// it finds Ctrl-C or Ctrl-Break, at the start of the Nth write to handle
// 1 (interrupt 21h function 40h) from now on; then it is inert. N is one
// digit, from the command line. DOSBox itself never raises interrupt 23h
// during such a write, so this stands in for a person pressing Ctrl-C.
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        jmp     install

old_vector:
        .word   0, 0
writes_left:
        .byte   0

on_dos_call:
        cmpb    $0x40, %ah
        jne     1f
        cmpw    $1, %bx
        jne     1f
        cmpb    $0, %cs:writes_left
        je      1f
        decb    %cs:writes_left
        jnz     1f
        int     $0x23                   // as DOS would; a handler may end the program here
1:      ljmp    *%cs:old_vector

resident_end:

install:
        movb    0x82, %al               // the command tail: " N"
        subb    $'0', %al
        movb    %al, writes_left
        movw    $0x3521, %ax            // the old interrupt 21h vector, in ES:BX
        int     $0x21
        movw    %bx, old_vector
        movw    %es, old_vector + 2
        movw    $0x2521, %ax            // the new one, DS:DX
        movw    $on_dos_call, %dx
        int     $0x21
        movw    $resident_end + 15, %dx // keep the prefix and the code above
        shrw    $4, %dx
        movw    $0x3100, %ax
        int     $0x21
        .section .note.GNU-stack, "", @progbits
