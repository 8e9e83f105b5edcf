// The DOS rules for the attributes and sizes of an entry, apart from any
// host: the text form the hidden, system and archive bits are kept in
// (Samba's, in the extended attribute user.DOSATTRIB), the bits an entry
// shows without it, and the size a directory entry can hold.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos.h"

// The bits the extended attribute holds; read-only is the owner write bit.
inline constexpr uint8_t XATTR_BITS = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;

// The bits of a stored value of `length` bytes: Samba writes "0x22", or a
// binary record that begins with that text and its terminator; either way
// the leading hexadecimal text holds the bits. -1 when it holds none.
int parse_dosattrib(const char* value, long length);
// The text that stores `bits`, as Samba writes it ("0x22").
std::string dosattrib_text(unsigned bits);
// The bits of an entry without a stored value: archive for a file, hidden
// for a name that begins with '.' (not "." or "..").
uint8_t default_bits(const std::string& name, bool is_dir);
// A size as a directory entry holds it: 0 to 4 GiB - 1.
uint32_t clamp_size(int64_t size);
