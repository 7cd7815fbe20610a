// The spring impulse responses as raw float32 files, included byte for byte.
// The files are written at build time by the generator; the assembler finds
// them through its include path. A byte count per array follows, so the tests
// can check the files against the lengths the C++ side declares. The symbols
// stay hidden, so a plug-in built from this library does not export them.
// The names come from SpringIrList.h, through the C preprocessor.

#include "SpringIrList.h"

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

// Every array of every family, family 22050 first, k ascending.
#define ZERVB_SPRING_IR_STATEMENT(k, g, z) \name k, \family ;
.macro SPRINGIRS name
.irp family, ZERVB_SPRING_FAMILIES
    ZERVB_SPRING_IR_LIST (ZERVB_SPRING_IR_STATEMENT)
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
