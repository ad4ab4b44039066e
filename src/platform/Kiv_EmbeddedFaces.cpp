/*
 * Embeds six font files in the binary and finds one by face name and weight. The macro emits each
 * file's bytes between two labels, and Between turns such a pair into a span for the table in
 * EmbeddedFaces. A lookup first maps the requested name to one of three families, then searches
 * the table, so an unknown name still yields a usable face.
 */
#include "platform/Kiv_EmbeddedFaces.h"

#include <string>

// The build hands each face's path in KIV_FACE_<NAME>; the assembler copies
// the file into read-only data between a start and an end label. The labels
// carry their C names as they stand (no platform prefix) through asm names.
#if defined(_WIN32)
#define KIV_FACE_SECTION(symbol) ".section .rdata$" #symbol ",\"dr\"\n"
#define KIV_FACE_HIDDEN(symbol) ""
// The .previous directive exists for ELF targets only, so on Windows the macro returns to .text by
// name.
#define KIV_FACE_SECTION_END ".text\n"
#else
#define KIV_FACE_SECTION(symbol) ".section .rodata." #symbol ",\"a\"\n"
#define KIV_FACE_HIDDEN(symbol) ".hidden " #symbol "\n"
#define KIV_FACE_SECTION_END ".previous\n"
#endif
// The End label follows the last byte directly, with no terminator, so the distance between the
// labels is the exact file size. The path must be a string literal, since it is joined to the
// neighbouring literals.
#define KIV_EMBED_FACE(symbol, path)                                                           \
  asm(KIV_FACE_SECTION(symbol)                                                               \
      ".balign 16\n"                                                                         \
      ".globl " #symbol "\n" KIV_FACE_HIDDEN(symbol) #symbol ":\n"                            \
      ".incbin \"" path "\"\n"                                                               \
      ".globl " #symbol "End\n" KIV_FACE_HIDDEN(symbol##End) #symbol "End:\n"                 \
      KIV_FACE_SECTION_END); \
  extern "C" const std::uint8_t symbol[] __asm__(#symbol);                                     \
  extern "C" const std::uint8_t symbol##End[] __asm__(#symbol "End");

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

// Changes ASCII letters only and ignores the locale; bytes of multi-byte characters pass through
// unchanged.
std::string Lower(std::string_view Text) {
  std::string result(Text);
  for (char& c : result) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return result;
}

// The returned views point at string literals, so they outlive the local lowered copy. These
// spellings must match the Family entries in kFaces exactly.
std::string_view FamilyOf(std::string_view FaceName) {
  const std::string name = Lower(FaceName);
  if (name == "arial" || name == "liberation sans") return "Liberation Sans";
  if (name == "trebuchet ms" || name == "pt sans") return "PT Sans";
  return "DejaVu Sans";
}

}  // namespace

// The table is static, so the span and references into it stay valid after the call.
std::span<const TEmbeddedFace> EmbeddedFaces() {
  static const TEmbeddedFace kFaces[] = {
      {"Liberation Sans", false, Between(kivFaceLiberationSans, kivFaceLiberationSansEnd)},
      {"Liberation Sans", true, Between(kivFaceLiberationSansBold, kivFaceLiberationSansBoldEnd)},
      {"PT Sans", false, Between(kivFacePTSans, kivFacePTSansEnd)},
      {"PT Sans", true, Between(kivFacePTSansBold, kivFacePTSansBoldEnd)},
      {"DejaVu Sans", false, Between(kivFaceDejaVuSans, kivFaceDejaVuSansEnd)},
      {"DejaVu Sans", true, Between(kivFaceDejaVuSansBold, kivFaceDejaVuSansBoldEnd)},
  };
  return kFaces;
}

// For example, "ARIAL" with Bold is lowered to "arial", maps to "Liberation Sans" and gives the
// table's second row.
const TEmbeddedFace& FindEmbeddedFace(std::string_view FaceName, bool Bold) {
  const std::string_view family = FamilyOf(FaceName);
  for (const TEmbeddedFace& face : EmbeddedFaces())
    if (face.Family == family && face.Bold == Bold) return face;
  // Each family FamilyOf can return has a regular and a bold row, so this is reached only if the
  // table and the mapping fall out of step.
  return EmbeddedFaces().front();
}

}  // namespace kiv::platform
