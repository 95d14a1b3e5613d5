#!/usr/bin/env bash
# Makes the ready-made dictionaries from a hunspell dictionary (.dic and .aff): word lists in the
# program's file format (Windows-1251, one word per line, CR LF, letters only), sorted
# alphabetically without duplicates, and the notice that goes with them.
#
#   make_dictionaries.sh DIC AFF UNMUNCH COPYRIGHT INITIAL ALL NOUNS NOTICE COUNTS
#
# INITIAL: the entries without their affix flags; ALL: every word form unmunch expands them to;
# NOUNS: the entries whose flags decline them as nouns (see below); NOTICE: the word list's
# copyright notice; COUNTS: name=value lines with what was kept and dropped, read by the tests.
#
# Only what Debian always has: bash, coreutils, grep, sed, awk (mawk) and iconv (libc-bin).
set -euo pipefail
export LC_ALL=C # bytes, not characters: sort, grep and tr must not depend on the user's locale

if [ $# -ne 9 ]; then
    echo "usage: $0 DIC AFF UNMUNCH COPYRIGHT INITIAL ALL NOUNS NOTICE COUNTS" >&2
    exit 2
fi
dic=$1 aff=$2 unmunch=$3 copyright=$4
initial_out=$5 all_out=$6 nouns_out=$7 notice_out=$8 counts_out=$9

work="$counts_out.work"
rm -rf "$work"
mkdir -p "$work" "$(dirname "$initial_out")" "$(dirname "$notice_out")"
trap 'rm -rf "$work"' EXIT

# The dictionary's own encoding (its SET line); everything below starts from UTF-8.
encoding=$(sed -n 's/^SET[[:space:]]*\([^[:space:]]*\).*/\1/p' "$aff" | head -n 1)
encoding=${encoding:-ISO8859-1}
to_utf8() {
    case "$encoding" in
    UTF-8 | utf-8 | UTF8 | utf8) cat ;;
    *) iconv -f "$encoding" -t UTF-8 ;;
    esac
}

# A word letter in UTF-8: A-Z, a-z, А-Я а-п (D0 90-BF), р-я (D1 80-8F), Ё (D0 81), ё (D1 91).
letter=$'([A-Za-z]|\xd0[\x81\x90-\xbf]|\xd1[\x80-\x8f\x91])'
only_letters="^$letter+\$"

# CP1251 letters in alphabetical order, case ignored, ё right after е: each letter becomes one
# byte of a sort key (а..е, ё, ж..я map to 0xC1..0xE1 in order; Latin letters to small ones).
key_from=$'\xc0-\xc5\xa8\xc6-\xdf\xe0-\xe5\xb8\xe6-\xffA-Z'
key_to=$'\xc1-\xc6\xc7\xc8-\xe1\xc1-\xc6\xc7\xc8-\xe1a-z'

# Sorts CP1251 words from file $1 alphabetically and removes exact duplicates; a word that
# differs only in case follows the capitalised one.
sort_words() {
    tr "$key_from" "$key_to" <"$1" >"$work/keys"
    paste "$work/keys" "$1" | sort -t $'\t' -k1,1 -k2,2 -u | cut -f2
}

# UTF-8 words in, the program's file out.
write_dictionary() {
    iconv -f UTF-8 -t CP1251 >"$work/cp1251"
    sort_words "$work/cp1251" | sed 's/$/\r/' >"$1.tmp"
    mv "$1.tmp" "$1"
}

lines() { wc -l <"$1" | tr -d ' '; }

# Entries: the first line is their number; a word may be followed by /flags and, after white
# space, morphological fields.
sed -e '1d' -e 's/\r$//' "$dic" | to_utf8 | sed -e 's/[[:space:]].*//' -e '/^$/d' >"$work/entries"
cut -d/ -f1 "$work/entries" >"$work/words"
grep -E "$only_letters" "$work/words" >"$work/letter_words" || true
entries=$(lines "$work/entries")
initial_dropped=$((entries - $(lines "$work/letter_words")))
write_dictionary "$initial_out" <"$work/letter_words"

