/*
 * Translates key symbols by arithmetic where they run consecutively, and by a table or a switch
 * for the rest. The two functions are independent and keep no state: one names the key, the other
 * the character it types, so a key may have either, both or neither. A result of 0 means there is
 * no translation.
 */
#include "platform/x11/Kiv_X11Keys.h"

#include <X11/keysym.h>

#include <iterator>

namespace kiv {

namespace {

struct TKeyPair {
  unsigned long KeySym;
  std::uint16_t VirtualKey;
};

// Several symbols may share a code: left and right modifiers, main and keypad keys, and the plain
// and shifted symbols of one US key, so XK_semicolon and XK_colon both give 0xBA.
constexpr TKeyPair kKeyTable[] = {
    {XK_BackSpace, 0x08},   {XK_Tab, 0x09},         {XK_ISO_Left_Tab, 0x09},
    {XK_Clear, 0x0C},       {XK_Return, 0x0D},      {XK_KP_Enter, 0x0D},
    {XK_Shift_L, 0x10},     {XK_Shift_R, 0x10},     {XK_Control_L, 0x11},
    {XK_Control_R, 0x11},   {XK_Alt_L, 0x12},       {XK_Alt_R, 0x12},
    {XK_Meta_L, 0x12},      {XK_Meta_R, 0x12},      {XK_ISO_Level3_Shift, 0x12},
    {XK_Pause, 0x13},       {XK_Caps_Lock, 0x14},   {XK_Escape, 0x1B},
    {XK_space, 0x20},       {XK_KP_Space, 0x20},    {XK_Prior, 0x21},
    {XK_KP_Prior, 0x21},    {XK_Next, 0x22},        {XK_KP_Next, 0x22},
    {XK_End, 0x23},         {XK_KP_End, 0x23},      {XK_Home, 0x24},
    {XK_KP_Home, 0x24},     {XK_Left, 0x25},        {XK_KP_Left, 0x25},
    {XK_Up, 0x26},          {XK_KP_Up, 0x26},       {XK_Right, 0x27},
    {XK_KP_Right, 0x27},    {XK_Down, 0x28},        {XK_KP_Down, 0x28},
    {XK_Print, 0x2C},       {XK_Insert, 0x2D},      {XK_KP_Insert, 0x2D},
    {XK_Delete, 0x2E},      {XK_KP_Delete, 0x2E},   {XK_KP_Begin, 0x0C},
    {XK_Super_L, 0x5B},     {XK_Super_R, 0x5C},     {XK_Menu, 0x5D},
    {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},      {XK_KP_Separator, 0x6C},
    {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E},  {XK_KP_Divide, 0x6F},
    {XK_Num_Lock, 0x90},    {XK_Scroll_Lock, 0x91}, {XK_semicolon, 0xBA},
    {XK_colon, 0xBA},       {XK_equal, 0xBB},       {XK_plus, 0xBB},
    {XK_comma, 0xBC},       {XK_less, 0xBC},        {XK_minus, 0xBD},
    {XK_underscore, 0xBD},  {XK_period, 0xBE},      {XK_greater, 0xBE},
    {XK_slash, 0xBF},       {XK_question, 0xBF},    {XK_grave, 0xC0},
    {XK_asciitilde, 0xC0},  {XK_bracketleft, 0xDB}, {XK_braceleft, 0xDB},
    {XK_backslash, 0xDC},   {XK_bar, 0xDC},         {XK_bracketright, 0xDD},
    {XK_braceright, 0xDD},  {XK_apostrophe, 0xDE},  {XK_quotedbl, 0xDE},
};

}  // namespace

std::uint16_t X11KeySymToVirtualKey(unsigned long KeySym) {
  // Both letter ranges land on the capitals: XK_c is two past XK_a and gives 'C', 0x43.
  if (KeySym >= XK_a && KeySym <= XK_z) return static_cast<std::uint16_t>('A' + (KeySym - XK_a));
  if (KeySym >= XK_A && KeySym <= XK_Z) return static_cast<std::uint16_t>('A' + (KeySym - XK_A));
  if (KeySym >= XK_0 && KeySym <= XK_9) return static_cast<std::uint16_t>('0' + (KeySym - XK_0));
  // Keypad digits keep codes apart from the main digits: XK_KP_5 gives 0x65, XK_5 gives 0x35.
  if (KeySym >= XK_KP_0 && KeySym <= XK_KP_9) return static_cast<std::uint16_t>(0x60 + (KeySym - XK_KP_0));
  // XK_F5 gives 0x70 + 4 = 0x74.
  if (KeySym >= XK_F1 && KeySym <= XK_F24) return static_cast<std::uint16_t>(0x70 + (KeySym - XK_F1));
  for (const TKeyPair& pair : kKeyTable)
    if (pair.KeySym == KeySym) return pair.VirtualKey;
  return 0;
}

char32_t X11KeySymToCharacter(unsigned long KeySym) {
  // Latin-1 key symbols are their own code points; newer ones carry the
  // code point above 0x01000000.
  if ((KeySym >= 0x20 && KeySym <= 0x7E) || (KeySym >= 0xA0 && KeySym <= 0xFF)) return static_cast<char32_t>(KeySym);
  // For example 0x010020AC gives U+20AC, the euro sign. The range starts at U+0100 because Latin-1
  // was handled above.
  if (KeySym >= 0x01000100 && KeySym <= 0x0110FFFF) return static_cast<char32_t>(KeySym - 0x01000000);
  // As text, a keypad digit is the same as a main digit: XK_KP_5 types '5'.
  if (KeySym >= XK_KP_0 && KeySym <= XK_KP_9) return static_cast<char32_t>(U'0' + (KeySym - XK_KP_0));
  switch (KeySym) {
    case XK_Return:
    case XK_KP_Enter: return 13;
    case XK_Tab: return 9;
    case XK_BackSpace: return 8;
    case XK_Escape: return 27;
    case XK_KP_Space: return U' ';
    case XK_KP_Multiply: return U'*';
    case XK_KP_Add: return U'+';
    case XK_KP_Subtract: return U'-';
    case XK_KP_Decimal: return U'.';
    case XK_KP_Divide: return U'/';
    case XK_KP_Equal: return U'=';
    // Arrows, function keys and modifiers end here, as they type nothing.
    default: return 0;
  }
}

}  // namespace kiv
