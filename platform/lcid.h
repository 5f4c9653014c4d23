// Locale ids and locale names in the Windows call shapes, over our own copy of the
// published Windows LCID list, so the names match what Windows gives ("zh-TW" for
// 0x0404, "sr-Latn-CS" for 0x081A). No system locale is consulted: the user and
// system default locales are en-US, matching the fixed ANSI code page 1252.
#pragma once

#include <span>

#include "platform/winapi.h"

using LCID = u32;

constexpr int LOCALE_NAME_MAX_LENGTH = 85;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr u32 LOCALE_SISO639LANGNAME = 0x00000059;
constexpr u32 LOCALE_SISO3166CTRYNAME = 0x0000005A;
constexpr u32 LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;
constexpr u32 LOCALE_SLIST = 0x0000000C;
constexpr u32 LOCALE_SDECIMAL = 0x0000000E;
constexpr u32 LOCALE_STHOUSAND = 0x0000000F;

struct LocaleRow {
  u16 lcid;
  const char16_t* name;
};

// The table, sorted by LCID, each LCID and each name once.
std::span<const LocaleRow> LocaleTable();

// Writes the name and its terminator; returns the units written (or needed when
// cchName is 0), 0 for an LCID the table lacks.
int LCIDToLocaleName(LCID lcid, char16_t* name, int cchName, u32 flags);
// ASCII case-insensitive; 0 for a name the table lacks (such as "x-none").
LCID LocaleNameToLCID(const char16_t* name, u32 flags);
// Answers LOCALE_SISO639LANGNAME, LOCALE_SISO3166CTRYNAME (only for locales that
// name a country or region) and LOCALE_IDEFAULTANSICODEPAGE (decimal text, "0" for
// the Unicode-only locales); same return rules as LCIDToLocaleName. LOCALE_SDECIMAL,
// LOCALE_STHOUSAND and LOCALE_SLIST are answered for the default locales and en-US
// only (".", ",", ","): the table holds no separators of the others.
int GetLocaleInfoW(LCID lcid, u32 type, char16_t* data, int cchData);
