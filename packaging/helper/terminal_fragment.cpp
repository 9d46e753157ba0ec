/*
 * Builds the fragment's JSON, its file name and the profile's identifier from the given strings
 * alone, without touching the disk. terminal_fragment puts the identifier and the escaped texts
 * into a fixed layout. terminal_profile.cpp compares this output byte for byte with the installed
 * file, so any change to it, even in spacing, makes fragments written earlier count as edited by
 * the user.
 */
#include "terminal_fragment.h"

#include <cstdint>
#include <cstdio>

namespace {

/// 64-bit FNV-1a of text, from basis: two bases give the profile's 128 bits.
std::uint64_t fnv1a(std::string_view text, std::uint64_t basis) {
  std::uint64_t hash = basis;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string hex(std::uint64_t value, int digits) {
  std::string text(digits, '0');
  // Writes from the right and takes the low four bits each time, so bits above the asked digits
  // drop out: 0x1234abcd with 4 digits gives "abcd".
  for (int i = digits - 1; i >= 0; i--, value >>= 4)
    text[i] = "0123456789abcdef"[value & 15];
  return text;
}

}  // namespace

std::string terminal_fragment_file(std::string_view version) {
  return "Vek-" + std::string(version) + ".json";
}

std::string terminal_profile_guid(std::string_view version, bool allUsers) {
  std::string key = std::string("Vek terminal profile ") + (allUsers ? "all users " : "user ") +
                    std::string(version);
  std::uint64_t high = fnv1a(key, 0xcbf29ce484222325ULL);
  std::uint64_t low = fnv1a(key, 0x84222325cbf29ce4ULL);
  // The high half fills the first 8, 4 and 4 digits, the low half the last 4 and 12.
  return "{" + hex(high >> 32, 8) + "-" + hex(high >> 16, 4) + "-" + hex(high, 4) + "-" +
         hex(low >> 48, 4) + "-" + hex(low, 12) + "}";
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  // The bytes must be unsigned: as signed chars, those of UTF-8 letters would be negative and fall
  // under the 0x20 test.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string terminal_fragment(std::string_view home, std::string_view version, bool allUsers) {
  std::string program = std::string(home) + "\\bin\\x64\\Vekterm.exe";
  std::string text = "{\n  \"profiles\": [\n    {\n";
  text += "      \"guid\": " + json_string(terminal_profile_guid(version, allUsers)) + ",\n";
  text += "      \"name\": " + json_string("Vek " + std::string(version)) + ",\n";
  // The program is quoted inside the JSON string, so a path with spaces stays one argument.
  text += "      \"commandline\": " + json_string("\"" + program + "\"") + ",\n";
  text += "      \"icon\": " + json_string(program) + ",\n";
  text += "      \"startingDirectory\": \"%USERPROFILE%\"\n";
  return text + "    }\n  ]\n}\n";
}
