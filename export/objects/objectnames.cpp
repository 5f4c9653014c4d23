// Unique object names (their ids are the drawing ids), the name markers the import
// strips again, and the file name of a linked picture.
#include <string>

#include "export/objects/hostobjects.h"
#include "foundation/strings.h"

namespace qo {

namespace {

constexpr std::u16string_view kIdPrefix = u"_zv_id_";
constexpr std::u16string_view kIgnoreMarker = u"_zv_ignore";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

u32 MakeUniqueObjectName(std::u16string name, CStringTable& names, u32& counter) {
  const u32 count = names.Count();
  if (!name.empty() && !IsObjectIdName(name)) {
    const u32 id = names.Intern(name);
    if (id > count) return id;
  }
  for (;;) {
    ++counter;
    std::u16string made(kIdPrefix);
    AppendUnsigned(made, counter);
    made += u'_';
    made += name;
    const u32 id = names.Intern(made);
    if (id > count) return id;
  }
}

bool IsObjectIdName(std::u16string_view s) {
  if (s.starts_with(kIgnoreMarker)) return true;
  if (!s.starts_with(kIdPrefix)) return false;
  size_t i = kIdPrefix.size();
  const size_t digits = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > digits && i < s.size() && s[i] == u'_';
}

void AddIgnoreMarker(std::u16string& s) { s.insert(0, kIgnoreMarker); }

std::u16string ExtractFileName(const CEObject& record) {
  const size_t slash = record.fileName.rfind(u'\\');
  return slash == std::u16string::npos ? record.fileName : record.fileName.substr(slash + 1);
}

}  // namespace qo
