#!/usr/bin/env python3
"""The document properties through the round trip a host runs: each document is
exported with `zvdocx export --flags 4080400 FILE OUT.docx` (the import's title,
property strings and custom properties handed to the export), and the properties of
OUT.docx, read from its XML, are held against those of FILE, read by the same rules
(../import/props_oracle.py: the parts found by content type or relationship, the dates
as UTC instants to the second, the keywords' commas as TABs, the custom properties of
the property set with a name and a known value type).

usage: props_oracle.py ZVDOCX FILE_OR_FOLDER...
       props_oracle.py --selftest

Columns:
- export:     the command gives 0;
- checker:    the structural checker (check_package.py) has no finding on OUT.docx;
- properties: title, created, modified, creator, subject, keywords and Application equal;
- custom:     the custom properties equal in order: name, type, and value (booleans as
              truth values, numbers as numbers, strings exactly).
Known class (counted, "KNOWN NAME custom empty-value: what"): the host's custom property
list keeps no property whose value is empty, so a string property with an empty value
is missing from the output, and only such properties.
Output: "FAIL NAME COLUMN: what" and the KNOWN lines, then "rate COLUMN compared C matched M known 0 faults
F" per column, then one census line of the source's counts:
  census documents D, core C, custom documents N, custom values V
"""

import os
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "import"))
import check_package  # noqa: E402
import oracle  # noqa: E402  (documents, selftest helpers)
import props_oracle as source_rules  # noqa: E402  (the reading rules of the import's oracle)
import roundtrip  # noqa: E402  (calls of the tool, the tally)
from collections import Counter  # noqa: E402

COLUMNS = ("export", "checker", "properties", "custom")


def only_empty_values_lost(column, difference):
    if column != "custom" or not isinstance(difference, dict):
        return False
    kept = [p for p in difference["want"] if not (p[1] == "String" and p[2] == "")]
    return kept == difference["have"] and kept != difference["want"]


KNOWN = [("empty-value", "the custom property list carries no property with an empty value",
          only_empty_values_lost)]


def value_of(kind, text):
    """A custom value as compared: a number as a number, a boolean and a string as text."""
    if kind == "Int32":
        return int(text)
    if kind == "Double":
        try:
            return float(text)
        except ValueError:
            return text
    return text


def comparable_custom(custom):
    return [(name, kind, value_of(kind, text)) for name, kind, text in custom]


def properties_of(path, census):
    """(title and the six strings, the custom list) of a package by the source rules."""
    read = source_rules.expected_of(path, census)
    strings = dict(read["strings"])
    strings["title"] = read["title"]
    return strings, comparable_custom(read["custom"])


def first_difference(want, have):
    for key in sorted(set(want) | set(have)):
        if want.get(key) != have.get(key):
            return "%s: expected %r got %r" % (key, want.get(key), have.get(key))
    return "same"


def check(tool, path, folder, census):
    """The (column, difference or None) pairs of one document."""
    tally = []
    add = lambda column, difference: tally.append((column, difference))  # noqa: E731
    out = os.path.join(folder, "out.docx")
    try:
        code, _ = roundtrip.run(tool, ["export", "--flags", roundtrip.FLAGS, path, out])
    except roundtrip.Failure as f:
        add("export", str(f))
        return tally
    if code != 0:
        add("export", "code %d" % code)
        return tally
    add("export", None)
    findings = check_package.check(out)
    add("checker", "; ".join(findings[:3]) if findings else None)
    try:
        want, want_custom = properties_of(path, census)
        have, have_custom = properties_of(out, Counter())
    except (zipfile.BadZipFile, ET.ParseError, oracle.Damage, KeyError) as e:
        add("properties", "not readable: %s" % type(e).__name__)
        return tally
    add("properties", None if want == have else first_difference(want, have))
    if want_custom or have_custom:
        add("custom", None if want_custom == have_custom else
            {"what": "expected %r got %r" % (want_custom, have_custom), "want": want_custom, "have": have_custom})
    return tally


def selftest():
    cases = [
        (comparable_custom([("n", "Int32", "12"), ("d", "Double", "0.50"), ("b", "Boolean", "True")]),
         [("n", "Int32", 12), ("d", "Double", 0.5), ("b", "Boolean", "True")]),
        (value_of("Double", "x"), "x"),
        (value_of("String", "007"), "007"),
        (first_difference({"a": "1", "b": "2"}, {"a": "1", "b": "3"}), "b: expected '2' got '3'"),
        (only_empty_values_lost("custom", {"want": [("a", "String", ""), ("b", "Int32", 1)],
                                           "have": [("b", "Int32", 1)]}), True),
        (only_empty_values_lost("custom", {"want": [("a", "String", "x")], "have": []}), False),
        (only_empty_values_lost("custom", {"want": [("a", "String", "")], "have": [("a", "String", "")]}), False),
    ]
    return oracle.selftest_cases(cases)


def main(argv):
    status = oracle.early_exit(argv, __doc__, selftest)
    if status is not None:
        return status
    tool = argv[1]
    paths = list(roundtrip.documents(argv[2:]))
    tally, census = roundtrip.Tally(COLUMNS, KNOWN), Counter()
    with tempfile.TemporaryDirectory(prefix="zvprops") as scratch:
        counted = [Counter() for _ in paths]
        answers = roundtrip.run_in_folders(scratch, list(range(len(paths))),
                                           lambda k, folder: check(tool, paths[k], folder, counted[k]))
        for path, (pairs, _), c in zip(paths, answers, counted):
            for column, difference in pairs:
                tally.add(os.path.basename(path), column, difference)
            census.update(c)
    tally.print_rates()
    tally.print_known()
    print("census documents %d, core %d, custom documents %d, custom values %d" % (
        len(paths), census["has core"], census["custom documents"], census["custom properties"]))
    return tally.status()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
