#include "common/Kiv_Resources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <mutex>

#include "common/Kiv_Exception.h"

namespace kiv {

namespace {

struct TResourceEntry {
  std::string Type;  // upper-cased
  TResourceName Name;
  TResourceBytes Data;
};

std::string UpperCase(std::string_view Text) {
  std::string result(Text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// Function-local statics so that registrars in other translation units may
// run before or after this one during load.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TResourceEntry>& Registry() {
  static std::vector<TResourceEntry> entries;
  return entries;
}

// Text names compare without regard to case, as on the original platform.
bool SameName(const TResourceName& A, const TResourceName& B) {
  if (A.IsID() || B.IsID()) return A == B;
  return UpperCase(A.Text()) == UpperCase(B.Text());
}

std::vector<TResourceEntry>::iterator Locate(const std::string& Type, const TResourceName& Name) {
  auto& entries = Registry();
  return std::find_if(entries.begin(), entries.end(),
                      [&](const TResourceEntry& Entry) { return Entry.Type == Type && SameName(Entry.Name, Name); });
}

// Windows orders names: texts (compared upper-cased) before IDs.
bool EnumerationOrder(const TResourceName& A, const TResourceName& B) {
  if (A.IsID() != B.IsID()) return !A.IsID();
  if (A.IsID()) return A.ID() < B.ID();
  return UpperCase(A.Text()) < UpperCase(B.Text());
}

}  // namespace

std::string TResourceName::Text() const {
  return IsID() ? std::to_string(std::get<int>(FValue)) : std::get<std::string>(FValue);
}

std::optional<int> TResourceName::AsInteger() const {
  if (IsID()) return std::get<int>(FValue);
  const std::string& text = std::get<std::string>(FValue);
  int value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last) return std::nullopt;
  return value;
}

void RegisterResource(std::string_view Type, const TResourceName& Name, TResourceBytes Data) {
  std::lock_guard guard(RegistryLock());
  std::string key = UpperCase(Type);
  auto found = Locate(key, Name);
  if (found != Registry().end()) {
    found->Data = Data;
  } else {
    Registry().push_back({std::move(key), Name, Data});
  }
}

bool UnregisterResource(std::string_view Type, const TResourceName& Name) {
  std::lock_guard guard(RegistryLock());
  auto found = Locate(UpperCase(Type), Name);
  if (found == Registry().end()) return false;
  Registry().erase(found);
  return true;
}

std::optional<TResourceBytes> FindResource(std::string_view Type, const TResourceName& Name) {
  std::lock_guard guard(RegistryLock());
  auto found = Locate(UpperCase(Type), Name);
  if (found == Registry().end()) return std::nullopt;
  return found->Data;
}

std::vector<TResourceName> EnumResourceNames(std::string_view Type) {
  std::vector<TResourceName> names;
  {
    std::lock_guard guard(RegistryLock());
    std::string key = UpperCase(Type);
    for (const TResourceEntry& entry : Registry()) {
      if (entry.Type == key) names.push_back(entry.Name);
    }
  }
  std::stable_sort(names.begin(), names.end(), EnumerationOrder);
  return names;
}

TResourceRegistrar::TResourceRegistrar(std::string_view Type, TResourceName Name, TResourceBytes Data)
    : FType(Type), FName(std::move(Name)) {
  RegisterResource(FType, FName, Data);
}

TResourceRegistrar::~TResourceRegistrar() { UnregisterResource(FType, FName); }

TResourceStream::TResourceStream(std::string_view Type, const TResourceName& Name) {
  auto data = FindResource(Type, Name);
  if (!data) throw Exception(Format("Resource %s not found", Name.Text().c_str()));
  FData = *data;
}

void TResourceStream::Seek(std::size_t Position) { FPosition = std::min(Position, FData.size()); }

std::size_t TResourceStream::Read(void* Buffer, std::size_t Count) {
  std::size_t available = FData.size() - FPosition;
  std::size_t n = std::min(Count, available);
  if (n > 0) std::memcpy(Buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

void TResourceStream::ReadBuffer(void* Buffer, std::size_t Count) {
  if (Count > FData.size() - FPosition) throw Exception("Stream read error");
  Read(Buffer, Count);
}

}  // namespace kiv
