#pragma once
// What the Windows test programs share: checks that print and count their
// outcome, and a count of the editor's windows on this thread.
#include <windows.h>

#include <cstdio>
#include <string>

namespace kiv::test {

inline int gPassed = 0, gFailed = 0;

inline void Expect(bool Condition, const std::string& What) {
  (Condition ? gPassed : gFailed)++;
  std::printf("%s: %s\n", Condition ? "ok" : "FAILED", What.c_str());
}

// Prints the tally; the program's exit status.
inline int Report() {
  std::printf("%d passed, %d failed\n", gPassed, gFailed);
  return gFailed == 0 ? 0 : 1;
}

inline BOOL CALLBACK CountOurs(HWND Window, LPARAM Count) {
  wchar_t name[64] = {};
  GetClassNameW(Window, name, 64);
  if (std::wstring(name) == L"KivEditorWindow") ++*reinterpret_cast<int*>(Count);
  return TRUE;
}

inline BOOL CALLBACK CountOursWithChildren(HWND Window, LPARAM Count) {
  CountOurs(Window, Count);
  // Enumerates every descendant, grandchildren included.
  EnumChildWindows(Window, CountOurs, Count);
  return TRUE;
}

// The editor windows of the plug-in, children included, on this thread.
inline int OurWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountOursWithChildren, reinterpret_cast<LPARAM>(&count));
  return count;
}

}  // namespace kiv::test
