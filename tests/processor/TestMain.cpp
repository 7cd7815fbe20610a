#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The parameter state runs a timer, so JUCE's message system must exist.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
