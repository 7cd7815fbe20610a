// The built LV2 bundle's description of its parameters, read with lilv
// exactly as an LV2 host reads it: one input control port per parameter, in
// the unit its text shows, with its range, default and LV2 unit; choices are
// integer enumerations and switches integer toggles, every label at a whole
// value one unit apart; the factory presets carry port values. The expected
// figures are written out here rather than read from the product's tables.
// (No JUCE here: JUCE carries its own copy of lilv, which must not meet the
// system's.)
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Gives each URI its 1-based position in uris and appends new ones, so the first URI mapped gets
// 1, a repeat gets its earlier id, and 0 is never returned.
struct UridMap
{
    std::vector<std::string> uris;
    // The handle is this, so a copy of a UridMap would still map into the original's table.
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle handle, const char* uri) {
                          auto& table = static_cast<UridMap*> (handle)->uris;
                          for (size_t i = 0; i < table.size(); ++i)
                              if (table[i] == uri)
                                  return (LV2_URID) (i + 1);
                          table.emplace_back (uri);
                          return (LV2_URID) table.size();
                      } };

    LV2_URID_Map* feature() { return &map; }
};

// Lets Node own a LilvNode and free it with lilv_node_free when it goes out of scope.
struct NodeFree
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

// Owns one lilv world holding only the built bundle, plus the plug-in's URI node. Each accessor
// looks the plug-in up again instead of caching it.
class Bundle
{
public:
    Bundle()
    {
        // The bundle path is given as a directory URI ending in a slash. The temporary node is
        // freed once the bundle has been loaded.
        const Node bundle { lilv_new_file_uri (world, nullptr, (std::string (ZERVB_LV2_BUNDLE) + "/").c_str()) };
        lilv_world_load_bundle (world, bundle.get());
        // Loads the further data files the world links to the plug-in, so its ports and properties
        // can be queried.
        lilv_world_load_resource (world, plugin.get());
    }

    ~Bundle()
    {
        // The URI node was created in the world, so it is freed before the world itself.
        plugin.reset();
        lilv_world_free (world);
    }

    Node uri (const char* text) const { return Node { lilv_new_uri (world, text) }; }

    const LilvPlugin* lv2Plugin() const { return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), plugin.get()); }

    // The plug-in's port with this symbol, or null.
    const LilvPort* port (const std::string& symbol) const
    {
        // Wraps the symbol in a string node, which is freed after the lookup.
        const Node name { lilv_new_string (world, symbol.c_str()) };
        return lilv_plugin_get_port_by_symbol (lv2Plugin(), name.get());
    }

    Node get (const LilvNode* subject, const char* predicate) const
    {
        // The first object of the (subject, predicate) pair, or null, owned by the returned Node.
        return Node { lilv_world_get (world, subject, uri (predicate).get(), nullptr) };
    }

    bool hasProperty (const LilvPort* p, const char* property) const
    {
        return lilv_port_has_property (lv2Plugin(), p, uri (property).get());
    }

    // Scale points by value: value -> label.
    std::map<double, std::string> scalePoints (const LilvPort* p) const
    {
        std::map<double, std::string> points;
        // Keying by value sorts the labels by value and keeps one label per value. A duplicated
        // value therefore shrinks the map, and the size check in the test catches it.
        LilvScalePoints* all = lilv_port_get_scale_points (lv2Plugin(), p);

        LILV_FOREACH (scale_points, i, all)
        {
            const LilvScalePoint* point = lilv_scale_points_get (all, i);
            points[lilv_node_as_float (lilv_scale_point_get_value (point))] = lilv_node_as_string (lilv_scale_point_get_label (point));
        }

        lilv_scale_points_free (all);
        return points;
    }

    struct Range
    {
        double minimum, maximum, fallback;
    };

    Range range (const LilvPort* p) const
    {
        LilvNode *fallback = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (lv2Plugin(), p, &fallback, &minimum, &maximum);
        const Node f { fallback }, lo { minimum }, hi { maximum };
        // A missing bound becomes NaN, which fails any EXPECT_DOUBLE_EQ against a number.
        const auto value = [] (const Node& n) { return n != nullptr ? (double) lilv_node_as_float (n.get()) : std::nan (""); };
        return { value (lo), value (hi), value (f) };
    }

    // The unit's URI, "" when the port has none.
    std::string unit (const LilvPort* p) const
    {
        LilvNodes* units = lilv_port_get_value (lv2Plugin(), p, uri (LV2_UNITS__unit).get());
        // Only the first unit is reported when a port lists several.
        std::string found = units != nullptr && lilv_nodes_size (units) > 0 ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "";
        lilv_nodes_free (units);
        return found;
    }

    LilvWorld* getWorld() const { return world; }

private:
    // Declared before plugin, so the world exists when plugin's initializer calls uri().
    LilvWorld* world = lilv_world_new();
    Node plugin = uri (ZERVB_LV2_URI);
};

