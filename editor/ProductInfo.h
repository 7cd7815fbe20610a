#pragma once

// Identity texts shown by the editor: information box, about page, preset
// files and the addresses the editor opens.

namespace VEN::ProductInfo
{

inline constexpr const char* displayName = "ZE-RVB";
inline constexpr const char* version = "3.0.0";
inline constexpr const char* buildNumber = "336";

inline constexpr const char* makerWebsite = "https://vennfield.org";

// The online manual, used when no manual is installed with the plug-in.
inline constexpr const char* manualUrlPrefix = "https://vennfield.org/manuals/";
inline constexpr const char* manualUrlSuffix = "_Manual.pdf";

// The manual the build installs with every format (see docs/manual).
inline constexpr const char* manualFileName = "ZE-RVB-Manual.html";

} // namespace VEN::ProductInfo
