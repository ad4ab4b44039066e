#include "framework/Kiv_DspVSTModule.h"

namespace kiv {

TDspVSTModule::TDspVSTModule() = default;
TDspVSTModule::~TDspVSTModule() = default;

}  // namespace kiv
