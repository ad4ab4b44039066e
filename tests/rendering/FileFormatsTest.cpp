// The file-format registry and how maps load and save through it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "rendering/Kiv_GuiFileFormats.h"
#include "rendering/Kiv_GuiPixelMap.h"
#include "rendering/Kiv_Streams.h"

namespace kiv {
namespace {

// A format of files that start with "FAKE" followed by one ARGB value.
class TFakeFormat : public TGuiCustomFileFormat {
 public:
  // Compares the last five characters, the length of ".fake", and the match is case-sensitive.
  static bool CanLoad(const std::string& FileName) { return CanHandleExtension(FileName.substr(FileName.size() - 5)); }
  // Consumes up to four bytes and does not seek back, so the position that RegistryLookups finds
  // unchanged is put back by the registry around this call. A stream with fewer than four bytes
  // left fails on the count before the comparison.
  static bool CanLoad(TStream& Stream) {
    char magic[4] = {};
    return Stream.Read(magic, 4) == 4 && std::memcmp(magic, "FAKE", 4) == 0;
  }
  static bool CanHandleExtension(const std::string& Extension) { return Extension == ".fake"; }

  int GetWidth() const override { return 1; }
  int GetHeight() const override { return 1; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  // Skips the magic without checking it, so the stream must stand where CanLoad started reading,
  // not behind it.
  void LoadFromStream(TStream& Stream) override {
    Stream.Seek(4, TSeekOrigin::soCurrent);
    Stream.ReadBuffer(&FColor, 4);
  }
  void SaveToStream(TStream& Stream) override {
    Stream.WriteBuffer("FAKE", 4);
    Stream.WriteBuffer(&FColor, 4);
  }
  // Keeps just the first pixel. A source that is not a pixel map makes the reference cast throw
  // std::bad_cast.
  void Assign(const TGuiCustomMap& Source) override {
    FColor = *dynamic_cast<const TGuiCustomPixelMap&>(Source).DataPointer();
  }
  void AssignTo(TGuiCustomMap& Dest) const override {
    auto& map = dynamic_cast<TGuiCustomPixelMap&>(Dest);
    map.SetSize(1, 1);
    *map.DataPointer() = FColor;
  }

 private:
  TPixel32 FColor{0};
};

class FileFormats : public ::testing::Test {
 protected:
  // The registry outlives a single test and refuses a class it already holds, so TearDown must
  // remove the format before the next SetUp adds it.
  void SetUp() override { RegisterFileFormat(FileFormatClassOf<TFakeFormat>("Fake")); }
  void TearDown() override { UnregisterFileFormat(FileFormatClassOf<TFakeFormat>("Fake")); }
};

TEST_F(FileFormats, RegistryLookups) {
  TGuiCustomFileFormatClass fake = FileFormatClassOf<TFakeFormat>("Fake");
  EXPECT_TRUE(IsFileFormatRegistered(fake));
  EXPECT_EQ(FindFileFormatByExtension(".fake"), fake);
  EXPECT_EQ(FindFileFormatByExtension(".bmp"), nullptr);
  EXPECT_THROW(RegisterFileFormat(fake), EAssertionFailed);

  TMemoryStream stream;
  // The two leading bytes separate the cases: from position 2 the probe reads "FAKE", from 0 it
  // reads "xxFA".
  stream.WriteBuffer("xxFAKE", 6);
  stream.SetPosition(2);
  EXPECT_EQ(FindFileFormatByStream(stream), fake);
  EXPECT_EQ(stream.Position(), 2) << "a probe leaves the position";
  stream.SetPosition(0);
  EXPECT_EQ(FindFileFormatByStream(stream), nullptr);
}

TEST_F(FileFormats, MapsLoadAndSaveThroughAFormat) {
  TMemoryStream stream;
  const std::uint32_t colour = 0x80FF8040u;
  stream.WriteBuffer("FAKE", 4);
  stream.WriteBuffer(&colour, 4);
  stream.SetPosition(0);
  TGuiPixelMapMemory map;
  map.LoadFromStream(stream);
  ASSERT_EQ(map.Width(), 1);
  EXPECT_EQ(map.DataPointer()->ARGB, colour);

  // The extension picks the format; anything else is written as BMP.
  const std::string fake = ::testing::TempDir() + "kiv_format_test.fake";
  const std::string bmp = ::testing::TempDir() + "kiv_format_test.bmp";
  map.SaveToFile(fake);
  map.SaveToFile(bmp);
  TMemoryStream written;
  written.LoadFromFile(fake);
  // Four bytes of magic and four of colour. The other size for the .bmp name shows that the fake
  // format did not write that file.
  EXPECT_EQ(written.Size(), 8);
  written.LoadFromFile(bmp);
  EXPECT_EQ(written.Size(), 62);
  std::remove(fake.c_str());
  std::remove(bmp.c_str());

  // Unclaimed streams that are not BMP files.
  TMemoryStream other;
  other.WriteBuffer("NOPE, not an image", 18);
  other.SetPosition(0);
  EXPECT_THROW(map.LoadFromStream(other), EInvalidGraphic);
}

}  // namespace
}  // namespace kiv
