// The spring impulse responses as raw float32 files, included byte for byte.
// The files are written at build time by the generator; the assembler finds
// them through its include path. A byte count per array follows, so the tests
// can check the files against the lengths the C++ side declares. The symbols
// stay hidden, so a plug-in built from this library does not export them.

.macro SPRINGIR k, family
    .global IR\k\()_\family
    .hidden IR\k\()_\family
    .type IR\k\()_\family, @object
    .balign 16
IR\k\()_\family:
    .incbin "IR\k\()_\family\().f32"
.LIR\k\()_\family\()_end:
    .size IR\k\()_\family, . - IR\k\()_\family
.endm

.macro SPRINGIRBYTES k, family
    .quad .LIR\k\()_\family\()_end - IR\k\()_\family
.endm

.macro SPRINGIRS name
.irp family, 22050, 24000
.irp k, 0, 2, 4, 6, 8, 10, 14, 16, 18, 20, 22, 24, 28, 30, 32, 34, 36, 38, 42, 44, 46, 48, 50, 52, 56, 58, 60, 62, 64, 66, 70, 72, 74, 76, 78, 80
    \name \k, \family
.endr
.endr
.endm

    .section .rodata.zervb_springs, "a"
    SPRINGIRS SPRINGIR

    // Bytes of each array, family 22050 first, k ascending.
    .balign 8
    .global zervbSpringIrBytes
    .hidden zervbSpringIrBytes
    .type zervbSpringIrBytes, @object
zervbSpringIrBytes:
    SPRINGIRS SPRINGIRBYTES
    .size zervbSpringIrBytes, . - zervbSpringIrBytes

    .section .note.GNU-stack, "", @progbits
