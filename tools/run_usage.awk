# Prints ./run's commands from README.md, where they are written once: the two commands of
# "Two commands on a fresh Debian machine" and the table of "Other commands", each with its
# description (Markdown links and code marks taken out).
function plain(text) {
  while (match(text, /\[[^]]*\]\([^)]*\)/)) {
    link = substr(text, RSTART, RLENGTH)
    sub(/\]\(.*$/, "", link)
    text = substr(text, 1, RSTART - 1) substr(link, 2) substr(text, RSTART + RLENGTH)
  }
  gsub(/`/, "", text)
  return text
}
# Folds a description into lines of at most 84 characters, each indented by six spaces.
function show(command, text,    words, n, i, line) {
  printf "  %s\n", command
  n = split(text, words, " ")
  line = ""
  for (i = 1; i <= n; i++) {
    if (line != "" && length(line) + 1 + length(words[i]) > 84) { printf "      %s\n", line; line = "" }
    line = line == "" ? words[i] : line " " words[i]
  }
  if (line != "") printf "      %s\n", line
}
/^## / { section = $0; next }
section ~ /^## Two commands/ && /^\.\/run / {
  command = $0; sub(/ *#.*/, "", command)
  text = $0; sub(/^[^#]*# */, "", text)
  show(command, text)
}
section ~ /^## Other commands/ && /^\| `\.\/run/ {
  n = split($0, cell, " \\| ")
  command = plain(cell[1]); sub(/^\| */, "", command)
  text = plain(cell[2]); sub(/ *\|$/, "", text)
  show(command, text)
}
