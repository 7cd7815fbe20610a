// The built LV2 plug-in instantiated by a plain lilv host that hands over its
// block lengths as hosts do: as atom:Int, as atom:Long, and as Audacity 3.2
// does, atom:Int with a size of 8 (JUCE's LV2 wrapper used to refuse that,
// so Audacity marked ZE-RVB incompatible), with a maximum of 1048576 samples
// as Audacity gives. (No JUCE here: JUCE carries its own copy of lilv.)

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

struct UridTable
{
    std::vector<std::string> uris;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& table = *static_cast<UridTable*> (handle);
        for (size_t i = 0; i < table.uris.size(); ++i)
            if (table.uris[i] == uri)
                return (LV2_URID) (i + 1);
        table.uris.emplace_back (uri);
        return (LV2_URID) table.uris.size();
    }
};

struct BlockLength
{
    const char* what;
    const char* type;
    uint32_t size;
};

class Lv2Instantiate : public testing::TestWithParam<BlockLength>
{
};

TEST_P (Lv2Instantiate, AcceptsTheBlockLengthAsHostsGiveIt)
{
    const auto& c = GetParam();
    LilvWorld* world = lilv_world_new();
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, (std::string (ZERVB_LV2_BUNDLE) + "/").c_str());
    lilv_world_load_bundle (world, bundle);
    LilvNode* uri = lilv_new_uri (world, ZERVB_LV2_URI);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    ASSERT_NE (plugin, nullptr);

    UridTable table;
    LV2_URID_Map map { &table, UridTable::map };
    const int64_t maxBlock = 1048576; // little-endian: the first four bytes hold it as an Int too
    const int64_t minBlock = 1;
    LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, UridTable::map (&table, LV2_BUF_SIZE__minBlockLength), c.size,
          UridTable::map (&table, c.type), &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, UridTable::map (&table, LV2_BUF_SIZE__maxBlockLength), c.size,
          UridTable::map (&table, c.type), &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    const LV2_Feature* features[] = { &mapFeature, &bounded, &optionsFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, 44100.0, features);
    EXPECT_NE (instance, nullptr) << c.what;
    if (instance != nullptr)
        lilv_instance_free (instance);

    lilv_node_free (uri);
    lilv_node_free (bundle);
    lilv_world_free (world);
}

INSTANTIATE_TEST_SUITE_P (Hosts, Lv2Instantiate,
                          testing::Values (BlockLength { "Int", LV2_ATOM__Int, 4 },
                                           BlockLength { "Long", LV2_ATOM__Long, 8 },
                                           BlockLength { "Audacity", LV2_ATOM__Int, 8 }),
                          [] (const testing::TestParamInfo<BlockLength>& length) { return std::string (length.param.what); });

} // namespace
