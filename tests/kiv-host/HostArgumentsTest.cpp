// Command-line parsing: options, parameter settings, MIDI events, channel matching.
#include <gtest/gtest.h>

#include "kiv-host/hostlib/Kiv_HostArguments.h"
#include "kiv-host/hostlib/Kiv_HostParameters.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"

namespace kiv {
namespace {

// The first list names options that take a value, the second switches that refuse one.
const TOptionTable kOptions{{"block", "set"}, {"quiet"}};

TEST(HostArguments, SplitsPositionalWordsOptionsAndSwitches) {
  const TArguments arguments(
      {"plug.so", "--block", "0256", "--set=0=0.5", "--quiet", "in.wav", "--set", "Gain=6", "--", "--not-an-option"},
      kOptions);
  // Only the first '=' of --set=0=0.5 parts option from value, and the bare -- ends option
  // parsing, so the word after it counts as positional despite its dashes.
  EXPECT_EQ(arguments.Positional(), (std::vector<std::string>{"plug.so", "in.wav", "--not-an-option"}));
  // Read as octal, 0256 would be 174.
  EXPECT_EQ(arguments.Integer("block", 512, 1, 4096), 256);  // decimal, never octal
  EXPECT_EQ(arguments.Values("set"), (std::vector<std::string>{"0=0.5", "Gain=6"}));
  EXPECT_TRUE(arguments.Switch("quiet"));
  EXPECT_EQ(arguments.Value("missing", "fallback"), "fallback");
}

TEST(HostArguments, RejectsMalformedCommandLines) {
  const std::vector<std::vector<std::string>> bad = {{"--unknown"},      {"--block"},      {"--quiet=1"},
                                                     {"--block", "12x"}, {"--block", "0"}, {"--block", "99999"}};
  // The statement holds both the parsing and the Integer call, so a line may be refused at either
  // point.
  for (const auto& words : bad) {
    EXPECT_THROW(
        {
          const TArguments arguments(words, kOptions);
          arguments.Integer("block", 1, 1, 4096);
        },
        EUsageError)
        << words[0];
  }
}

TEST(HostArguments, ParsesParameterSettings) {
  struct TCase {
    const char* Text;
    int Index;
    const char* Category;
    const char* Name;
    const char* Value;
  };
  // An Index of -1 means the parameter was given by name. A bare number fills Index and stays in
  // Name as well.
  const TCase cases[] = {
      {"3=0.25", 3, "", "3", "0.25"},
      {"Band 2/Gain=6", -1, "Band 2", "Gain", "6"},
      {"I/O/Input=-3 dB", -1, "I/O", "Input", "-3 dB"},  // the category may hold a slash
      {"Gain=1=2", -1, "", "Gain=1", "2"},               // the value starts after the last '='
  };
  for (const TCase& c : cases) {
    const TParameterAssignment a = ParseParameterAssignment(c.Text);
    EXPECT_EQ(a.Index, c.Index) << c.Text;
    EXPECT_EQ(a.Category, c.Category) << c.Text;
    EXPECT_EQ(a.Name, c.Name) << c.Text;
    EXPECT_EQ(a.Value, c.Value) << c.Text;
  }
  // Indexes beyond the int range are refused, not wrapped onto a small one.
  for (const char* text : {"Gain", "=6", "Gain=", "Band 2/=6", "4294967300=1", "2147483648=1"})
    EXPECT_THROW(ParseParameterAssignment(text), EUsageError) << text;
  // The largest int still passes. Cut to 32 bits, 4294967300 would become 4 and 4294967297 would
  // become 1, both plausible indexes that would reach the wrong parameter.
  EXPECT_EQ(ParseParameterAssignment("2147483647=1").Index, 2147483647);
  EXPECT_EQ(ParseIndex("-1", "--automate"), -1);
  for (const char* text : {"4294967297", "-2147483649"})
    EXPECT_THROW(ParseIndex(text, "--automate"), EUsageError) << text;
}

// Plug-ins number the parameters of repeated groups ("2 Gain" in
// "Band 2"); such a name also answers to the plain one.
TEST(HostArguments, NamesAnswerWithoutTheirGroupNumber) {
  struct TCase {
    const char* Name;
    const char* Plain;
  };
  // The number has to be a whole word at either end with a name left over: 2a is no number, Band 2
  // Gain has it in the middle and 1 leaves nothing. An empty Plain marks names that have no
  // shorter form.
  const TCase cases[] = {{"1 Gain", "Gain"}, {"Gain 12", "Gain"}, {"3 Low Shelf", "Low Shelf"},
                         {"Gain", ""},       {"Band 2 Gain", ""}, {"2a Gain", ""},
                         {"1", ""},          {"Gain 1x", ""},     {" 1", ""}};
  for (const TCase& c : cases) EXPECT_EQ(WithoutGroupNumber(c.Name), c.Plain) << c.Name;
  // Matching ignores case but takes the whole name: neither the group number alone nor a prefix
  // will do.
  EXPECT_TRUE(ParameterAnswersTo("2 Gain", "gain"));
  EXPECT_TRUE(ParameterAnswersTo("Gain", "GAIN"));
  EXPECT_FALSE(ParameterAnswersTo("2 Gain", "2"));
  EXPECT_FALSE(ParameterAnswersTo("Gain", "Gai"));
}

TEST(HostArguments, ParsesMidiMessages) {
  // The part before the colon is a decimal frame, the rest hex byte pairs with optional spaces. Up
  // to four bytes fit; the places left over are 0, and a fifth byte is refused.
  const TMidiMessage note = ParseMidiMessage("128:90 3c 64");
  EXPECT_EQ(note.Frame, 128);
  EXPECT_EQ(note.Data, (std::array<std::uint8_t, 4>{0x90, 0x3C, 0x64, 0}));
  EXPECT_EQ(ParseMidiMessage("0:C005").Data[1], 0x05);
  for (const char* text : {"90 3c 64", "-1:90", "0:", "0:9", "0:zz", "0:0102030405"})
    EXPECT_THROW(ParseMidiMessage(text), EUsageError) << text;
  // A dump goes to SysEx, since its length is open, and must start with F0 and end with F7.
  const TMidiMessage dump = ParseSysExMessage("7:F0 7E 7F 06 01 F7");
  EXPECT_EQ(dump.Frame, 7);
  EXPECT_EQ(dump.SysEx, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
  EXPECT_TRUE(ParseMidiMessage("0:90 3c 64").SysEx.empty());
  for (const char* text :
       {"F0 F7", "-1:F0 F7", "0:", "0:F0", "0:F7", "0:90 3c 64", "0:F0 7E", "0:F0 7g F7", "0:F0 7 F7"})
    EXPECT_THROW(ParseSysExMessage(text), EUsageError) << text;
}

TEST(HostArguments, MatchesFileChannelsToPluginInputs) {
  EXPECT_EQ(MatchChannels(2, 2), (std::vector<int>{0, 1}));
  // The result has one entry per plug-in input, naming the file channel that feeds it. A mono file
  // feeds both inputs; 2 into 1 and 3 into 2 are refused, so no channel is dropped silently.
  EXPECT_EQ(MatchChannels(1, 2), (std::vector<int>{0, 0}));
  EXPECT_EQ(MatchChannels(1, 1), (std::vector<int>{0}));
  EXPECT_THROW(MatchChannels(2, 1), EHostError);
  EXPECT_THROW(MatchChannels(3, 2), EHostError);
  EXPECT_EQ(ParseProcessEntry("64"), TProcessEntry::Replacing64);
  EXPECT_EQ(ParseProcessEntry("acc"), TProcessEntry::Accumulating);
  EXPECT_THROW(ParseProcessEntry("16"), EUsageError);
}

}  // namespace
}  // namespace kiv
