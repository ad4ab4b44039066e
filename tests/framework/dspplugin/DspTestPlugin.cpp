// The entry of the processing test plug-in.
#include "DspTestModule.h"
#include "framework/Kiv_VSTPluginEntry.h"

KIV_VST_PLUGIN_MAIN(AudioMaster) { return kiv::CreateVstPluginEffect<kiv::test::TDspTestModule>(AudioMaster); }
