// The Windows LV2 bundle as a host loads it: the plug-in's DLL runs a block,
// and the UI's DLL (ui:WindowsUI) opens in a host window, follows a port
// event, writes a drag bracketed by touch, and leaves no window behind; or,
// given SCALE (Wine's LogPixels / 96), only that it opens at that scale
// and follows a DPI change.
// Built by scripts/build-windows.sh, run under Wine by
// scripts/test-windows.sh: kiv_windows_lv2_test BUNDLE-FOLDER [SCALE].
#include <windows.h>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "WindowsTestChecks.h"

namespace {

using namespace kiv::test;

// Index of the port that carries band 2's gain in dB. It is also the slot in the defaults below
// that holds 12, and the port which the dial must write.
constexpr std::uint32_t kBand2Gain = 9;
// Ports 0 to 26 are the controls, 27 the latency, 28 and 29 the levels, 30 and 31 the inputs, 32
// and 33 the outputs. The loops that connect the ports rely on this order.
constexpr std::uint32_t kStereoPorts = 34;  // 27 controls, latency, two levels, two in, two out

// Takes one instance through the LV2 life cycle: instantiate, connect the ports, activate, run,
// deactivate, cleanup. The library is freed last, because the descriptor and the functions it
// points to live in the DLL.
void RunsABlock(const std::string& Bundle) {
  HMODULE library = LoadLibraryA((Bundle + "\\sorvel-lite.dll").c_str());
  Expect(library != nullptr, "the plug-in's DLL loads");
  if (!library) return;
  auto entry =
      reinterpret_cast<LV2_Descriptor_Function>(reinterpret_cast<void*>(GetProcAddress(library, "lv2_descriptor")));
  const LV2_Descriptor* descriptor = entry ? entry(1) : nullptr;
  Expect(descriptor && std::string(descriptor->URI) == "https://kiv-project.example/plugins/sorvel-lite/stereo",
         "lv2_descriptor(1) is the stereo plug-in");
  if (!descriptor) return;
  // LV2 feature lists end with a null pointer, so this is an empty list and not a missing one.
  const LV2_Feature* none[] = {nullptr};
  LV2_Handle instance = descriptor->instantiate(descriptor, 48000.0, Bundle.c_str(), none);
  Expect(instance != nullptr, "the plug-in instantiates");
  if (instance) {
    // The plug-in is given pointers to these elements, so the vector must not grow while the
    // instance is in use.
    std::vector<float> controls(kStereoPorts, 0.0f);
    const float defaults[] = {0, 1, 60, 2,    0, 3, 1, 350, 2,     12, 6, 1, 1800, 2,
                              0, 6, 1,  6000, 2, 0, 6, 1,   12000, 2,  0, 4, 0};
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
      in[c].resize(512);
      out[c].assign(512, 0.0f);
      // A sine at 350 Hz, the frequency the defaults set for band 2, so the band's gain acts on it
      // in full. The peak of 0.25 leaves room for a boost of about four times.
      for (int i = 0; i < 512; ++i) in[c][i] = 0.25f * std::sin(2.0f * 3.14159265f * 350.0f * i / 48000.0f);
    }
    // Control ports take one float each. Slots 27 to 29 start at 0 and are for the plug-in to
    // write.
    for (std::uint32_t port = 0; port < 30; ++port) {
      if (port < 27) controls[port] = defaults[port];
      descriptor->connect_port(instance, port, &controls[port]);
    }
    for (int c = 0; c < 2; ++c) {
      descriptor->connect_port(instance, 30 + c, in[c].data());
      descriptor->connect_port(instance, 32 + c, out[c].data());
    }
    descriptor->activate(instance);
    descriptor->run(instance, 512);
    double inEnergy = 0, outEnergy = 0;
    bool finite = true;
    // Only the second half is measured, so the filter's start-up weighs less.
    for (int i = 256; i < 512; ++i) {
      inEnergy += in[0][i] * in[0][i];
      outEnergy += out[0][i] * out[0][i];
      finite = finite && std::isfinite(out[0][i]);
    }
    // 12 dB is about 4 times the amplitude and 16 times the energy, so a factor of 2 passes
    // clearly even if the filter has not settled, yet fails when the tone comes through unchanged.
    Expect(finite && outEnergy > 2.0 * inEnergy, "12 dB on band 2 raises a 350 Hz tone");
    Expect(controls[27] == 1.0f, "the latency port says 1 sample");
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
  }
  FreeLibrary(library);
}

