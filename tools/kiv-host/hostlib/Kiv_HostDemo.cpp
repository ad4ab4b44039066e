// "kiv-host demo": generated noise and a sweep through every factory program
// of the plug-in and one custom setting, written as WAV files, with the gain
// measured at octave frequencies.
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>

#include "kiv-host/hostlib/Kiv_HostAnalysis.h"
#include "kiv-host/hostlib/Kiv_HostAudioFile.h"
#include "kiv-host/hostlib/Kiv_HostCommands.h"
#include "kiv-host/hostlib/Kiv_HostParameters.h"
#include "kiv-host/hostlib/Kiv_HostProcessor.h"
#include "kiv-host/hostlib/Kiv_HostSignals.h"

namespace kiv {

namespace {

constexpr int kDemoRate = 44100;
constexpr double kPartSeconds = 4.0;

// The custom setting for the equalizer: a low-shelf lift, a cut at 1 kHz and
// a high-shelf lift, in the parameters' own units.
const std::vector<std::string> kEqualizerCustom = {"Band 1/Gain=6", "Band 3/Frequency=1000", "Band 3/Gain=-9",
                                                   "Band 3/Bandwidth=1", "Band 5/Gain=4"};

// What one setting leaves for the report, which is printed after all runs are done. File is a bare
// name inside the output folder, and GainDb holds its values in the order of
// OctaveFrequencies(kDemoRate).
struct TDemoRun {
  std::string Label;
  std::string File;
  std::vector<double> GainDb;
  double Peak = 0.0;
  bool Finite = true;
  std::string Settings;  // the displays of the frequency and gain parameters
};

// "Frequency 60 Hz, 350 Hz; Gain 0 dB, 0 dB": what a reader needs to read the table.
std::string DescribeSettings(TPlugin& Plugin) {
  std::string text;
  for (const char* name : {"Frequency", "Gain"}) {
    std::string values;
    for (int i = 0; i < Plugin.NumParams(); ++i) {
      // Several parameters may answer to one name, as with an equalizer's bands, so their displays
      // are gathered into one comma-separated list.
      if (!ParameterAnswersTo(Plugin.ParameterName(i), name)) continue;
      values += values.empty() ? "" : ", ";
      values += Plugin.ParameterDisplay(i);
      const std::string label = Plugin.ParameterLabel(i);
      if (!label.empty()) values += " " + label;
    }
    // A plug-in without such a parameter gets no entry for it; if neither name matches, the text
    // stays empty and the report leaves the line out.
    if (values.empty()) continue;
    text += (text.empty() ? "" : "; ") + std::string(name) + " " + values;
  }
  return text;
}

// Builds one channel of 176400 noise frames followed by 176400 sweep frames. NoiseFrames returns
// the boundary, which RunSetting needs to measure the noise alone.
TAudioData MakeDemoInput(std::size_t& NoiseFrames) {
  const auto part = static_cast<std::size_t>(kPartSeconds * kDemoRate);
  std::vector<double> signal = GenerateNoise(part, 0.25);
  // 441 frames are 10 ms at 44100 Hz. Noise and sweep are faded separately, before they are
  // joined, so the fades also apply where the two meet.
  ApplyFades(signal, 441);
  std::vector<double> sweep = GenerateLogSweep(part, kDemoRate, 20.0, 20000.0, 0.5);
  ApplyFades(sweep, 441);
  signal.insert(signal.end(), sweep.begin(), sweep.end());
  NoiseFrames = part;
  TAudioData input;
  input.SampleRate = kDemoRate;
  input.Channels.push_back(std::move(signal));
  return input;
}

// Searching backwards from position 0 can only match at the start, so this is a prefix test and
// longer names pass too.
bool IsEqualizerName(const std::string& Name) { return Name.rfind("Sorvel Lite", 0) == 0; }
bool IsEqualizer(TPlugin& Plugin) { return IsEqualizerName(Plugin.EffectName()); }

// Runs one setting on a fresh instance, so no filter state carries over.
TDemoRun RunSetting(const std::string& Path, const TAudioData& Input, std::size_t NoiseFrames, int Program, bool Custom,
                    const std::filesystem::path& Folder) {
  THostSettings settings;
  settings.SampleRate = kDemoRate;
  auto plugin = TPlugin::Load(Path, settings);
  plugin->Open();
  TDemoRun run;
  // A negative Program selects none, leaving the plug-in in the state it opened with.
  if (Program >= 0) {
    plugin->SetProgram(Program);
    run.Label = Format("program %d", Program);
    const std::string name = plugin->ProgramName(Program);
    if (!name.empty()) run.Label += " (" + name + ")";
    run.File = Format("program-%d.wav", Program);
  }
  // Custom values go on top of the program chosen above, so this must come after SetProgram; label
  // and file name replace the program's.
  if (Custom) {
    if (IsEqualizer(*plugin)) {
      for (const auto& text : kEqualizerCustom) ApplyParameterAssignment(*plugin, ParseParameterAssignment(text));
    } else if (plugin->NumParams() > 0) {
      // Without known parameter names, moving the first parameter is the one change that fits any
      // plug-in that has parameters.
      plugin->SetParameter(0, 0.75f);
    }
    run.Label = "custom";
    run.File = "custom.wav";
  }

  // Read after all settings are applied, so the text shows the values the audio is processed with.
  run.Settings = DescribeSettings(*plugin);
  TStreamOptions options;
  options.BlockSize = 512;
  const TAudioData output = ProcessAudio(*plugin, Input, options);
  WriteAudioFile((Folder / run.File).string(), output, TSampleEncoding::Float);

  // Peak, finiteness and gain are taken from the first output channel only, while the file holds
  // the whole output. at() throws if there is no channel.
  const std::vector<double>& out = output.Channels.at(0);
  run.Peak = PeakAbs(out);
  run.Finite = AllFinite(out);
  // The gain compares the same noise frames of input and output; the sweep is left out. The output
  // must hold at least NoiseFrames frames, or the second copy would run past its end.
  const std::vector<double> inNoise(Input.Channels[0].begin(),
                                    Input.Channels[0].begin() + static_cast<long>(NoiseFrames));
  const std::vector<double> outNoise(out.begin(), out.begin() + static_cast<long>(NoiseFrames));
  run.GainDb = MeasureGainDb(inNoise, outNoise, kDemoRate, OctaveFrequencies(kDemoRate));
  return run;
}

// Keeps headings short enough for seven-character columns: 2000 gives "2k", and 62.5 rounds to
// "63".
std::string FrequencyHeading(double Hz) {
  return Hz >= 1000.0 ? Format("%gk", Hz / 1000.0) : Format("%ld", std::lround(Hz));
}

}  // namespace

int RunDemoCommand(const std::vector<std::string>& Words, std::ostream& Out, const THostToolContext& Context) {
  const TArguments arguments(Words, TOptionTable{{"plugin", "out"}, {}});
  arguments.ExpectPositional(0, 0);
  // An installed tool runs the installed plug-in when the build's is gone.
  std::string demo = Context.DemoPlugin;
  // With an error code exists() does not throw; a path that cannot be examined counts as gone. The
  // fallback keeps only the bare name, "dir/name.so" becoming "name", for ResolvePluginPath to
  // look up.
  std::error_code missing;
  if (!demo.empty() && !std::filesystem::exists(demo, missing)) demo = std::filesystem::path(demo).stem().string();
  const std::string path = ResolvePluginPath(arguments.Value("plugin", demo));
  if (path.empty()) throw EUsageError("no plug-in was built for the demo; give --plugin PATH");
  const std::filesystem::path folder = arguments.Value("out", "demo-out");
  // A folder that already exists is no error, so a repeated demo writes into the same one.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw EHostError(Format("cannot write '%s': %s", folder.c_str(), error.message().c_str()));

  std::size_t noiseFrames = 0;
  const TAudioData input = MakeDemoInput(noiseFrames);
  WriteAudioFile((folder / "input.wav").string(), input, TSampleEncoding::Float);

  int programs = 0;
  std::string name;
  {
    // This instance only answers questions and is destroyed at the end of the block, before the
    // first run loads its own.
    auto probe = TPlugin::Load(path);
    probe->Open();
    programs = probe->NumPrograms();
    name = probe->EffectName();
    // Checked before any run, since RunSetting feeds an input channel and reads the first output
    // channel.
    if (probe->NumInputs() < 1 || probe->NumOutputs() < 1)
      throw EHostError(Format("'%s' has no audio input or output", path.c_str()));
  }
  Out << Format("demo: %s (%s)\n", name.empty() ? "plug-in" : name.c_str(), path.c_str());
  Out << Format("input: %.0f s of white noise, then a %.0f s sine sweep 20 Hz - 20 kHz, %d Hz\n", kPartSeconds,
                kPartSeconds, kDemoRate);

  std::vector<TDemoRun> runs;
  for (int p = 0; p < programs; ++p) runs.push_back(RunSetting(path, input, noiseFrames, p, false, folder));
  // The custom run starts from program 0 where there is one, else from the opening state (-1).
  // Three programs thus make four runs, and a plug-in without programs still gets one.
  runs.push_back(RunSetting(path, input, noiseFrames, programs > 0 ? 0 : -1, true, folder));

  // The same call as in RunSetting, so each heading stands above its own gain.
  const std::vector<double> frequencies = OctaveFrequencies(kDemoRate);
  Out << "\ngain in dB measured from the noise (output against input):\n";
  Out << Format("%-22s", "setting");
  for (double f : frequencies) Out << Format("%7s", FrequencyHeading(f).c_str());
  Out << Format("%11s\n", "peak dBFS");
  for (const TDemoRun& run : runs) {
    // Cutting at 21 characters keeps at least one space before the first number in the 22-wide
    // column.
    Out << Format("%-22s", run.Label.substr(0, 21).c_str());
    for (double gain : run.GainDb) Out << Format("%7.1f", std::fabs(gain) < 0.05 ? 0.0 : gain);  // no "-0.0"
    // Silence is shown as minus infinity; a peak of 0.5 gives -6.0.
    const double peakDb = run.Peak > 0.0 ? 20.0 * std::log10(run.Peak) : -std::numeric_limits<double>::infinity();
    Out << Format("%11.1f%s\n", peakDb, run.Finite ? "" : "  NOT FINITE");
  }
  Out << '\n';
  for (const TDemoRun& run : runs)
    if (!run.Settings.empty()) Out << Format("%-22s%s\n", run.Label.substr(0, 21).c_str(), run.Settings.c_str());
  // Prints the custom values in the form --set takes, ready to be copied to another command.
  if (IsEqualizerName(name)) {
    Out << "custom:";
    for (const auto& text : kEqualizerCustom) Out << " --set \"" << text << '"';
    Out << '\n';
  }
  Out << Format("\nwrote input.wav and %zu processed files to %s/\n", runs.size(), folder.c_str());
  // A NaN or infinity in any run fails the command, but only after all files and the whole table
  // are written.
  for (const TDemoRun& run : runs)
    if (!run.Finite) return kExitFailure;
  return kExitOk;
}

}  // namespace kiv
