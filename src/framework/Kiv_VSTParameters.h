#pragma once
// Parameter descriptions and parameter categories: the range, curve, texts,
// steps and handlers of each automatable parameter. The position of a
// description in its collection is the parameter's index. Changed on the
// user-interface thread only (at construction, as a rule).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Kiv_Types.h"
#include "framework/Kiv_VSTSharedFloat.h"
#include "framework/Kiv_VSTSet.h"

namespace kiv {

class TCustomVSTModule;
class TVSTModuleWithPrograms;

enum TCurveType { ctLinear = 0, ctLogarithmic = 1, ctExponential = 2, ctFrequencyScale = 3 };

// Value in parameter units; the handler may change it.
using TParameterChangeEvent = std::function<void(TCustomVSTModule* Sender, std::int32_t Index, float& Value)>;
// PreDefined arrives holding the default text.
using TCustomParameterLabelEvent =
    std::function<void(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined)>;
using TCustomParameterDisplayEvent =
    std::function<void(TCustomVSTModule* Sender, std::int32_t Index, std::string& PreDefined)>;
using TString2ParameterEvent =
    std::function<void(TCustomVSTModule* Sender, std::int32_t Index, const std::string& ParameterString, float& Value)>;

class TCustomVstParameterProperty {
 public:
  // Position counts from 0; the default name counts from 1.
  TCustomVstParameterProperty(TVSTModuleWithPrograms* Module, std::size_t Position);

  // Normalised 0..1 to parameter units (through Smooth); no clamping.
  float VSTParameter2Parameter(float Value);
  // Parameter units to normalised, clamped to 0..1.
  float Parameter2VSTParameter(float Value) const;
  float Smooth(float Value);

  float GetMin() const { return FMin; }
  void SetMin(float Value) { FMin = Value; }
  float GetMax() const { return FMax; }
  void SetMax(float Value) { FMax = Value; }
  TCurveType GetCurve() const { return FCurve; }
  void SetCurve(TCurveType Value);
  float GetCurveFactor() const { return FCurveFactor; }
  void SetCurveFactor(float Value);
  const std::string& GetDisplayName() const { return FDisplayName; }
  void SetDisplayName(const std::string& Value);
  const std::string& GetUnits() const { return FUnits; }
  void SetUnits(const std::string& Value) { FUnits = Value; }
  float GetSmoothingFactor() const { return FSmoothingFactor; }
  void SetSmoothingFactor(float Value);
  bool GetCanBeAutomated() const { return FCanBeAutomated; }
  void SetCanBeAutomated(bool Value) { FCanBeAutomated = Value; }
  bool GetReportVST2Properties() const { return FReportVST2Properties; }
  void SetReportVST2Properties(bool Value) { FReportVST2Properties = Value; }
  float GetStepFloat() const { return FStepFloat; }
  void SetStepFloat(float Value) { FStepFloat = Value; }
  float GetSmallStepFloat() const { return FSmallStepFloat; }
  void SetSmallStepFloat(float Value) { FSmallStepFloat = Value; }
  float GetLargeStepFloat() const { return FLargeStepFloat; }
  void SetLargeStepFloat(float Value) { FLargeStepFloat = Value; }
  TVstParameterPropertiesFlags GetFlags() const { return FFlags; }
  void SetFlags(TVstParameterPropertiesFlags Value) {
    FFlags = TVstParameterPropertiesFlags::FromBits(Value.Bits() & 0xFF);
  }
  std::int32_t GetMinInteger() const { return FMinInteger; }
  void SetMinInteger(std::int32_t Value) { FMinInteger = Value; }
  std::int32_t GetMaxInteger() const { return FMaxInteger; }
  void SetMaxInteger(std::int32_t Value) { FMaxInteger = Value; }
  std::int32_t GetStepInteger() const { return FStepInteger; }
  void SetStepInteger(std::int32_t Value) { FStepInteger = Value; }
  std::int32_t GetLargeStepInteger() const { return FLargeStepInteger; }
  void SetLargeStepInteger(std::int32_t Value) { FLargeStepInteger = Value; }
  std::int32_t GetCC() const { return FCC; }
  void SetCC(std::int32_t Value) { FCC = Value; }
  const std::string& GetShortLabel() const { return FShortLabel; }
  void SetShortLabel(const std::string& Value);
  const std::string& GetCategory() const { return FCategory; }
  void SetCategory(const std::string& Value);
  // 1-based position of the category in the module's categories; 0 for none.
  std::int32_t GetCategoryIndex() const;
  void SetCategoryIndex(std::int32_t Value);
  bool GetUseDefaultString2ParameterHandler() const { return FUseDefaultString2ParameterHandler; }
  void SetUseDefaultString2ParameterHandler(bool Value) { FUseDefaultString2ParameterHandler = Value; }
  TVSTModuleWithPrograms* GetVSTModule() const { return FModule; }

