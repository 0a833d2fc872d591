#!/usr/bin/env bash
# wine-fonts.sh PREFIX: links Wine's own Tahoma and MS Sans Serif (Debian's
# fonts-wine) into the font folder of the Wine prefix PREFIX, beside what is
# there. This Wine looks for them beside its data folder, not in it; without
# them dialogs fall back to a wider Linux face, and text is drawn and measured
# wider than Windows draws it.
set -u
fonts="$1/drive_c/windows/Fonts"
mkdir -p "$fonts" || exit 1
for font in /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon; do
    [ -e "$font" ] && [ ! -e "$fonts/${font##*/}" ] && ln -s "$font" "$fonts/"
done
exit 0
