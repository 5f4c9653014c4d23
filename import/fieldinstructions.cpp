// A field's instruction once it is complete: its name and arguments, its type, and what
// the field becomes (plain text, a suppressed result, a kept field or the host field of
// its type's routine); and the "\*" words that choose a number format.
#include "import/import.h"
#include "import/numberformats.h"

namespace qo {

// Sorted by UTF-16 code unit; rows are referred to by index.
constexpr FormatWordRow FormatWordTable[kFormatWordRows] = {
    {u"AIUEO", 20},         {u"ALPHABETIC", 3},    {u"ARABICABJAD", 48},   {u"ARABICALPHA", 46},
    {u"Arabic", 0},         {u"ArabicDash", 57},   {u"BAHTTEXT", 255},     {u"CHARFORMAT", 255},
    {u"CHINESENUM1", 37},   {u"CHINESENUM2", 38},  {u"CHINESENUM3", 39},   {u"CHOSUNG", 25},
    {u"CIRCLENUM", 18},     {u"Caps", 255},        {u"CardText", 6},       {u"DBCHAR", 14},
    {u"DBNUM1", 10},        {u"DBNUM2", 11},       {u"DBNUM3", 16},        {u"DBNUM4", 17},
    {u"DollarText", 255},   {u"FirstCap", 255},    {u"GANADA", 24},        {u"GB1", 26},
    {u"GB2", 27},           {u"GB3", 28},          {u"GB4", 29},           {u"HEBREW1", 45},
    {u"HEBREW2", 47},       {u"HINDIARABIC", 51},  {u"HINDICARDTEXT", 52}, {u"HINDILETTER1", 49},
    {u"HINDILETTER2", 50},  {u"Hex", 8},           {u"IROHA", 21},         {u"KANJINUM1", 41},
    {u"KANJINUM2", 42},     {u"KANJINUM3", 43},    {u"Lower", 255},        {u"MERGEFORMAT", 255},
    {u"OrdText", 7},        {u"Ordinal", 5},       {u"Roman", 1},          {u"SBCHAR", 15},
    {u"THAIARABIC", 54},    {u"THAICARDTEXT", 55}, {u"THAILETTER", 53},    {u"Upper", 255},
    {u"VIETCARDTEXT", 56},  {u"ZODIAC1", 30},      {u"ZODIAC2", 31},       {u"ZODIAC3", 32},
    {u"alphabetic", 4},     {u"roman", 2},
};

namespace {

// Pairs another spelling with the index of its row in FormatWordTable. Inserting or removing a
// main row shifts every later index, so both alias lists and the four row constants have to be
// renumbered with it.
struct WordAlias {
  const char16_t* word;
  u32 mainRow;
};

// Spellings of main rows. "aLPHABETISCH" and "alphabetisch" name row 38 ("Lower") as
// stored kept texts have them; changing it would change those texts.
constexpr WordAlias kAliasWords[] = {
    {u"ALPHABETISCH", 1}, {u"ARABIC", 4},        {u"ARABISCH", 4},     {u"Alphabetic", 1},
    {u"ROMAN", 42},       {u"Roman", 42},        {u"R\u00D6MISCH", 42}, {u"aLPHABETISCH", 38},
    {u"alphabetisch", 38}, {u"r\u00D6MISCH", 53}, {u"r\u00F6misch", 53},
};

// Upper-case spellings, searched with the word's ASCII letters upper-cased.
constexpr WordAlias kUpperWords[] = {
    {u"ALLEINITIAL", 13},      {u"ALPHABETISCH", 1},       {u"ARABE", 4},           {u"ARABIC", 4},
    {u"ARABICDASH", 5},        {u"ARABISCH", 4},           {u"CAPS", 13},           {u"CARDTEXT", 14},
    {u"COMFORMATO", 39},       {u"DOLLARTEXT", 20},        {u"FIRSTCAP", 21},       {u"FORMATVERBINDEN", 39},
    {u"FUSIONFORMAT", 39},     {u"GROSSBUCHSTABEN", 47},   {u"GRO\u00DFSCHRIFT", 47}, {u"GRUNDTEXT", 14},
    {u"HEX", 33},              {u"INITIAL", 13},           {u"KLEINBUCHSTABEN", 38}, {u"KLEINSCHRIFT", 38},
    {u"LOWER", 38},            {u"MIN\u00DAS", 38},        {u"ORDINAL", 41},        {u"ORDNUNGSZAHL", 41},
    {u"ORDTEXT", 40},          {u"ROMAN", 42},             {u"R\u00D6MISCH", 42},   {u"SATZANFANGGROSS", 21},
    {u"UPPER", 47},            {u"W\u00C4HRUNGSTEXT", 20}, {u"ZEICHENFORMAT", 7},
};
static_assert(std::size(kAliasWords) == 11 && std::size(kUpperWords) == 31);

// ParseNumberFormatSwitch swaps between these rows when the case of a word's first letter decides
// between capital and small numbering.
constexpr u32 kRowAlphabeticUpper = 1, kRowRomanUpper = 42, kRowAlphabeticLower = 52, kRowRomanLower = 53;

// Compares neighbours strictly, so two equal spellings fail as well as two in the wrong order; a
// spelling therefore has one row per table.
template <typename T, size_t N>
constexpr bool WordsSorted(const T (&rows)[N]) {
  for (size_t i = 1; i < N; ++i) {
    if (keyword_detail::Compare(rows[i - 1].word, rows[i].word) >= 0) return false;
  }
  return true;
}
// ParseNumberFormatSwitch indexes FormatWordTable with mainRow unchecked, so an index of 54 or
// more has to stop the build here.
template <size_t N>
constexpr bool MainRowsInRange(const WordAlias (&rows)[N]) {
  for (const WordAlias& r : rows) {
    if (r.mainRow >= kFormatWordRows) return false;
  }
  return true;
}
static_assert(WordsSorted(FormatWordTable) && WordsSorted(kAliasWords) && WordsSorted(kUpperWords));
static_assert(MainRowsInRange(kAliasWords) && MainRowsInRange(kUpperWords));
// Pins the four constants to their words. A row inserted above them breaks the build here, which
// is also the reminder to renumber the alias lists: the range check alone would accept an index
// that has merely shifted.
static_assert(std::u16string_view(FormatWordTable[kRowAlphabeticUpper].word) == u"ALPHABETIC" &&
              std::u16string_view(FormatWordTable[kRowRomanUpper].word) == u"Roman" &&
              std::u16string_view(FormatWordTable[kRowAlphabeticLower].word) == u"alphabetic" &&
              std::u16string_view(FormatWordTable[kRowRomanLower].word) == u"roman");

// Serves both row types by passing the row size as the stride. No member offset goes with it, so
// the word pointer has to stay the first member of FormatWordRow and WordAlias.
template <typename T, size_t N>
i32 FindWord(const std::u16string& word, const T (&rows)[N]) {
  return FindKeywordInRecords(word.c_str(), rows, sizeof(T), static_cast<u32>(N));
}

bool IsLowerAscii(char16_t c) { return c >= u'a' && c <= u'z'; }
bool IsLetterAscii(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Control characters such as tab and line feed count as blanks, but U+0000 does not.
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }

// Spaces (U+0020 only) off both ends.
std::u16string StripSpaces(const std::u16string& s) {
  const size_t first = s.find_first_not_of(u' ');
  // A string of spaces alone has no first character to keep and gives an empty string; without
  // this test the substr below would throw.
  if (first == std::u16string::npos) return std::u16string();
  const size_t last = s.find_last_not_of(u' ');
  return s.substr(first, last - first + 1);
}

}  // namespace

// Tries four lookups from strictest to loosest: the word as written in the main table, then in the
// aliases, then its ASCII upper-case form in the main table and in the upper-case spellings. For
// example "hex" misses the first three, matches "HEX" in the last list and returns row 33 with the
// word changed to "Hex".
i32 ParseNumberFormatSwitch(std::u16string& word) {
  i32 row = FindWord(word, FormatWordTable);
  if (row >= 0) return row;
  // Exact aliases come before any case folding, because some have a meaning of their own:
  // "alphabetisch" gives row 38 here, while folding it first would lead to row 1 and then, for its
  // small first letter, to row 52.
  row = FindWord(word, kAliasWords);
  if (row >= 0) {
    const u32 main = kAliasWords[row].mainRow;
    word = FormatWordTable[main].word;
    return static_cast<i32>(main);
  }
  std::u16string upper = word;
  // Only a to z are changed, so a small o with umlaut stays small; that is why the small German
  // spelling of "roman" needs its own alias row.
  for (char16_t& c : upper) {
    if (IsLowerAscii(c)) c = static_cast<char16_t>(c - 32);
  }
  const bool lowerFirst = !word.empty() && IsLowerAscii(word[0]);
  // A word that was already in upper case has had its main-table lookup at the top, so the second
  // one is skipped. Getting inside also proves the word is not empty, which makes word[0] below
  // valid.
  if (upper != word) {
    row = FindWord(upper, FormatWordTable);
    // Folding loses the difference between "ALPHABETIC" and "alphabetic", so the first letter of
    // the original decides: "alphaBetic" becomes row 52, "AlphaBetic" stays row 1.
    if (row == static_cast<i32>(kRowAlphabeticUpper) && word[0] == u'a') row = kRowAlphabeticLower;
    if (row >= 0) {
      word = FormatWordTable[row].word;
      return row;
    }
  }
  row = FindWord(upper, kUpperWords);
  // The word has not been written to on this path, so the caller still has its own text after -1.
  if (row < 0) return -1;
  u32 main = kUpperWords[row].mainRow;
  // The same first-letter rule for words found through the upper-case list: "rOMAN" finds "ROMAN"
  // with row 42 and ends as row 53, "roman".
  if (lowerFirst && main == kRowAlphabeticUpper) main = kRowAlphabeticLower;
  if (lowerFirst && main == kRowRomanUpper) main = kRowRomanLower;
  word = FormatWordTable[main].word;
  return static_cast<i32>(main);
}

// Scans the arguments from left to right, taking one switch with its argument per turn of the
// loop. With "\* MERGEFORMAT \* roman" the first word has code 255 and is passed over, and the
// second returns 2. With "\* foo \* roman" the unknown "foo" ends the scan and defaultCode is
// returned.
u8 ParseFieldFormatSwitches(const std::u16string& arguments, u8 defaultCode) {
  const size_t n = arguments.size();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(arguments[i])) ++i;
  };
  skipBlanks();
  // Steps over a leading argument that is not a switch. A quoted one is skipped as a whole, so a
  // backslash inside it, as in a path, is not taken for the start of a switch; a quote that is not
  // closed uses up the rest.
  if (i < n && arguments[i] != u'\\') {
    if (arguments[i] == u'"') {
      const size_t close = arguments.find(u'"', i + 1);
      i = close == std::u16string::npos ? n : close + 1;
    } else {
      while (i < n && arguments[i] > 32) ++i;
    }
  }
  if (i >= n) return defaultCode;
  for (;;) {
    skipBlanks();
    while (i < n && arguments[i] != u'\\') ++i;
    if (i >= n) return defaultCode;
    ++i;  // the backslash
    const char16_t first = i < n ? arguments[i] : 0;
    // The name is empty when the backslash is the last character, one character normally, and two
    // when two ASCII letters follow. The star is a one-character name, so "\*roman" without a
    // blank still gives the argument "roman".
    size_t nameLength = i < n ? 1 : 0;
    if (i + 1 < n && IsLetterAscii(first) && IsLetterAscii(arguments[i + 1])) nameLength = 2;
    const bool star = nameLength == 1 && first == u'*';
    i += nameLength;
    skipBlanks();
    std::u16string argument;
    if (i < n && arguments[i] == u'"') {
      const size_t close = arguments.find(u'"', i + 1);
      // The quotes are left out of the argument, and without a closing quote it runs to the end of
      // the text.
      const size_t end = close == std::u16string::npos ? n : close;
      argument = arguments.substr(i + 1, end - i - 1);
      i = close == std::u16string::npos ? n : close + 1;
    } else {
      const size_t start = i;
      while (i < n && arguments[i] > 32) ++i;
      argument = arguments.substr(start, i - start);
    }
    if (!star || argument.empty()) continue;
    const i32 row = ParseNumberFormatSwitch(argument);
    if (row < 0) return defaultCode;
    // Words with code 255, such as "Upper" or "CHARFORMAT", are known but choose no number format,
    // so the loop goes on to the next switch.
    if (FormatWordTable[row].code < kNotANumberFormat) return FormatWordTable[row].code;
  }
}

