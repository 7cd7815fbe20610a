// The real FFT the convolvers use: real samples in, split-complex spectrum
// out, and back. One backend, the project's own (OouraFFT.h).
#pragma once

#include "audiofft/OouraFFT.h"

namespace VEN::audiofft
{

using AudioFFT = OouraFFT;

} // namespace VEN::audiofft
