#pragma once

#include "BaseProcessor.h"
#include "ZERVBParameterId.h"

namespace VEN
{

class ParameterLink;
class ParameterLinkSwitch;

class ZERVBProcessor : public BaseProcessor
{
public:
    ZERVBProcessor();
    ~ZERVBProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override;

    void createParameters() override;
    void createPresets() override;

    // Switched together by the "Link" parameter.
    std::unique_ptr<ParameterLink> inputLink;
    std::unique_ptr<ParameterLink> outputLink;
    // Any thread: sets both links from the "Link" parameter as it stands.
    void followLinkSwitch();

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    std::unique_ptr<ParameterLinkSwitch> linkSwitch;

public:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZERVBProcessor)
};

} // namespace VEN
