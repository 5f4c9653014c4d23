// What the properties and settings parts leave for the rest of the import and for the
// caller: the presence bits of the property strings, the producer version, the settings
// bits and the choice of the document's number separators.
#pragma once

#include <array>
#include <string>

#include "hostdoc/numbersep.h"
#include "platform/winapi.h"

namespace qo {

// The property strings, by index; each has the presence bit 1 << index.
namespace property_string {
constexpr u32 kCreated = 0;
constexpr u32 kModified = 1;
constexpr u32 kCreator = 2;
constexpr u32 kSubject = 3;
constexpr u32 kApplication = 4;
constexpr u32 kKeywords = 5;
constexpr u32 kTitle = 6;
constexpr u32 kHyperlinkBase = 7;
constexpr u32 kCount = 8;
constexpr u32 kHandedOut = 6;  // created to keywords go to the caller, in index order
constexpr u32 Bit(u32 index) { return 1u << index; }
constexpr u32 kCustomPropertiesRead = 0x400;  // the property flags word's bit for the custom list
}  // namespace property_string

// Import flag bits of these parts.
namespace import_flag {
constexpr u32 kProducerVersionTaken = 0x400;  // bit 10
constexpr u32 kEvenAndOddHeaders = 0x80000;   // bit 19
}  // namespace import_flag

// Bits of the revision settings word.
namespace revision_setting {
constexpr u32 kTrackRevisions = 0x1;
constexpr u32 kDoNotTrackFormatting = 0x2;
constexpr u32 kDoNotTrackMoves = 0x4;
}  // namespace revision_setting

// The permission flags word before the settings part changes it.
constexpr u32 kDefaultPermissionFlags = 0x3FF;

// The producer version of a text (major, minor, build, revision): up to four decimal
// numbers, each of the first three followed by "."; the text may end just after a ".".
// False for a malformed text (a number without digits, or one of the first three not
// followed by "."); the numbers read before the fault are left in out.
bool ParseProducerVersion(std::u16string_view text, std::array<u32, 4>& out);

// The user locale's decimal, thousands and list separators (0 when a query fails).
struct LocaleSeparators {
  char16_t decimalSymbol = 0;
  char16_t thousands = 0;
  char16_t list = 0;
};
// The platform's: the library reads no system setting, so these are en-US's.
LocaleSeparators PlatformLocaleSeparators();
// The document's separators from its own decimal symbol and list separator (0: not
// given) and the locale's.
NumberSeparators SettleNumberSeparators(char16_t documentDecimal, char16_t documentList, const LocaleSeparators& locale);

}  // namespace qo
