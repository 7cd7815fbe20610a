/*
 * Counts the Off-to-On changes of a parameter as presses. A listener compares each new value,
 * where 0.5 or more in plain units is On, against the stored state. The counter presses only
 * grows, taken marks how many presses were consumed, and a thread-local scope count suppresses
 * counting.
 */
#include "MomentaryParameter.h"

namespace VEN
{

namespace
{
    thread_local int storedValueScopes = 0;
}

MomentaryParameter::StoredValues::StoredValues() { ++storedValueScopes; }
MomentaryParameter::StoredValues::~StoredValues() { --storedValueScopes; }
bool MomentaryParameter::StoredValues::active() { return storedValueScopes > 0; }

MomentaryParameter::MomentaryParameter (juce::RangedAudioParameter& p, int index)
    : parameter (p), parameterIndex (index), on (p.convertFrom0to1 (p.getValue()) >= 0.5f)
{
    parameter.addListener (this);
}

MomentaryParameter::~MomentaryParameter()
{
    parameter.removeListener (this);
}

void MomentaryParameter::parameterValueChanged (int, float newValue)
{
    const bool nowOn = parameter.convertFrom0to1 (newValue) >= 0.5f;
    const bool wasOn = on.exchange (nowOn);

    if (nowOn && ! wasOn && ! StoredValues::active())
        presses.fetch_add (1);
}

int MomentaryParameter::takePresses()
{
    const unsigned int made = presses.load();
    // Unsigned subtraction survives wraparound. For example, with 4294967295 taken and presses
    // wrapped to 2, the result is 3.
    const unsigned int before = taken.exchange (made, std::memory_order_relaxed);
    return (int) (made - before);
}

void MomentaryParameter::dropPresses()
{
    taken.store (presses.load(), std::memory_order_relaxed);
}

} // namespace VEN
