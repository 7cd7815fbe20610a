#include "MomentaryButton.h"

namespace VEN
{

MomentaryButton::MomentaryButton (const juce::String& resourceName, juce::Rectangle<int> bounds)
    : juce::Button ({}), strip (FilmStrip::loadProductImage (resourceName), 2)
{
    setBounds (bounds);
}

MomentaryButton::~MomentaryButton()
{
    // A panel closed under the finger must not leave the parameter On, nor
    // the host's gesture open.
    release();
}

void MomentaryButton::attachTo (juce::RangedAudioParameter& newParameter)
{
    release();
    parameter = &newParameter;
    // Screen readers name a button by its text; nothing else shows it.
    setButtonText (newParameter.getName (64));
    attachment = std::make_unique<juce::ParameterAttachment> (
        newParameter, [this] (float) { repaint(); }, nullptr);
    repaint();
}

bool MomentaryButton::parameterIsOn() const
{
    return parameter != nullptr && parameter->getValue() >= 0.5f;
}

int MomentaryButton::getRow() const
{
    return held || isDown() || parameterIsOn() ? 1 : 0;
}

void MomentaryButton::press()
{
    if (held || attachment == nullptr)
        return;

    held = true;
    attachment->beginGesture();
    // Left On by a host or a restore, the parameter goes Off first, so that
    // this press is a press all the same.
    if (parameterIsOn())
        attachment->setValueAsPartOfGesture (0.0f);
    attachment->setValueAsPartOfGesture (1.0f);
    repaint();
}

void MomentaryButton::release()
{
    if (! held)
        return;

    held = false;
    attachment->setValueAsPartOfGesture (0.0f);
    attachment->endGesture();
    repaint();
}

void MomentaryButton::mouseDown (const juce::MouseEvent& event)
{
    juce::Button::mouseDown (event);
    press();
}

void MomentaryButton::mouseUp (const juce::MouseEvent& event)
{
    // The button's own click comes first and finds the press still held,
    // so it adds none; then the press ends, wherever the mouse is now.
    juce::Button::mouseUp (event);
    release();
}

void MomentaryButton::clicked()
{
    // Return or an accessibility client: no mouse holds it, so a whole press.
    if (! held)
    {
        press();
        release();
    }
}

void MomentaryButton::paintButton (juce::Graphics& g, bool, bool)
{
    strip.draw (g, getRow(), getLocalBounds());
}

} // namespace VEN
