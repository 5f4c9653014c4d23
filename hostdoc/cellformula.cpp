// Reads a table cell's formula field when the cell's text closes: the directions its
// functions name (SUM(ABOVE) ...) mark the cell, and its expression and number picture
// become the cell's formula and number format.
#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/strings.h"
#include "foundation/stringtable.h"
#include "hostdoc/blockwriter.h"
#include "hostdoc/storyowner.h"

namespace qo {

namespace {

// Sorted, searched by exact comparison.
constexpr std::array<std::u16string_view, 6> kFormulaFunctions = {u"AVERAGE", u"COUNT", u"MAX",
                                                                  u"MIN",     u"PRODUCT", u"SUM"};
static_assert(std::is_sorted(kFormulaFunctions.begin(), kFormulaFunctions.end()));

struct DirectionWord {
  std::u16string_view word;
  u32 bit;
};
constexpr DirectionWord kDirectionWords[] = {{u"ABOVE", kCellRefersAbove},
                                             {u"BELOW", kCellRefersBelow},
                                             {u"LEFT", kCellRefersLeft},
                                             {u"RIGHT", kCellRefersRight}};

constexpr std::u16string_view kFormulaName = u"=";
constexpr std::u16string_view kNumberSwitch = u"\\#";
constexpr u32 kMinEntryBytes = 15;
constexpr u32 kMinEntryChars = 3;

bool Blank(char16_t c) { return c < 0x21; }
bool Upper(char16_t c) { return c >= u'A' && c <= u'Z'; }

// The word at `at` stands as FUNCTION( word ).
bool InFunction(std::u16string_view e, size_t at, size_t length) {
  // Walks outwards from the word: left over blanks to the bracket and the name before it, then
  // right to the closing bracket. SUM( ABOVE ) passes.
  size_t i = at;
  while (i > 0 && Blank(e[i - 1])) --i;
  if (i == 0 || e[i - 1] != u'(') return false;
  --i;
  while (i > 0 && Blank(e[i - 1])) --i;
  const size_t nameEnd = i;
  while (i > 0 && Upper(e[i - 1])) --i;
  // The whole run of capitals must be a listed name: XSUM(ABOVE) fails, and so do sum(ABOVE) and a
  // bare (ABOVE), whose run is empty.
  if (!std::binary_search(kFormulaFunctions.begin(), kFormulaFunctions.end(), e.substr(i, nameEnd - i))) return false;
  size_t j = at + length;
  while (j < e.size() && Blank(e[j])) ++j;
  // The word must be the only argument, so SUM(LEFT, 5) names no direction.
  return j < e.size() && e[j] == u')';
}

// The kept instruction's items, each ended by U+0000, trimmed, the empty ones dropped.
std::vector<std::u16string> InstructionItems(const u8* data, u32 chars) {
  std::vector<std::u16string> items;
  std::u16string item;
  // One step past the last character supplies a terminator, so a final item without its own U+0000
  // is closed too.
  for (u32 i = 0; i <= chars; ++i) {
    const char16_t c = i < chars ? static_cast<char16_t>(LoadU16(data + 2 * i)) : u'\0';
    if (c != u'\0') {
      item.push_back(c);
      continue;
    }
    TrimBlanks(item);
    if (!item.empty()) items.push_back(std::move(item));
    // A moved-from string has no specified content; clearing it makes sure the next item starts
    // empty.
    item.clear();
  }
  return items;
}

}  // namespace

u32 ParseTableFormula(const std::u16string& expression) {
  const std::u16string_view e = expression;
  u32 bits = 0;
  for (const DirectionWord& w : kDirectionWords) {
    // No direction word can start again at its own second letter, so resuming two characters on
    // skips no match.
    for (size_t at = e.find(w.word); at != std::u16string_view::npos; at = e.find(w.word, at + 2)) {
      if (InFunction(e, at, w.word.size())) {
        bits |= w.bit;
        break;
      }
    }
  }
  return bits;
}

void StoryBuilder::EvaluateCellFormula() {
  const u32 id = formulaFieldId;
  if (id == 0) return;
  // Cleared before the checks, so a field is tried once even when a later check gives up.
  formulaFieldId = 0;
  TableCell* cell = tables.current ? tables.current->currentCell : nullptr;
  if (!cell) return;
  u32 start = 0, end = 0;
  // The field must fill the cell: it starts where the cell starts and its end is the last
  // character so far. Text before or after it leaves the cell untouched.
  if (FindFieldRuns(id, nullptr, &start, &end) == 0 || start != cell->start || end + 1 != TextLength()) return;

  const u8* rec = fieldDataOther.Find(static_cast<u16>(id));
  if (!rec || FieldRecordKind(rec) != kFormulaEntryKind) return;
  const u32 bytes = FieldRecordDataLength(rec);
  if (bytes < kMinEntryBytes || bytes / 2 < kMinEntryChars) return;
  const std::vector<std::u16string> items = InstructionItems(rec + field_data::kHeadSize, bytes / 2);
  if (items.size() < 2 || items[0] != kFormulaName) return;

  std::u16string expression;
  size_t k = 1;
  // Items up to the first one starting with a backslash form the expression, joined by single
  // blanks; front() is valid because empty items were dropped.
  for (; k < items.size() && items[k].front() != u'\\'; ++k) {
    if (!expression.empty()) expression.push_back(u' ');
    expression += items[k];
  }
  // Set before the look for a text table, so the directions stay on the cell even when there is
  // none.
  cell->flags |= ParseTableFormula(expression);

  std::u16string picture;
  for (; k < items.size(); ++k) {
    // Switch and picture must share one item: \# "0.00" gives 0.00, while a lone \# is passed
    // over.
    if (items[k].size() >= 3 && std::u16string_view(items[k]).substr(0, 2) == kNumberSwitch) {
      picture = items[k].substr(2);
      TrimBlanks(picture);
      if (picture.size() >= 3 && picture.front() == u'"' && picture.back() == u'"')
        picture = picture.substr(1, picture.size() - 2);
      break;
    }
  }
  const BlockWriteContext* ctx = owner ? owner->BlockContext() : nullptr;
  if (!ctx || !ctx->cellTexts) return;  // no table to keep the texts in: the cell keeps its text
  NormalizeNumberSeparators(ctx->separators, picture);
  NormalizeNumberSeparators(ctx->separators, expression);
  cell->numberFormatId = ctx->cellTexts->Intern(picture);
  cell->formulaId = ctx->cellTexts->Intern(expression);
  cell->cellType = kCellTypeNumber;
}

}  // namespace qo
