#!/bin/sh
# Checks that a program's manual page names every command and option that its
# --help names, so that the two cannot drift apart unnoticed.
#
#   man_page_covers_help.sh PROGRAM MANPAGE
#
# Commands are the words that open a line of --help after two spaces
# ("  table ...", "  tovane-sim init DIR"); in the page each must be the tag
# of a paragraph (".TP" then ".B table" or ".BI init ..."). Options are every
# --word of --help.
set -eu
program=$1
page=$2
help=$("$program" --help)
# The page as the user types it: roff's "\-" is a dash.
text=$(sed 's/\\-/-/g' "$page")
tags=$(printf '%s\n' "$text" | awk 'after_tp { print } { after_tp = ($0 == ".TP") }')
name=$(basename "$program")
missing=0
for command in $(printf '%s\n' "$help" | sed -n "s/^  \($name \)\{0,1\}\([a-z][a-z]*\)\( .*\)\{0,1\}$/\2/p" | sort -u); do
  if ! printf '%s\n' "$tags" | grep -qE "^\.(B|BI|BR) \"?$command( |\"|$)"; then
    echo "$page: no paragraph for the command '$command' of $name --help"
    missing=1
  fi
done
for option in $(printf '%s\n' "$help" | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  if ! printf '%s\n' "$text" | grep -qE -- "$option([^a-z-]|$)"; then
    echo "$page: the option '$option' of $name --help is missing"
    missing=1
  fi
done
exit $missing