  TParameterChangeEvent OnParameterChange;
  TCustomParameterLabelEvent OnCustomParameterLabel;
  TCustomParameterDisplayEvent OnCustomParameterDisplay;
  TString2ParameterEvent OnStringToParameter;

 private:
  friend class TVSTModuleWithPrograms;
  friend class TVSTModule;  // loading writes the float settings directly
  friend class TCustomVstParameterCategories;

  // Written by every host write, from whichever thread it comes.
  TSharedFloat FSmoothState{0.0f};
  float FMin = 0.0f;
  float FMax = 1.0f;
  TCurveType FCurve = ctLinear;
  float FCurveFactor = 1.0f;
  float FCurveFactorInverse = 1.0f;
  std::string FDisplayName;
  std::string FUnits;
  float FSmoothingFactor = 0.0f;
  bool FCanBeAutomated = true;
  bool FReportVST2Properties = false;
  float FStepFloat = 1.0f, FSmallStepFloat = 0.5f, FLargeStepFloat = 2.0f;
  TVstParameterPropertiesFlags FFlags;
  std::int32_t FMinInteger = 0, FMaxInteger = 100;
  std::int32_t FStepInteger = 1, FLargeStepInteger = 10;
  std::int32_t FCC = -1;
  std::string FShortLabel;
  std::string FCategory;
  bool FUseDefaultString2ParameterHandler = false;
  TVSTModuleWithPrograms* FModule;
};

class TCustomVstParameterCategory {
 public:
  TCustomVstParameterCategory(TVSTModuleWithPrograms* Module, std::size_t Position);
  const std::string& GetDisplayName() const { return FDisplayName; }
  // Cut to 24 characters.
  void SetDisplayName(const std::string& Value);
  std::int32_t GetParametersInCategory() const { return FParametersInCategory; }
  TVSTModuleWithPrograms* GetVSTModule() const { return FModule; }

 private:
  friend class TCustomVstParameterCategories;
  friend class TCustomVstParameterProperty;
  std::string FDisplayName;
  std::int32_t FParametersInCategory = 0;
  TVSTModuleWithPrograms* FModule;
};

// The module's parameter descriptions; creating or deleting one resizes the
// parameter store (the module's numParams follows).
class TCustomVstParameterProperties {
 public:
  explicit TCustomVstParameterProperties(TVSTModuleWithPrograms* Module) : FModule(Module) {}
  TCustomVstParameterProperty& Add();
  TCustomVstParameterProperty& Insert(std::size_t Index);
  void Delete(std::size_t Index);
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  TCustomVstParameterProperty& operator[](std::size_t Index) { return *FItems.at(Index); }
  const TCustomVstParameterProperty& operator[](std::size_t Index) const { return *FItems.at(Index); }
  // The description of a host index, or nil when the index names none.
  TCustomVstParameterProperty* Find(std::int32_t Index) const;

  // Exports every description's index, name and short name as a VSTXML
  // file (see Kiv_VSTParameterXml.h); raises when the file cannot be
  // written. The second form writes it beside the plug-in library, under
  // the library's name with the extension ".VSTXML".
  void WriteVSTXML(const std::string& FileName) const;
  void WriteVSTXML() const;

 private:
  TVSTModuleWithPrograms* FModule;
  std::vector<std::unique_ptr<TCustomVstParameterProperty>> FItems;
};

class TCustomVstParameterCategories {
 public:
  explicit TCustomVstParameterCategories(TVSTModuleWithPrograms* Module) : FModule(Module) {}
  TCustomVstParameterCategory& Add();
  TCustomVstParameterCategory& Insert(std::size_t Index);
  // Clears Category of every description that names the deleted category.
  void Delete(std::size_t Index);
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  TCustomVstParameterCategory& operator[](std::size_t Index) { return *FItems.at(Index); }
  const TCustomVstParameterCategory& operator[](std::size_t Index) const { return *FItems.at(Index); }
  // Position of the first category named exactly Value, else -1.
  std::int32_t CategoryIndex(const std::string& Value) const;
  bool CategoryExists(const std::string& Value) const { return CategoryIndex(Value) >= 0; }
  // Recounts ParametersInCategory of every category from the descriptions.
  void CheckParametersInUse();
  // Removes every category; the descriptions keep their Category texts.
  void Clear() { FItems.clear(); }

 private:
  friend class TCustomVstParameterProperty;
  TVSTModuleWithPrograms* FModule;
  std::vector<std::unique_ptr<TCustomVstParameterCategory>> FItems;
};

}  // namespace kiv
