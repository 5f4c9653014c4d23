// Reads adjustable geometry values: numbers or guide names.
#include "import/drawing/adjvalues.h"

#include "foundation/vocabulary/values.h"
#include "markup/measures.h"

namespace qo::ooxml {

// Both outputs are reset first, so a number leaves name empty: "-15" gives -15 and no name, "adj1"
// gives kGuideAngle and the name "adj1".
bool ParseInt32Attribute(const std::u16string& text, i32& value, std::u16string& name) {
  value = kUnsetAngle;
  name.clear();
  if (text.empty()) return false;
  if (ParseInteger(text, &value)) return true;
  value = kGuideAngle;
  name = text;
  return true;
}

// There is no guide marker here: a guide shows by its non-empty name, not by value.
bool ParseInt64Attribute(const std::u16string& text, i64& value, std::u16string& name) {
  value = kUnsetCoordinate;
  name.clear();
  if (text.empty()) return false;
  if (ReadCoordinate(text, &value)) return true;
  name = text;
  return true;
}

}  // namespace qo::ooxml
