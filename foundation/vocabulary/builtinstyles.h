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

inline constexpr u32 kBuiltinStyleCount = 376;
inline constexpr u32 kBuiltinStyleIdCount = 255;

// Indexed by built-in style number.
inline constexpr BuiltinStyle BuiltinStyleTable[kBuiltinStyleCount] = {
    {u"Normal", u"Normal", u"Normal", kStyleTypeParagraph},  // 0
    {u"Heading 1", u"heading 1", u"Heading1", kStyleTypeParagraph},  // 1
    {u"Heading 2", u"heading 2", u"Heading2", kStyleTypeParagraph},  // 2
    {u"Heading 3", u"heading 3", u"Heading3", kStyleTypeParagraph},  // 3
    {u"Heading 4", u"heading 4", u"Heading4", kStyleTypeParagraph},  // 4
    {u"Heading 5", u"heading 5", u"Heading5", kStyleTypeParagraph},  // 5
    {u"Heading 6", u"heading 6", u"Heading6", kStyleTypeParagraph},  // 6
    {u"Heading 7", u"heading 7", u"Heading7", kStyleTypeParagraph},  // 7
    {u"Heading 8", u"heading 8", u"Heading8", kStyleTypeParagraph},  // 8
    {u"Heading 9", u"heading 9", u"Heading9", kStyleTypeParagraph},  // 9
    {u"Index 1", u"index 1", u"Index1", kStyleTypeParagraph},  // 10
    {u"Index 2", u"index 2", u"Index2", kStyleTypeParagraph},  // 11
    {u"Index 3", u"index 3", u"Index3", kStyleTypeParagraph},  // 12
    {u"Index 4", u"index 4", u"Index4", kStyleTypeParagraph},  // 13
    {u"Index 5", u"index 5", u"Index5", kStyleTypeParagraph},  // 14
    {u"Index 6", u"index 6", u"Index6", kStyleTypeParagraph},  // 15
    {u"Index 7", u"index 7", u"Index7", kStyleTypeParagraph},  // 16
    {u"Index 8", u"index 8", u"Index8", kStyleTypeParagraph},  // 17
    {u"Index 9", u"index 9", u"Index9", kStyleTypeParagraph},  // 18
    {u"TOC 1", u"toc 1", u"TOC1", kStyleTypeParagraph},  // 19
    {u"TOC 2", u"toc 2", u"TOC2", kStyleTypeParagraph},  // 20
    {u"TOC 3", u"toc 3", u"TOC3", kStyleTypeParagraph},  // 21
    {u"TOC 4", u"toc 4", u"TOC4", kStyleTypeParagraph},  // 22
    {u"TOC 5", u"toc 5", u"TOC5", kStyleTypeParagraph},  // 23
    {u"TOC 6", u"toc 6", u"TOC6", kStyleTypeParagraph},  // 24
    {u"TOC 7", u"toc 7", u"TOC7", kStyleTypeParagraph},  // 25
    {u"TOC 8", u"toc 8", u"TOC8", kStyleTypeParagraph},  // 26
    {u"TOC 9", u"toc 9", u"TOC9", kStyleTypeParagraph},  // 27
    {u"Normal Indent", u"Normal Indent", u"NormalIndent", kStyleTypeParagraph},  // 28
    {u"Footnote Text", u"footnote text", u"FootnoteText", kStyleTypeParagraph},  // 29
    {u"Comment Text", u"annotation text", u"CommentText", kStyleTypeParagraph},  // 30
    {u"Header", u"header", u"Header", kStyleTypeParagraph},  // 31
    {u"Footer", u"footer", u"Footer", kStyleTypeParagraph},  // 32
    {u"Index Heading", u"index heading", u"IndexHeading", kStyleTypeParagraph},  // 33
    {u"Caption", u"caption", u"Caption", kStyleTypeParagraph},  // 34
    {u"Table of Figures", u"table of figures", u"TableofFigures", kStyleTypeParagraph},  // 35
    {u"Envelope Address", u"envelope address", u"EnvelopeAddress", kStyleTypeParagraph},  // 36
    {u"Envelope Return", u"envelope return", u"EnvelopeReturn", kStyleTypeParagraph},  // 37
    {u"Footnote Reference", u"footnote reference", u"FootnoteReference", kStyleTypeCharacter},  // 38
    {u"Comment Reference", u"annotation reference", u"CommentReference", kStyleTypeCharacter},  // 39
    {u"Line Number", u"line number", u"LineNumber", kStyleTypeCharacter},  // 40
    {u"Page Number", u"page number", u"PageNumber", kStyleTypeCharacter},  // 41
    {u"Endnote Reference", u"endnote reference", u"EndnoteReference", kStyleTypeCharacter},  // 42
    {u"Endnote Text", u"endnote text", u"EndnoteText", kStyleTypeParagraph},  // 43
    {u"Table of Authorities", u"table of authorities", u"TableofAuthorities", kStyleTypeParagraph},  // 44
    {u"Macro Text", u"macro", u"MacroText", kStyleTypeParagraph},  // 45
    {u"TOA Heading", u"toa heading", u"TOAHeading", kStyleTypeParagraph},  // 46
    {u"List", u"List", u"List", kStyleTypeParagraph},  // 47
    {u"List Bullet", u"List Bullet", u"ListBullet", kStyleTypeParagraph},  // 48
    {u"List Number", u"List Number", u"ListNumber", kStyleTypeParagraph},  // 49
    {u"List 2", u"List 2", u"List2", kStyleTypeParagraph},  // 50
    {u"List 3", u"List 3", u"List3", kStyleTypeParagraph},  // 51
    {u"List 4", u"List 4", u"List4", kStyleTypeParagraph},  // 52
    {u"List 5", u"List 5", u"List5", kStyleTypeParagraph},  // 53
    {u"List Bullet 2", u"List Bullet 2", u"ListBullet2", kStyleTypeParagraph},  // 54
    {u"List Bullet 3", u"List Bullet 3", u"ListBullet3", kStyleTypeParagraph},  // 55
    {u"List Bullet 4", u"List Bullet 4", u"ListBullet4", kStyleTypeParagraph},  // 56
    {u"List Bullet 5", u"List Bullet 5", u"ListBullet5", kStyleTypeParagraph},  // 57
    {u"List Number 2", u"List Number 2", u"ListNumber2", kStyleTypeParagraph},  // 58
    {u"List Number 3", u"List Number 3", u"ListNumber3", kStyleTypeParagraph},  // 59
    {u"List Number 4", u"List Number 4", u"ListNumber4", kStyleTypeParagraph},  // 60
    {u"List Number 5", u"List Number 5", u"ListNumber5", kStyleTypeParagraph},  // 61
    {u"Title", u"Title", u"Title", kStyleTypeParagraph},  // 62
    {u"Closing", u"Closing", u"Closing", kStyleTypeParagraph},  // 63
    {u"Signature", u"Signature", u"Signature", kStyleTypeParagraph},  // 64
    {u"Default Paragraph Font", u"Default Paragraph Font", u"DefaultParagraphFont", kStyleTypeCharacter},  // 65
    {u"Body Text", u"Body Text", u"BodyText", kStyleTypeParagraph},  // 66
    {u"Body Text Indent", u"Body Text Indent", u"BodyTextIndent", kStyleTypeParagraph},  // 67
    {u"List Continue", u"List Continue", u"ListContinue", kStyleTypeParagraph},  // 68
    {u"List Continue 2", u"List Continue 2", u"ListContinue2", kStyleTypeParagraph},  // 69
    {u"List Continue 3", u"List Continue 3", u"ListContinue3", kStyleTypeParagraph},  // 70
    {u"List Continue 4", u"List Continue 4", u"ListContinue4", kStyleTypeParagraph},  // 71
    {u"List Continue 5", u"List Continue 5", u"ListContinue5", kStyleTypeParagraph},  // 72
    {u"Message Header", u"Message Header", u"MessageHeader", kStyleTypeParagraph},  // 73
    {u"Subtitle", u"Subtitle", u"Subtitle", kStyleTypeParagraph},  // 74
    {u"Salutation", u"Salutation", u"Salutation", kStyleTypeParagraph},  // 75
    {u"Date", u"Date", u"Date", kStyleTypeParagraph},  // 76
    {u"Body Text First Indent", u"Body Text First Indent", u"BodyTextFirstIndent", kStyleTypeParagraph},  // 77
    {u"Body Text First Indent 2", u"Body Text First Indent 2", u"BodyTextFirstIndent2", kStyleTypeParagraph},  // 78
    {u"Note Heading", u"Note Heading", u"NoteHeading", kStyleTypeParagraph},  // 79
    {u"Body Text 2", u"Body Text 2", u"BodyText2", kStyleTypeParagraph},  // 80
    {u"Body Text 3", u"Body Text 3", u"BodyText3", kStyleTypeParagraph},  // 81
    {u"Body Text Indent 2", u"Body Text Indent 2", u"BodyTextIndent2", kStyleTypeParagraph},  // 82
    {u"Body Text Indent 3", u"Body Text Indent 3", u"BodyTextIndent3", kStyleTypeParagraph},  // 83
    {u"Block Text", u"Block Text", u"BlockText", kStyleTypeParagraph},  // 84
    {u"Hyperlink", u"Hyperlink", u"Hyperlink", kStyleTypeCharacter},  // 85
    {u"FollowedHyperlink", u"FollowedHyperlink", u"FollowedHyperlink", kStyleTypeCharacter},  // 86
    {u"Strong", u"Strong", u"Strong", kStyleTypeCharacter},  // 87
    {u"Emphasis", u"Emphasis", u"Emphasis", kStyleTypeCharacter},  // 88
    {u"Document Map", u"Document Map", u"DocumentMap", kStyleTypeParagraph},  // 89
    {u"Plain Text", u"Plain Text", u"PlainText", kStyleTypeParagraph},  // 90
    {u"E-mail Signature", u"E-mail Signature", u"E-mailSignature", kStyleTypeParagraph},  // 91
    {u"z-Top of Form", u"HTML Top of Form", u"z-TopofForm", kStyleTypeParagraph},  // 92
    {u"z-Bottom of Form", u"HTML Bottom of Form", u"z-BottomofForm", kStyleTypeParagraph},  // 93
    {u"Normal (Web)", u"Normal (Web)", u"NormalWeb", kStyleTypeParagraph},  // 94
    {u"HTML Acronym", u"HTML Acronym", u"HTMLAcronym", kStyleTypeCharacter},  // 95
    {u"HTML Address", u"HTML Address", u"HTMLAddress", kStyleTypeParagraph},  // 96
    {u"HTML Cite", u"HTML Cite", u"HTMLCite", kStyleTypeCharacter},  // 97
    {u"HTML Code", u"HTML Code", u"HTMLCode", kStyleTypeCharacter},  // 98
    {u"HTML Definition", u"HTML Definition", u"HTMLDefinition", kStyleTypeCharacter},  // 99
    {u"HTML Keyboard", u"HTML Keyboard", u"HTMLKeyboard", kStyleTypeCharacter},  // 100
    {u"HTML Preformatted", u"HTML Preformatted", u"HTMLPreformatted", kStyleTypeParagraph},  // 101
    {u"HTML Sample", u"HTML Sample", u"HTMLSample", kStyleTypeCharacter},  // 102
    {u"HTML Typewriter", u"HTML Typewriter", u"HTMLTypewriter", kStyleTypeCharacter},  // 103
    {u"HTML Variable", u"HTML Variable", u"HTMLVariable", kStyleTypeCharacter},  // 104
    {u"Table Normal", u"Normal Table", u"TableNormal", kStyleTypeTable},  // 105
    {u"Comment Subject", u"annotation subject", u"CommentSubject", kStyleTypeParagraph},  // 106
    {u"No List", u"No List ", u"NoList", kStyleTypeNumbering},  // 107
    {u"1 / a / i", u"Outline List 1", u"1ai", kStyleTypeNumbering},  // 108
    {u"1 / 1.1 / 1.1.1", u"Outline List 2", u"111111", kStyleTypeNumbering},  // 109
    {u"Article / Section", u"Outline List 3", u"ArticleSection", kStyleTypeNumbering},  // 110
    {u"Table Simple 1", u"Table Simple 1", u"TableSimple1", kStyleTypeTable},  // 111
    {u"Table Simple 2", u"Table Simple 2", u"TableSimple2", kStyleTypeTable},  // 112
    {u"Table Simple 3", u"Table Simple 3", u"TableSimple3", kStyleTypeTable},  // 113
    {u"Table Classic 1", u"Table Classic 1", u"TableClassic1", kStyleTypeTable},  // 114
    {u"Table Classic 2", u"Table Classic 2", u"TableClassic2", kStyleTypeTable},  // 115
    {u"Table Classic 3", u"Table Classic 3", u"TableClassic3", kStyleTypeTable},  // 116
    {u"Table Classic 4", u"Table Classic 4", u"TableClassic4", kStyleTypeTable},  // 117
    {u"Table Colorful 1", u"Table Colorful 1", u"TableColorful1", kStyleTypeTable},  // 118
    {u"Table Colorful 2", u"Table Colorful 2", u"TableColorful2", kStyleTypeTable},  // 119
    {u"Table Colorful 3", u"Table Colorful 3", u"TableColorful3", kStyleTypeTable},  // 120
    {u"Table Columns 1", u"Table Columns 1", u"TableColumns1", kStyleTypeTable},  // 121
    {u"Table Columns 2", u"Table Columns 2", u"TableColumns2", kStyleTypeTable},  // 122
    {u"Table Columns 3", u"Table Columns 3", u"TableColumns3", kStyleTypeTable},  // 123
    {u"Table Columns 4", u"Table Columns 4", u"TableColumns4", kStyleTypeTable},  // 124
    {u"Table Columns 5", u"Table Columns 5", u"TableColumns5", kStyleTypeTable},  // 125
    {u"Table Grid 1", u"Table Grid 1", u"TableGrid1", kStyleTypeTable},  // 126
    {u"Table Grid 2", u"Table Grid 2", u"TableGrid2", kStyleTypeTable},  // 127
    {u"Table Grid 3", u"Table Grid 3", u"TableGrid3", kStyleTypeTable},  // 128
    {u"Table Grid 4", u"Table Grid 4", u"TableGrid4", kStyleTypeTable},  // 129
    {u"Table Grid 5", u"Table Grid 5", u"TableGrid5", kStyleTypeTable},  // 130
    {u"Table Grid 6", u"Table Grid 6", u"TableGrid6", kStyleTypeTable},  // 131
    {u"Table Grid 7", u"Table Grid 7", u"TableGrid7", kStyleTypeTable},  // 132
    {u"Table Grid 8", u"Table Grid 8", u"TableGrid8", kStyleTypeTable},  // 133
    {u"Table List 1", u"Table List 1", u"TableList1", kStyleTypeTable},  // 134
    {u"Table List 2", u"Table List 2", u"TableList2", kStyleTypeTable},  // 135
    {u"Table List 3", u"Table List 3", u"TableList3", kStyleTypeTable},  // 136
    {u"Table List 4", u"Table List 4", u"TableList4", kStyleTypeTable},  // 137
    {u"Table List 5", u"Table List 5", u"TableList5", kStyleTypeTable},  // 138
    {u"Table List 6", u"Table List 6", u"TableList6", kStyleTypeTable},  // 139
    {u"Table List 7", u"Table List 7", u"TableList7", kStyleTypeTable},  // 140
    {u"Table List 8", u"Table List 8", u"TableList8", kStyleTypeTable},  // 141
    {u"Table 3D effects 1", u"Table 3D effects 1", u"Table3Deffects1", kStyleTypeTable},  // 142
    {u"Table 3D effects 2", u"Table 3D effects 2", u"Table3Deffects2", kStyleTypeTable},  // 143
    {u"Table 3D effects 3", u"Table 3D effects 3", u"Table3Deffects3", kStyleTypeTable},  // 144
    {u"Table Contemporary", u"Table Contemporary", u"TableContemporary", kStyleTypeTable},  // 145
    {u"Table Elegant", u"Table Elegant", u"TableElegant", kStyleTypeTable},  // 146
    {u"Table Professional", u"Table Professional", u"TableProfessional", kStyleTypeTable},  // 147
    {u"Table Subtle 1", u"Table Subtle 1", u"TableSubtle1", kStyleTypeTable},  // 148
    {u"Table Subtle 2", u"Table Subtle 2", u"TableSubtle2", kStyleTypeTable},  // 149
    {u"Table Web 1", u"Table Web 1", u"TableWeb1", kStyleTypeTable},  // 150
    {u"Table Web 2", u"Table Web 2", u"TableWeb2", kStyleTypeTable},  // 151
    {u"Table Web 3", u"Table Web 3", u"TableWeb3", kStyleTypeTable},  // 152
    {u"Balloon Text", u"Balloon Text", u"BalloonText", kStyleTypeParagraph},  // 153
    {u"Table Grid", u"Table Grid", u"TableGrid", kStyleTypeTable},  // 154
    {u"Table Theme", u"Table Theme", u"TableTheme", kStyleTypeTable},  // 155
    {u"Placeholder Text", u"Placeholder Text", u"PlaceholderText", kStyleTypeCharacter},  // 156
    {u"No Spacing", u"No Spacing", u"NoSpacing", kStyleTypeParagraph},  // 157
    {u"Light Shading", u"Light Shading", nullptr, kStyleTypeTable},  // 158
    {u"Light List", u"Light List", nullptr, kStyleTypeTable},  // 159
    {u"Light Grid", u"Light Grid", nullptr, kStyleTypeTable},  // 160
    {u"Medium Shading 1", u"Medium Shading 1 ", nullptr, kStyleTypeTable},  // 161
    {u"Medium Shading 2", u"Medium Shading 2", nullptr, kStyleTypeTable},  // 162
    {u"Medium List 1", u"Medium List 1", nullptr, kStyleTypeTable},  // 163
    {u"Medium List 2", u"Medium List 2 ", nullptr, kStyleTypeTable},  // 164
    {u"Medium Grid 1", u"Medium Grid 1", nullptr, kStyleTypeTable},  // 165
    {u"Medium Grid 2", u"Medium Grid 2", nullptr, kStyleTypeTable},  // 166
    {u"Medium Grid 3", u"Medium Grid 3", nullptr, kStyleTypeTable},  // 167
    {u"Dark List", u"Dark List", nullptr, kStyleTypeTable},  // 168
    {u"Colorful Shading", u"Colorful Shading", nullptr, kStyleTypeTable},  // 169
    {u"Colorful List", u"Colorful List", nullptr, kStyleTypeTable},  // 170
    {u"Colorful Grid", u"Colorful Grid", nullptr, kStyleTypeTable},  // 171
    {u"Light Shading - Accent 1", u"Light Shading Accent 1 ", nullptr, kStyleTypeTable},  // 172
    {u"Light List - Accent 1", u"Light List Accent 1", nullptr, kStyleTypeTable},  // 173
    {u"Light Grid - Accent 1", u"Light Grid Accent 1", nullptr, kStyleTypeTable},  // 174
    {u"Medium Shading 1 - Accent 1", u"Medium Shading 1 Accent 1 ", nullptr, kStyleTypeTable},  // 175
    {u"Medium Shading 2 - Accent 1", u"Medium Shading 2 Accent 1", nullptr, kStyleTypeTable},  // 176
    {u"Medium List 1 - Accent 1", u"Medium List 1 Accent 1", nullptr, kStyleTypeTable},  // 177
    {u"Revision", u"Revision", u"Revision", kStyleTypeParagraph},  // 178
    {u"List Paragraph", u"List Paragraph", u"ListParagraph", kStyleTypeParagraph},  // 179
    {u"Quote", u"Quote", u"Quote", kStyleTypeParagraph},  // 180
    {u"Intense Quote", u"Intense Quote", u"IntenseQuote", kStyleTypeParagraph},  // 181
    {u"Medium List 2 - Accent 1", u"Medium List 2 Accent 1", u"MediumList2-Accent1", kStyleTypeTable},  // 182
    {u"Medium Grid 1 - Accent 1", u"Medium Grid 1 Accent 1", u"MediumGrid1-Accent1", kStyleTypeTable},  // 183
    {u"Medium Grid 2 - Accent 1", u"Medium Grid 2 Accent 1", u"MediumGrid2-Accent1", kStyleTypeTable},  // 184
    {u"Medium Grid 3 - Accent 1", u"Medium Grid 3 Accent 1", u"MediumGrid3-Accent1", kStyleTypeTable},  // 185
    {u"Dark List - Accent 1", u"Dark List Accent 1", u"DarkList-Accent1", kStyleTypeTable},  // 186
    {u"Colorful Shading - Accent 1", u"Colorful Shading Accent 1", u"ColorfulShading-Accent1", kStyleTypeTable},  // 187
    {u"Colorful List - Accent 1", u"Colorful List Accent 1", u"ColorfulList-Accent1", kStyleTypeTable},  // 188
    {u"Colorful Grid - Accent 1", u"Colorful Grid Accent 1", u"ColorfulGrid-Accent1", kStyleTypeTable},  // 189
    {u"Light Shading - Accent 2", u"Light Shading Accent 2", u"LightShading-Accent2", kStyleTypeTable},  // 190
    {u"Light List - Accent 2", u"Light List Accent 2", u"LightList-Accent2", kStyleTypeTable},  // 191
    {u"Light Grid - Accent 2", u"Light Grid Accent 2", u"LightGrid-Accent2", kStyleTypeTable},  // 192
    {u"Medium Shading 1 - Accent 2", u"Medium Shading 1 Accent 2", u"MediumShading1-Accent2", kStyleTypeTable},  // 193
    {u"Medium Shading 2 - Accent 2", u"Medium Shading 2 Accent 2", u"MediumShading2-Accent2", kStyleTypeTable},  // 194
    {u"Medium List 1 - Accent 2", u"Medium List 1 Accent 2", u"MediumList1-Accent2", kStyleTypeTable},  // 195
    {u"Medium List 2 - Accent 2", u"Medium List 2 Accent 2", u"MediumList2-Accent2", kStyleTypeTable},  // 196
    {u"Medium Grid 1 - Accent 2", u"Medium Grid 1 Accent 2", u"MediumGrid1-Accent2", kStyleTypeTable},  // 197
    {u"Medium Grid 2 - Accent 2", u"Medium Grid 2 Accent 2", u"MediumGrid2-Accent2", kStyleTypeTable},  // 198
    {u"Medium Grid 3 - Accent 2", u"Medium Grid 3 Accent 2", u"MediumGrid3-Accent2", kStyleTypeTable},  // 199
    {u"Dark List - Accent 2", u"Dark List Accent 2", u"DarkList-Accent2", kStyleTypeTable},  // 200
    {u"Colorful Shading - Accent 2", u"Colorful Shading Accent 2", u"ColorfulShading-Accent2", kStyleTypeTable},  // 201
    {u"Colorful List - Accent 2", u"Colorful List Accent 2", u"ColorfulList-Accent2", kStyleTypeTable},  // 202
    {u"Colorful Grid - Accent 2", u"Colorful Grid Accent 2", u"ColorfulGrid-Accent2", kStyleTypeTable},  // 203
    {u"Light Shading - Accent 3", u"Light Shading Accent 3", u"LightShading-Accent3", kStyleTypeTable},  // 204
    {u"Light List - Accent 3", u"Light List Accent 3", u"LightList-Accent3", kStyleTypeTable},  // 205
    {u"Light Grid - Accent 3", u"Light Grid Accent 3", u"LightGrid-Accent3", kStyleTypeTable},  // 206
    {u"Medium Shading 1 - Accent 3", u"Medium Shading 1 Accent 3", u"MediumShading1-Accent3", kStyleTypeTable},  // 207
    {u"Medium Shading 2 - Accent 3", u"Medium Shading 2 Accent 3", u"MediumShading2-Accent3", kStyleTypeTable},  // 208
    {u"Medium List 1 - Accent 3", u"Medium List 1 Accent 3", u"MediumList1-Accent3", kStyleTypeTable},  // 209
    {u"Medium List 2 - Accent 3", u"Medium List 2 Accent 3", u"MediumList2-Accent3", kStyleTypeTable},  // 210
    {u"Medium Grid 1 - Accent 3", u"Medium Grid 1 Accent 3", u"MediumGrid1-Accent3", kStyleTypeTable},  // 211
    {u"Medium Grid 2 - Accent 3", u"Medium Grid 2 Accent 3", u"MediumGrid2-Accent3", kStyleTypeTable},  // 212
    {u"Medium Grid 3 - Accent 3", u"Medium Grid 3 Accent 3", u"MediumGrid3-Accent3", kStyleTypeTable},  // 213
    {u"Dark List - Accent 3", u"Dark List Accent 3", u"DarkList-Accent3", kStyleTypeTable},  // 214
    {u"Colorful Shading - Accent 3", u"Colorful Shading Accent 3", u"ColorfulShading-Accent3", kStyleTypeTable},  // 215
    {u"Colorful List - Accent 3", u"Colorful List Accent 3", u"ColorfulList-Accent3", kStyleTypeTable},  // 216
    {u"Colorful Grid - Accent 3", u"Colorful Grid Accent 3", u"ColorfulGrid-Accent3", kStyleTypeTable},  // 217
    {u"Light Shading - Accent 4", u"Light Shading Accent 4", u"LightShading-Accent4", kStyleTypeTable},  // 218
    {u"Light List - Accent 4", u"Light List Accent 4", u"LightList-Accent4", kStyleTypeTable},  // 219
    {u"Light Grid - Accent 4", u"Light Grid Accent 4", u"LightGrid-Accent4", kStyleTypeTable},  // 220
    {u"Medium Shading 1 - Accent 4", u"Medium Shading 1 Accent 4", u"MediumShading1-Accent4", kStyleTypeTable},  // 221
    {u"Medium Shading 2 - Accent 4", u"Medium Shading 2 Accent 4", u"MediumShading2-Accent4", kStyleTypeTable},  // 222
    {u"Medium List 1 - Accent 4", u"Medium List 1 Accent 4", u"MediumList1-Accent4", kStyleTypeTable},  // 223
    {u"Medium List 2 - Accent 4", u"Medium List 2 Accent 4", u"MediumList2-Accent4", kStyleTypeTable},  // 224
    {u"Medium Grid 1 - Accent 4", u"Medium Grid 1 Accent 4", u"MediumGrid1-Accent4", kStyleTypeTable},  // 225
    {u"Medium Grid 2 - Accent 4", u"Medium Grid 2 Accent 4", u"MediumGrid2-Accent4", kStyleTypeTable},  // 226
    {u"Medium Grid 3 - Accent 4", u"Medium Grid 3 Accent 4", u"MediumGrid3-Accent4", kStyleTypeTable},  // 227
    {u"Dark List - Accent 4", u"Dark List Accent 4", u"DarkList-Accent4", kStyleTypeTable},  // 228
    {u"Colorful Shading - Accent 4", u"Colorful Shading Accent 4", u"ColorfulShading-Accent4", kStyleTypeTable},  // 229
    {u"Colorful List - Accent 4", u"Colorful List Accent 4", u"ColorfulList-Accent4", kStyleTypeTable},  // 230
    {u"Colorful Grid - Accent 4", u"Colorful Grid Accent 4", u"ColorfulGrid-Accent4", kStyleTypeTable},  // 231
    {u"Light Shading - Accent 5", u"Light Shading Accent 5", u"LightShading-Accent5", kStyleTypeTable},  // 232
    {u"Light List - Accent 5", u"Light List Accent 5", u"LightList-Accent5", kStyleTypeTable},  // 233
    {u"Light Grid - Accent 5", u"Light Grid Accent 5", u"LightGrid-Accent5", kStyleTypeTable},  // 234
    {u"Medium Shading 1 - Accent 5", u"Medium Shading 1 Accent 5", u"MediumShading1-Accent5", kStyleTypeTable},  // 235
    {u"Medium Shading 2 - Accent 5", u"Medium Shading 2 Accent 5", u"MediumShading2-Accent5", kStyleTypeTable},  // 236
    {u"Medium List 1 - Accent 5", u"Medium List 1 Accent 5", u"MediumList1-Accent5", kStyleTypeTable},  // 237
    {u"Medium List 2 - Accent 5", u"Medium List 2 Accent 5", u"MediumList2-Accent5", kStyleTypeTable},  // 238
    {u"Medium Grid 1 - Accent 5", u"Medium Grid 1 Accent 5", u"MediumGrid1-Accent5", kStyleTypeTable},  // 239
    {u"Medium Grid 2 - Accent 5", u"Medium Grid 2 Accent 5", u"MediumGrid2-Accent5", kStyleTypeTable},  // 240
    {u"Medium Grid 3 - Accent 5", u"Medium Grid 3 Accent 5", u"MediumGrid3-Accent5", kStyleTypeTable},  // 241
    {u"Dark List - Accent 5", u"Dark List Accent 5", u"DarkList-Accent5", kStyleTypeTable},  // 242
    {u"Colorful Shading - Accent 5", u"Colorful Shading Accent 5", u"ColorfulShading-Accent5", kStyleTypeTable},  // 243
    {u"Colorful List - Accent 5", u"Colorful List Accent 5", u"ColorfulList-Accent5", kStyleTypeTable},  // 244
    {u"Colorful Grid - Accent 5", u"Colorful Grid Accent 5", u"ColorfulGrid-Accent5", kStyleTypeTable},  // 245
    {u"Light Shading - Accent 6", u"Light Shading Accent 6", u"LightShading-Accent6", kStyleTypeTable},  // 246
    {u"Light List - Accent 6", u"Light List Accent 6", u"LightList-Accent6", kStyleTypeTable},  // 247
    {u"Light Grid - Accent 6", u"Light Grid Accent 6", u"LightGrid-Accent6", kStyleTypeTable},  // 248
    {u"Medium Shading 1 - Accent 6", u"Medium Shading 1 Accent 6", u"MediumShading1-Accent6", kStyleTypeTable},  // 249
    {u"Medium Shading 2 - Accent 6", u"Medium Shading 2 Accent 6", u"MediumShading2-Accent6", kStyleTypeTable},  // 250
    {u"Medium List 1 - Accent 6", u"Medium List 1 Accent 6", u"MediumList1-Accent6", kStyleTypeTable},  // 251
    {u"Medium List 2 - Accent 6", u"Medium List 2 Accent 6", u"MediumList2-Accent6", kStyleTypeTable},  // 252
    {u"Medium Grid 1 - Accent 6", u"Medium Grid 1 Accent 6", u"MediumGrid1-Accent6", kStyleTypeTable},  // 253
    {u"Medium Grid 2 - Accent 6", u"Medium Grid 2 Accent 6", u"MediumGrid2-Accent6", kStyleTypeTable},  // 254
    {u"Medium Grid 3 - Accent 6", u"Medium Grid 3 Accent 6", u"MediumGrid3-Accent6", kStyleTypeTable},  // 255
    {u"Dark List - Accent 6", u"Dark List Accent 6", u"DarkList-Accent6", kStyleTypeTable},  // 256
    {u"Colorful Shading - Accent 6", u"Colorful Shading Accent 6", u"ColorfulShading-Accent6", kStyleTypeTable},  // 257
    {u"Colorful List - Accent 6", u"Colorful List Accent 6", u"ColorfulList-Accent6", kStyleTypeTable},  // 258
    {u"Colorful Grid - Accent 6", u"Colorful Grid Accent 6", u"ColorfulGrid-Accent6", kStyleTypeTable},  // 259
    {u"Subtle Emphasis", u"Subtle Emphasis", u"SubtleEmphasis", kStyleTypeCharacter},  // 260
    {u"Intense Emphasis", u"Intense Emphasis", u"IntenseEmphasis", kStyleTypeCharacter},  // 261
    {u"Subtle Reference", u"Subtle Reference", u"SubtleReference", kStyleTypeCharacter},  // 262
    {u"Intense Reference", u"Intense Reference", u"IntenseReference", kStyleTypeCharacter},  // 263
    {u"Book Title", u"Book Title", u"BookTitle", kStyleTypeCharacter},  // 264
    {u"Bibliography", u"Bibliography", u"Bibliography", kStyleTypeParagraph},  // 265
    {u"TOC Heading", u"TOC Heading", u"TOCHeading", kStyleTypeParagraph},  // 266
    {u"Plain Table 1", u"Plain Table 1", u"PlainTable1", kStyleTypeTable},  // 267
    {u"Plain Table 2", u"Plain Table 2", nullptr, kStyleTypeTable},  // 268
    {u"Plain Table 3", u"Plain Table 3", nullptr, kStyleTypeTable},  // 269
    {u"Plain Table 4", u"Plain Table 4", nullptr, kStyleTypeTable},  // 270
    {u"Plain Table 5", u"Plain Table 5", nullptr, kStyleTypeTable},  // 271
    {u"Table Grid Light", u"Grid Table Light", u"TableGridLight", kStyleTypeTable},  // 272
    {u"Grid Table 1 Light", u"Grid Table 1 Light", u"GridTable1Light", kStyleTypeTable},  // 273
    {u"Grid Table 2", u"Grid Table 2", nullptr, kStyleTypeTable},  // 274
    {u"Grid Table 3", u"Grid Table 3", nullptr, kStyleTypeTable},  // 275
    {u"Grid Table 4", u"Grid Table 4", nullptr, kStyleTypeTable},  // 276
    {u"Grid Table 5 Dark", u"Grid Table 5 Dark", nullptr, kStyleTypeTable},  // 277
    {u"Grid Table 6 Colorful", u"Grid Table 6 Colorful", nullptr, kStyleTypeTable},  // 278
    {u"Grid Table 7 Colorful", u"Grid Table 7 Colorful", nullptr, kStyleTypeTable},  // 279
    {u"Grid Table 1 Light - Accent 1", u"Grid Table 1 Light Accent 1", nullptr, kStyleTypeTable},  // 280
    {u"Grid Table 2 - Accent 1", u"Grid Table 2 Accent 1", nullptr, kStyleTypeTable},  // 281
    {u"Grid Table 3 - Accent 1", u"Grid Table 3 Accent 1", nullptr, kStyleTypeTable},  // 282
    {u"Grid Table 4 - Accent 1", u"Grid Table 4 Accent 1", nullptr, kStyleTypeTable},  // 283
    {u"Grid Table 5 Dark - Accent 1", u"Grid Table 5 Dark Accent 1", nullptr, kStyleTypeTable},  // 284
    {u"Grid Table 6 Colorful - Accent 1", u"Grid Table 6 Colorful Accent 1", nullptr, kStyleTypeTable},  // 285
    {u"Grid Table 7 Colorful - Accent 1", u"Grid Table 7 Colorful Accent 1", nullptr, kStyleTypeTable},  // 286
    {u"Grid Table 1 Light - Accent 2", u"Grid Table 1 Light Accent 2", nullptr, kStyleTypeTable},  // 287
    {u"Grid Table 2 - Accent 2", u"Grid Table 2 Accent 2", nullptr, kStyleTypeTable},  // 288
    {u"Grid Table 3 - Accent 2", u"Grid Table 3 Accent 2", nullptr, kStyleTypeTable},  // 289
    {u"Grid Table 4 - Accent 2", u"Grid Table 4 Accent 2", nullptr, kStyleTypeTable},  // 290
    {u"Grid Table 5 Dark - Accent 2", u"Grid Table 5 Dark Accent 2", nullptr, kStyleTypeTable},  // 291
    {u"Grid Table 6 Colorful - Accent 2", u"Grid Table 6 Colorful Accent 2", nullptr, kStyleTypeTable},  // 292
    {u"Grid Table 7 Colorful - Accent 2", u"Grid Table 7 Colorful Accent 2", nullptr, kStyleTypeTable},  // 293
    {u"Grid Table 1 Light - Accent 3", u"Grid Table 1 Light Accent 3", nullptr, kStyleTypeTable},  // 294
    {u"Grid Table 2 - Accent 3", u"Grid Table 2 Accent 3", nullptr, kStyleTypeTable},  // 295
    {u"Grid Table 3 - Accent 3", u"Grid Table 3 Accent 3", nullptr, kStyleTypeTable},  // 296
    {u"Grid Table 4 - Accent 3", u"Grid Table 4 Accent 3", nullptr, kStyleTypeTable},  // 297
    {u"Grid Table 5 Dark - Accent 3", u"Grid Table 5 Dark Accent 3", nullptr, kStyleTypeTable},  // 298
    {u"Grid Table 6 Colorful - Accent 3", u"Grid Table 6 Colorful Accent 3", nullptr, kStyleTypeTable},  // 299
    {u"Grid Table 7 Colorful - Accent 3", u"Grid Table 7 Colorful Accent 3", nullptr, kStyleTypeTable},  // 300
    {u"Grid Table 1 Light - Accent 4", u"Grid Table 1 Light Accent 4", nullptr, kStyleTypeTable},  // 301
    {u"Grid Table 2 - Accent 4", u"Grid Table 2 Accent 4", nullptr, kStyleTypeTable},  // 302
    {u"Grid Table 3 - Accent 4", u"Grid Table 3 Accent 4", nullptr, kStyleTypeTable},  // 303
    {u"Grid Table 4 - Accent 4", u"Grid Table 4 Accent 4", nullptr, kStyleTypeTable},  // 304
    {u"Grid Table 5 Dark - Accent 4", u"Grid Table 5 Dark Accent 4", nullptr, kStyleTypeTable},  // 305
    {u"Grid Table 6 Colorful - Accent 4", u"Grid Table 6 Colorful Accent 4", nullptr, kStyleTypeTable},  // 306
    {u"Grid Table 7 Colorful - Accent 4", u"Grid Table 7 Colorful Accent 4", nullptr, kStyleTypeTable},  // 307
    {u"Grid Table 1 Light - Accent 5", u"Grid Table 1 Light Accent 5", nullptr, kStyleTypeTable},  // 308
    {u"Grid Table 2 - Accent 5", u"Grid Table 2 Accent 5", nullptr, kStyleTypeTable},  // 309
    {u"Grid Table 3 - Accent 5", u"Grid Table 3 Accent 5", nullptr, kStyleTypeTable},  // 310
    {u"Grid Table 4 - Accent 5", u"Grid Table 4 Accent 5", nullptr, kStyleTypeTable},  // 311
    {u"Grid Table 5 Dark - Accent 5", u"Grid Table 5 Dark Accent 5", nullptr, kStyleTypeTable},  // 312
    {u"Grid Table 6 Colorful - Accent 5", u"Grid Table 6 Colorful Accent 5", nullptr, kStyleTypeTable},  // 313
    {u"Grid Table 7 Colorful - Accent 5", u"Grid Table 7 Colorful Accent 5", nullptr, kStyleTypeTable},  // 314
    {u"Grid Table 1 Light - Accent 6", u"Grid Table 1 Light Accent 6", nullptr, kStyleTypeTable},  // 315
    {u"Grid Table 2 - Accent 6", u"Grid Table 2 Accent 6", nullptr, kStyleTypeTable},  // 316
    {u"Grid Table 3 - Accent 6", u"Grid Table 3 Accent 6", nullptr, kStyleTypeTable},  // 317
    {u"Grid Table 4 - Accent 6", u"Grid Table 4 Accent 6", nullptr, kStyleTypeTable},  // 318
    {u"Grid Table 5 Dark - Accent 6", u"Grid Table 5 Dark Accent 6", nullptr, kStyleTypeTable},  // 319
    {u"Grid Table 6 Colorful - Accent 6", u"Grid Table 6 Colorful Accent 6", nullptr, kStyleTypeTable},  // 320
    {u"Grid Table 7 Colorful - Accent 6", u"Grid Table 7 Colorful Accent 6", nullptr, kStyleTypeTable},  // 321
    {u"List Table 1 Light", u"List Table 1 Light", nullptr, kStyleTypeTable},  // 322
    {u"List Table 2", u"List Table 2", nullptr, kStyleTypeTable},  // 323
    {u"List Table 3", u"List Table 3", nullptr, kStyleTypeTable},  // 324
    {u"List Table 4", u"List Table 4", nullptr, kStyleTypeTable},  // 325
    {u"List Table 5 Dark", u"List Table 5 Dark", nullptr, kStyleTypeTable},  // 326
    {u"List Table 6 Colorful", u"List Table 6 Colorful", nullptr, kStyleTypeTable},  // 327
    {u"List Table 7 Colorful", u"List Table 7 Colorful", nullptr, kStyleTypeTable},  // 328
    {u"List Table 1 Light - Accent 1", u"List Table 1 Light Accent 1", nullptr, kStyleTypeTable},  // 329
    {u"List Table 2 - Accent 1", u"List Table 2 Accent 1", nullptr, kStyleTypeTable},  // 330
    {u"List Table 3 - Accent 1", u"List Table 3 Accent 1", nullptr, kStyleTypeTable},  // 331
    {u"List Table 4 - Accent 1", u"List Table 4 Accent 1", nullptr, kStyleTypeTable},  // 332
    {u"List Table 5 Dark - Accent 1", u"List Table 5 Dark Accent 1", nullptr, kStyleTypeTable},  // 333
    {u"List Table 6 Colorful - Accent 1", u"List Table 6 Colorful Accent 1", nullptr, kStyleTypeTable},  // 334
    {u"List Table 7 Colorful - Accent 1", u"List Table 7 Colorful Accent 1", nullptr, kStyleTypeTable},  // 335
    {u"List Table 1 Light - Accent 2", u"List Table 1 Light Accent 2", nullptr, kStyleTypeTable},  // 336
    {u"List Table 2 - Accent 2", u"List Table 2 Accent 2", nullptr, kStyleTypeTable},  // 337
    {u"List Table 3 - Accent 2", u"List Table 3 Accent 2", nullptr, kStyleTypeTable},  // 338
    {u"List Table 4 - Accent 2", u"List Table 4 Accent 2", nullptr, kStyleTypeTable},  // 339
    {u"List Table 5 Dark - Accent 2", u"List Table 5 Dark Accent 2", nullptr, kStyleTypeTable},  // 340
    {u"List Table 6 Colorful - Accent 2", u"List Table 6 Colorful Accent 2", nullptr, kStyleTypeTable},  // 341
    {u"List Table 7 Colorful - Accent 2", u"List Table 7 Colorful Accent 2", nullptr, kStyleTypeTable},  // 342
    {u"List Table 1 Light - Accent 3", u"List Table 1 Light Accent 3", nullptr, kStyleTypeTable},  // 343
    {u"List Table 2 - Accent 3", u"List Table 2 Accent 3", nullptr, kStyleTypeTable},  // 344
    {u"List Table 3 - Accent 3", u"List Table 3 Accent 3", nullptr, kStyleTypeTable},  // 345
    {u"List Table 4 - Accent 3", u"List Table 4 Accent 3", nullptr, kStyleTypeTable},  // 346
    {u"List Table 5 Dark - Accent 3", u"List Table 5 Dark Accent 3", nullptr, kStyleTypeTable},  // 347
    {u"List Table 6 Colorful - Accent 3", u"List Table 6 Colorful Accent 3", nullptr, kStyleTypeTable},  // 348
    {u"List Table 7 Colorful - Accent 3", u"List Table 7 Colorful Accent 3", nullptr, kStyleTypeTable},  // 349
    {u"List Table 1 Light - Accent 4", u"List Table 1 Light Accent 4", nullptr, kStyleTypeTable},  // 350
    {u"List Table 2 - Accent 4", u"List Table 2 Accent 4", nullptr, kStyleTypeTable},  // 351
    {u"List Table 3 - Accent 4", u"List Table 3 Accent 4", nullptr, kStyleTypeTable},  // 352
    {u"List Table 4 - Accent 4", u"List Table 4 Accent 4", nullptr, kStyleTypeTable},  // 353
    {u"List Table 5 Dark - Accent 4", u"List Table 5 Dark Accent 4", nullptr, kStyleTypeTable},  // 354
    {u"List Table 6 Colorful - Accent 4", u"List Table 6 Colorful Accent 4", nullptr, kStyleTypeTable},  // 355
    {u"List Table 7 Colorful - Accent 4", u"List Table 7 Colorful Accent 4", nullptr, kStyleTypeTable},  // 356
    {u"List Table 1 Light - Accent 5", u"List Table 1 Light Accent 5", nullptr, kStyleTypeTable},  // 357
    {u"List Table 2 - Accent 5", u"List Table 2 Accent 5", nullptr, kStyleTypeTable},  // 358
    {u"List Table 3 - Accent 5", u"List Table 3 Accent 5", nullptr, kStyleTypeTable},  // 359
    {u"List Table 4 - Accent 5", u"List Table 4 Accent 5", nullptr, kStyleTypeTable},  // 360
    {u"List Table 5 Dark - Accent 5", u"List Table 5 Dark Accent 5", nullptr, kStyleTypeTable},  // 361
    {u"List Table 6 Colorful - Accent 5", u"List Table 6 Colorful Accent 5", nullptr, kStyleTypeTable},  // 362
    {u"List Table 7 Colorful - Accent 5", u"List Table 7 Colorful Accent 5", nullptr, kStyleTypeTable},  // 363
    {u"List Table 1 Light - Accent 6", u"List Table 1 Light Accent 6", nullptr, kStyleTypeTable},  // 364
    {u"List Table 2 - Accent 6", u"List Table 2 Accent 6", nullptr, kStyleTypeTable},  // 365
    {u"List Table 3 - Accent 6", u"List Table 3 Accent 6", nullptr, kStyleTypeTable},  // 366
    {u"List Table 4 - Accent 6", u"List Table 4 Accent 6", nullptr, kStyleTypeTable},  // 367
    {u"List Table 5 Dark - Accent 6", u"List Table 5 Dark Accent 6", nullptr, kStyleTypeTable},  // 368
    {u"List Table 6 Colorful - Accent 6", u"List Table 6 Colorful Accent 6", nullptr, kStyleTypeTable},  // 369
    {u"List Table 7 Colorful - Accent 6", u"List Table 7 Colorful Accent 6", nullptr, kStyleTypeTable},  // 370
    {u"Mention", u"Mention", u"Mention", kStyleTypeCharacter},  // 371
    {u"Smart Hyperlink", u"Smart Hyperlink", u"SmartHyperlink", kStyleTypeCharacter},  // 372
    {u"Hashtag", u"Hashtag", u"Hashtag", kStyleTypeCharacter},  // 373
    {u"Unresolved Mention", u"Unresolved Mention", u"UnresolvedMention", kStyleTypeCharacter},  // 374
    {u"SmartLink", u"Smart Link", u"SmartLink", kStyleTypeCharacter},  // 375
};