// Runs once per record, at the separate mark, at the end mark when there was no separate mark, or
// at the start of a simple field. It fills in type and flags, which FinishField later uses to
// choose the ending.
void CImport::InterpretFieldInstruction() {
  FieldRecord& r = *fieldStack.top;
  pendingEntry = FieldDataEntry{};
  // Every exit goes through here. Clearing the pending bit keeps the end mark from interpreting
  // again, and clearing the instruction leaves the buffer free for result text that a passed-up
  // field collects next. With noField the handled and kept bits go too, so FinishField ends no
  // host field for it.
  auto finish = [&](bool noField) {
    r.instruction.clear();
    r.flags &= ~field_flag::kInterpretPending;
    if (noField) r.flags &= ~(field_flag::kHandled | field_flag::kKept | field_flag::kKeepCandidate);
  };
  std::u16string instruction = StripSpaces(r.instruction);
  if (!instruction.empty() && instruction[0] == u'\\') instruction = StripSpaces(instruction.substr(1));
  if (instruction.empty()) return finish(true);
  u32 type = 0;
  std::u16string arguments;
  if (instruction[0] == u'=') {
    type = field_type::kFormula;
    arguments = instruction.substr(1);
  } else {
    // The name also ends at a quote or backslash, so "PAGE\* roman" splits into "PAGE" and "\*
    // roman". An instruction that starts with one of them has an empty name and makes no field.
    const size_t end = instruction.find_first_of(u" \"\\");
    const std::u16string name = instruction.substr(0, end);
    if (name.empty()) return finish(true);
    if (end != std::u16string::npos) arguments = instruction.substr(end);
    type = FieldTypeFromName(name.c_str());
    // In keep-fields mode an unknown name is a reference to the bookmark of that name.
    if (type == kFieldTypeUnknown && (settingsFlags & ZV_FS_KEEP_FIELDS)) {
      // The whole instruction becomes the arguments, because its first word is the bookmark name
      // and would otherwise be lost: "Total \h" is treated as REF with the arguments "Total \h".
      arguments = instruction;
      type = field_type::kRef;
    }
  }
  r.type = type;
  // A page reference inside the instruction of a contents entry hands its result to the parent:
  // the end mark in OnFieldChar appends what was collected after this point.
  if ((r.flags & field_flag::kInParentInstruction) && type == field_type::kPageRef &&
      (importFlags & import_flag::kTocEntry)) {
    r.flags |= field_flag::kPassInstructionUp;
  }
  // The type is stored even for a suppressed field, but no host field may be opened for it.
  if (r.flags & field_flag::kSuppressed) return finish(false);
  if (fieldId == 0) outerFieldType = type;
  arguments = StripSpaces(arguments);
  if ((r.flags & (field_flag::kKept | field_flag::kKeepCandidate)) && fieldId == 0 && IsFieldTypeKept(type)) {
    // Past the last host field id the result stays plain text.
    if (BeginField(field_kind::kFieldCode, 0) != 0) {
      // Set only once an id was given; otherwise FinishField would run EndField for a field that
      // was not opened.
      r.flags |= field_flag::kKept | field_flag::kHandled;
      SerializeKeptField(type, arguments);
    }
    return finish(false);
  }
  // The field is not kept as code. PushFieldRecord passes these bits on to nested fields, so they
  // must not remain set.
  r.flags &= ~(field_flag::kKept | field_flag::kKeepCandidate);
  switch (type) {
    case field_type::kSet:
    case field_type::kAsk:
      // Nested fields opened later inherit this bit in PushFieldRecord, so their results are
      // dropped too.
      r.flags |= field_flag::kSuppressed;
      break;
    case field_type::kToc:
      ImportTocField(arguments);
      break;
    case field_type::kNumPages:
      ImportPageCountField(ParseFieldFormatSwitches(arguments, 0));
      // The host field stands in for the stored result, so the result text is dropped; the second
      // bit asks for AdoptFieldAtText, which gives the field the format found at that text.
      fieldStack.top->flags |= field_flag::kSuppressed | field_flag::kAdoptAtText;
      break;
    case field_type::kPage: {
      const SectionRecord* section = CurrentSection();
      // Without a switch of its own, the number follows the section's page number format, or
      // decimal when there is no current section.
      const u8 sectionCode = HostNumberFormatCode(section ? section->pageNumberFormat : NumberFormatRow(u"decimal"));
      ImportPageNumberField(ParseFieldFormatSwitches(arguments, sectionCode), true, false);
      fieldStack.top->flags |= field_flag::kSuppressed | field_flag::kAdoptAtText;
      break;
    }
    case field_type::kGotoButton:
      ImportGotoButton(arguments);
      break;
    case field_type::kSymbol:
      ImportSymbolField(arguments);
      break;
    case field_type::kFormText:
      BeginTextInputField();
      break;
    case field_type::kFormCheckBox:
      BeginCheckBoxField();
      break;
    case field_type::kFormDropDown:
      BeginDropDownField();
      break;
    case field_type::kHyperlink:
      // When the routine returns false the field stays unhandled, and FinishField then leaves the
      // host field state alone.
      if (ImportHyperlinkField(arguments)) fieldStack.top->flags |= field_flag::kHandled;
      break;
    default:
      break;
  }
  // The routines may write text but never move the stack: r is still the top.
  finish(false);
}

}  // namespace qo
