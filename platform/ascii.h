// ASCII case, as DOS changes it: the letters a-z and A-Z only, every other
// byte as it is, whatever the host's locale. One pair for every layer: the
// platform's names and the program's (core/names.h passes it on).
#pragma once

#include <concepts>
#include <string>
#include <string_view>

// A character, a byte or a key code: a value outside the letters, a key
// code above 255 included, comes back unchanged.
template <std::integral C>
constexpr C ascii_upper(C c) {
    return c >= 'a' && c <= 'z' ? static_cast<C>(c - 'a' + 'A') : c;
}

template <std::integral C>
constexpr C ascii_lower(C c) {
    return c >= 'A' && c <= 'Z' ? static_cast<C>(c - 'A' + 'a') : c;
}

inline std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_upper(c);
    return out;
}

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}
