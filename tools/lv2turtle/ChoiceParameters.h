#pragma once

#include <string>

namespace zervb::lv2turtle
{

// JUCE 7.0.5's LV2 wrapper describes each parameter as a patch property with
// its range and default in plain units (a choice of six runs 0 to 5), and it
// reads the plain value a host sends back through the parameter's own range.
// Its scale points, though, carry normalised values (the sixth label at 1),
// so a host that offers the labels selects the wrong choice.
//
// Returns the wrapper's Turtle with every choice parameter's scale points at
// the plain value that selects their label, marked as an integer enumeration,
// or as an integer toggle when its two labels are "Off" and "On". Text that
// has already been through this is returned as it is. Throws
// std::runtime_error for a parameter with labels that is not a choice of one
// plain unit per label, or for Turtle without any such parameter.
std::string placeChoiceScalePoints (const std::string& turtle);

} // namespace zervb::lv2turtle
