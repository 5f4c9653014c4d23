#!/usr/bin/env python3
"""Writes foundation/vocabulary/builtinstyles.h, the table of the 376 built-in styles.

Usage:
  scripts/gen-builtin-styles.py           rewrite foundation/vocabulary/builtinstyles.h
  scripts/gen-builtin-styles.py --check   exit 1 when the file in the tree differs
  scripts/gen-builtin-styles.py --stdout  print the file instead of writing it

The display names below are the source; the style name a styles part writes (w:name),
the style id and the type follow from them by the rules in this script. The header also
holds the three sorted {text, built-in number} tables the lookups search.
"""

import os
import sys

ACCENT_TABLES = [
    "Light Shading", "Light List", "Light Grid", "Medium Shading 1", "Medium Shading 2",
    "Medium List 1", "Medium List 2", "Medium Grid 1", "Medium Grid 2", "Medium Grid 3",
    "Dark List", "Colorful Shading", "Colorful List", "Colorful Grid",
]
GRID_TABLES = [
    "Grid Table 1 Light", "Grid Table 2", "Grid Table 3", "Grid Table 4", "Grid Table 5 Dark",
    "Grid Table 6 Colorful", "Grid Table 7 Colorful",
]
LIST_TABLES = [
    "List Table 1 Light", "List Table 2", "List Table 3", "List Table 4", "List Table 5 Dark",
    "List Table 6 Colorful", "List Table 7 Colorful",
]


def accented(names, n):
    return [f"{name} - Accent {n}" for name in names]


def numbered(stem, first, last):
    return [f"{stem} {n}" for n in range(first, last + 1)]


def display_names():
    d = ["Normal"]
    d += numbered("Heading", 1, 9) + numbered("Index", 1, 9) + numbered("TOC", 1, 9)
    d += ["Normal Indent", "Footnote Text", "Comment Text", "Header", "Footer", "Index Heading",
          "Caption", "Table of Figures", "Envelope Address", "Envelope Return",
          "Footnote Reference", "Comment Reference", "Line Number", "Page Number",
          "Endnote Reference", "Endnote Text", "Table of Authorities", "Macro Text",
          "TOA Heading", "List", "List Bullet", "List Number"]
    d += numbered("List", 2, 5) + numbered("List Bullet", 2, 5) + numbered("List Number", 2, 5)
    d += ["Title", "Closing", "Signature", "Default Paragraph Font", "Body Text",
          "Body Text Indent", "List Continue"]
    d += numbered("List Continue", 2, 5)
    d += ["Message Header", "Subtitle", "Salutation", "Date", "Body Text First Indent",
          "Body Text First Indent 2", "Note Heading", "Body Text 2", "Body Text 3",
          "Body Text Indent 2", "Body Text Indent 3", "Block Text", "Hyperlink",
          "FollowedHyperlink", "Strong", "Emphasis", "Document Map", "Plain Text",
          "E-mail Signature", "z-Top of Form", "z-Bottom of Form", "Normal (Web)",
          "HTML Acronym", "HTML Address", "HTML Cite", "HTML Code", "HTML Definition",
          "HTML Keyboard", "HTML Preformatted", "HTML Sample", "HTML Typewriter",
          "HTML Variable", "Table Normal", "Comment Subject", "No List", "1 / a / i",
          "1 / 1.1 / 1.1.1", "Article / Section"]
    d += numbered("Table Simple", 1, 3) + numbered("Table Classic", 1, 4)
    d += numbered("Table Colorful", 1, 3) + numbered("Table Columns", 1, 5)
    d += numbered("Table Grid", 1, 8) + numbered("Table List", 1, 8)
    d += numbered("Table 3D effects", 1, 3)
    d += ["Table Contemporary", "Table Elegant", "Table Professional", "Table Subtle 1",
          "Table Subtle 2"]
    d += numbered("Table Web", 1, 3)
    d += ["Balloon Text", "Table Grid", "Table Theme", "Placeholder Text", "No Spacing"]
    d += ACCENT_TABLES
    first_accent = accented(ACCENT_TABLES, 1)
    d += first_accent[:6] + ["Revision", "List Paragraph", "Quote", "Intense Quote"]
    d += first_accent[6:]
    for n in range(2, 7):
        d += accented(ACCENT_TABLES, n)
    d += ["Subtle Emphasis", "Intense Emphasis", "Subtle Reference", "Intense Reference",
          "Book Title", "Bibliography", "TOC Heading"]
    d += numbered("Plain Table", 1, 5)
    d += ["Table Grid Light"] + GRID_TABLES
    for n in range(1, 7):
        d += accented(GRID_TABLES, n)
    d += LIST_TABLES
    for n in range(1, 7):
        d += accented(LIST_TABLES, n)
    d += ["Mention", "Smart Hyperlink", "Hashtag", "Unresolved Mention", "SmartLink"]
    return d


