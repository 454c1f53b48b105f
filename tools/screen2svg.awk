# Turns a tmux screen capture with escape sequences (capture-pane -p -e) into an SVG
# picture: one text cell per character, in the colour and weight it has on the screen.
# Variables: cols and rows, the terminal size; title, the picture's description.
# Bold text is drawn in the bright colours, as most terminals show it.

function reset_pen() { fg = -1; bg = -1; bold = 0; reverse = 0 }

function xml(text) {
  gsub(/&/, "\\&amp;", text)
  gsub(/</, "\\&lt;", text)
  gsub(/>/, "\\&gt;", text)
  return text
}

# Applies the parameters of one "ESC [ ... m" to the pen.
function sgr(parameters,    values, n, i, v) {
  n = split(parameters, values, ";")
  if (n == 0) { n = 1; values[1] = 0 }
  for (i = 1; i <= n; i++) {
    v = values[i] + 0
    if (v == 0) reset_pen()
    else if (v == 1) bold = 1
    else if (v == 22) bold = 0
    else if (v == 7) reverse = 1
    else if (v == 27) reverse = 0
    else if (v >= 30 && v <= 37) fg = v - 30
    else if (v == 39) fg = -1
    else if (v >= 40 && v <= 47) bg = v - 40
    else if (v == 49) bg = -1
    else if (v >= 90 && v <= 97) fg = v - 90 + 8
    else if (v >= 100 && v <= 107) bg = v - 100 + 8
    else if ((v == 38 || v == 48) && values[i + 1] == 5) {
      if (v == 38) fg = values[i + 2] % 16; else bg = values[i + 2] % 16
      i += 2
    } else if ((v == 38 || v == 48) && values[i + 1] == 2) {
      i += 4
    }
  }
}

function colour(number, brighten) {
  if (number < 0) number = 7
  if (brighten && number < 8) number += 8
  return palette[number]
}

BEGIN {
  split("#000000 #cd3131 #0dbc79 #e5e510 #2472c8 #bc3fbc #11a8cd #e5e5e5 " \
        "#666666 #f14c4c #23d18b #f5f543 #3b8eea #d670d6 #29b8db #ffffff", list, " ")
  for (i = 1; i <= 16; i++) palette[i - 1] = list[i]
  cw = 9; ch = 18; pad = 12
  width = cols * cw + 2 * pad; height = rows * ch + 2 * pad
  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n", width, height, width, height
  printf "<title>%s</title>\n", xml(title)
  printf "<rect width=\"%d\" height=\"%d\" rx=\"6\" fill=\"%s\"/>\n", width, height, palette[0]
  printf "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, Liberation Mono, monospace\" font-size=\"15\" xml:space=\"preserve\">\n"
  reset_pen()
  row = 0
}

row < rows {
  line = $0
  column = 0
  n = length(line)
  for (i = 1; i <= n && column < cols; i++) {
    c = substr(line, i, 1)
    if (c == "\033") {
      if (substr(line, i + 1, 1) == "[") {
        j = i + 2
        while (j <= n && substr(line, j, 1) !~ /[@-~]/) j++
        if (substr(line, j, 1) == "m") sgr(substr(line, i + 2, j - i - 2))
        i = j
      } else {
        i++
      }
      continue
    }
    front = reverse ? bg : fg
    back = reverse ? (fg < 0 ? 7 : fg) : bg
    if (reverse && front < 0) front = 0
    x = pad + column * cw
    y = pad + row * ch
    if (back > 0) printf "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\"/>\n", x, y, cw, ch, colour(back, 0)
    if (c != " ") {
      printf "<text x=\"%d\" y=\"%d\" fill=\"%s\"%s>%s</text>\n", x, y + 14, colour(front, bold), bold ? " font-weight=\"bold\"" : "", xml(c)
    }
    column++
  }
  # A new line of the capture starts with the pen of the end of the last one.
  row++
}

END {
  print "</g>"
  print "</svg>"
}
