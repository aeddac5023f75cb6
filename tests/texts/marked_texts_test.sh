#!/bin/sh
# Every text the user reads is ready for Qt's translation tools: lupdate, run over the sources as
# a translator would run it, must extract each string literal that holds Japanese, and each home
# of texts must mark them under the context the code reads that home with (a text marked under
# another context would never be translated). A text added without its QT_TRANSLATE_NOOP (or
# translate call) is named here with its file and line.
#
# Left out, as no user reads them as words of the interface:
#   "ＭＳ ゴシック", "ＭＳ 明朝"    font families the templates ask for (fonts.cpp maps them)
#   ", 完了 ", ", 排除", ", 状態 "  words of the Markdown export's format, which its readers parse
set -eu
root="${1:?usage: marked_texts_test.sh SOURCE_DIR [LUPDATE]}"
lupdate="${2:-/usr/lib/qt6/bin/lupdate}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cd "$root"
"$lupdate" -silent -no-obsolete -locations absolute -extensions cpp,h src resources -ts "$work/texts.ts"

exec python3 - "$work/texts.ts" src resources <<'PY'
import os
import re
import sys
import xml.etree.ElementTree as ET

EXCLUDED = {"ＭＳ ゴシック", "ＭＳ 明朝", ", 完了 ", ", 排除", ", 状態 "}
# Each home of texts and the context the code reads its texts with: FrameworkText::Tr,
# ProgramText::Tr, CliText::Tr, quonda-cli's usage, and the framework's readers of the string,
# menu and dialog tables (resourcetables.h).
HOMES = {
    "src/framework/frameworkstrings.h": "FrameworkText",
    "resources/programtext.h": "ProgramText",
    "src/cli/messages.h": "CliText",
    "src/cli/report.cpp": "CliText",
    "src/cli/arguments.cpp": "CliUsage",
    "src/cli/usage.cpp": "CliUsage",
    "resources/strings.cpp": "StringTable",
    "resources/menus.cpp": "Menu",
    "resources/dialogtemplates.cpp": "Dialog",
    "resources/formtemplates.cpp": "Dialog",
}
JAPANESE = re.compile("[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]")
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "?": "?",
           "a": "\a", "b": "\b", "f": "\f", "v": "\v"}

ts, folders = sys.argv[1], sys.argv[2:]
extracted, misplaced = set(), []
for context in ET.parse(ts).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        extracted.add(message.findtext("source"))
        for location in message.iter("location"):
            # lupdate names the file relative to the .ts; here, relative to the sources.
            path = os.path.relpath(os.path.join(os.path.dirname(ts), location.get("filename")))
            if HOMES.get(path) != name:
                misplaced.append(f"{path}:{location.get('line')}: under {name}, "
                                 f"read under {HOMES.get(path, 'no context')}")


def literals(text):
    """(line, value) of each string literal, adjacent ones joined as the compiler joins them;
    comments and character literals are skipped."""
    i, line, run = 0, 1, None
    while i < len(text):
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = len(text) if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "'":
            j = i + 1
            while text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            j, value = i + 1, []
            while text[j] != '"':
                if text[j] == "\\":
                    value.append(ESCAPES.get(text[j + 1], text[j + 1]))
                    j += 2
                else:
                    value.append(text[j])
                    j += 1
            run = (run[0], run[1] + "".join(value)) if run else (line, "".join(value))
            i = j + 1
        else:
            if not c.isspace() and run:
                yield run
                run = None
            line += c == "\n"
            i += 1
    if run:
        yield run


missing = []
for folder in folders:
    for directory, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding="utf-8") as f:
                for line, value in literals(f.read()):
                    if JAPANESE.search(value) and value not in EXCLUDED and value not in extracted:
                        missing.append(f"{path}:{line}: {value!r}")

failed = False
if missing:
    print("texts not marked for translation:", *missing, sep="\n  ")
    failed = True
if misplaced:
    print("texts marked under another context than their home is read with:", *misplaced,
          sep="\n  ")
    failed = True
print(f"{len(extracted)} texts extracted")
sys.exit(1 if failed else 0)
PY
