#include "rendering/Kiv_GuiTextService.h"

#include <atomic>

namespace kiv {

namespace {

// Constant-initialised, so it is there before and after every other static.
constinit std::atomic<TGuiTextService*> kInstalledService{nullptr};

// 0x80..0x9F of Windows-1252; the five unassigned bytes keep their value.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void SetTextService(TGuiTextService* Service) { kInstalledService.store(Service); }

TGuiTextService* GetTextService() { return kInstalledService.load(); }

std::u16string Windows1252ToUtf16(std::string_view Text) {
  std::u16string result(Text.size(), u'\0');
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(Text[i]);
    result[i] = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t{byte};
  }
  return result;
}

}  // namespace kiv
