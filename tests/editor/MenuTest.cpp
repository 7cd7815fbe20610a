// The settings menu's items and the information box.

#include "EditorFixture.h"

namespace VEN::EditorTest
{
namespace
{

    using MenuTest = EditorFixture;

    // A by-value copy of one popup entry. Its submenu is nested as further Items, so a whole menu
    // tree can be compared with plain equality checks.
    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
        bool separator;
        std::vector<Item> subItems;
    };

    // MenuItemIterator is created non-recursive here, so it walks one level only. Submenus are
    // reached by calling itemsOf on each one.
    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isSeparator,
                               item.subMenu != nullptr ? itemsOf (*item.subMenu) : std::vector<Item>() });
        }
        return items;
    }

    TEST_F (MenuTest, MenuOffersTheGroupsAndCommandsWithTheCurrentChoicesTicked)
    {
        auto& e = openEditor();
        // Sensitivity is set to Low before the menu is built, so its tick must follow the stored
        // setting. Mode and size stay as they are, so the expected ticks are ids 1, 5 and 8.
        e.getMenu().setKnobSensitivity (VEN::knobSensitivityLow);
        const auto items = itemsOf (e.getMenu().createPopupMenu());

        // The nine top-level entries are three submenus, a separator, two commands, a separator
        // and two more commands.
        ASSERT_EQ (items.size(), 9u);
        const std::pair<const char*, std::vector<std::pair<int, const char*>>> groups[] = {
            { "Knob Mode", { { 1, "Linear" }, { 2, "Circular" } } },
            { "Knob Sensitivity", { { 3, "Normal" }, { 4, "Medium" }, { 5, "Low" } } },
            { "GUI Size", { { 6, "XS (80%)" }, { 7, "S (90%)" }, { 8, "M (100%)" }, { 9, "L (110%)" }, { 10, "XL (150%)" }, { 11, "XXL (200%)" } } },
        };
        // There is one ticked id per group, indexed like groups. Each sub-item must be ticked
        // exactly when its id equals that value.
        const int ticked[] = { 1, 5, 8 };
        for (int g = 0; g < 3; ++g)
        {
            EXPECT_EQ (items[(size_t) g].text, groups[g].first);
            const auto& sub = items[(size_t) g].subItems;
            ASSERT_EQ (sub.size(), groups[g].second.size());
            for (size_t i = 0; i < sub.size(); ++i)
            {
                EXPECT_EQ (sub[i].id, groups[g].second[i].first);
                EXPECT_EQ (sub[i].text, groups[g].second[i].second);
                EXPECT_EQ (sub[i].ticked, sub[i].id == ticked[g]) << sub[i].text;
            }
        }

        EXPECT_TRUE (items[3].separator);
        // Command ids continue after the last size id, 11, but skip 12.
        EXPECT_EQ (items[4].id, 13);
        EXPECT_EQ (items[4].text, "Open Manual...");
        EXPECT_EQ (items[5].id, 14);
        EXPECT_EQ (items[5].text, "About...");
        EXPECT_TRUE (items[6].separator);
        EXPECT_EQ (items[7].id, 15);
        EXPECT_EQ (items[7].text, "Plugin/DAW Info...");
        EXPECT_EQ (items[8].id, 16);
        EXPECT_EQ (items[8].text, "Save Preset...");
    }

    TEST_F (MenuTest, DismissedMenuChangesNothing)
    {
        auto& e = openEditor();
        // 0 is what a dismissed PopupMenu returns. 12 is the skipped id, 17 lies past the last id
        // and -1 is negative, so none of them may act. The checks below confirm that no settings
        // file was written and the knob mode kept its default.
        for (int result : { 0, 12, 17, -1 })
            e.getMenu().handleMenuResult (result);
        EXPECT_FALSE (settingsFile().exists());
        EXPECT_EQ (e.getMenu().knobMode, VEN::knobModeLinear);
    }

    TEST_F (MenuTest, InfoTextBeforeAnyPreparationReportsZeros)
    {
        auto& e = openEditor();
        const auto text = e.getMenu().createInfoText();

        // Before any prepareToPlay and outside a plugin wrapper, the text reports the format as
        // Undefined. Channels, block size and sample rate all read zero.
        EXPECT_TRUE (text.startsWith ("Plugin: ZE-RVB\nVersion: 3.0.0 BUILD 336\nFormat: Undefined\n\nOS: ")) << text;
        EXPECT_TRUE (text.endsWith ("\n\nChannel Config: 0-0\nBlocksize: 0 Samples\nSamplerate: 0 Hz")) << text;
        EXPECT_TRUE (text.contains ("\n\nHost: ")) << text;
    }

    TEST_F (MenuTest, InfoTextReportsThePreparedConfiguration)
    {
        // This declares 1 input and 2 outputs, which the text prints as "1-2". prepareToPlay then
        // supplies the block size and sample rate that are reported.
        processor.setPlayConfigDetails (1, 2, 48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        const auto text = openEditor().getMenu().createInfoText();
        EXPECT_TRUE (text.endsWith ("Channel Config: 1-2\nBlocksize: 256 Samples\nSamplerate: 48000 Hz")) << text;
    }

} // namespace
} // namespace VEN::EditorTest
