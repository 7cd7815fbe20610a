#include "ParameterSettings.h"
#include "ZERVBProcessor.h"

#include <gtest/gtest.h>

namespace
{

float valueOf (juce::AudioProcessor& p, const char* name)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (1024) == name)
            return parameter->getValue();
    return -1.0f;
}

// The renderer has no editor, yet "Link=Off" must let each level of a pair
// be set on its own, and with the link on a level moves its partner.
TEST (RenderSettings, TheLinkSettingDecidesWhetherPairsMoveTogether)
{
    for (const bool linked : { false, true })
    {
        VEN::ZERVBProcessor p;
        ASSERT_EQ (zervb::cli::applySetting (p, { "Link", linked ? "On" : "Off" }), "");
        ASSERT_EQ (zervb::cli::applySetting (p, { "Input A", "80" }), "");
        ASSERT_EQ (zervb::cli::applySetting (p, { "Output B", "20" }), "");

        EXPECT_FLOAT_EQ (valueOf (p, "Input A"), 0.8f);
        EXPECT_FLOAT_EQ (valueOf (p, "Output B"), 0.2f);
        EXPECT_FLOAT_EQ (valueOf (p, "Input B"), linked ? 0.8f : 0.5f) << (linked ? "linked" : "not linked");
        EXPECT_FLOAT_EQ (valueOf (p, "Output A"), linked ? 0.2f : 0.5f) << (linked ? "linked" : "not linked");
    }
}

} // namespace
