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

std::string UpperCase(std::string_view text) {
  std::string result(text);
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
bool SameName(const TResourceName& a, const TResourceName& b) {
  if (a.IsID() || b.IsID()) return a == b;
  return UpperCase(a.Text()) == UpperCase(b.Text());
}

std::vector<TResourceEntry>::iterator Locate(const std::string& type, const TResourceName& name) {
  auto& entries = Registry();
  return std::find_if(entries.begin(), entries.end(),
                      [&](const TResourceEntry& entry) { return entry.Type == type && SameName(entry.Name, name); });
}

// Windows orders names: texts (compared upper-cased) before IDs.
bool EnumerationOrder(const TResourceName& a, const TResourceName& b) {
  if (a.IsID() != b.IsID()) return !a.IsID();
  if (a.IsID()) return a.ID() < b.ID();
  return UpperCase(a.Text()) < UpperCase(b.Text());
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

void RegisterResource(std::string_view type, const TResourceName& name, TResourceBytes data) {
  std::lock_guard guard(RegistryLock());
  std::string key = UpperCase(type);
  auto found = Locate(key, name);
  if (found != Registry().end()) {
    found->Data = data;
  } else {
    Registry().push_back({std::move(key), name, data});
  }
}

bool UnregisterResource(std::string_view type, const TResourceName& name) {
  std::lock_guard guard(RegistryLock());
  auto found = Locate(UpperCase(type), name);
  if (found == Registry().end()) return false;
  Registry().erase(found);
  return true;
}

std::optional<TResourceBytes> FindResource(std::string_view type, const TResourceName& name) {
  std::lock_guard guard(RegistryLock());
  auto found = Locate(UpperCase(type), name);
  if (found == Registry().end()) return std::nullopt;
  return found->Data;
}

std::vector<TResourceName> EnumResourceNames(std::string_view type) {
  std::vector<TResourceName> names;
  {
    std::lock_guard guard(RegistryLock());
    std::string key = UpperCase(type);
    for (const TResourceEntry& entry : Registry()) {
      if (entry.Type == key) names.push_back(entry.Name);
    }
  }
  std::stable_sort(names.begin(), names.end(), EnumerationOrder);
  return names;
}

TResourceRegistrar::TResourceRegistrar(std::string_view type, TResourceName name, TResourceBytes data)
    : FType(type), FName(std::move(name)) {
  RegisterResource(FType, FName, data);
}

TResourceRegistrar::~TResourceRegistrar() { UnregisterResource(FType, FName); }

TResourceStream::TResourceStream(std::string_view type, const TResourceName& name) {
  auto data = FindResource(type, name);
  if (!data) throw Exception(Format("Resource %s not found", name.Text().c_str()));
  FData = *data;
}

void TResourceStream::Seek(std::size_t position) { FPosition = std::min(position, FData.size()); }

std::size_t TResourceStream::Read(void* buffer, std::size_t count) {
  std::size_t available = FData.size() - FPosition;
  std::size_t n = std::min(count, available);
  if (n > 0) std::memcpy(buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

void TResourceStream::ReadBuffer(void* buffer, std::size_t count) {
  if (count > FData.size() - FPosition) throw Exception("Stream read error");
  Read(buffer, count);
}

}  // namespace kiv
