// Draws every picture of the editor at build time, into PNG files that the
// build embeds. Same input, same pixels: nothing here depends on the time,
// the machine's fonts or random state.
//
// usage: zervb_artgen <output folder> <font folder>
//        zervb_artgen --icons <output folder> <icon name> <size>...
//
// The second form draws the program's icon at each size, as
// <output folder>/hicolor/<size>x<size>/apps/<icon name>.png.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>
#include <map>

#include "AboutPage.h"
#include "AppIcon.h"
#include "ArtFonts.h"
#include "ArtworkTable.h"
#include "Buttons.h"
#include "Knobs.h"
#include "Meters.h"
#include "Panel.h"
#include "Scales.h"
#include "StraightPixels.h"
#include "Switches.h"
#include "ZERVBLayout.h"

namespace
{

using Painter = std::function<juce::Image()>;

// A painter per resource name, and which resources share one picture: all
// knobs of one kind look alike, so each kind is drawn and encoded once.
struct Painters
{
    // Painters are keyed by resource name. Every entry in the artwork table needs one here, or
    // main stops.
    std::map<std::string, Painter> byName;
    // Maps a knob's resource name to a key built from its frame count and size. Resources without
    // an entry use their own name as the key.
    std::map<std::string, std::string> sharedKey;
};

Painters painters (const VEN::ArtGen::Fonts& fonts)
{
    namespace Layout = VEN::ZERVBLayout;
    using namespace VEN::ArtGen;

    Painters result;
    auto& table = result.byName;
    // These lambdas capture fonts by reference, so the fonts passed in must outlive every call
    // through the table.
    table["Background_png"] = [&] { return drawPanel (fonts, true); };
    table["BackgroundOff_png"] = [&] { return drawPanel (fonts, false); };
    table["About_png"] = [&] { return drawAboutPage (fonts, 2560, 1058); };
    table["KnobPower_png"] = [] { return drawPowerLampStrip(); };
    table["KnobDryMute_png"] = [] { return drawBatToggleStrip(); };
    table["SwitchLink_png"] = [] { return drawLinkButtonStrip(); };
    table["ButtonKnock_png"] = [] { return drawPushButtonStrip(); };
    table["SwitchSpringType_png"] = [&] {
        return drawSpringSelectorStrip (fonts, VEN::Artwork::springSelectorFrames, Layout::springChoices);
    };
    table["VUNeedle_png"] = [] { return drawNeedleStrip (Layout::meters[0].frames); };
    table["banner_png"] = [&] { return drawBannerStrip (fonts); };
    table["settings_png"] = [] { return drawSettingsStrip(); };

    // Knob painters capture frames and large by value because knob is a loop variable. Under 128
    // frames a knob is drawn as a stepped selector, otherwise as a rotary knob.
    for (const auto& knob : Layout::knobs)
    {
        const int frames = knob.frames;
        const bool large = legendFor (knob.parameter).large;
        table[knob.resourceName] = [frames, large] {
            return frames < 128 ? drawSelectorKnobStrip (frames) : drawRotaryKnobStrip (frames, large);
        };
        // Two knobs with, say, 128 frames and the large flag both get the key "knob 128 large".
        // main then draws and encodes that picture once and writes the same bytes under both file
        // names.
        result.sharedKey[knob.resourceName] = "knob " + std::to_string (frames) + (large ? " large" : "");
    }
    return result;
}

// "KnobPower_png" was made from "KnobPower.png".
juce::String fileNameFor (const juce::String& resourceName)
{
    // Only the last underscore becomes a dot: "Knob_Power_png" gives "Knob_Power.png".
    const int dot = resourceName.lastIndexOfChar ('_');
    return resourceName.substring (0, dot) + "." + resourceName.substring (dot + 1);
}

// Our encoder: JUCE's PNG writer leaves megabytes on the table, and every
// plug-in format carries these files.
juce::MemoryBlock encodePng (const juce::Image& image)
{
    // Pixels reach the encoder unpremultiplied, and the image's alpha flag tells the encoder
    // whether it has an alpha channel.
    const auto png = VEN::PngEncode::encode (VEN::ArtGen::straightPixels (image), image.hasAlphaChannel());
    return { png.data(), png.size() };
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    const auto png = encodePng (image);
    // An empty encoding counts as a failure, just like a folder or file that cannot be written.
    // Parent folders are created first because the icon paths are several levels deep.
    if (png.isEmpty() || ! file.getParentDirectory().createDirectory() || ! file.replaceWithData (png.getData(), png.getSize()))
    {
        std::cerr << "zervb_artgen: cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}

int drawIcons (const juce::File& outputFolder, const juce::String& name, const juce::StringArray& sizes)
{
    for (const auto& text : sizes)
    {
        // Text that is not a number reads as 0 and so fails the range check.
        const int size = text.getIntValue();
        if (size < 16 || size > 1024)
        {
            std::cerr << "zervb_artgen: icon size " << text << " is not between 16 and 1024\n";
            return 2;
        }
        const auto folder = juce::String (size) + "x" + juce::String (size);
        // Sizes are handled in order, so after a failure the icons for earlier sizes stay written.
        if (! writePng (VEN::ArtGen::drawAppIcon (size), outputFolder.getChildFile ("hicolor/" + folder + "/apps/" + name + ".png")))
            return 1;
    }
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    // The icon form needs at least one size after the folder and name, so fewer than five
    // arguments fall through to the usage check.
    if (argc >= 5 && juce::String (argv[1]) == "--icons")
    {
        juce::StringArray sizes;
        for (int i = 4; i < argc; ++i)
            sizes.add (argv[i]);
        return drawIcons (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), argv[3], sizes);
    }

    if (argc != 3)
    {
        std::cerr << "usage: zervb_artgen <output folder> <font folder>\n"
                     "       zervb_artgen --icons <output folder> <icon name> <size>...\n";
        return 2;
    }

    // Both folders are resolved relative to the current working directory.
    const juce::File outputFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto fonts = VEN::ArtGen::Fonts::load (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (! fonts.isComplete())
    {
        std::cerr << "zervb_artgen: the Source Sans Pro fonts are missing in " << argv[2] << "\n";
        return 1;
    }
    outputFolder.createDirectory();

    const auto table = painters (fonts);
    std::map<std::string, juce::MemoryBlock> encoded;
    for (const auto& entry : VEN::Artwork::entries)
    {
        const auto painter = table.byName.find (entry.resourceName);
        if (painter == table.byName.end())
        {
            std::cerr << "zervb_artgen: nothing draws " << entry.resourceName << "\n";
            return 1;
        }

        const auto shared = table.sharedKey.find (entry.resourceName);
        const auto key = shared != table.sharedKey.end() ? shared->second : std::string (entry.resourceName);
        // The first entry with a given key draws and encodes the picture. Later entries sharing
        // that key find the bytes already there, so the size check below runs only for the first
        // of them.
        auto& png = encoded[key];
        if (png.isEmpty())
        {
            const auto image = painter->second();
            if (image.getWidth() != entry.width || image.getHeight() != entry.height)
            {
                std::cerr << "zervb_artgen: " << entry.resourceName << " came out " << image.getWidth() << " x "
                          << image.getHeight() << ", expected " << entry.width << " x " << entry.height << "\n";
                return 1;
            }
            png = encodePng (image);
        }

        // Every resource gets its own file, even when its bytes are shared.
        const auto file = outputFolder.getChildFile (fileNameFor (entry.resourceName));
        if (png.isEmpty() || ! file.replaceWithData (png.getData(), png.getSize()))
        {
            std::cerr << "zervb_artgen: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
