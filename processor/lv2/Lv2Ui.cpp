// The LV2 plug-in's panel: the processor's own editor inside the host's
// window (the host gives the plug-in instance itself, LV2's instance
// access), with JUCE's events run from the host's idle calls.

#include "Lv2Instance.h"
#include "Lv2Features.h"

#include "ParameterRanges.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace VEN::lv2
{

namespace
{
    float scaleFactorOf (const LV2_Feature* const* features)
    {
        const auto* map = static_cast<const LV2_URID_Map*> (findFeature (features, LV2_URID__map));
        const auto* options = static_cast<const LV2_Options_Option*> (findFeature (features, LV2_OPTIONS__options));

        if (map == nullptr || options == nullptr)
            return 1.0f;

        const auto key = map->map (map->handle, LV2_UI__scaleFactor);
        const auto floatType = map->map (map->handle, LV2_ATOM__Float);

        for (const auto* o = options; o->key != 0 || o->value != nullptr; ++o)
            if (o->key == key && o->type == floatType && o->size == sizeof (float))
                return juce::jlimit (0.5f, 4.0f, *static_cast<const float*> (o->value));

        return 1.0f;
    }

    // Below this a parameter is where its port says: what separates a value
    // from its own trip through the port's unit and back.
    constexpr float sameValue = 1.0e-6f;
}

// The editor in the host's window. A change made inside the plug-in (the
// panel, a link moving its partner, a program) is written back to the
// host's control, as the host's own edits come in through the ports.
class Lv2Ui : private juce::Component, private juce::Timer
{
public:
    Lv2Ui (Lv2Instance& instanceToUse, LV2UI_Write_Function writeToUse, LV2UI_Controller controllerToUse,
           void* parentWindow, const LV2UI_Resize* resizeToUse, float scaleFactor, LV2UI_Widget* widget)
        : instance (instanceToUse), write (writeToUse), controller (controllerToUse), resize (resizeToUse),
          editor (instance.getProcessor().createEditorIfNeeded())
    {
        written.fill (std::numeric_limits<float>::quiet_NaN());

        if (editor == nullptr)
            return;

        setOpaque (true);
        addAndMakeVisible (*editor);
        editor->setScaleFactor (scaleFactor);
        fitEditor();

        addToDesktop (0, parentWindow);
        *widget = getWindowHandle();
        setVisible (true);

        startTimerHz (30);
    }

    ~Lv2Ui() override
    {
        stopTimer();

        if (editor != nullptr)
            instance.getProcessor().editorBeingDeleted (editor.get());
    }

    bool hasEditor() const noexcept { return editor != nullptr; }

    void idle() { eventLoop->processPendingEvents(); }

private:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void fitEditor()
    {
        const auto bounds = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (bounds.getWidth(), bounds.getHeight());

        if (resize != nullptr && resize->ui_resize != nullptr)
            resize->ui_resize (resize->handle, bounds.getWidth(), bounds.getHeight());
    }

    void timerCallback() override
    {
        auto& processor = instance.getProcessor();
        const auto& table = VEN::zervbParameters();

        for (size_t i = 0; i < table.size(); ++i)
        {
            // A button's presses act in the plug-in itself. Written to the
            // host, a press let go before the host's copy came back through
            // the port would come back as a second press, and stay On.
            if (table[i].momentary)
                continue;

            const float value = processor.getParameters().getParameter (processor.getParameterId ((int) i))->getValue();
            const float host = instance.hostValue ((int) i);

            if (std::abs (value - VEN::fromPlain (table[i], host)) <= sameValue)
            {
                written[i] = std::numeric_limits<float>::quiet_NaN();
                continue;
            }

            // Once per change: a host that keeps its own value (playing
            // automation) is not written to again and again.
            const auto plain = (float) VEN::toPlain (table[i], value);

            if (plain == written[i])
                continue;

            written[i] = plain;
            write (controller, parameterPort ((int) i), sizeof (float), 0, &plain);
        }
    }

    juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
    Lv2Instance& instance;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resize;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::array<float, VEN::numZERVBParameters> written {};
};

namespace
{
    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        // The host's thread is JUCE's message thread while a panel is open.
        juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;

        auto* instance = static_cast<Lv2Instance*> (const_cast<void*> (findFeature (features, LV2_INSTANCE_ACCESS_URI)));
        auto* parent = const_cast<void*> (findFeature (features, LV2_UI__parent));

        if (instance == nullptr || parent == nullptr || write == nullptr)
            return nullptr;

        const auto* resize = static_cast<const LV2UI_Resize*> (findFeature (features, LV2_UI__resize));
        auto ui = std::make_unique<Lv2Ui> (*instance, write, controller, parent, resize, scaleFactorOf (features), widget);
        return ui->hasEditor() ? ui.release() : nullptr;
    }

    Lv2Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

    const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle h) {
        uiOf (h).idle();
        return 0;
    } };

    const std::string uiUriText = uiUri (ZERVB_LV2_URI);

    const LV2UI_Descriptor uiDescriptor {
        uiUriText.c_str(),
        instantiateUi,
        [] (LV2UI_Handle h) {
            juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
            delete &uiOf (h);
        },
        // The host's own port values arrive through the instance's ports.
        [] (LV2UI_Handle, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {},
        [] (const char* uri) -> const void* {
            return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr;
        }
    };
}

} // namespace VEN::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index)
{
    return index == 0 ? &VEN::lv2::uiDescriptor : nullptr;
}
