#include "platform/Kiv_EmbeddedFaces.h"

// The build hands each face's path in KIV_FACE_<NAME>; the assembler copies
// the file into read-only data between a start and an end label.
#define KIV_EMBED_FACE(symbol, path)                                                          \
  asm(".section .rodata." #symbol ",\"a\"\n"                                                  \
      ".balign 16\n"                                                                         \
      ".globl " #symbol "\n.hidden " #symbol "\n" #symbol ":\n"                             \
      ".incbin \"" path "\"\n"                                                               \
      ".globl " #symbol "End\n.hidden " #symbol "End\n" #symbol "End:\n"                    \
      ".previous\n");                                                                        \
  extern "C" const std::uint8_t symbol[];                                                    \
  extern "C" const std::uint8_t symbol##End[];

KIV_EMBED_FACE(kivFaceLiberationSans, KIV_FACE_LIBERATION_SANS)
KIV_EMBED_FACE(kivFaceLiberationSansBold, KIV_FACE_LIBERATION_SANS_BOLD)
KIV_EMBED_FACE(kivFacePTSans, KIV_FACE_PT_SANS)
KIV_EMBED_FACE(kivFacePTSansBold, KIV_FACE_PT_SANS_BOLD)
KIV_EMBED_FACE(kivFaceDejaVuSans, KIV_FACE_DEJAVU_SANS)
KIV_EMBED_FACE(kivFaceDejaVuSansBold, KIV_FACE_DEJAVU_SANS_BOLD)

namespace kiv::platform {

namespace {

std::span<const std::uint8_t> Between(const std::uint8_t* Start, const std::uint8_t* End) {
  return {Start, static_cast<std::size_t>(End - Start)};
}

}  // namespace

std::span<const TEmbeddedFace> EmbeddedFaces() {
  static const TEmbeddedFace CFaces[] = {
      {"Liberation Sans", false, Between(kivFaceLiberationSans, kivFaceLiberationSansEnd)},
      {"Liberation Sans", true, Between(kivFaceLiberationSansBold, kivFaceLiberationSansBoldEnd)},
      {"PT Sans", false, Between(kivFacePTSans, kivFacePTSansEnd)},
      {"PT Sans", true, Between(kivFacePTSansBold, kivFacePTSansBoldEnd)},
      {"DejaVu Sans", false, Between(kivFaceDejaVuSans, kivFaceDejaVuSansEnd)},
      {"DejaVu Sans", true, Between(kivFaceDejaVuSansBold, kivFaceDejaVuSansBoldEnd)},
  };
  return CFaces;
}

}  // namespace kiv::platform
