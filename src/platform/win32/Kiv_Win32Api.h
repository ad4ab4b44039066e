#pragma once
// windows.h for the Win32 units, without the macros that would rename our
// own members of the same names (TextOut, CreateFont, ...): the units call
// the W functions by their full names.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef CreateFont
#undef CreateWindow
#undef DrawText
#undef GetCursorPos
#undef TextOut
