// The printf conversions of the program's formats, done directly; any
// other format goes to vsnprintf.
#include "core/text_format.h"

#include <cstdio>
#include <cstring>

namespace {

// One conversion: %[-0][width][.precision][l]conversion.
struct Spec {
    bool left = false;    // '-': padded on the right
    bool zeros = false;   // '0': numbers padded with zeros after the sign
    int width = 0;
    int precision = -1;     // -1 when none was given
    bool is_long = false;   // 'l'
    char conversion = 0;
};

// Reads the conversion after a '%' at `p`; false for one that is not done
// here (then the whole format goes to vsnprintf).
bool parse_spec(const char*& p, Spec& spec) {
    // Zeros before the width are taken as flags, so "%05d" gives zeros and width 5.
    for (;; ++p) {
        if (*p == '-') spec.left = true;
        else if (*p == '0') spec.zeros = true;
        else break;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Tested before each further digit, so the product cannot overflow an int.
        if (spec.width > 9999) return false;
        spec.width = spec.width * 10 + (*p - '0');
    }
    if (*p == '.') {
        spec.precision = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            if (spec.precision > 9999) return false;
            spec.precision = spec.precision * 10 + (*p - '0');
        }
    }
    if (*p == 'l') {
        spec.is_long = true;
        ++p;
    }
    // `p` stays on the conversion character for the caller's loop to step over. After a lone '%'
    // at the end this is the terminating zero, which is refused below, so no loop runs past it.
    spec.conversion = *p;
    switch (spec.conversion) {
    case 'd':
    case 'u':
    case 'x':
        // A precision of a number, and numbers that are not long or int, are left to vsnprintf.
        return spec.precision < 0;
    case 's':
        return !spec.zeros && !spec.is_long;
    case 'c':
    case '%':
        return !spec.zeros && !spec.is_long && spec.precision < 0 && (spec.conversion == 'c' || spec.width == 0);
    default:
        return false;
    }
}

// The whole format is checked before the first argument is taken, because vsnprintf needs the
// argument list from its start.
bool all_done_here(const char* format) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        Spec spec;
        if (!parse_spec(p, spec)) return false;
    }
    return true;
}

// Collects the text, counting what does not fit.
class Text {
public:
    // One byte is set aside for the terminating zero; a size of 0 leaves no room and nothing is
    // written.
    Text(char* out, size_t size) : out_(out), room_(size > 0 ? size - 1 : 0) {}
    void put(char c) {
        if (length_ < room_) out_[length_] = c;
        ++length_;
    }
    void put(const char* s, size_t n) {
        // The test also keeps the unsigned room_ - length_ from wrapping once the text has
        // outgrown the buffer.
        if (length_ < room_) std::memcpy(out_ + length_, s, n < room_ - length_ ? n : room_ - length_);
        length_ += n;
    }
    // A negative count adds nothing, so a body wider than its field goes out whole.
    void pad(char c, int n) {
        for (int i = 0; i < n; ++i) put(c);
    }
    int finish(size_t size) {
        // With size 5 and a text of 8 characters, 4 are kept, the zero goes to out[4] and 8 is
        // returned.
        if (size > 0) out_[length_ < room_ ? length_ : room_] = '\0';
        return static_cast<int>(length_);
    }

private:
    char* out_;
    size_t room_;
    size_t length_ = 0;
};

void put_field(Text& text, const Spec& spec, const char* body, int length) {
    if (!spec.left) text.pad(' ', spec.width - length);
    text.put(body, static_cast<size_t>(length));
    if (spec.left) text.pad(' ', spec.width - length);
}

void put_number(Text& text, const Spec& spec, unsigned long magnitude, bool negative) {
    // Room for the 20 digits of the largest 64-bit value and a sign; the digits are filled in from
    // the end.
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const unsigned base = spec.conversion == 'x' ? 16 : 10;
    // Runs at least once, so zero prints as "0".
    do {
        *--p = "0123456789abcdef"[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    const int length = static_cast<int>(end - p) + (negative ? 1 : 0);
    // The sign goes before the zeros: -42 under "%05d" has length 3, so two zeros follow the '-'
    // and give "-0042". With '-' set, zeros are ignored and blanks follow the number.
    if (spec.zeros && !spec.left) {
        if (negative) text.put('-');
        text.pad('0', spec.width - length);
        text.put(p, static_cast<size_t>(end - p));
        return;
    }
    if (negative) *--p = '-';
    put_field(text, spec, p, length);
}

}   // namespace

int vformat_text(char* out, size_t size, const char* format, va_list args) {
    if (!all_done_here(format)) return std::vsnprintf(out, size, format, args);
    Text text(out, size);
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            const char* plain = p;
            while (p[1] != '\0' && p[1] != '%') ++p;
            // `p` rests on the last plain character, hence the + 1; the loop's own step then
            // reaches the '%' or the end.
            text.put(plain, static_cast<size_t>(p - plain + 1));
            continue;
        }
        ++p;
        Spec spec;
        // Cannot fail here, as all_done_here accepted the same text.
        parse_spec(p, spec);
        switch (spec.conversion) {
        case '%':
            text.put('%');
            break;
        case 'c': {
            // A char passed through "..." arrives as an int.
            const char c = static_cast<char>(va_arg(args, int));
            put_field(text, spec, &c, 1);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            if (s == nullptr) s = "(null)";
            // With a precision the string needs no terminating zero, which the "%-8.8s.%3.3s"
            // formats rely on for names in FCB form.
            const size_t n = spec.precision >= 0 ? strnlen(s, static_cast<size_t>(spec.precision)) : std::strlen(s);
            put_field(text, spec, s, static_cast<int>(n));
            break;
        }
        case 'd': {
            const long v = spec.is_long ? va_arg(args, long) : va_arg(args, int);
            // Negated as unsigned, since the lowest long has no positive counterpart.
            const unsigned long magnitude = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
            put_number(text, spec, magnitude, v < 0);
            break;
        }
        default:   // 'u', 'x'
            put_number(text, spec, spec.is_long ? va_arg(args, unsigned long) : va_arg(args, unsigned), false);
            break;
        }
    }
    return text.finish(size);
}

int format_text(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = vformat_text(out, size, format, args);
    va_end(args);
    return length;
}
