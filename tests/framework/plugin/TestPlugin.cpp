// The entry of the framework's test plug-in.
#include "framework/Kiv_VSTPluginEntry.h"
#include "plugin/TestModule.h"

KIV_VST_PLUGIN_MAIN(AudioMaster) { return kiv::CreateVstPluginEffect<kiv::test::TTestModule>(AudioMaster); }