def rows(*spans):
    out = set()
    for span in spans:
        first, last = span if isinstance(span, tuple) else (span, span)
        out.update(range(first, last + 1))
    return out


# The style name is the display name except in these rows.
LOWER_CASE = rows((1, 27), 29, (31, 38), (40, 44), 46)
DROP_DASH = rows(173, 174, 176, 177, (182, 259), (280, 321), (329, 370))
DROP_DASH_TRAILING_BLANK = rows(161, 164, 172, 175)
OWN_NAMES = {
    30: "annotation text", 39: "annotation reference", 45: "macro", 92: "HTML Top of Form",
    93: "HTML Bottom of Form", 105: "Normal Table", 106: "annotation subject",
    107: "No List ", 108: "Outline List 1", 109: "Outline List 2", 110: "Outline List 3",
    272: "Grid Table Light", 375: "Smart Link",
}
# The style id is the display name without blanks except in these rows.
OWN_IDS = {94: "NormalWeb", 108: "1ai", 109: "111111", 110: "ArticleSection"}
NO_ID = rows((158, 177), (268, 271), (274, 370))
# Every other row is a paragraph style.
CHARACTER = rows((38, 42), 65, (85, 88), 95, (97, 100), (102, 104), 156, (260, 264), (371, 375))
NUMBERING = rows((107, 110))
TABLE = rows(105, (111, 152), 154, 155, (158, 177), (182, 259), (267, 370))

TYPE_NAMES = {1: "kStyleTypeParagraph", 2: "kStyleTypeCharacter", 3: "kStyleTypeTable",
              4: "kStyleTypeNumbering"}


def style_name(i, display):
    if i in OWN_NAMES:
        return OWN_NAMES[i]
    if i in LOWER_CASE:
        return display.lower()
    if i in DROP_DASH:
        return display.replace(" - ", " ")
    if i in DROP_DASH_TRAILING_BLANK:
        return display.replace(" - ", " ") + " "
    return display


def style_id(i, display):
    if i in NO_ID:
        return None
    return OWN_IDS.get(i, display.replace(" ", ""))


def style_type(i):
    if i in CHARACTER:
        return 2
    if i in NUMBERING:
        return 4
    if i in TABLE:
        return 3
    return 1


def table():
    d = display_names()
    assert len(d) == 376, len(d)
    out = [(display, style_name(i, display), style_id(i, display), style_type(i))
           for i, display in enumerate(d)]
    for column in (0, 1, 2):
        texts = [row[column] for row in out if row[column] is not None]
        assert len(set(texts)) == len(texts), f"duplicate texts in column {column}"
    return out


def utf16_key(text):
    return text.encode("utf-16-be")


def quoted(text):
    assert all(0x20 <= ord(c) < 0x7F and c not in '"\\' for c in text), text
    return f'u"{text}"'


