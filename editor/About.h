#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VEN
{

// The about page: a full-panel picture with a version label. It always
// exists; the editor keeps it behind the panel picture until it is brought
// to the front, and any click on it sends it back.
class About : public juce::Component
{
public:
    About();
    ~About() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label& getVersionLabel() noexcept { return versionLabel; }
    juce::ImageComponent& getPicture() noexcept { return picture; }

private:
    juce::Label versionLabel;
    juce::ImageComponent picture { "AboutBackground" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (About)
};

} // namespace VEN
