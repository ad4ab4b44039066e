#pragma once
// The processing layer: processing modes and processing components.

#include "framework/Kiv_VSTModuleWithPrograms.h"

namespace kiv {

class TDspVSTModule : public TVSTModuleWithPrograms {
 public:
  TDspVSTModule();
  ~TDspVSTModule() override;
};

}  // namespace kiv