// Sorted ascending by UTF-16 code units.
inline constexpr NamePair BuiltinStylesByName[kBuiltinStyleCount] = {
    {u"Balloon Text", 153}, {u"Bibliography", 265}, {u"Block Text", 84}, {u"Body Text", 66},
    {u"Body Text 2", 80}, {u"Body Text 3", 81}, {u"Body Text First Indent", 77},
    {u"Body Text First Indent 2", 78}, {u"Body Text Indent", 67}, {u"Body Text Indent 2", 82},
    {u"Body Text Indent 3", 83}, {u"Book Title", 264}, {u"Closing", 63}, {u"Colorful Grid", 171},
    {u"Colorful Grid Accent 1", 189}, {u"Colorful Grid Accent 2", 203},
    {u"Colorful Grid Accent 3", 217}, {u"Colorful Grid Accent 4", 231},
    {u"Colorful Grid Accent 5", 245}, {u"Colorful Grid Accent 6", 259}, {u"Colorful List", 170},
    {u"Colorful List Accent 1", 188}, {u"Colorful List Accent 2", 202},
    {u"Colorful List Accent 3", 216}, {u"Colorful List Accent 4", 230},
    {u"Colorful List Accent 5", 244}, {u"Colorful List Accent 6", 258}, {u"Colorful Shading", 169},
    {u"Colorful Shading Accent 1", 187}, {u"Colorful Shading Accent 2", 201},
    {u"Colorful Shading Accent 3", 215}, {u"Colorful Shading Accent 4", 229},
    {u"Colorful Shading Accent 5", 243}, {u"Colorful Shading Accent 6", 257}, {u"Dark List", 168},
    {u"Dark List Accent 1", 186}, {u"Dark List Accent 2", 200}, {u"Dark List Accent 3", 214},
    {u"Dark List Accent 4", 228}, {u"Dark List Accent 5", 242}, {u"Dark List Accent 6", 256},
    {u"Date", 76}, {u"Default Paragraph Font", 65}, {u"Document Map", 89},
    {u"E-mail Signature", 91}, {u"Emphasis", 88}, {u"FollowedHyperlink", 86},
    {u"Grid Table 1 Light", 273}, {u"Grid Table 1 Light Accent 1", 280},
    {u"Grid Table 1 Light Accent 2", 287}, {u"Grid Table 1 Light Accent 3", 294},
    {u"Grid Table 1 Light Accent 4", 301}, {u"Grid Table 1 Light Accent 5", 308},
    {u"Grid Table 1 Light Accent 6", 315}, {u"Grid Table 2", 274}, {u"Grid Table 2 Accent 1", 281},
    {u"Grid Table 2 Accent 2", 288}, {u"Grid Table 2 Accent 3", 295},
    {u"Grid Table 2 Accent 4", 302}, {u"Grid Table 2 Accent 5", 309},
    {u"Grid Table 2 Accent 6", 316}, {u"Grid Table 3", 275}, {u"Grid Table 3 Accent 1", 282},
    {u"Grid Table 3 Accent 2", 289}, {u"Grid Table 3 Accent 3", 296},
    {u"Grid Table 3 Accent 4", 303}, {u"Grid Table 3 Accent 5", 310},
    {u"Grid Table 3 Accent 6", 317}, {u"Grid Table 4", 276}, {u"Grid Table 4 Accent 1", 283},
    {u"Grid Table 4 Accent 2", 290}, {u"Grid Table 4 Accent 3", 297},
    {u"Grid Table 4 Accent 4", 304}, {u"Grid Table 4 Accent 5", 311},
    {u"Grid Table 4 Accent 6", 318}, {u"Grid Table 5 Dark", 277},
    {u"Grid Table 5 Dark Accent 1", 284}, {u"Grid Table 5 Dark Accent 2", 291},
    {u"Grid Table 5 Dark Accent 3", 298}, {u"Grid Table 5 Dark Accent 4", 305},
    {u"Grid Table 5 Dark Accent 5", 312}, {u"Grid Table 5 Dark Accent 6", 319},
    {u"Grid Table 6 Colorful", 278}, {u"Grid Table 6 Colorful Accent 1", 285},
    {u"Grid Table 6 Colorful Accent 2", 292}, {u"Grid Table 6 Colorful Accent 3", 299},
    {u"Grid Table 6 Colorful Accent 4", 306}, {u"Grid Table 6 Colorful Accent 5", 313},
    {u"Grid Table 6 Colorful Accent 6", 320}, {u"Grid Table 7 Colorful", 279},
    {u"Grid Table 7 Colorful Accent 1", 286}, {u"Grid Table 7 Colorful Accent 2", 293},
    {u"Grid Table 7 Colorful Accent 3", 300}, {u"Grid Table 7 Colorful Accent 4", 307},
    {u"Grid Table 7 Colorful Accent 5", 314}, {u"Grid Table 7 Colorful Accent 6", 321},
    {u"Grid Table Light", 272}, {u"HTML Acronym", 95}, {u"HTML Address", 96},
    {u"HTML Bottom of Form", 93}, {u"HTML Cite", 97}, {u"HTML Code", 98}, {u"HTML Definition", 99},
    {u"HTML Keyboard", 100}, {u"HTML Preformatted", 101}, {u"HTML Sample", 102},
    {u"HTML Top of Form", 92}, {u"HTML Typewriter", 103}, {u"HTML Variable", 104},
    {u"Hashtag", 373}, {u"Hyperlink", 85}, {u"Intense Emphasis", 261}, {u"Intense Quote", 181},
    {u"Intense Reference", 263}, {u"Light Grid", 160}, {u"Light Grid Accent 1", 174},
    {u"Light Grid Accent 2", 192}, {u"Light Grid Accent 3", 206}, {u"Light Grid Accent 4", 220},
    {u"Light Grid Accent 5", 234}, {u"Light Grid Accent 6", 248}, {u"Light List", 159},
    {u"Light List Accent 1", 173}, {u"Light List Accent 2", 191}, {u"Light List Accent 3", 205},
    {u"Light List Accent 4", 219}, {u"Light List Accent 5", 233}, {u"Light List Accent 6", 247},
    {u"Light Shading", 158}, {u"Light Shading Accent 1 ", 172}, {u"Light Shading Accent 2", 190},
    {u"Light Shading Accent 3", 204}, {u"Light Shading Accent 4", 218},
    {u"Light Shading Accent 5", 232}, {u"Light Shading Accent 6", 246}, {u"List", 47},
    {u"List 2", 50}, {u"List 3", 51}, {u"List 4", 52}, {u"List 5", 53}, {u"List Bullet", 48},
    {u"List Bullet 2", 54}, {u"List Bullet 3", 55}, {u"List Bullet 4", 56}, {u"List Bullet 5", 57},
    {u"List Continue", 68}, {u"List Continue 2", 69}, {u"List Continue 3", 70},
    {u"List Continue 4", 71}, {u"List Continue 5", 72}, {u"List Number", 49},
    {u"List Number 2", 58}, {u"List Number 3", 59}, {u"List Number 4", 60}, {u"List Number 5", 61},
    {u"List Paragraph", 179}, {u"List Table 1 Light", 322}, {u"List Table 1 Light Accent 1", 329},
    {u"List Table 1 Light Accent 2", 336}, {u"List Table 1 Light Accent 3", 343},
    {u"List Table 1 Light Accent 4", 350}, {u"List Table 1 Light Accent 5", 357},
    {u"List Table 1 Light Accent 6", 364}, {u"List Table 2", 323}, {u"List Table 2 Accent 1", 330},
    {u"List Table 2 Accent 2", 337}, {u"List Table 2 Accent 3", 344},
    {u"List Table 2 Accent 4", 351}, {u"List Table 2 Accent 5", 358},
    {u"List Table 2 Accent 6", 365}, {u"List Table 3", 324}, {u"List Table 3 Accent 1", 331},
    {u"List Table 3 Accent 2", 338}, {u"List Table 3 Accent 3", 345},
    {u"List Table 3 Accent 4", 352}, {u"List Table 3 Accent 5", 359},
    {u"List Table 3 Accent 6", 366}, {u"List Table 4", 325}, {u"List Table 4 Accent 1", 332},
    {u"List Table 4 Accent 2", 339}, {u"List Table 4 Accent 3", 346},
    {u"List Table 4 Accent 4", 353}, {u"List Table 4 Accent 5", 360},
    {u"List Table 4 Accent 6", 367}, {u"List Table 5 Dark", 326},
    {u"List Table 5 Dark Accent 1", 333}, {u"List Table 5 Dark Accent 2", 340},
    {u"List Table 5 Dark Accent 3", 347}, {u"List Table 5 Dark Accent 4", 354},
    {u"List Table 5 Dark Accent 5", 361}, {u"List Table 5 Dark Accent 6", 368},
    {u"List Table 6 Colorful", 327}, {u"List Table 6 Colorful Accent 1", 334},
    {u"List Table 6 Colorful Accent 2", 341}, {u"List Table 6 Colorful Accent 3", 348},
    {u"List Table 6 Colorful Accent 4", 355}, {u"List Table 6 Colorful Accent 5", 362},
    {u"List Table 6 Colorful Accent 6", 369}, {u"List Table 7 Colorful", 328},
    {u"List Table 7 Colorful Accent 1", 335}, {u"List Table 7 Colorful Accent 2", 342},
    {u"List Table 7 Colorful Accent 3", 349}, {u"List Table 7 Colorful Accent 4", 356},
    {u"List Table 7 Colorful Accent 5", 363}, {u"List Table 7 Colorful Accent 6", 370},
    {u"Medium Grid 1", 165}, {u"Medium Grid 1 Accent 1", 183}, {u"Medium Grid 1 Accent 2", 197},
    {u"Medium Grid 1 Accent 3", 211}, {u"Medium Grid 1 Accent 4", 225},
    {u"Medium Grid 1 Accent 5", 239}, {u"Medium Grid 1 Accent 6", 253}, {u"Medium Grid 2", 166},
    {u"Medium Grid 2 Accent 1", 184}, {u"Medium Grid 2 Accent 2", 198},
    {u"Medium Grid 2 Accent 3", 212}, {u"Medium Grid 2 Accent 4", 226},
    {u"Medium Grid 2 Accent 5", 240}, {u"Medium Grid 2 Accent 6", 254}, {u"Medium Grid 3", 167},
    {u"Medium Grid 3 Accent 1", 185}, {u"Medium Grid 3 Accent 2", 199},
    {u"Medium Grid 3 Accent 3", 213}, {u"Medium Grid 3 Accent 4", 227},
    {u"Medium Grid 3 Accent 5", 241}, {u"Medium Grid 3 Accent 6", 255}, {u"Medium List 1", 163},
    {u"Medium List 1 Accent 1", 177}, {u"Medium List 1 Accent 2", 195},
    {u"Medium List 1 Accent 3", 209}, {u"Medium List 1 Accent 4", 223},
    {u"Medium List 1 Accent 5", 237}, {u"Medium List 1 Accent 6", 251}, {u"Medium List 2 ", 164},
    {u"Medium List 2 Accent 1", 182}, {u"Medium List 2 Accent 2", 196},
    {u"Medium List 2 Accent 3", 210}, {u"Medium List 2 Accent 4", 224},
    {u"Medium List 2 Accent 5", 238}, {u"Medium List 2 Accent 6", 252}, {u"Medium Shading 1 ", 161},
    {u"Medium Shading 1 Accent 1 ", 175}, {u"Medium Shading 1 Accent 2", 193},
    {u"Medium Shading 1 Accent 3", 207}, {u"Medium Shading 1 Accent 4", 221},
    {u"Medium Shading 1 Accent 5", 235}, {u"Medium Shading 1 Accent 6", 249},
    {u"Medium Shading 2", 162}, {u"Medium Shading 2 Accent 1", 176},
    {u"Medium Shading 2 Accent 2", 194}, {u"Medium Shading 2 Accent 3", 208},
    {u"Medium Shading 2 Accent 4", 222}, {u"Medium Shading 2 Accent 5", 236},
    {u"Medium Shading 2 Accent 6", 250}, {u"Mention", 371}, {u"Message Header", 73},
    {u"No List ", 107}, {u"No Spacing", 157}, {u"Normal", 0}, {u"Normal (Web)", 94},
    {u"Normal Indent", 28}, {u"Normal Table", 105}, {u"Note Heading", 79}, {u"Outline List 1", 108},
    {u"Outline List 2", 109}, {u"Outline List 3", 110}, {u"Placeholder Text", 156},
    {u"Plain Table 1", 267}, {u"Plain Table 2", 268}, {u"Plain Table 3", 269},
    {u"Plain Table 4", 270}, {u"Plain Table 5", 271}, {u"Plain Text", 90}, {u"Quote", 180},
    {u"Revision", 178}, {u"Salutation", 75}, {u"Signature", 64}, {u"Smart Hyperlink", 372},
    {u"Smart Link", 375}, {u"Strong", 87}, {u"Subtitle", 74}, {u"Subtle Emphasis", 260},
    {u"Subtle Reference", 262}, {u"TOC Heading", 266}, {u"Table 3D effects 1", 142},
    {u"Table 3D effects 2", 143}, {u"Table 3D effects 3", 144}, {u"Table Classic 1", 114},
    {u"Table Classic 2", 115}, {u"Table Classic 3", 116}, {u"Table Classic 4", 117},
    {u"Table Colorful 1", 118}, {u"Table Colorful 2", 119}, {u"Table Colorful 3", 120},
    {u"Table Columns 1", 121}, {u"Table Columns 2", 122}, {u"Table Columns 3", 123},
    {u"Table Columns 4", 124}, {u"Table Columns 5", 125}, {u"Table Contemporary", 145},
    {u"Table Elegant", 146}, {u"Table Grid", 154}, {u"Table Grid 1", 126}, {u"Table Grid 2", 127},
    {u"Table Grid 3", 128}, {u"Table Grid 4", 129}, {u"Table Grid 5", 130}, {u"Table Grid 6", 131},
    {u"Table Grid 7", 132}, {u"Table Grid 8", 133}, {u"Table List 1", 134}, {u"Table List 2", 135},
    {u"Table List 3", 136}, {u"Table List 4", 137}, {u"Table List 5", 138}, {u"Table List 6", 139},
    {u"Table List 7", 140}, {u"Table List 8", 141}, {u"Table Professional", 147},
    {u"Table Simple 1", 111}, {u"Table Simple 2", 112}, {u"Table Simple 3", 113},
    {u"Table Subtle 1", 148}, {u"Table Subtle 2", 149}, {u"Table Theme", 155},
    {u"Table Web 1", 150}, {u"Table Web 2", 151}, {u"Table Web 3", 152}, {u"Title", 62},
    {u"Unresolved Mention", 374}, {u"annotation reference", 39}, {u"annotation subject", 106},
    {u"annotation text", 30}, {u"caption", 34}, {u"endnote reference", 42}, {u"endnote text", 43},
    {u"envelope address", 36}, {u"envelope return", 37}, {u"footer", 32},
    {u"footnote reference", 38}, {u"footnote text", 29}, {u"header", 31}, {u"heading 1", 1},
    {u"heading 2", 2}, {u"heading 3", 3}, {u"heading 4", 4}, {u"heading 5", 5}, {u"heading 6", 6},
    {u"heading 7", 7}, {u"heading 8", 8}, {u"heading 9", 9}, {u"index 1", 10}, {u"index 2", 11},
    {u"index 3", 12}, {u"index 4", 13}, {u"index 5", 14}, {u"index 6", 15}, {u"index 7", 16},
    {u"index 8", 17}, {u"index 9", 18}, {u"index heading", 33}, {u"line number", 40},
    {u"macro", 45}, {u"page number", 41}, {u"table of authorities", 44}, {u"table of figures", 35},
    {u"toa heading", 46}, {u"toc 1", 19}, {u"toc 2", 20}, {u"toc 3", 21}, {u"toc 4", 22},
    {u"toc 5", 23}, {u"toc 6", 24}, {u"toc 7", 25}, {u"toc 8", 26}, {u"toc 9", 27},
};

