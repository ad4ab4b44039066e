/*
 * Shows a small form, lets it handle its messages and checks one painted pixel.
 */
#include <gtest/gtest.h>

#include "platform/Kiv_Controls.h"
#include "platform/Kiv_HeadlessWindowSystem.h"

namespace kiv {
namespace {

TEST(Forms, FormPaintsItsColourIntoThePicture) {
  TForm form(nullptr);
  form.SetClientSize(8, 4);
  // Red is the low byte here, so the pixel becomes opaque 0xFF112233.
  form.SetColor(0x00332211);
  form.Show();
  form.ProcessMessages();
  EXPECT_EQ(form.GetPicture().PixelPointer(3, 2)->ARGB, 0xFF112233u);
}

}  // namespace
}  // namespace kiv