// One port's expected description, written out by hand.
struct ControlPort
{
    const char* symbol;
    unsigned index; // a saved session or preset names the port by it
    const char* name;
    double minimum, maximum, fallback;
    const char* unit; // "" for none
    int labels;       // 0 for a continuous control
    bool isSwitch;
};

void PrintTo (const ControlPort& c, std::ostream* out) { *out << c.name; }

class Lv2Port : public testing::TestWithParam<ControlPort> {};

TEST_P (Lv2Port, RangeDefaultAndUnitAreThoseTheTextsShow)
{
    const auto c = GetParam();
    // Each case builds and frees its own world.
    const Bundle bundle;
    const auto* port = bundle.port (c.symbol);
    ASSERT_NE (port, nullptr) << "no port with the symbol " << c.symbol;

    const auto* plugin = bundle.lv2Plugin();
    EXPECT_TRUE (lilv_port_is_a (plugin, port, bundle.uri (LV2_CORE__InputPort).get()));
    EXPECT_TRUE (lilv_port_is_a (plugin, port, bundle.uri (LV2_CORE__ControlPort).get()));
    const Node name { lilv_port_get_name (plugin, port) };
    EXPECT_STREQ (lilv_node_as_string (name.get()), c.name);
    EXPECT_EQ (lilv_port_get_index (plugin, port), c.index);
    // The trigger property is expected on knock alone.
    EXPECT_EQ (bundle.hasProperty (port, LV2_PORT_PROPS__trigger), std::string (c.symbol) == "knock") << "only a button";

    const auto range = bundle.range (port);
    EXPECT_DOUBLE_EQ (range.minimum, c.minimum);
    EXPECT_DOUBLE_EQ (range.maximum, c.maximum);
    // The default is compared within 1e-4, while the bounds must match exactly.
    EXPECT_NEAR (range.fallback, c.fallback, 1.0e-4);
    EXPECT_EQ (bundle.unit (port), std::string (c.unit));

    // Labelled ports must be integer, switches toggled, and only labelled non-switches
    // enumerations.
    EXPECT_EQ (bundle.hasProperty (port, LV2_CORE__integer), c.labels > 0);
    EXPECT_EQ (bundle.hasProperty (port, LV2_CORE__toggled), c.isSwitch);
    EXPECT_EQ (bundle.hasProperty (port, LV2_CORE__enumeration), c.labels > 0 && ! c.isSwitch);

    const auto points = bundle.scalePoints (port);
    ASSERT_EQ ((int) points.size(), c.labels);

    if (c.labels == 0)
        return;

    // Labels must sit one whole unit apart, starting at the minimum. For mode (0 to 2, three
    // labels) the expected values are 0, 1 and 2.
    double expected = c.minimum;
    for (const auto& [value, label] : points)
    {
        EXPECT_EQ (value, expected) << label << ": one whole unit per label, from the minimum";
        EXPECT_FALSE (label.empty());
        expected += 1.0;
    }
    // Together with the step check, the last value is minimum plus labels minus one. For spring
    // that is 0 + 6 − 1 = 5, its maximum.
    EXPECT_EQ (points.rbegin()->first, c.maximum) << "the last label at the maximum";
    // For example, spring_size's default of 3 must be one of its label values 0 to 6.
    EXPECT_EQ (points.count (c.fallback), 1u) << "the default is one of the labels";

    if (c.isSwitch)
    {
        EXPECT_EQ (points.begin()->second, "Off");
        EXPECT_EQ (points.rbegin()->second, "On");
    }
}

// Short aliases so the table below stays one row per port.
constexpr const char* hz = LV2_UNITS__hz;
constexpr const char* ms = LV2_UNITS__ms;
constexpr const char* db = LV2_UNITS__db;
constexpr const char* pc = LV2_UNITS__pc;