// Sorted ascending by UTF-16 code units.
inline constexpr NamePair BuiltinStylesById[kBuiltinStyleIdCount] = {
    {u"111111", 109}, {u"1ai", 108}, {u"ArticleSection", 110}, {u"BalloonText", 153},
    {u"Bibliography", 265}, {u"BlockText", 84}, {u"BodyText", 66}, {u"BodyText2", 80},
    {u"BodyText3", 81}, {u"BodyTextFirstIndent", 77}, {u"BodyTextFirstIndent2", 78},
    {u"BodyTextIndent", 67}, {u"BodyTextIndent2", 82}, {u"BodyTextIndent3", 83},
    {u"BookTitle", 264}, {u"Caption", 34}, {u"Closing", 63}, {u"ColorfulGrid-Accent1", 189},
    {u"ColorfulGrid-Accent2", 203}, {u"ColorfulGrid-Accent3", 217}, {u"ColorfulGrid-Accent4", 231},
    {u"ColorfulGrid-Accent5", 245}, {u"ColorfulGrid-Accent6", 259}, {u"ColorfulList-Accent1", 188},
    {u"ColorfulList-Accent2", 202}, {u"ColorfulList-Accent3", 216}, {u"ColorfulList-Accent4", 230},
    {u"ColorfulList-Accent5", 244}, {u"ColorfulList-Accent6", 258},
    {u"ColorfulShading-Accent1", 187}, {u"ColorfulShading-Accent2", 201},
    {u"ColorfulShading-Accent3", 215}, {u"ColorfulShading-Accent4", 229},
    {u"ColorfulShading-Accent5", 243}, {u"ColorfulShading-Accent6", 257}, {u"CommentReference", 39},
    {u"CommentSubject", 106}, {u"CommentText", 30}, {u"DarkList-Accent1", 186},
    {u"DarkList-Accent2", 200}, {u"DarkList-Accent3", 214}, {u"DarkList-Accent4", 228},
    {u"DarkList-Accent5", 242}, {u"DarkList-Accent6", 256}, {u"Date", 76},
    {u"DefaultParagraphFont", 65}, {u"DocumentMap", 89}, {u"E-mailSignature", 91},
    {u"Emphasis", 88}, {u"EndnoteReference", 42}, {u"EndnoteText", 43}, {u"EnvelopeAddress", 36},
    {u"EnvelopeReturn", 37}, {u"FollowedHyperlink", 86}, {u"Footer", 32},
    {u"FootnoteReference", 38}, {u"FootnoteText", 29}, {u"GridTable1Light", 273},
    {u"HTMLAcronym", 95}, {u"HTMLAddress", 96}, {u"HTMLCite", 97}, {u"HTMLCode", 98},
    {u"HTMLDefinition", 99}, {u"HTMLKeyboard", 100}, {u"HTMLPreformatted", 101},
    {u"HTMLSample", 102}, {u"HTMLTypewriter", 103}, {u"HTMLVariable", 104}, {u"Hashtag", 373},
    {u"Header", 31}, {u"Heading1", 1}, {u"Heading2", 2}, {u"Heading3", 3}, {u"Heading4", 4},
    {u"Heading5", 5}, {u"Heading6", 6}, {u"Heading7", 7}, {u"Heading8", 8}, {u"Heading9", 9},
    {u"Hyperlink", 85}, {u"Index1", 10}, {u"Index2", 11}, {u"Index3", 12}, {u"Index4", 13},
    {u"Index5", 14}, {u"Index6", 15}, {u"Index7", 16}, {u"Index8", 17}, {u"Index9", 18},
    {u"IndexHeading", 33}, {u"IntenseEmphasis", 261}, {u"IntenseQuote", 181},
    {u"IntenseReference", 263}, {u"LightGrid-Accent2", 192}, {u"LightGrid-Accent3", 206},
    {u"LightGrid-Accent4", 220}, {u"LightGrid-Accent5", 234}, {u"LightGrid-Accent6", 248},
    {u"LightList-Accent2", 191}, {u"LightList-Accent3", 205}, {u"LightList-Accent4", 219},
    {u"LightList-Accent5", 233}, {u"LightList-Accent6", 247}, {u"LightShading-Accent2", 190},
    {u"LightShading-Accent3", 204}, {u"LightShading-Accent4", 218}, {u"LightShading-Accent5", 232},
    {u"LightShading-Accent6", 246}, {u"LineNumber", 40}, {u"List", 47}, {u"List2", 50},
    {u"List3", 51}, {u"List4", 52}, {u"List5", 53}, {u"ListBullet", 48}, {u"ListBullet2", 54},
    {u"ListBullet3", 55}, {u"ListBullet4", 56}, {u"ListBullet5", 57}, {u"ListContinue", 68},
    {u"ListContinue2", 69}, {u"ListContinue3", 70}, {u"ListContinue4", 71}, {u"ListContinue5", 72},
    {u"ListNumber", 49}, {u"ListNumber2", 58}, {u"ListNumber3", 59}, {u"ListNumber4", 60},
    {u"ListNumber5", 61}, {u"ListParagraph", 179}, {u"MacroText", 45},
    {u"MediumGrid1-Accent1", 183}, {u"MediumGrid1-Accent2", 197}, {u"MediumGrid1-Accent3", 211},
    {u"MediumGrid1-Accent4", 225}, {u"MediumGrid1-Accent5", 239}, {u"MediumGrid1-Accent6", 253},
    {u"MediumGrid2-Accent1", 184}, {u"MediumGrid2-Accent2", 198}, {u"MediumGrid2-Accent3", 212},
    {u"MediumGrid2-Accent4", 226}, {u"MediumGrid2-Accent5", 240}, {u"MediumGrid2-Accent6", 254},
    {u"MediumGrid3-Accent1", 185}, {u"MediumGrid3-Accent2", 199}, {u"MediumGrid3-Accent3", 213},
    {u"MediumGrid3-Accent4", 227}, {u"MediumGrid3-Accent5", 241}, {u"MediumGrid3-Accent6", 255},
    {u"MediumList1-Accent2", 195}, {u"MediumList1-Accent3", 209}, {u"MediumList1-Accent4", 223},
    {u"MediumList1-Accent5", 237}, {u"MediumList1-Accent6", 251}, {u"MediumList2-Accent1", 182},
    {u"MediumList2-Accent2", 196}, {u"MediumList2-Accent3", 210}, {u"MediumList2-Accent4", 224},
    {u"MediumList2-Accent5", 238}, {u"MediumList2-Accent6", 252}, {u"MediumShading1-Accent2", 193},
    {u"MediumShading1-Accent3", 207}, {u"MediumShading1-Accent4", 221},
    {u"MediumShading1-Accent5", 235}, {u"MediumShading1-Accent6", 249},
    {u"MediumShading2-Accent2", 194}, {u"MediumShading2-Accent3", 208},
    {u"MediumShading2-Accent4", 222}, {u"MediumShading2-Accent5", 236},
    {u"MediumShading2-Accent6", 250}, {u"Mention", 371}, {u"MessageHeader", 73}, {u"NoList", 107},
    {u"NoSpacing", 157}, {u"Normal", 0}, {u"NormalIndent", 28}, {u"NormalWeb", 94},
    {u"NoteHeading", 79}, {u"PageNumber", 41}, {u"PlaceholderText", 156}, {u"PlainTable1", 267},
    {u"PlainText", 90}, {u"Quote", 180}, {u"Revision", 178}, {u"Salutation", 75},
    {u"Signature", 64}, {u"SmartHyperlink", 372}, {u"SmartLink", 375}, {u"Strong", 87},
    {u"Subtitle", 74}, {u"SubtleEmphasis", 260}, {u"SubtleReference", 262}, {u"TOAHeading", 46},
    {u"TOC1", 19}, {u"TOC2", 20}, {u"TOC3", 21}, {u"TOC4", 22}, {u"TOC5", 23}, {u"TOC6", 24},
    {u"TOC7", 25}, {u"TOC8", 26}, {u"TOC9", 27}, {u"TOCHeading", 266}, {u"Table3Deffects1", 142},
    {u"Table3Deffects2", 143}, {u"Table3Deffects3", 144}, {u"TableClassic1", 114},
    {u"TableClassic2", 115}, {u"TableClassic3", 116}, {u"TableClassic4", 117},
    {u"TableColorful1", 118}, {u"TableColorful2", 119}, {u"TableColorful3", 120},
    {u"TableColumns1", 121}, {u"TableColumns2", 122}, {u"TableColumns3", 123},
    {u"TableColumns4", 124}, {u"TableColumns5", 125}, {u"TableContemporary", 145},
    {u"TableElegant", 146}, {u"TableGrid", 154}, {u"TableGrid1", 126}, {u"TableGrid2", 127},
    {u"TableGrid3", 128}, {u"TableGrid4", 129}, {u"TableGrid5", 130}, {u"TableGrid6", 131},
    {u"TableGrid7", 132}, {u"TableGrid8", 133}, {u"TableGridLight", 272}, {u"TableList1", 134},
    {u"TableList2", 135}, {u"TableList3", 136}, {u"TableList4", 137}, {u"TableList5", 138},
    {u"TableList6", 139}, {u"TableList7", 140}, {u"TableList8", 141}, {u"TableNormal", 105},
    {u"TableProfessional", 147}, {u"TableSimple1", 111}, {u"TableSimple2", 112},
    {u"TableSimple3", 113}, {u"TableSubtle1", 148}, {u"TableSubtle2", 149}, {u"TableTheme", 155},
    {u"TableWeb1", 150}, {u"TableWeb2", 151}, {u"TableWeb3", 152}, {u"TableofAuthorities", 44},
    {u"TableofFigures", 35}, {u"Title", 62}, {u"UnresolvedMention", 374}, {u"z-BottomofForm", 93},
    {u"z-TopofForm", 92},
};

