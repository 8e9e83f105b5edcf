// Formatting of the program's texts: the printf conversions its formats
// use, done directly, for the C library's general machinery costs more than
// the conversions themselves, and a zoom listing makes two calls for each of
// up to 128 lines (bench/run's row "zoom listing 128 members x10").
#pragma once

#include <cstdarg>
#include <cstddef>

// As vsnprintf: at most size - 1 characters and a terminating zero into
// `out` (nothing when size is 0); returns the length of the whole text.
// Done here: the conversions d, u, x, c, s and %%, the flags '-' and '0',
// a width, a precision for s, and the length l for d, u and x. A format
// with anything else is handed to vsnprintf whole.
int vformat_text(char* out, size_t size, const char* format, va_list args);
[[gnu::format(printf, 3, 4)]] int format_text(char* out, size_t size, const char* format, ...);
