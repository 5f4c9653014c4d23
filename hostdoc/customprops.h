// The custom property list: the user-defined name/type/value triples of a document,
// exchanged with the host as one block of UTF-16 text outside the host document.
#pragma once

#include <string>
#include <vector>

#include "foundation/buffers.h"
#include "platform/winapi.h"

namespace qo {

// The property's value as a tagged VARIANT: only the type and a boolean's value.
constexpr u16 kVtI4 = 3;
constexpr u16 kVtR8 = 5;
constexpr u16 kVtBool = 11;
constexpr u16 kVtLpwstr = 31;

struct PropertyVariant {
  u16 vt = 0;
  i16 boolVal = 0;  // -1 true, 0 false
};

// Rows of the type words, sorted.
constexpr i32 kPropertyBoolean = 0;
constexpr i32 kPropertyDouble = 1;
constexpr i32 kPropertyInt32 = 2;
constexpr i32 kPropertyString = 3;

class CustomProperty {
 public:
  void ResetValue();
  void ClearStrings();
  bool SetName(const std::u16string& text);
  bool SetTypeName(const std::u16string& word);
  bool SetTypeIndex(u32 index);
  bool SetValueText(const std::u16string& text);
  void SetBool(bool value);
  bool SetStringValue();

  std::u16string name;
  std::u16string typeWord;
  std::u16string valueText;
  PropertyVariant value;
  i32 typeIndex = -1;
};

bool AssignTrimmed(std::u16string& to, const std::u16string& from);

// The text form of the list; an empty list gives no block (the holder stays empty).
void WriteCustomPropertyList(const std::vector<CustomProperty>& list, CGlobalMem& out);
// The same bytes, for callers that place them themselves.
std::vector<u8> CustomPropertyListBytes(const std::vector<CustomProperty>& list);

// Reads a list; the block stays the caller's. Bounded by the block's size: a list
// without its final terminator ends as if terminated.
void ParseCustomPropertyList(std::vector<CustomProperty>& out, HGLOBAL block);
void ParseCustomPropertyList(std::vector<CustomProperty>& out, const u8* bytes, size_t size);

}  // namespace qo
