// kiv-host: a command-line VST 2.x host (see "kiv-host help").
#include <iostream>

#include "kiv-host/hostlib/Kiv_HostCommands.h"

int main(int argc, char** argv) {
  kiv::THostToolContext context;
#ifdef KIV_DEMO_PLUGIN
  context.DemoPlugin = KIV_DEMO_PLUGIN;
#endif
  const std::vector<std::string> words(argv + 1, argv + argc);
  return kiv::RunHostCommand(words, std::cout, std::cerr, context);
}
