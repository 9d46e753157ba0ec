// The release that these programs belong to, as their texts state it.
#ifndef VEK_FRONT_ENDS_RELEASE_H
#define VEK_FRONT_ENDS_RELEASE_H

inline constexpr char kVersionMajor[] = "4";
inline constexpr char kVersionMinor[] = "6.0";
inline constexpr char kVersionStatus[] = "Under development (unstable)";
inline constexpr char kReleaseYear[] = "2026";
inline constexpr char kReleaseMonth[] = "02";
inline constexpr char kReleaseDay[] = "14";
inline constexpr int kRevision = 89420;

#endif
