// The exported entry of the stereo build of Sorvel Lite.
#include "equalizer/QuennetEqualizerDM.h"
#include "framework/Kiv_VSTPluginEntry.h"

KIV_VST_PLUGIN_MAIN(AudioMaster) { return kiv::CreateSorvelLiteEffect(AudioMaster, 2); }
