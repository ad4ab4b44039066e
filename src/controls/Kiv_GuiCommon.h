#pragma once
// Helpers the controls share: oversampled drawing in place on one bitmap.
//
// A control that antialiases draws at OSFactor times its size into a 32-bit
// bitmap of that size; its normal-size picture lives in the top-left corner
// (Width div OSFactor by Height div OSFactor pixels).
//   UpsampleBitmap   spreads that corner over the whole bitmap, each pixel
//                    becoming an OSFactor x OSFactor block;
//   DownsampleBitmap reduces the whole bitmap into the corner, each pixel the
//                    per-channel average (truncated) of its block, alpha too.
// Factors 2, 3 and 4 take one step; 8 is 4 then 2, 16 is 4 then 4. Any other
// factor throws "not yet supported". No second bitmap is made.
//
// DrawParentImage paints what lies under a control, its parent's picture
// and the visible window-less controls before it in the parent's list, into
// the control-size top-left corner of a bitmap: a transparent control's
// background. Nothing without a parent.

#include "platform/Kiv_PlatformBitmap.h"
#include "toolkit/Kiv_Controls.h"

namespace kiv {

void DrawParentImage(TControl& Control, TBitmap& Bitmap);

void UpsampleBitmap(TBitmap& Bitmap, int OSFactor);
void DownsampleBitmap(TBitmap& Bitmap, int OSFactor);

}  // namespace kiv
