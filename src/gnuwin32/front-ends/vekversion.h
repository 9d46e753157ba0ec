// The version of the front-ends, as their version texts and checks use it.
#ifndef VEK_FRONT_ENDS_VEKVERSION_H
#define VEK_FRONT_ENDS_VEKVERSION_H

inline constexpr char kVekMajor[] = "4";
inline constexpr char kVekMinor[] = "6.0";
inline constexpr char kVekStatus[] = "Under development (unstable)";
inline constexpr char kVekYear[] = "2026";
inline constexpr char kVekMonth[] = "02";
inline constexpr char kVekDay[] = "14";
inline constexpr int kVekRevision = 89420;

#endif
