/* A .COM program: one segment, loaded at offset 100h, with the stack at
   the top of its memory. The link fails when code, data and the stack do
   not fit. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
STACK_SIZE = 0x2000;
SECTIONS
{
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  . = ALIGN(2);
  __bss_start = .;
  .bss : { *(.bss .bss.*) *(COMMON) }
  . = ALIGN(2);
  __bss_end = .;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.init_array*) *(.ctors*) }
}
ASSERT(__bss_end + STACK_SIZE <= 0x10000, "the program and its stack do not fit the 64 KiB segment")
/* What the program needs of the memory DOS gives it, in paragraphs: the
   program segment prefix, the image, .bss and the stack. */
__paragraphs_needed = (__bss_end + STACK_SIZE + 15) / 16;