HEADER = """\
// The built-in styles of WordprocessingML by built-in style number, with the sorted
// tables that find a number from a style name, a style id or a display name. Generated
// by scripts/gen-builtin-styles.py (run it to regenerate; do not edit by hand).
#pragma once

#include <string_view>

#include "foundation/keywords.h"
#include "foundation/strings.h"
#include "platform/winapi.h"

namespace qo {

inline constexpr u32 kStyleTypeParagraph = 1;
inline constexpr u32 kStyleTypeCharacter = 2;
inline constexpr u32 kStyleTypeTable = 3;
inline constexpr u32 kStyleTypeNumbering = 4;

struct BuiltinStyle {
  const char16_t* displayName;  // the name a user sees
  const char16_t* name;         // w:name as a styles part writes it; five end with a blank
  const char16_t* id;           // w:styleId, or null when the style has none
  u32 type;                     // kStyleType...
};
"""

FOOTER = """\

// The built-in style number of a text, or -1 when absent, when text is null or when it
// is empty. length 0: text ends at its terminator. Exact and case-sensitive.
i32 FindBuiltinStyleByName(const char16_t* name, size_t length);
i32 FindBuiltinStyleById(const char16_t* id, size_t length);
i32 FindBuiltinStyleByDisplayName(const char16_t* name, size_t length);

// Compile-time numbers of style names that must be in the table: BuiltinStyleNumber(u"toc 1").
consteval u32 BuiltinStyleNumber(std::u16string_view name) {
  i64 lo = -1;
  i64 hi = kBuiltinStyleCount;
  while (hi - lo >= 2) {
    i64 mid = (lo + hi) / 2;
    int c = keyword_detail::CompareCounted(name.data(), name.size(),
                                           BuiltinStylesByName[mid].name, false, false);
    if (c == 0) return static_cast<u32>(BuiltinStylesByName[mid].value);
    if (c == keyword_detail::kNoMatch) break;
    if (c > 0) lo = mid; else hi = mid;
  }
  throw "not a built-in style name";
}

}  // namespace qo
"""


def pair_table(name, count, pairs):
    out = ["", "// Sorted ascending by UTF-16 code units.",
           f"inline constexpr NamePair {name}[{count}] = {{"]
    line = "   "
    for text, number in sorted(pairs, key=lambda p: utf16_key(p[0])):
        item = f" {{{quoted(text)}, {number}}},"
        if len(line) + len(item) > 100:
            out.append(line)
            line = "   "
        line += item
    out.append(line)
    out.append("};")
    return out


def render():
    t = table()
    ids = [(row[2], i) for i, row in enumerate(t) if row[2] is not None]
    out = [HEADER.rstrip("\n"), ""]
    out.append(f"inline constexpr u32 kBuiltinStyleCount = {len(t)};")
    out.append(f"inline constexpr u32 kBuiltinStyleIdCount = {len(ids)};")
    out.append("")
    out.append("// Indexed by built-in style number.")
    out.append("inline constexpr BuiltinStyle BuiltinStyleTable[kBuiltinStyleCount] = {")
    for i, (display, name, sid, kind) in enumerate(t):
        sid_text = quoted(sid) if sid is not None else "nullptr"
        out.append(f"    {{{quoted(display)}, {quoted(name)}, {sid_text}, {TYPE_NAMES[kind]}}},"
                   f"  // {i}")
    out.append("};")
    out += pair_table("BuiltinStylesByName", "kBuiltinStyleCount",
                      [(row[1], i) for i, row in enumerate(t)])
    out += pair_table("BuiltinStylesById", "kBuiltinStyleIdCount", ids)
    out += pair_table("BuiltinStylesByDisplayName", "kBuiltinStyleCount",
                      [(row[0], i) for i, row in enumerate(t)])
    return "\n".join(out) + "\n" + FOOTER


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "foundation", "vocabulary", "builtinstyles.h")
    args = sys.argv[1:]
    text = render()
    if args == ["--stdout"]:
        sys.stdout.write(text)
    elif args == ["--check"]:
        with open(path, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit(f"{path} differs from what the script writes")
    elif not args:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
