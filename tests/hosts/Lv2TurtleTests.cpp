// The built LV2 bundle's description of its choice parameters, read with
// lilv exactly as an LV2 host reads it: every label sits at a whole value
// inside the range, one unit apart, the default is one of them, choices are
// integer enumerations and switches integer toggles. (No JUCE here: JUCE
// carries its own copy of lilv, which must not meet the system's.)

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace
{

struct NodeFree
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

class Bundle
{
public:
    Bundle()
    {
        const Node bundle { lilv_new_file_uri (world, nullptr, (std::string (ZERVB_LV2_BUNDLE) + "/").c_str()) };
        lilv_world_load_bundle (world, bundle.get());
        lilv_world_load_resource (world, plugin.get());
    }

    ~Bundle()
    {
        plugin.reset();
        lilv_world_free (world);
    }

    Node uri (const char* text) const { return Node { lilv_new_uri (world, text) }; }

    // The plug-in's writable property with this label, or null.
    Node parameter (const std::string& label) const
    {
        LilvNodes* properties = lilv_world_find_nodes (world, plugin.get(), uri (LV2_PATCH__writable).get(), nullptr);
        Node found;

        LILV_FOREACH (nodes, i, properties)
        {
            const LilvNode* property = lilv_nodes_get (properties, i);
            const Node name { lilv_world_get (world, property, uri (LILV_NS_RDFS "label").get(), nullptr) };

            if (name != nullptr && label == lilv_node_as_string (name.get()))
                found.reset (lilv_node_duplicate (property));
        }

        lilv_nodes_free (properties);
        return found;
    }

    Node get (const LilvNode* subject, const char* predicate) const
    {
        return Node { lilv_world_get (world, subject, uri (predicate).get(), nullptr) };
    }

    bool hasProperty (const LilvNode* subject, const char* property) const
    {
        return lilv_world_ask (world, subject, uri (LV2_CORE__portProperty).get(), uri (property).get());
    }

    // Scale points by value: value -> label.
    std::map<double, std::string> scalePoints (const LilvNode* subject) const
    {
        std::map<double, std::string> points;
        LilvNodes* nodes = lilv_world_find_nodes (world, subject, uri (LV2_CORE__scalePoint).get(), nullptr);

        LILV_FOREACH (nodes, i, nodes)
        {
            const LilvNode* point = lilv_nodes_get (nodes, i);
            const auto value = get (point, LILV_NS_RDF "value");
            const auto label = get (point, LILV_NS_RDFS "label");
            if (value != nullptr && label != nullptr)
                points[lilv_node_as_float (value.get())] = lilv_node_as_string (label.get());
        }

        lilv_nodes_free (nodes);
        return points;
    }

private:
    LilvWorld* world = lilv_world_new();
    Node plugin = uri (ZERVB_LV2_URI);
};

struct Choice
{
    const char* name;
    int labels;
    bool isSwitch;
};

void PrintTo (const Choice& c, std::ostream* out) { *out << c.name; }

class Lv2Turtle : public testing::TestWithParam<Choice> {};

TEST_P (Lv2Turtle, ScalePointsRangeAndDefaultAgree)
{
    const auto c = GetParam();
    const Bundle bundle;
    const auto parameter = bundle.parameter (c.name);
    ASSERT_NE (parameter, nullptr) << "no writable property labelled " << c.name;

    const auto minimum = bundle.get (parameter.get(), LV2_CORE__minimum);
    const auto maximum = bundle.get (parameter.get(), LV2_CORE__maximum);
    const auto fallback = bundle.get (parameter.get(), LV2_CORE__default);
    ASSERT_TRUE (minimum != nullptr && maximum != nullptr && fallback != nullptr);

    const double low = lilv_node_as_float (minimum.get());
    const double high = lilv_node_as_float (maximum.get());
    EXPECT_EQ (low, 0.0);
    EXPECT_EQ (high, (double) (c.labels - 1));

    const auto points = bundle.scalePoints (parameter.get());
    ASSERT_EQ ((int) points.size(), c.labels);

    double expected = low;
    for (const auto& [value, label] : points)
    {
        EXPECT_EQ (value, expected) << label << ": one whole unit per label, from the minimum";
        EXPECT_FALSE (label.empty());
        expected += 1.0;
    }
    EXPECT_EQ (points.rbegin()->first, high) << "the last label at the maximum";
    EXPECT_EQ (points.count (lilv_node_as_float (fallback.get())), 1u) << "the default is one of the labels";

    EXPECT_TRUE (bundle.hasProperty (parameter.get(), LV2_CORE__integer));
    EXPECT_EQ (bundle.hasProperty (parameter.get(), LV2_CORE__toggled), c.isSwitch);
    EXPECT_EQ (bundle.hasProperty (parameter.get(), LV2_CORE__enumeration), ! c.isSwitch);

    if (c.isSwitch)
    {
        EXPECT_EQ (points.begin()->second, "Off");
        EXPECT_EQ (points.rbegin()->second, "On");
    }
}

INSTANTIATE_TEST_SUITE_P (Parameters, Lv2Turtle, testing::Values (
    Choice { "Power", 2, true }, Choice { "Mode", 3, false }, Choice { "Spring", 6, false },
    Choice { "Spring Size", 7, false }, Choice { "Link", 2, true }, Choice { "Dry Mute", 2, true }),
    [] (const auto& paramInfo)
    {
        std::string name;
        for (const char* p = paramInfo.param.name; *p != '\0'; ++p)
            if (*p != ' ')
                name += *p;
        return name;
    });

} // namespace
