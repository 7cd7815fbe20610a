#pragma once

#include "BaseEditor.h"
#include "ZERVBProcessor.h"
#include "ZERVBSwitch.h"

namespace VEN
{

// The spring-reverb panel: the nineteen controls and two VU meters on the
// panel picture, the darker picture while the effect is off, and the Link
// switch coupling the level pairs.
class ZERVBEditor : public BaseEditor
{
public:
    explicit ZERVBEditor (ZERVBProcessor& processor);
    ~ZERVBEditor() override;

    ZERVBSwitch& getSpringSelector() noexcept { return *springSelector; }
    const juce::Image& getBackgroundOn() const noexcept { return backgroundOn; }
    const juce::Image& getBackgroundOff() const noexcept { return backgroundOff; }

private:
    void powerChanged (float value);

    ZERVBProcessor& processor;
    juce::Image backgroundOn;
    juce::Image backgroundOff;
    std::unique_ptr<ZERVBSwitch> springSelector;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> springAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZERVBEditor)
};

} // namespace VEN
