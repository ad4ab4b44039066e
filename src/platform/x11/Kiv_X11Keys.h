#pragma once
// Key translation of the X11 backend: X key symbols to the Windows virtual
// key codes the controls expect, and to the character a key types.

#include <cstdint>

namespace kiv {

// The virtual key code (VK_*) of a key symbol, 0 for keys without one.
// Letters map to 'A'..'Z' in either case, digits to '0'..'9'.
std::uint16_t X11KeySymToVirtualKey(unsigned long KeySym);

// The character (UTF-32) a key symbol types, 0 for none. Besides printable
// characters, Return, Tab, BackSpace and Escape give 13, 9, 8 and 27, as
// key presses do on Windows.
char32_t X11KeySymToCharacter(unsigned long KeySym);

}  // namespace kiv
