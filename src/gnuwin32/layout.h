// Names that the installation's layout gives, as the programs find it below
// the installation home.
#ifndef VEK_GNUWIN32_LAYOUT_H
#define VEK_GNUWIN32_LAYOUT_H

/// The architecture directory below the installation home.
inline constexpr char kArchDir[] = "bin/x64";
/// The architecture's name, as VEK_ARCH and the architecture directory give it.
inline constexpr char kArchName[] = "x64";

#endif