# Every form; unmunch's progress messages go to stderr.
"$unmunch" "$dic" "$aff" 2>/dev/null | sed 's/\r$//' | to_utf8 | sed '/^$/d' >"$work/forms"
grep -E "$only_letters" "$work/forms" >"$work/letter_forms" || true
forms=$(lines "$work/forms")
all_dropped=$((forms - $(lines "$work/letter_forms")))
write_dictionary "$all_out" <"$work/letter_forms"

# Common nouns in the nominative singular, read from the affix flags of this dictionary's
# ru_RU.aff (Lebedev's): F G H I J K N decline nouns, O nouns with irregular plurals. Left out:
# capitalised entries (names, abbreviations); H entries ending in -ей/-ой (instrumental forms
# listed as their own entries: «саранчой», «мной»); O entries ending in a vowel or -й (plurals
# such as «штаны», «перья», «щенята», and possessive adjectives such as «волчий»). E is not taken:
# it marks comparatives («поудобнее») as much as nouns.
grep -E "^$letter+(/|\$)" "$work/entries" | awk -F/ '
    # A capital first: A-Z, or Ё (D0 81) and А-Я (D0 90-AF) in UTF-8.
    $1 ~ /^([A-Z]|\320[\201\220-\257])/ { next }
    $2 ~ /[FGIJKN]/ { print $1; next }
    $2 ~ /H/ && $1 !~ /(ей|ой)$/ { print $1; next }
    $2 ~ /O/ && $1 !~ /(а|е|ё|и|о|у|ы|э|ю|я|й)$/ { print $1 }
' >"$work/nouns"
write_dictionary "$nouns_out" <"$work/nouns"

# The notice: what was done to the word list (its licence asks modified versions to be marked
# as such), then the word list's own stanza of the Debian copyright file, or the whole file
# where that stanza is not found.
version=$(dpkg-query -W -f '${Version}' hunspell-ru 2>/dev/null || true)
{
    echo "The word lists in the folder «Словари» are made from the Russian spelling dictionary"
    echo "ru_RU by Alexander I. Lebedev, as shipped in Debian's package hunspell-ru${version:+ $version}"
    echo "($(basename "$dic"), $(basename "$aff"))."
    echo
    echo "They are modified versions of it: the entries were taken without their affix flags"
    echo "(«начальные формы»), expanded into their word forms with hunspell's unmunch («все"
    echo "формы»), or chosen by their flags as common nouns («существительные»); words with"
    echo "characters other than Russian and Latin letters were left out; every list was sorted,"
    echo "freed of duplicates and written in Windows-1251 with CR LF line ends."
    echo
    echo "The word list's copyright notice, from $copyright:"
    echo
    awk '/^Files:.*ru_RU\/\*/ { on = 1 } on && /^$/ { exit } on' "$copyright" >"$work/stanza"
    if [ -s "$work/stanza" ]; then cat "$work/stanza"; else cat "$copyright"; fi
} >"$notice_out.tmp"
mv "$notice_out.tmp" "$notice_out"

initial=$(lines "$initial_out")
all=$(lines "$all_out")
nouns=$(lines "$nouns_out")
cat >"$counts_out" <<EOF
entries=$entries
initial=$initial
initial_dropped=$initial_dropped
forms=$forms
all=$all
all_dropped=$all_dropped
nouns=$nouns
EOF
echo "Ready-made dictionaries: $(basename "$initial_out") $initial words ($entries entries," \
    "$initial_dropped dropped for characters other than letters, $((entries - initial_dropped - initial)) duplicates);" \
    "$(basename "$all_out") $all ($forms forms, $all_dropped dropped, $((forms - all_dropped - all)) duplicates);" \
    "$(basename "$nouns_out") $nouns"