// Sorted ascending by UTF-16 code units.
inline constexpr NamePair BuiltinStylesByDisplayName[kBuiltinStyleCount] = {
    {u"1 / 1.1 / 1.1.1", 109}, {u"1 / a / i", 108}, {u"Article / Section", 110},
    {u"Balloon Text", 153}, {u"Bibliography", 265}, {u"Block Text", 84}, {u"Body Text", 66},
    {u"Body Text 2", 80}, {u"Body Text 3", 81}, {u"Body Text First Indent", 77},
    {u"Body Text First Indent 2", 78}, {u"Body Text Indent", 67}, {u"Body Text Indent 2", 82},
    {u"Body Text Indent 3", 83}, {u"Book Title", 264}, {u"Caption", 34}, {u"Closing", 63},
    {u"Colorful Grid", 171}, {u"Colorful Grid - Accent 1", 189}, {u"Colorful Grid - Accent 2", 203},
    {u"Colorful Grid - Accent 3", 217}, {u"Colorful Grid - Accent 4", 231},
    {u"Colorful Grid - Accent 5", 245}, {u"Colorful Grid - Accent 6", 259}, {u"Colorful List", 170},
    {u"Colorful List - Accent 1", 188}, {u"Colorful List - Accent 2", 202},
    {u"Colorful List - Accent 3", 216}, {u"Colorful List - Accent 4", 230},
    {u"Colorful List - Accent 5", 244}, {u"Colorful List - Accent 6", 258},
    {u"Colorful Shading", 169}, {u"Colorful Shading - Accent 1", 187},
    {u"Colorful Shading - Accent 2", 201}, {u"Colorful Shading - Accent 3", 215},
    {u"Colorful Shading - Accent 4", 229}, {u"Colorful Shading - Accent 5", 243},
    {u"Colorful Shading - Accent 6", 257}, {u"Comment Reference", 39}, {u"Comment Subject", 106},
    {u"Comment Text", 30}, {u"Dark List", 168}, {u"Dark List - Accent 1", 186},
    {u"Dark List - Accent 2", 200}, {u"Dark List - Accent 3", 214}, {u"Dark List - Accent 4", 228},
    {u"Dark List - Accent 5", 242}, {u"Dark List - Accent 6", 256}, {u"Date", 76},
    {u"Default Paragraph Font", 65}, {u"Document Map", 89}, {u"E-mail Signature", 91},
    {u"Emphasis", 88}, {u"Endnote Reference", 42}, {u"Endnote Text", 43}, {u"Envelope Address", 36},
    {u"Envelope Return", 37}, {u"FollowedHyperlink", 86}, {u"Footer", 32},
    {u"Footnote Reference", 38}, {u"Footnote Text", 29}, {u"Grid Table 1 Light", 273},
    {u"Grid Table 1 Light - Accent 1", 280}, {u"Grid Table 1 Light - Accent 2", 287},
    {u"Grid Table 1 Light - Accent 3", 294}, {u"Grid Table 1 Light - Accent 4", 301},
    {u"Grid Table 1 Light - Accent 5", 308}, {u"Grid Table 1 Light - Accent 6", 315},
    {u"Grid Table 2", 274}, {u"Grid Table 2 - Accent 1", 281}, {u"Grid Table 2 - Accent 2", 288},
    {u"Grid Table 2 - Accent 3", 295}, {u"Grid Table 2 - Accent 4", 302},
    {u"Grid Table 2 - Accent 5", 309}, {u"Grid Table 2 - Accent 6", 316}, {u"Grid Table 3", 275},
    {u"Grid Table 3 - Accent 1", 282}, {u"Grid Table 3 - Accent 2", 289},
    {u"Grid Table 3 - Accent 3", 296}, {u"Grid Table 3 - Accent 4", 303},
    {u"Grid Table 3 - Accent 5", 310}, {u"Grid Table 3 - Accent 6", 317}, {u"Grid Table 4", 276},
    {u"Grid Table 4 - Accent 1", 283}, {u"Grid Table 4 - Accent 2", 290},
    {u"Grid Table 4 - Accent 3", 297}, {u"Grid Table 4 - Accent 4", 304},
    {u"Grid Table 4 - Accent 5", 311}, {u"Grid Table 4 - Accent 6", 318},
    {u"Grid Table 5 Dark", 277}, {u"Grid Table 5 Dark - Accent 1", 284},
    {u"Grid Table 5 Dark - Accent 2", 291}, {u"Grid Table 5 Dark - Accent 3", 298},
    {u"Grid Table 5 Dark - Accent 4", 305}, {u"Grid Table 5 Dark - Accent 5", 312},
    {u"Grid Table 5 Dark - Accent 6", 319}, {u"Grid Table 6 Colorful", 278},
    {u"Grid Table 6 Colorful - Accent 1", 285}, {u"Grid Table 6 Colorful - Accent 2", 292},
    {u"Grid Table 6 Colorful - Accent 3", 299}, {u"Grid Table 6 Colorful - Accent 4", 306},
    {u"Grid Table 6 Colorful - Accent 5", 313}, {u"Grid Table 6 Colorful - Accent 6", 320},
    {u"Grid Table 7 Colorful", 279}, {u"Grid Table 7 Colorful - Accent 1", 286},
    {u"Grid Table 7 Colorful - Accent 2", 293}, {u"Grid Table 7 Colorful - Accent 3", 300},
    {u"Grid Table 7 Colorful - Accent 4", 307}, {u"Grid Table 7 Colorful - Accent 5", 314},
    {u"Grid Table 7 Colorful - Accent 6", 321}, {u"HTML Acronym", 95}, {u"HTML Address", 96},
    {u"HTML Cite", 97}, {u"HTML Code", 98}, {u"HTML Definition", 99}, {u"HTML Keyboard", 100},
    {u"HTML Preformatted", 101}, {u"HTML Sample", 102}, {u"HTML Typewriter", 103},
    {u"HTML Variable", 104}, {u"Hashtag", 373}, {u"Header", 31}, {u"Heading 1", 1},
    {u"Heading 2", 2}, {u"Heading 3", 3}, {u"Heading 4", 4}, {u"Heading 5", 5}, {u"Heading 6", 6},
    {u"Heading 7", 7}, {u"Heading 8", 8}, {u"Heading 9", 9}, {u"Hyperlink", 85}, {u"Index 1", 10},
    {u"Index 2", 11}, {u"Index 3", 12}, {u"Index 4", 13}, {u"Index 5", 14}, {u"Index 6", 15},
    {u"Index 7", 16}, {u"Index 8", 17}, {u"Index 9", 18}, {u"Index Heading", 33},
    {u"Intense Emphasis", 261}, {u"Intense Quote", 181}, {u"Intense Reference", 263},
    {u"Light Grid", 160}, {u"Light Grid - Accent 1", 174}, {u"Light Grid - Accent 2", 192},
    {u"Light Grid - Accent 3", 206}, {u"Light Grid - Accent 4", 220},
    {u"Light Grid - Accent 5", 234}, {u"Light Grid - Accent 6", 248}, {u"Light List", 159},
    {u"Light List - Accent 1", 173}, {u"Light List - Accent 2", 191},
    {u"Light List - Accent 3", 205}, {u"Light List - Accent 4", 219},
    {u"Light List - Accent 5", 233}, {u"Light List - Accent 6", 247}, {u"Light Shading", 158},
    {u"Light Shading - Accent 1", 172}, {u"Light Shading - Accent 2", 190},
    {u"Light Shading - Accent 3", 204}, {u"Light Shading - Accent 4", 218},
    {u"Light Shading - Accent 5", 232}, {u"Light Shading - Accent 6", 246}, {u"Line Number", 40},
    {u"List", 47}, {u"List 2", 50}, {u"List 3", 51}, {u"List 4", 52}, {u"List 5", 53},
    {u"List Bullet", 48}, {u"List Bullet 2", 54}, {u"List Bullet 3", 55}, {u"List Bullet 4", 56},
    {u"List Bullet 5", 57}, {u"List Continue", 68}, {u"List Continue 2", 69},
    {u"List Continue 3", 70}, {u"List Continue 4", 71}, {u"List Continue 5", 72},
    {u"List Number", 49}, {u"List Number 2", 58}, {u"List Number 3", 59}, {u"List Number 4", 60},
    {u"List Number 5", 61}, {u"List Paragraph", 179}, {u"List Table 1 Light", 322},
    {u"List Table 1 Light - Accent 1", 329}, {u"List Table 1 Light - Accent 2", 336},
    {u"List Table 1 Light - Accent 3", 343}, {u"List Table 1 Light - Accent 4", 350},
    {u"List Table 1 Light - Accent 5", 357}, {u"List Table 1 Light - Accent 6", 364},
    {u"List Table 2", 323}, {u"List Table 2 - Accent 1", 330}, {u"List Table 2 - Accent 2", 337},
    {u"List Table 2 - Accent 3", 344}, {u"List Table 2 - Accent 4", 351},
    {u"List Table 2 - Accent 5", 358}, {u"List Table 2 - Accent 6", 365}, {u"List Table 3", 324},
    {u"List Table 3 - Accent 1", 331}, {u"List Table 3 - Accent 2", 338},
    {u"List Table 3 - Accent 3", 345}, {u"List Table 3 - Accent 4", 352},
    {u"List Table 3 - Accent 5", 359}, {u"List Table 3 - Accent 6", 366}, {u"List Table 4", 325},
    {u"List Table 4 - Accent 1", 332}, {u"List Table 4 - Accent 2", 339},
    {u"List Table 4 - Accent 3", 346}, {u"List Table 4 - Accent 4", 353},
    {u"List Table 4 - Accent 5", 360}, {u"List Table 4 - Accent 6", 367},
    {u"List Table 5 Dark", 326}, {u"List Table 5 Dark - Accent 1", 333},
    {u"List Table 5 Dark - Accent 2", 340}, {u"List Table 5 Dark - Accent 3", 347},
    {u"List Table 5 Dark - Accent 4", 354}, {u"List Table 5 Dark - Accent 5", 361},
    {u"List Table 5 Dark - Accent 6", 368}, {u"List Table 6 Colorful", 327},
    {u"List Table 6 Colorful - Accent 1", 334}, {u"List Table 6 Colorful - Accent 2", 341},
    {u"List Table 6 Colorful - Accent 3", 348}, {u"List Table 6 Colorful - Accent 4", 355},
    {u"List Table 6 Colorful - Accent 5", 362}, {u"List Table 6 Colorful - Accent 6", 369},
    {u"List Table 7 Colorful", 328}, {u"List Table 7 Colorful - Accent 1", 335},
    {u"List Table 7 Colorful - Accent 2", 342}, {u"List Table 7 Colorful - Accent 3", 349},
    {u"List Table 7 Colorful - Accent 4", 356}, {u"List Table 7 Colorful - Accent 5", 363},
    {u"List Table 7 Colorful - Accent 6", 370}, {u"Macro Text", 45}, {u"Medium Grid 1", 165},
    {u"Medium Grid 1 - Accent 1", 183}, {u"Medium Grid 1 - Accent 2", 197},
    {u"Medium Grid 1 - Accent 3", 211}, {u"Medium Grid 1 - Accent 4", 225},
    {u"Medium Grid 1 - Accent 5", 239}, {u"Medium Grid 1 - Accent 6", 253}, {u"Medium Grid 2", 166},
    {u"Medium Grid 2 - Accent 1", 184}, {u"Medium Grid 2 - Accent 2", 198},
    {u"Medium Grid 2 - Accent 3", 212}, {u"Medium Grid 2 - Accent 4", 226},
    {u"Medium Grid 2 - Accent 5", 240}, {u"Medium Grid 2 - Accent 6", 254}, {u"Medium Grid 3", 167},
    {u"Medium Grid 3 - Accent 1", 185}, {u"Medium Grid 3 - Accent 2", 199},
    {u"Medium Grid 3 - Accent 3", 213}, {u"Medium Grid 3 - Accent 4", 227},
    {u"Medium Grid 3 - Accent 5", 241}, {u"Medium Grid 3 - Accent 6", 255}, {u"Medium List 1", 163},
    {u"Medium List 1 - Accent 1", 177}, {u"Medium List 1 - Accent 2", 195},
    {u"Medium List 1 - Accent 3", 209}, {u"Medium List 1 - Accent 4", 223},
    {u"Medium List 1 - Accent 5", 237}, {u"Medium List 1 - Accent 6", 251}, {u"Medium List 2", 164},
    {u"Medium List 2 - Accent 1", 182}, {u"Medium List 2 - Accent 2", 196},
    {u"Medium List 2 - Accent 3", 210}, {u"Medium List 2 - Accent 4", 224},
    {u"Medium List 2 - Accent 5", 238}, {u"Medium List 2 - Accent 6", 252},
    {u"Medium Shading 1", 161}, {u"Medium Shading 1 - Accent 1", 175},
    {u"Medium Shading 1 - Accent 2", 193}, {u"Medium Shading 1 - Accent 3", 207},
    {u"Medium Shading 1 - Accent 4", 221}, {u"Medium Shading 1 - Accent 5", 235},
    {u"Medium Shading 1 - Accent 6", 249}, {u"Medium Shading 2", 162},
    {u"Medium Shading 2 - Accent 1", 176}, {u"Medium Shading 2 - Accent 2", 194},
    {u"Medium Shading 2 - Accent 3", 208}, {u"Medium Shading 2 - Accent 4", 222},
    {u"Medium Shading 2 - Accent 5", 236}, {u"Medium Shading 2 - Accent 6", 250}, {u"Mention", 371},
    {u"Message Header", 73}, {u"No List", 107}, {u"No Spacing", 157}, {u"Normal", 0},
    {u"Normal (Web)", 94}, {u"Normal Indent", 28}, {u"Note Heading", 79}, {u"Page Number", 41},
    {u"Placeholder Text", 156}, {u"Plain Table 1", 267}, {u"Plain Table 2", 268},
    {u"Plain Table 3", 269}, {u"Plain Table 4", 270}, {u"Plain Table 5", 271}, {u"Plain Text", 90},
    {u"Quote", 180}, {u"Revision", 178}, {u"Salutation", 75}, {u"Signature", 64},
    {u"Smart Hyperlink", 372}, {u"SmartLink", 375}, {u"Strong", 87}, {u"Subtitle", 74},
    {u"Subtle Emphasis", 260}, {u"Subtle Reference", 262}, {u"TOA Heading", 46}, {u"TOC 1", 19},
    {u"TOC 2", 20}, {u"TOC 3", 21}, {u"TOC 4", 22}, {u"TOC 5", 23}, {u"TOC 6", 24}, {u"TOC 7", 25},
    {u"TOC 8", 26}, {u"TOC 9", 27}, {u"TOC Heading", 266}, {u"Table 3D effects 1", 142},
    {u"Table 3D effects 2", 143}, {u"Table 3D effects 3", 144}, {u"Table Classic 1", 114},
    {u"Table Classic 2", 115}, {u"Table Classic 3", 116}, {u"Table Classic 4", 117},
    {u"Table Colorful 1", 118}, {u"Table Colorful 2", 119}, {u"Table Colorful 3", 120},
    {u"Table Columns 1", 121}, {u"Table Columns 2", 122}, {u"Table Columns 3", 123},
    {u"Table Columns 4", 124}, {u"Table Columns 5", 125}, {u"Table Contemporary", 145},
    {u"Table Elegant", 146}, {u"Table Grid", 154}, {u"Table Grid 1", 126}, {u"Table Grid 2", 127},
    {u"Table Grid 3", 128}, {u"Table Grid 4", 129}, {u"Table Grid 5", 130}, {u"Table Grid 6", 131},
    {u"Table Grid 7", 132}, {u"Table Grid 8", 133}, {u"Table Grid Light", 272},
    {u"Table List 1", 134}, {u"Table List 2", 135}, {u"Table List 3", 136}, {u"Table List 4", 137},
    {u"Table List 5", 138}, {u"Table List 6", 139}, {u"Table List 7", 140}, {u"Table List 8", 141},
    {u"Table Normal", 105}, {u"Table Professional", 147}, {u"Table Simple 1", 111},
    {u"Table Simple 2", 112}, {u"Table Simple 3", 113}, {u"Table Subtle 1", 148},
    {u"Table Subtle 2", 149}, {u"Table Theme", 155}, {u"Table Web 1", 150}, {u"Table Web 2", 151},
    {u"Table Web 3", 152}, {u"Table of Authorities", 44}, {u"Table of Figures", 35}, {u"Title", 62},
    {u"Unresolved Mention", 374}, {u"z-Bottom of Form", 93}, {u"z-Top of Form", 92},
};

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
