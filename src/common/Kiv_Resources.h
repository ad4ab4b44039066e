#pragma once
// The library's own resources: blobs compiled into the binary, found by a
// resource type ("FXP", "PNG", ...) and a name that is either an integer ID
// or a text. Units register their blobs at load (a TResourceRegistrar at
// namespace scope); everything else only reads the registry afterwards.
//
// Thread safety: registration and look-ups may come from any thread; the
// registry serialises them. Registered bytes are never copied and must live
// as long as the process (static arrays).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kiv {

// A resource name: an integer ID or a text (as Windows resource names are).
class TResourceName {
 public:
  TResourceName(int id) : FValue(id) {}                           // NOLINT: IDs convert implicitly
  TResourceName(std::string text) : FValue(std::move(text)) {}    // NOLINT
  TResourceName(const char* text) : FValue(std::string(text)) {}  // NOLINT

  bool IsID() const { return std::holds_alternative<int>(FValue); }
  // The integer ID; only meaningful when IsID().
  int ID() const { return IsID() ? std::get<int>(FValue) : 0; }
  // The text of a named resource, or the decimal ID.
  std::string Text() const;
  // The ID this name stands for: an integer name, or a text that is a
  // plain decimal number; empty otherwise.
  std::optional<int> AsInteger() const;

  bool operator==(const TResourceName&) const = default;

 private:
  std::variant<int, std::string> FValue;
};

using TResourceBytes = std::span<const std::uint8_t>;

// Adds a resource; a second registration of the same type and name (in any
// case) replaces the first (the bytes of the last one win).
void RegisterResource(std::string_view Type, const TResourceName& Name, TResourceBytes Data);
// Removes a resource; answers whether it existed.
bool UnregisterResource(std::string_view Type, const TResourceName& Name);

// The bytes of a resource, or empty when there is none. Types and text names
// compare without regard to case, as resources of the original platform do.
std::optional<TResourceBytes> FindResource(std::string_view Type, const TResourceName& Name);

// Every name of a type, in the platform's enumeration order: text names
// first (sorted, case-insensitive), then integer IDs in ascending order.
std::vector<TResourceName> EnumResourceNames(std::string_view Type);

// Registers a resource for the lifetime of the object; at namespace scope it
// compiles a resource into the library.
class TResourceRegistrar {
 public:
  TResourceRegistrar(std::string_view Type, TResourceName Name, TResourceBytes Data);
  ~TResourceRegistrar();
  TResourceRegistrar(const TResourceRegistrar&) = delete;
  TResourceRegistrar& operator=(const TResourceRegistrar&) = delete;

 private:
  std::string FType;
  TResourceName FName;
};

// A read-only stream over a resource's bytes. Reads never go past the end.
class TResourceStream {
 public:
  // Raises kiv::Exception "Resource %s not found" when there is none.
  TResourceStream(std::string_view Type, const TResourceName& Name);
  explicit TResourceStream(TResourceBytes Data) : FData(Data) {}

  std::size_t Size() const { return FData.size(); }
  std::size_t Position() const { return FPosition; }
  // Positions beyond the end are clamped to the end.
  void Seek(std::size_t Position);
  // Copies up to count bytes; answers how many were copied.
  std::size_t Read(void* Buffer, std::size_t Count);
  // Copies exactly count bytes or raises "Stream read error" and moves nothing.
  void ReadBuffer(void* Buffer, std::size_t Count);
  TResourceBytes Bytes() const { return FData; }

 private:
  TResourceBytes FData;
  std::size_t FPosition = 0;
};

}  // namespace kiv
