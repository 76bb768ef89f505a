#!/bin/sh
# What help2man reads to make brisvane-cli's manual page: with --help, the
# program's own help followed by a section with the help of each subcommand
# it lists; with --version, its version. The program is named by the
# BRISVANE_CLI environment variable.
#
# The subcommands' help is reshaped for help2man: every usage line joins the
# synopsis ("or:" lines), and each subcommand becomes a sub-section with its
# description and its arguments, without its own -h,--help.
set -eu
cli=${BRISVANE_CLI:?BRISVANE_CLI names brisvane-cli}
# The help is wrapped at the terminal's width: the page's at 80 columns.
export COLUMNS=80

case "${1:-}" in
  --version) exec "$cli" --version ;;
  --help) ;;
  *) echo "usage: BRISVANE_CLI=PROGRAM $0 --help|--version" >&2; exit 2 ;;
esac

main=$("$cli" --help)
# Subcommand names: the first word of each line of the "Subcommands:" block.
subcommands=$(printf '%s\n' "$main" | awk '/^Subcommands:/ { on = 1; next } on && /^  [^ ]/ { print $1 } on && !/^ / { on = 0 }')

# The description and usage line of the main help, then an "or:" line per subcommand.
printf '%s\n' "$main" | awk '/^Usage:/ { print; exit } { print }'
for sub in $subcommands; do
  "$cli" "$sub" --help | sed -n 's/^Usage: /  or:  /p'
done
# The rest of the main help, without the list of subcommands (the section below replaces it).
printf '%s\n' "$main" | awk 'seen && /^Subcommands:/ { exit } seen { print } /^Usage:/ { seen = 1 }'

[ -n "$subcommands" ] || exit 0
printf '*Commands*\n\n'
for sub in $subcommands; do
  printf '%s:\n' "$sub"
  # Description lines (before "Usage:"), indented; then a blank line and the
  # arguments, without the headings and the help flag; then the examples.
  "$cli" "$sub" --help | awk '
    /^Usage:/ { usage = 1; next }
    !usage { if ($0 != "") print "  " $0; next }
    /^Examples?:$/ { examples = 1; print ""; print "  " $0; next }
    examples { print "  " $0; next }
    /^[^ ]/ || /^$/ || /^ *-h,--help / { next }
    { if (!args++) print ""; print }
  '
  printf '\n'
done

# The main help's examples, as a section of their own.
printf '%s\n' "$main" | awk '/^Examples:$/ { on = 1 } on && /^[^ ]/ && !/^Examples:$/ { exit } on { print }'
