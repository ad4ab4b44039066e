#pragma once
// The buffered windowed control base (it can take the keyboard focus; scheme:
// Kiv_GuiBufferedControl.h), without a paint event, with the background's
// alpha left as it came. It follows its parent's colour changes too. The
// stitched controls derive from it.

#include "controls/Kiv_GuiBufferedControl.h"

namespace kiv {

struct TGuiCustomControlTraits {
  static constexpr bool OpaqueBackground = false;
  static constexpr const char* Unit = "src/controls/Kiv_GuiCustomControl";
};

class TGuiCustomControl : public TGuiBufferedControl<TCustomControl, TGuiCustomControlTraits> {
 public:
  explicit TGuiCustomControl(TComponent* AOwner) : TGuiBufferedControl(AOwner) {}

 protected:
  void ParentColorChanged() override;
};

}  // namespace kiv
