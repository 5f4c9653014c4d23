// Kept fields: in keep-fields mode a field of a kept type becomes a host field of kind 7
// whose data is its instruction as NUL-ended items, byte for byte; which types are kept
// comes from the caller's list or the default one.
#include <gtest/gtest.h>

#include "tests/import/fieldfixture.h"

namespace zvtest {
namespace {

constexpr uint32_t kKeep = ZV_FS_KEEP_FIELDS;

struct KeptCase {
  const char* name;
  std::string instruction;
  std::u16string data;  // empty: no host field, the result is plain text
};

// Each instruction is wrapped in a field with the result "res", imported with the default list,
// and compared item by item, the NULs included.
TEST(KeptFields, TextIsByteExact) {
  // Known \* names are rewritten to the table's spelling: ROMAN becomes Roman and alphabetisch
  // becomes Lower, while an unknown name such as Bogus passes through. A lone name that is no
  // field type is read as a REF to it. A trailing \# without a picture is dropped, an unclosed
  // quote gets its closing one, and escapes inside arguments stay escaped. A backslash before a
  // digit is removed and the text joins the item before it, so \h \9x \9y is the single item "\h
  // 9x 9y". ADDIN skips this splitting: all its arguments are one item, trimmed at both ends.
  const KeptCase cases[] = {
      {"the REF example", "REF \\h \\* MERGEFORMAT \"Table 1\"",
       FieldItems({u"REF", u"\\h", u"\\* MERGEFORMAT \"Table 1\""})},
      {"a trailing \\#", "REF bm \\#", FieldItems({u"REF", u"bm"})},
      {"a \\# with its picture", "= 2 \\# \"0.00\"", FieldItems({u"=", u"2", u"\\# \"0.00\""})},
      {"a bookmark name alone", "MyMark", FieldItems({u"REF", u"MyMark"})},
      {"\\* roman", "SEQ x \\* roman", FieldItems({u"SEQ", u"x", u"\\* roman"})},
      {"\\* ROMAN", "SEQ x \\* ROMAN", FieldItems({u"SEQ", u"x", u"\\* Roman"})},
      {"\\* r\u00F6misch", "SEQ x \\* r\xC3\xB6misch", FieldItems({u"SEQ", u"x", u"\\* roman"})},
      {"\\* Caps \\* Arabic", "SEQ x \\* Caps \\* Arabic", FieldItems({u"SEQ", u"x", u"\\* Caps", u"\\* Arabic"})},
      {"\\* Upper", "SEQ x \\* Upper", FieldItems({u"SEQ", u"x", u"\\* Upper"})},
      {"\\* Bogus \\* Roman", "SEQ x \\* Bogus \\* Roman", FieldItems({u"SEQ", u"x", u"\\* Bogus", u"\\* Roman"})},
      {"an alias row as printed", "SEQ x \\* alphabetisch", FieldItems({u"SEQ", u"x", u"\\* Lower"})},
      {"a two-letter switch and its argument", "DATE \\@ \"d MMM\" \\sb", FieldItems({u"DATE", u"\\@ \"d MMM\"", u"\\sb"})},
      {"escaped quote and backslash in a plain argument", "QUOTE a\\\"b c\\\\d", FieldItems({u"QUOTE", u"a\\\"b", u"c\\\\d"})},
      {"a backslash ends a plain argument", "QUOTE ab\\h", FieldItems({u"QUOTE", u"ab", u"\\h"})},
      {"a backslash before another character", "QUOTE \\h \\9x \\9y", FieldItems({u"QUOTE", u"\\h 9x 9y"})},
      {"an empty quoted argument", "QUOTE \"\" z", FieldItems({u"QUOTE", u"\"\"", u"z"})},
      {"line ends dropped, tabs kept", "QUOTE \"a\n\tb\"", FieldItems({u"QUOTE", u"\"a\tb\""})},
      {"an unclosed quote", "QUOTE \"open end", FieldItems({u"QUOTE", u"\"open end\""})},
      {"a formula", " =1+1 ", FieldItems({u"=", u"1+1"})},
      {"ADDIN keeps its arguments as they are", "ADDIN  raw \\x \"q\" ",
       std::u16string(u"ADDIN") + u'\0' + u"raw \\x \"q\"" + u'\0'},
      {"targets stay text", "INCLUDETEXT \"file:///etc/passwd\" \\c x",
       FieldItems({u"INCLUDETEXT", u"\"file:///etc/passwd\"", u"\\c x"})},
      {"a share stays text", "DDEAUTO \\\\\\\\host\\\\share x", FieldItems({u"DDEAUTO", u"\\\\\\\\host\\\\share", u"x"})},
      {"an address stays text", "INCLUDETEXT \"http://127.0.0.1:1/\"", FieldItems({u"INCLUDETEXT", u"\"http://127.0.0.1:1/\""})},
      {"NUMPAGES outside headers", "NUMPAGES", FieldItems({u"NUMPAGES"})},
      {"the default list leaves PAGEREF", "PAGEREF bm \\h", u""},
      {"and EMBED", "EMBED Package", u""},
      {"and INCLUDEPICTURE", "INCLUDEPICTURE \"a.png\"", u""},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldImport f = ImportFields(FieldPackage(P(Field(c.instruction, "res"))), kKeep);
    // The result must show in the text whether or not the field is kept.
    EXPECT_EQ(f.main.text, u"res\n");
    if (c.data.empty()) {
      ExpectFields(f.main, {});
    } else {
      ExpectFields(f.main, {{1, 7, u"res", c.data}});
    }
  }
}

// Looks only at whether a field is kept, for combinations of list, options and type.
TEST(KeptFields, TheCallersListOrTheDefaultOne) {
  struct Case {
    const char* name;
    std::u16string list;  // with its terminators; empty: the default list
    uint32_t options;
    std::string instruction;
    bool kept;
  };
  // The length is given because the constructor would otherwise stop at the first NUL: five
  // letters and two terminators make 7.
  const std::u16string embedOnly(u"EMBED\0\0", 7);
  // Blank, AUTHOR, blank and NUL are 9 characters, bogus and two NULs another 7, 16 in all. The
  // unknown entry must not spoil the valid one before it.
  const std::u16string authorOnly(u" AUTHOR \0bogus\0\0", 16);
  // Being listed is not enough: EMBED is not kept even by a list that names it. MyMark counts as a
  // REF, which this list lacks. With the form-field option the default list gives up form fields
  // but still keeps AUTHOR. Without keep-fields mode a list has no effect.
  const Case cases[] = {
      {"a list naming only EMBED", embedOnly, kKeep, "REF x", false},
      {"a list naming only EMBED, EMBED", embedOnly, kKeep, "EMBED x", false},
      {"a list with a blank-padded name", authorOnly, kKeep, "AUTHOR", true},
      {"a name the list does not hold", authorOnly, kKeep, "TITLE", false},
      {"an unknown name read as REF", authorOnly, kKeep, "MyMark", false},
      {"the default list keeps form fields", u"", kKeep, "FORMCHECKBOX", true},
      {"unless form fields become host form fields", u"", kKeep | ZV_FS_FORM_FIELDS_AS_TEXT, "FORMCHECKBOX", false},
      {"all three", u"", kKeep | ZV_FS_FORM_FIELDS_AS_TEXT, "FORMDROPDOWN", false},
      {"other types stay kept", u"", kKeep | ZV_FS_FORM_FIELDS_AS_TEXT, "AUTHOR", true},
      {"no keep-fields mode", u"", 0, "AUTHOR", false},
      {"no keep-fields mode, with a list", authorOnly, 0, "AUTHOR", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty list becomes a null pointer, which selects the default list; an empty string would
    // be a list of its own.
    const FieldImport f =
        ImportFields(FieldPackage(P(Field(c.instruction, "res"))), c.options, c.list.empty() ? nullptr : c.list.c_str());
    // Only kind 7 is counted, since a form field that is not kept may still leave host fields of
    // other kinds.
    size_t kept = 0;
    for (const HostField& h : f.main.fields) kept += h.kind == 7;
    EXPECT_EQ(kept, c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_EQ(f.main.text, u"res\n");
      EXPECT_EQ(f.main.TextOf(1), u"res");
    } else if (c.instruction.rfind("FORM", 0) != 0) {
      // A form field not kept is the form-field reader's; any other stays plain text.
      EXPECT_EQ(f.main.text, u"res\n");
      EXPECT_TRUE(f.main.fields.empty());
    }
  }
}

// NUMPAGES is kept outside headers and footers; in them only when the list names it.
TEST(KeptFields, NumPagesInAHeaderFollowsTheList) {
  // The same paragraph serves as body and header, so only its place can explain a different
  // outcome.
  const std::string numPages = P(Text("n") + Field("NUMPAGES", "9"));
  const FieldImport f = ImportFields(FieldPackage(numPages, numPages), kKeep);
  // Stops here if there is no header, because the checks on an empty header view below would pass
  // without testing anything.
  ASSERT_TRUE(f.hasHeader);
  ExpectFields(f.main, {{1, 7, u"9", FieldItems({u"NUMPAGES"})}});
  // Host fields of another kind are allowed here; only the kept kind is ruled out.
  for (const HostField& h : f.header.fields) EXPECT_NE(h.kind, 7) << "not kept in a header";
  EXPECT_EQ(f.header.text.find(u'9'), std::u16string::npos) << "its result never shows";
}

}  // namespace
}  // namespace zvtest