// The host's side of the UI, recording what the UI writes, touches and asks for. Touch and Resize
// hold this object's address, so it must not be copied or moved, and it must outlive the UI.
struct THost {
  std::vector<std::pair<std::uint32_t, float>> Writes;
  std::vector<std::pair<std::uint32_t, bool>> Touches;
  int Width = 0, Height = 0;
  // The lambda captures nothing, since it has to convert to a plain C function pointer. The host
  // comes back through the handle.
  LV2UI_Touch Touch{this, [](LV2UI_Feature_Handle Handle, uint32_t Port, bool Grabbed) {
                      static_cast<THost*>(Handle)->Touches.emplace_back(Port, Grabbed);
                    }};
  LV2UI_Resize Resize{this, [](LV2UI_Feature_Handle Handle, int W, int H) {
                        static_cast<THost*>(Handle)->Width = W;
                        static_cast<THost*>(Handle)->Height = H;
                        return 0;
                      }};
  static void Write(LV2UI_Controller Controller, uint32_t Port, uint32_t Size, uint32_t Format, const void* Buffer) {
    // Format 0 means a single float in LV2. Writes of another format or size are not recorded.
    if (Size == sizeof(float) && Format == 0)
      static_cast<THost*>(Controller)->Writes.emplace_back(Port, *static_cast<const float*>(Buffer));
  }
};

HWND MakeParent() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KivTestLv2Host";
  // The result is not checked: if the class is already registered, the call fails and the existing
  // class serves.
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, L"KivTestLv2Host", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 420, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// One round empties the thread's message queue, makes one idle call and waits 10 ms. With a null
// Idle or Ui it only handles messages, which is the form to use after cleanup.
void Pump(int Rounds, const LV2UI_Idle_Interface* Idle, LV2UI_Handle Ui) {
  for (int i = 0; i < Rounds; ++i) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // A nonzero result is the UI's request to be closed, which no test here provokes, so it counts
    // as a failure.
    if (Idle && Ui && Idle->idle(Ui) != 0) Expect(false, "an idle call asks to close the UI");
    Sleep(10);
  }
}

// The stereo plug-in's UI descriptor from the bundle's UI DLL (loaded into
// Library), and its idle interface; null when either is missing.
const LV2UI_Descriptor* LoadUi(const std::string& Bundle, HMODULE& Library, const LV2UI_Idle_Interface*& Idle) {
  // Library is set even when null is returned further down, so the caller has to free it in that
  // case too.
  Library = LoadLibraryA((Bundle + "\\sorvel-lite-ui.dll").c_str());
  Expect(Library != nullptr, "the UI's DLL loads");
  if (!Library) return nullptr;
  auto entry =
      reinterpret_cast<LV2UI_DescriptorFunction>(reinterpret_cast<void*>(GetProcAddress(Library, "lv2ui_descriptor")));
  const LV2UI_Descriptor* descriptor = entry ? entry(1) : nullptr;
  Expect(descriptor && std::string(descriptor->URI) == "https://kiv-project.example/plugins/sorvel-lite/stereo#ui",
         "lv2ui_descriptor(1) is the stereo plug-in's UI");
  if (!descriptor) return nullptr;
  Idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
  Expect(Idle != nullptr, "the UI has the idle interface");
  return descriptor;
}

void UiOpensAndWrites(const std::string& Bundle) {
  HMODULE library = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  const LV2UI_Descriptor* descriptor = LoadUi(Bundle, library, idle);
  if (!descriptor) {
    if (library) FreeLibrary(library);
    return;
  }

  THost host;
  LV2UI_Widget widget = nullptr;
  const LV2_Feature* none[] = {nullptr};
  // Without the parent feature, instantiate has to return null. This comes first, before a host
  // window exists.
  Expect(descriptor->instantiate(descriptor, "", Bundle.c_str(), &THost::Write, &host, &widget, none) == nullptr,
         "no parent: no UI");
  HWND parent = MakeParent();
  // The parent feature's data is the window handle itself, while touch and resize pass the address
  // of a struct.
  const LV2_Feature parentFeature{LV2_UI__parent, parent};
  const LV2_Feature touch{LV2_UI__touch, &host.Touch}, resize{LV2_UI__resize, &host.Resize};
  const LV2_Feature* features[] = {&parentFeature, &touch, &resize, nullptr};
  LV2UI_Handle ui = descriptor->instantiate(descriptor, "", Bundle.c_str(), &THost::Write, &host, &widget, features);
  Expect(ui != nullptr && widget != nullptr, "the UI opens in the host's window");
  if (ui && idle) {
    HWND window = static_cast<HWND>(widget);
    Expect(GetParent(window) == parent, "the widget is a child of the parent");
    RECT client{};
    GetClientRect(window, &client);
    // Checked before the first idle call, so the size must have been set and reported during
    // instantiate.
    Expect(client.right == 854 && client.bottom == 357 && host.Width == 854 && host.Height == 357,
           "854 x 357, and the host is told so");
    Pump(10, idle, ui);
    // The widget is the UI's container; the form, inside it, takes the pointer.
    HWND form = GetWindow(window, GW_CHILD);
    Expect(form != nullptr && GetParent(form) == window, "the form is a child of the widget");
    // Falls back to the widget so that the later steps still have a window to send to.
    if (!form) form = window;
    const float gain = 6.0f;
    descriptor->port_event(ui, kBand2Gain, sizeof gain, 0, &gain);
    Pump(3, idle, ui);
    // Writing a host's value back to it could start an endless exchange between the two.
    Expect(host.Writes.empty(), "a port event is not written back");
    // A drag up on band 2's gain dial.
    SendMessageW(form, WM_MOUSEMOVE, 0, MAKELPARAM(198, 255));
    SendMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(198, 255));
    Pump(2, idle, ui);
    // Eight moves, from y = 250 down to 215 in steps of 5. Smaller y is further up, which raises
    // the value.
    for (int y = 250; y >= 215; y -= 5) {
      SendMessageW(form, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(198, y));
      Pump(2, idle, ui);
    }
    SendMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(198, 215));
    Pump(3, idle, ui);
    // Starts false when nothing was written, which also keeps the check below from calling back()
    // on an empty vector.
    bool port9 = !host.Writes.empty();
    for (const auto& write : host.Writes) port9 = port9 && write.first == kBand2Gain;
    Expect(port9 && host.Writes.back().second > gain, "the drag writes band 2's gain, upwards");
    // Exactly one grab and one release, in that order, however many values were written in
    // between.
    Expect(host.Touches == std::vector<std::pair<std::uint32_t, bool>>{{kBand2Gain, true}, {kBand2Gain, false}},
           "the drag is bracketed by touch");
    descriptor->cleanup(ui);
    // The handle is no longer valid after cleanup, so only messages are handled here.
    Pump(2, nullptr, nullptr);
    Expect(OurWindows() == 0, "cleanup leaves no window of ours");
  }
  // The windows go before the library, as their window procedures may be code inside the DLL.
  DestroyWindow(parent);
  FreeLibrary(library);
}

