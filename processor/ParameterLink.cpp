#include "ParameterLink.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace VEN
{

namespace
{
    // Asking JUCE takes a mutex, which the audio thread must not; a thread
    // asks once. (The message thread moves only when a VST3 host hands its
    // own event loop to the plug-in, and then JUCE's former one has
    // stopped.)
    bool isMessageThread()
    {
        static thread_local int known = -1;

        if (known < 0)
            known = juce::MessageManager::existsAndIsCurrentThread() ? 1 : 0;

        return known == 1;
    }

    void add (std::atomic<float>& total, float amount) noexcept
    {
        float expected = total.load();
        while (! total.compare_exchange_weak (expected, expected + amount))
        {
        }
    }
}

ParameterLink::ParameterLink (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& firstId,
                              const juce::String& secondId)
    : state (&stateToUse), ids { firstId, secondId },
      sides { stateToUse.getParameter (firstId), stateToUse.getParameter (secondId) }
{
    for (int side = 0; side < 2; ++side)
    {
        lastValues[side] = sides[side]->getValue();
        owed[side] = 0.0f;
        state->addParameterListener (ids[side], this);
    }
}

ParameterLink::~ParameterLink()
{
    cancelPendingUpdate();
    state->removeParameterListener (ids[0], this);
    state->removeParameterListener (ids[1], this);
}

ParameterLink::Pass ParameterLink::passForThisThread()
{
    return isMessageThread() ? Pass::message : Pass::other;
}

void ParameterLink::parameterChanged (const juce::String& parameterID, float newValue)
{
    const int side = parameterID == ids[0] ? 0 : 1;

    // Posting allocates and locks, which only the message thread may.
    if (record (side, sides[side]->convertTo0to1 (newValue)) && isMessageThread())
        triggerAsyncUpdate();
}

void ParameterLink::handleAsyncUpdate()
{
    settle();
}

bool ParameterLink::record (int side, float value)
{
    // Measured from the last value seen, whichever thread saw it, so that
    // the movements of one side always add up to where it went. A change the
    // link itself made was claimed before it was announced and measures 0.
    const float movement = value - lastValues[side].exchange (value);

    // A movement from or to a value that is not a number would make both
    // sides NaN for good: it is only recorded, and the next finite movement
    // is passed on again.
    if (! enabled || movement == 0.0f || ! std::isfinite (movement))
        return false;

    add (owed[1 - side], movement);
    return true;
}

void ParameterLink::moveSide (int side, Pass pass)
{
    const float movement = owed[side].exchange (0.0f);

    if (movement == 0.0f)
        return;

    // The move starts from the side's last announced value and claims the
    // result there before setting it, rather than reading the parameter: a
    // value another thread sets meanwhile is then announced as a move of its
    // own (and passed back), or overwritten and lost for both sides alike,
    // but never lost for one side only, so the pair cannot drift apart.
    float from = lastValues[side].load();
    float target = 0.0f;

    do
    {
        // A partner that is not a number is left for its own next value.
        if (! std::isfinite (from))
            return;

        // Clamped as the parameter clamps (hosts must only ever see
        // normalised values).
        target = juce::jlimit (0.0f, 1.0f, from + movement);
    } while (! lastValues[side].compare_exchange_weak (from, target));

    auto* parameter = sides[side];

    if (pass == Pass::message)
        parameter->beginChangeGesture();

    parameter->setValue (target);
    parameter->sendValueChangedMessageToListeners (parameter->getValue());

    if (pass == Pass::message)
        parameter->endChangeGesture();
}

void ParameterLink::moveBothSides (Pass pass)
{
    // JUCE announces a value only when it differs from the one it announced
    // last, so a value set back by one thread while another's move was on
    // its way is never announced: each pass first records where both sides
    // really are, so that the pair always comes together again.
    for (int side = 0; side < 2; ++side)
        record (side, sides[side]->getValue());

    moveSide (0, pass);
    moveSide (1, pass);
}

void ParameterLink::applyPendingMoves()
{
    if (! tryBeginPass())
        return;

    moveBothSides (Pass::audio);
    endPass();
}

void ParameterLink::settle()
{
    // The pass under way is short and waits for nobody, unless a host blocks
    // in a change gesture it is told about; after a while the movements are
    // left to the next block rather than risking waiting on the host.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (50);

    while (! tryBeginPass())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return;

        std::this_thread::yield();
    }

    moveBothSides (passForThisThread());
    endPass();
}

ParameterLinkSwitch::ParameterLinkSwitch (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& id,
                                          std::initializer_list<ParameterLink*> linksToSwitch)
    : state (&stateToUse), switchId (id), links (linksToSwitch)
{
    state->addParameterListener (switchId, this);
    parameterChanged (switchId, state->getParameter (switchId)->getValue());
}

ParameterLinkSwitch::~ParameterLinkSwitch()
{
    state->removeParameterListener (switchId, this);
}

void ParameterLinkSwitch::parameterChanged (const juce::String&, float)
{
    follow();
}

void ParameterLinkSwitch::follow()
{
    const bool on = state->getParameter (switchId)->getValue() > 0.5f;

    for (auto* link : links)
        link->enabled = on;
}

} // namespace VEN
