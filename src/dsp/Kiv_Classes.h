#pragma once
// Notifying persistent bases of every DSP object and the two process-wide
// catalogues of DSP classes (single- and double-precision processors).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "common/Kiv_Exception.h"

namespace kiv {

class TDspPersistent;

// A class reference: the class name and a factory making an object with its
// default settings. One instance exists per class (see KIV_DSP_CLASS).
struct TDspClassInfo {
  const char* Name;
  std::unique_ptr<TDspPersistent> (*CreateInstance)();
};
using TDspPersistentClass = const TDspClassInfo*;

// Creates an object of Class and returns it as T (null when Class is null or
// its objects are not T).
template <class T>
std::unique_ptr<T> CreateDspObject(TDspPersistentClass Class) {
  if (!Class) return nullptr;
  std::unique_ptr<TDspPersistent> object = Class->CreateInstance();
  if (auto* typed = dynamic_cast<T*>(object.get())) {
    object.release();
    return std::unique_ptr<T>(typed);
  }
  return nullptr;
}

// Base of every notifying object: an update counter and a change callback.
// Not thread-safe; the owner serialises access.
class TNotifiablePersistent {
 public:
  using TNotifyEvent = std::function<void(TNotifiablePersistent* Sender)>;

  TNotifiablePersistent() = default;
  TNotifiablePersistent(const TNotifiablePersistent&) = delete;
  TNotifiablePersistent& operator=(const TNotifiablePersistent&) = delete;
  virtual ~TNotifiablePersistent() = default;

  // Takes over Source's settings (Source.AssignTo(*this)).
  void Assign(const TNotifiablePersistent& Source) { Source.AssignTo(*this); }
  // Copies this object's settings into Dest; each class adds its own fields.
  virtual void AssignTo(TNotifiablePersistent& Dest) const;

  // Raises OnChange unless an update is in progress.
  virtual void Changed();
  virtual void BeginUpdate();
  // Does not deliver a notification deferred by BeginUpdate.
  virtual void EndUpdate();

  std::int32_t GetUpdateCount() const { return FUpdateCount; }
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 protected:
  std::int32_t FUpdateCount = 0;
  TNotifyEvent FOnChange;
};

// Base of every DSP object.
class TDspPersistent : public TNotifiablePersistent {
 public:
  // The class reference of the object's exact class.
  virtual TDspPersistentClass ClassType() const = 0;
  const char* ClassName() const { return ClassType()->Name; }
};

// A DSP object with a sample rate (Hz, always positive; 44100 at first).
class TDspSampleRatePersistent : public TDspPersistent {
 public:
  TDspSampleRatePersistent() = default;

  double GetSampleRate() const { return FSampleRate; }
  // 0 raises "Invalid Samplerate!"; a negative rate is taken as its magnitude.
  void SetSampleRate(double Value);

  void AssignTo(TNotifiablePersistent& Dest) const override;

 protected:
  virtual void SampleRateChanged();

  double FSampleRate = 44100.0;
};

// The processing interfaces that let a host of DSP objects drive any of them.
// Audio thread; no allocation.
class IDspProcessor64 {
 public:
  virtual void ProcessBlock64(double* Data, std::int32_t SampleCount) = 0;
  virtual double ProcessSample64(double Input) = 0;

 protected:
  ~IDspProcessor64() = default;
};

class IDspProcessor32 {
 public:
  virtual void ProcessBlock32(float* Data, std::int32_t SampleCount) = 0;
  virtual float ProcessSample32(float Input) = 0;

 protected:
  ~IDspProcessor32() = default;
};

// The catalogues, filled when the library loads; nothing in the plug-in reads them.
const std::vector<TDspPersistentClass>& DspProcessors32();
const std::vector<TDspPersistentClass>& DspProcessors64();
// Append each class; a class already present fails an assertion.
void RegisterDspProcessor32(std::span<const TDspPersistentClass> Classes);
void RegisterDspProcessor64(std::span<const TDspPersistentClass> Classes);
void RegisterDspProcessor32(TDspPersistentClass Class);
void RegisterDspProcessor64(TDspPersistentClass Class);
// A unit's registration for the lifetime of the loaded library: registers on
// construction, removes the classes again when the library unloads.
class TDspClassRegistration {
 public:
  TDspClassRegistration(std::span<const TDspPersistentClass> Processors32,
                        std::span<const TDspPersistentClass> Processors64);
  ~TDspClassRegistration();
  TDspClassRegistration(const TDspClassRegistration&) = delete;
  TDspClassRegistration& operator=(const TDspClassRegistration&) = delete;

 private:
  std::vector<TDspPersistentClass> FClasses;
};

}  // namespace kiv

// Declares the class reference of a concrete DSP class (default constructible).
#define KIV_DSP_CLASS(ClassName_)                                                                                \
 public:                                                                                                         \
  static ::kiv::TDspPersistentClass Class() {                                                                    \
    static const ::kiv::TDspClassInfo info{                                                                      \
        #ClassName_, []() -> std::unique_ptr<::kiv::TDspPersistent> { return std::make_unique<ClassName_>(); }}; \
    return &info;                                                                                                \
  }                                                                                                              \
  ::kiv::TDspPersistentClass ClassType() const override { return Class(); }
