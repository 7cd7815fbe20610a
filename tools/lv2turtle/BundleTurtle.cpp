/*
 * Builds the four Turtle texts of an LV2 bundle from the parameter table, the program table and
 * the port numbers that Lv2Ports supplies. bundleTurtle calls manifest, dsp, ui and presets. Each
 * of these writes the shared prefix block and then its statements into a string stream. manifest
 * and presets both start each preset through presetHead, so the preset URIs in the two files
 * match. dsp writes every port inside one open lv2:port list, and each block places its own "] ,
 * [" separator so that neighbouring port nodes get exactly one. Every lv2:index value comes from
 * the Lv2Ports functions, not from the order in which ports are written.
 */
#include "BundleTurtle.h"

#include "Lv2Ports.h"
#include "ParameterRanges.h"
#include "ZERVBPrograms.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace VEN::lv2turtle
{

namespace
{
    using VEN::ParameterStyle;
    using VEN::ZERVBParameterInfo;

    // Written at the head of each of the four files, so every prefix used anywhere below must be
    // declared here. The trailing blank line separates the block from the first statement.
    const char* const prefixes = "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

    // Makes a Turtle string literal by putting a backslash before each double quote and backslash
    // and copying every other character as it is; for example a"b becomes "a\"b".
    std::string quoted (const std::string& text)
    {
        std::string out = "\"";
        for (char c : text)
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    // A decimal Turtle literal that reads back as the same single-precision
    // value the plug-in computes.
    std::string decimal (double value)
    {
        char text[32];
        // The value is narrowed to float first, so the digits printed are those of the
        // single-precision value. Nine significant digits are enough for any float to read back
        // exactly; for example 0.1 becomes 0.100000001.
        std::snprintf (text, sizeof (text), "%.9g", (double) (float) value);
        std::string s = text;
        // %g drops the point for whole numbers, so 100 prints as "100" and becomes "100.0", a
        // decimal literal. Exponent forms such as "1e+10" are left alone and read as doubles.
        if (s.find_first_of (".e") == std::string::npos)
            s += ".0";
        return s;
    }

    // Rounds to the nearest integer, with halves going away from zero, and prints it with no
    // point; for example 2.5 gives "3".
    std::string whole (double value) { return std::to_string ((long long) std::lround (value)); }

    bool isSwitch (const ZERVBParameterInfo& p)
    {
        // Only the label count and the first label are checked: any two-label choice whose first
        // label is "Off" counts as a switch, whatever its second label is.
        return p.style == ParameterStyle::choice && p.choices()->size() == 2 && (*p.choices())[0] == "Off";
    }

    // LV2's units for what the texts show; the 0 to 100 levels have none.
    const char* unitOf (const juce::String& unit)
    {
        if (unit == "Hz") return "units:hz";
        if (unit == "ms") return "units:ms";
        if (unit == "dB") return "units:db";
        if (unit == "%") return "units:pc";
        // Any other unit text gives nullptr, and writeParameterPort then writes no units:unit
        // line.
        return nullptr;
    }

    std::string defaultPlain (const ZERVBParameterInfo& p)
    {
        // A choice's stored default is written as a rounded whole number without going through
        // toPlain. Every other style is converted to plain units and written as a float-exact
        // decimal.
        if (p.style == ParameterStyle::choice)
            return whole (p.defaultValue);
        return decimal (VEN::toPlain (p, p.defaultValue));
    }

    void writeParameterPort (std::ostream& out, int index)
    {
        // index is both the position in the parameter table and the argument that parameterPort
        // maps to the LV2 port index.
        const auto& p = VEN::zervbParameters()[(size_t) index];
        const auto range = VEN::plainRangeOf (p);
        const bool choice = p.style == ParameterStyle::choice;
        // Choice bounds print as integers, matching lv2:integer and the 0-based scale-point
        // values. Other bounds print with decimal.
        const auto number = [choice] (double v) { return choice ? whole (v) : decimal (v); };

        out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << VEN::lv2::parameterPort (index) << " ;\n"
            << "\t\tlv2:symbol " << quoted (VEN::lv2::portSymbol (p.name)) << " ;\n"
            << "\t\tlv2:name " << quoted (p.name) << " ;\n"
            << "\t\tlv2:default " << defaultPlain (p) << " ;\n"
            << "\t\tlv2:minimum " << number (range.lowest) << " ;\n"
            << "\t\tlv2:maximum " << number (range.highest) << " ;\n";

        if (const char* unit = unitOf (range.unit))
            out << "\t\tunits:unit " << unit << " ;\n";

        if (choice)
        {
            // A momentary switch is a trigger: hosts that know the property
            // show a button and set it back to Off after the block it is On.
            out << "\t\tlv2:portProperty lv2:integer , " << (isSwitch (p) ? "lv2:toggled" : "lv2:enumeration")
                << (p.momentary ? " , pprop:trigger" : "") << " ;\n"
                << "\t\tlv2:scalePoint ";

            const auto& labels = *p.choices();
            // Each label's rdf:value is its position in the list; for example labels Off and On
            // give rdf:value 0 and rdf:value 1.
            for (int i = 0; i < labels.size(); ++i)
                out << (i > 0 ? " , " : "") << "[ rdfs:label " << quoted (labels[i].toStdString()) << " ; rdf:value " << i
                    << " ]";
            // Every line of a port node ends with ';', which Turtle allows before the closing ']'
            // that dsp writes after this.
            out << " ;\n";
        }
    }

    // A factory program as a preset: the manifest names it, presets.ttl
    // gives its values; both start alike.
    void presetHead (std::ostream& out, const Bundle& b, size_t program)
    {
        // Preset URIs count from 1, so program 0 becomes "<uri>:preset1". The head ends with ';',
        // and each caller finishes the statement: manifest with seeAlso and '.', presets with the
        // lv2:port list.
        out << "<" << b.uri << ":preset" << program + 1 << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << b.uri << "> ;\n"
            << "\trdfs:label " << quoted (VEN::zervbPrograms()[program].name) << " ;\n";
    }

    // Names the plug-in, its UI and every program, and points each to the file that holds its
    // details. The binary and seeAlso objects are relative IRIs, so they resolve against the
    // manifest's own location inside the bundle.
    std::string manifest (const Bundle& b)
    {
        std::ostringstream out;
        out << prefixes;
        out << "<" << b.uri << ">\n"
            << "\ta lv2:Plugin ;\n"
            << "\tlv2:binary <" << b.binary << "> ;\n"
            << "\trdfs:seeAlso <dsp.ttl> .\n\n";
        // The UI uses the same library as the plug-in, under the URI that uiUri derives from the
        // plug-in URI.
        out << "<" << VEN::lv2::uiUri (b.uri.c_str()) << ">\n"
            << "\ta ui:X11UI ;\n"
            << "\tlv2:binary <" << b.binary << "> ;\n"
            << "\trdfs:seeAlso <ui.ttl> .\n";

        const auto& programs = VEN::zervbPrograms();
        // One preset entry per program, each preceded by a blank line.
        for (size_t i = 0; i < programs.size(); ++i)
        {
            out << "\n";
            presetHead (out, b, i);
            out << "\trdfs:seeAlso <presets.ttl> .\n";
        }

        return out.str();
    }

    std::string dsp (const Bundle& b)
    {
        using namespace VEN::lv2;
        std::ostringstream out;
        out << prefixes;
        // This resource is the one that the plug-in statement's doap:maintainer refers to.
        out << "<https://vennfield.org>\n"
            << "\ta foaf:Person ;\n"
            << "\tfoaf:name \"Vennfield\" ;\n"
            << "\tfoaf:mbox <mailto:ze-rvb@vennfield.org> ;\n"
            << "\tfoaf:homepage <https://vennfield.org> .\n\n";

        // The audio ports as one stereo bus each way, so that hosts build
        // buses rather than loose channels.
        const auto inputGroup = b.uri + ":input_group_1";
        // Both group URIs extend the plug-in URI, so they stay distinct between plug-ins. Each
        // audio port links to one of them through pg:group.
        const auto outputGroup = b.uri + ":output_group_1";
        out << "<" << inputGroup << ">\n"
            << "\ta pg:InputGroup , pg:StereoGroup ;\n"
            << "\tlv2:symbol \"input_group_1\" ;\n"
            << "\tlv2:name \"Input\" .\n\n"
            << "<" << outputGroup << ">\n"
            << "\ta pg:OutputGroup , pg:StereoGroup ;\n"
            << "\tlv2:symbol \"output_group_1\" ;\n"
            << "\tlv2:name \"Output\" .\n\n";

        // The lv2:port list opened at the end of this statement stays open until the final "\t] ."
        // below.
        out << "<" << b.uri << ">\n"
            << "\ta lv2:Plugin , lv2:ReverbPlugin , doap:Project ;\n"
            << "\tdoap:name \"ZE-RVB\" ;\n"
            << "\trdfs:comment \"Spring reverb\" ;\n"
            << "\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
            << "\tdoap:maintainer <https://vennfield.org> ;\n"
            << "\tlv2:minorVersion " << b.minorVersion << " ;\n"
            << "\tlv2:microVersion " << b.microVersion << " ;\n"
            << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufs:boundedBlockLength ;\n"
            << "\topts:supportedOption bufs:maxBlockLength , bufs:nominalBlockLength ;\n"
            << "\tlv2:extensionData state:interface ;\n"
            << "\tui:ui <" << uiUri (b.uri.c_str()) << "> ;\n"
            << "\tpg:mainInput <" << inputGroup << "> ;\n"
            << "\tpg:mainOutput <" << outputGroup << "> ;\n"
            << "\tlv2:port [\n";

        // The sides array holds one designation per channel: channel 0 is left and channel 1 is
        // right.
        const char* const sides[numAudioChannels] = { "pg:left", "pg:right" };
        // Ports take the indices first and first + 1, with 1-based symbols such as audio_in_1 and
        // audio_in_2. Each node ends with its own separator, so the next block starts a fresh
        // node.
        const auto audioPorts = [&] (const char* kind, std::uint32_t first, const char* symbol, const char* name,
                                     const std::string& group) {
            for (std::uint32_t ch = 0; ch < numAudioChannels; ++ch)
                out << "\t\ta lv2:" << kind << " , lv2:AudioPort ;\n"
                    << "\t\tlv2:index " << first + ch << " ;\n"
                    << "\t\tlv2:symbol \"" << symbol << ch + 1 << "\" ;\n"
                    << "\t\tlv2:name \"" << name << ch + 1 << "\" ;\n"
                    << "\t\tpg:group <" << group << "> ;\n"
                    << "\t\tlv2:designation " << sides[ch] << " ;\n"
                    << "\t] , [\n";
        };
        audioPorts ("InputPort", audioInFirst, "audio_in_", "Audio In ", inputGroup);
        audioPorts ("OutputPort", audioOutFirst, "audio_out_", "Audio Out ", outputGroup);

        // Parameters of the first release are written before the latency and host ports, and each
        // one ends with a separator.
        for (int i = 0; i < VEN::numFirstReleaseParameters; ++i)
        {
            writeParameterPort (out, i);
            out << "\t] , [\n";
        }

        // The latency output is reported in frames and is hidden from the panel by pprop:notOnGUI.
        out << "\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
            << "\t\tlv2:index " << Port::latency << " ;\n"
            << "\t\tlv2:symbol \"latency\" ;\n"
            << "\t\tlv2:name \"Latency\" ;\n"
            << "\t\tlv2:designation lv2:latency ;\n"
            << "\t\tlv2:portProperty lv2:integer , lv2:connectionOptional , pprop:notOnGUI ;\n"
            << "\t\tunits:unit units:frame ;\n"
            << "\t] , [\n";

        // The host's own switches: its bypass and its offline rendering.
        const auto hostSwitch = [&] (std::uint32_t index, const char* symbol, const char* name, const char* designation,
                                     int fallback) {
            // Writes no separator of its own, so the caller places "\t] , [" between the two host
            // switches. Enabled defaults to 1 and Free Wheeling to 0.
            out << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
                << "\t\tlv2:index " << index << " ;\n"
                << "\t\tlv2:symbol \"" << symbol << "\" ;\n"
                << "\t\tlv2:name \"" << name << "\" ;\n"
                << "\t\tlv2:designation " << designation << " ;\n"
                << "\t\tlv2:default " << fallback << " ;\n"
                << "\t\tlv2:minimum 0 ;\n"
                << "\t\tlv2:maximum 1 ;\n"
                << "\t\tlv2:portProperty lv2:integer , lv2:toggled , lv2:connectionOptional , pprop:notOnGUI ;\n";
        };
        hostSwitch (Port::enabled, "enabled", "Enabled", "lv2:enabled", 1);
        out << "\t] , [\n";
        // After this port no separator is written. The loop below writes one before each later
        // parameter, so the list never ends with an empty node.
        hostSwitch (Port::freeWheeling, "freewheeling", "Free Wheeling", "lv2:freeWheeling", 0);

        // When every parameter belongs to the first release this loop is skipped, and Free
        // Wheeling stays the last node.
        for (int i = VEN::numFirstReleaseParameters; i < VEN::numZERVBParameters; ++i)
        {
            out << "\t] , [\n";
            writeParameterPort (out, i);
        }

        // Closes the last port node and ends the plug-in statement.
        out << "\t] .\n";

        return out.str();
    }

    // Describes the UI under the same URI that the manifest and the plug-in's ui:ui name.
    std::string ui (const Bundle& b)
    {
        std::ostringstream out;
        out << prefixes;
        out << "<" << VEN::lv2::uiUri (b.uri.c_str()) << ">\n"
            << "\ta ui:X11UI ;\n"
            << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
            << "\tlv2:optionalFeature ui:resize , ui:noUserResize ;\n"
            << "\tlv2:extensionData ui:idleInterface .\n";
        return out.str();
    }

    // Programs set only the values they hold (never "Link", "Dry Mute" or
    // "Knock").
    std::string presets (const Bundle& b)
    {
        // For each program, writes presetHead followed by a list of symbol and value pairs. This
        // file gives the values that the manifest's seeAlso points to.
        std::ostringstream out;
        out << prefixes;
        const auto& programs = VEN::zervbPrograms();
        const auto& parameters = VEN::zervbParameters();

        for (size_t i = 0; i < programs.size(); ++i)
        {
            presetHead (out, b, i);
            out << "\tlv2:port";
            const char* separator = "";

            for (const auto& p : parameters)
            {
                // Goes through parameters in table order. A parameter for which programValue has
                // no value is left out of the preset.
                const auto value = VEN::programValue (programs[i], p.id);
                if (! value.has_value())
                    continue;

                // The program value is converted to plain units. Choices are written rounded with
                // ".0" appended, so 2 becomes "2.0"; other values use decimal.
                const double plain = VEN::toPlain (p, *value);
                out << separator << "\n\t\t[ lv2:symbol " << quoted (VEN::lv2::portSymbol (p.name))
                    << " ; pset:value " << (p.style == ParameterStyle::choice ? whole (plain) + ".0" : decimal (plain))
                    << " ]";
                // The separator is empty before the first pair and " ," after it, so the pairs are
                // comma-separated with none leading.
                separator = " ,";
            }
            // Ends the preset statement and leaves a blank line before the next one.
            out << " .\n\n";
        }

        return out.str();
    }
}

std::map<std::string, std::string> bundleTurtle (const Bundle& bundle)
{
    // All four texts are built before the map is returned. The map iterates by name, so main
    // writes dsp.ttl, manifest.ttl, presets.ttl and ui.ttl in that order.
    return { { "manifest.ttl", manifest (bundle) },
             { "dsp.ttl", dsp (bundle) },
             { "ui.ttl", ui (bundle) },
             { "presets.ttl", presets (bundle) } };
}

} // namespace VEN::lv2turtle
