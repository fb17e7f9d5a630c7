#pragma once

// Facts of this program that the toolkit layer is told, not knows: shared
// by the program and its headless renderer.
inline constexpr const char* kProgramTitle = "Shaded Lettering";
inline constexpr const char* kDesktopId = "org.shadedlettering.ShadedLettering";
