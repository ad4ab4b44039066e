#pragma once
// A control the X11 form tests find on screen: red all over.

#include "toolkit/Kiv_Controls.h"

namespace kiv::test {

class TRedBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override { ControlCanvas().FillRect(GetClientRect(), 0x0000FF); }
};

}  // namespace kiv::test
