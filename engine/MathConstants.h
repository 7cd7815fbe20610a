#pragma once

namespace VEN::DSP
{

constexpr double pi = 3.14159265358979323846;

} // namespace VEN::DSP
