// A shared library that exports no plug-in entry: what a host finds when it
// is pointed at a plug-in's support library instead of the plug-in.
extern "C" __attribute__((visibility("default"))) int KivNotAPlugin() { return 0; }
