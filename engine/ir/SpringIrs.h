// The 72 spring impulse responses of the process: the installed bank file,
// found, mapped and checked when first asked for, and a lookup by group,
// size and family.
#pragma once

#include "SpringBankFile.h"
#include "SpringBankLayout.h"

namespace VEN::IR
{
// The process's bank: the file ZERVB_SPRING_BANK names if set, else the first
// usable one in springBankFolders(). The first call finds, maps and checks
// it, and other threads calling meanwhile wait for that; it is never
// unmapped, as a plug-in's engines may read it until the host unloads the
// library. When no usable bank was found, it is not open and its problem()
// names the file and the folders looked in. Call off the audio thread.
const SpringBankFile& installedSpringBank();

// Group 0..5, size index 0..5 (size "2" is not stored), family 22050 or 24000
// of the process's bank; anything else, or no bank, gives an empty result.
SpringIr springIr (int group, int sizeIndex, int family);

// The same by springIndex (0 = "Spring A").
SpringIr springIrOfSpring (int springIndex, int sizeIndex, int family);
} // namespace VEN::IR