// clang-format off
INSTANTIATE_TEST_SUITE_P (Parameters, Lv2Port, testing::Values (
    ControlPort { "power",        4, "Power",       0, 1,    1,   "", 2, true },
    ControlPort { "input_a",      5, "Input A",     0, 100,  50,  "", 0, false },
    ControlPort { "input_b",      6, "Input B",     0, 100,  50,  "", 0, false },
    ControlPort { "output_a",     7, "Output A",    0, 100,  50,  "", 0, false },
    ControlPort { "output_b",     8, "Output B",    0, 100,  50,  "", 0, false },
    ControlPort { "mode",         9, "Mode",        0, 2,    1,   "", 3, false },
    ControlPort { "spring",      10, "Spring",      0, 5,    0,   "", 6, false },
    ControlPort { "bass_cut",    11, "Bass Cut",    10, 1000, 109, hz, 0, false },
    ControlPort { "pre_delay",   12, "Pre Delay",   0, 500,  0,   ms, 0, false },
    ControlPort { "spring_size", 13, "Spring Size", 0, 6,    3,   "", 7, false },
    ControlPort { "decay",       14, "Decay",       0, 100,  100, "", 0, false },
    ControlPort { "low",         15, "Low",         -15, 15, 0,   db, 0, false },
    ControlPort { "mid",         16, "Mid",         -15, 15, 0,   db, 0, false },
    ControlPort { "high",        17, "High",        -15, 15, 0,   db, 0, false },
    ControlPort { "mix",         18, "Mix",         0, 100,  50,  pc, 0, false },
    ControlPort { "link",        19, "Link",        0, 1,    1,   "", 2, true },
    ControlPort { "dry_mute",    20, "Dry Mute",    0, 1,    0,   "", 2, true },
    // Added after the first release, after the host's ports (latency 21,
    // enabled 22, free wheeling 23).
    ControlPort { "knock",       24, "Knock",       0, 1,    0,   "", 2, true },
    ControlPort { "dwell",       25, "Dwell",       0, 100,  0,   pc, 0, false }),
    [] (const auto& paramInfo) { return std::string (paramInfo.param.symbol); });
// clang-format on

// Hosts that apply presets by port values alone (Audacity, lv2apply, any
// lilv host) must find every value a factory program sets, and nothing it
// does not set ("Link", "Dry Mute").
TEST (Lv2Presets, CarryThePortValuesOfTheFactoryPrograms)
{
    const Bundle bundle;
    // Every resource of the preset type related to the plug-in, which must number eight.
    LilvNodes* presets = lilv_plugin_get_related (bundle.lv2Plugin(), bundle.uri (LV2_PRESETS__Preset).get());
    ASSERT_EQ (lilv_nodes_size (presets), 8u);

    UridMap map;
    std::map<std::string, std::map<std::string, float>> values;

    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        // Each preset's own data is loaded before its state is built from the world.
        lilv_world_load_resource (bundle.getWorld(), preset);
        LilvState* state = lilv_state_new_from_world (bundle.getWorld(), map.feature(), preset);
        ASSERT_NE (state, nullptr);

        // Presets are keyed by label, so two presets with the same label would share one map.
        auto& ports = values[lilv_state_get_label (state)];
        lilv_state_emit_port_values (
            state,
            [] (const char* symbol, void* data, const void* value, uint32_t size, uint32_t) {
                // Only float-sized values are kept, keyed by port symbol, in the map that data
                // points to.
                if (size == sizeof (float))
                    (*static_cast<std::map<std::string, float>*> (data))[symbol] = *static_cast<const float*> (value);
            },
            &ports);
        lilv_state_free (state);
    }
    lilv_nodes_free (presets);

    ASSERT_EQ (values.count ("Surf And Turf"), 1u);
    const auto& surf = values["Surf And Turf"];
    // Nineteen ports are listed above. Without link, dry_mute and knock, sixteen remain.
    EXPECT_EQ (surf.size(), 16u);
    EXPECT_EQ (surf.count ("link"), 0u);
    EXPECT_EQ (surf.count ("dry_mute"), 0u);
    EXPECT_EQ (surf.count ("knock"), 0u);
    EXPECT_FLOAT_EQ (surf.at ("dwell"), 0.0f);
    EXPECT_FLOAT_EQ (surf.at ("power"), 1.0f);
    EXPECT_FLOAT_EQ (surf.at ("mode"), 1.0f) << "Stereo";
    EXPECT_FLOAT_EQ (surf.at ("spring"), 2.0f) << "Spring C";
    // Written as the minimum plus the 990 span times a fraction: 10 + 990 × 0.363715 ≈ 370.078.
    EXPECT_NEAR (surf.at ("bass_cut"), 10.0 + 990.0 * 0.363715, 1.0e-3);
    EXPECT_FLOAT_EQ (surf.at ("spring_size"), 5.0f) << "5/3";
    EXPECT_NEAR (surf.at ("mix"), 28.651, 1.0e-3);
    // Over the 30-wide span from −15: 30 × 0.231056 − 15 ≈ −8.068.
    EXPECT_NEAR (surf.at ("low"), 30.0 * 0.231056 - 15.0, 1.0e-4);
    // A tolerance of zero makes this an exact check.
    EXPECT_NEAR (values["Dense Bass"].at ("spring"), 5.0f, 0.0f) << "a stored 4 is Spring F";
    EXPECT_NEAR (values["Dense Bass"].at ("pre_delay"), 40.0 * 0.494796, 1.0e-3);
    // 0.8 × exp(6.4378 × 0.501851) ≈ 0.8 × 25.30 ≈ 20.24.
    EXPECT_NEAR (values["Stoner Guitar"].at ("pre_delay"), 0.8 * std::exp (6.4378 * 0.501851), 1.0e-3);
}

} // namespace