// Without the host's factor the UI opens at the system's DPI (Scale = DPI /
// 96), the host told the size, and follows its window's DPI while open.
void UiOpensAtTheSystemsScale(const std::string& Bundle, int Scale) {
  HMODULE library = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  const LV2UI_Descriptor* descriptor = LoadUi(Bundle, library, idle);
  if (descriptor && idle) {
    THost host;
    LV2UI_Widget widget = nullptr;
    HWND parent = MakeParent();
    const LV2_Feature parentFeature{LV2_UI__parent, parent};
    const LV2_Feature resize{LV2_UI__resize, &host.Resize};
    const LV2_Feature* features[] = {&parentFeature, &resize, nullptr};
    LV2UI_Handle ui = descriptor->instantiate(descriptor, "", Bundle.c_str(), &THost::Write, &host, &widget, features);
    Expect(ui != nullptr && widget != nullptr, "the UI opens in the host's window");
    if (ui) {
      Pump(10, idle, ui);
      RECT client{};
      GetClientRect(static_cast<HWND>(widget), &client);
      // At scale 2 the size is 1708 x 714, twice 854 x 357. Any other value is taken as 1.
      const int width = Scale == 2 ? 1708 : 854, height = Scale == 2 ? 714 : 357;
      Expect(client.right == width && client.bottom == height && host.Width == width && host.Height == height,
             "at " + std::to_string(Scale) + "x the system's DPI gives, and the host is told so");
      // A move to a monitor of the other DPI: the form anew inside the same widget, the host told.
      const int other = Scale == 2 ? 1 : 2;
      const WPARAM dpi = static_cast<WPARAM>(96 * other);
      // Sent to the form, the widget's child. The DPI is in both halves of wParam, 192 for 2x, and
      // lParam carries no suggested rectangle, so the new size has to come from the DPI alone.
      SendMessageW(GetWindow(static_cast<HWND>(widget), GW_CHILD), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
      Pump(5, idle, ui);
      // The same widget handle is measured again, so the container itself must survive the change.
      GetClientRect(static_cast<HWND>(widget), &client);
      const int otherWidth = other == 2 ? 1708 : 854, otherHeight = other == 2 ? 714 : 357;
      Expect(client.right == otherWidth && client.bottom == otherHeight && host.Width == otherWidth &&
                 host.Height == otherHeight,
             "a DPI change while open: the widget and the host's at " + std::to_string(other) + "x");
      descriptor->cleanup(ui);
      Pump(2, nullptr, nullptr);
    }
    // Outside the check on ui, as the host window exists even when the UI did not open.
    DestroyWindow(parent);
  }
  if (library) FreeLibrary(library);
}

}  // namespace

// Returns 2 for wrong usage, otherwise what Report gives.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: kiv_windows_lv2_test BUNDLE-FOLDER [SCALE]\n");
    return 2;
  }
  if (argc == 3) {
    // Only the size, at the system's DPI the caller set.
    UiOpensAtTheSystemsScale(argv[1], std::atoi(argv[2]));
    return Report();
  }
  RunsABlock(argv[1]);
  // This test needs a system at 96 DPI, because its size and the dial's coordinates are fixed for
  // 1x. Other scales go through the two-argument form above.
  UiOpensAndWrites(argv[1]);
  return Report();
}
