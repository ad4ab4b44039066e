#pragma once
// What the text services (FreeType's, GDI's) share: a font description's
// embedded face, the fonts made for it kept while someone holds them, so a
// font asked for again is the same one, and the service's installation for
// as long as the library is loaded.

#include <map>
#include <memory>
#include <tuple>

#include "platform/Kiv_EmbeddedFaces.h"
#include "rendering/Kiv_GuiTextService.h"

namespace kiv::platform {

constexpr int kBoldWeight = 600;  // and above: the bold face

// TServiceFont: the service's font class. Not locked: the service holds its own lock around Find.
template <typename TServiceFont>
class TEmbeddedFontCache {
 public:
  // The living font of the same face and glyph settings, else Make(Face) (a
  // std::shared_ptr<TServiceFont>), kept for the next ask.
  template <typename TMake>
  TGuiTextFontHandle Find(const TGuiFontDescription& Description, TMake&& Make) {
    const TEmbeddedFace& face = FindEmbeddedFace(Description.FaceName, Description.Weight >= kBoldWeight);
    const TKey key{&face,
                   Description.Height,
                   Description.Italic,
                   Description.Underline,
                   Description.StrikeOut,
                   Description.Quality == TGuiFontQuality::NonAntialiased};
    if (auto found = FFonts.find(key); found != FFonts.end())
      if (auto font = found->second.lock()) return font;
    std::erase_if(FFonts, [](const auto& Entry) { return Entry.second.expired(); });
    std::shared_ptr<const TServiceFont> font = Make(face);
    FFonts[key] = font;
    return font;
  }

 private:
  using TKey = std::tuple<const TEmbeddedFace*, int, bool, bool, bool, bool>;
  std::map<TKey, std::weak_ptr<const TServiceFont>> FFonts;
};

// Installs the service Create makes as the process's text service (made at
// the first call); it is uninstalled when the library unloads.
template <std::unique_ptr<TGuiTextService> (*Create)()>
void InstallTextService() {
  struct TInstalled {
    std::unique_ptr<TGuiTextService> Service = Create();
    ~TInstalled() {
      if (GetTextService() == Service.get()) SetTextService(nullptr);
    }
  };
  static TInstalled kInstalled;
  SetTextService(kInstalled.Service.get());
}

}  // namespace kiv::platform
