// Pictures prepared for the player. The player fits every picture into its
// 260 x 260 box when it shows it (picture_fit.h); a phone photograph of
// 4000 x 3000 pixels therefore carries megabytes nobody sees and slows the
// start. `preparePicture` scales such a picture down once, with a proper
// filter, to exactly the size the player would fit it to, so the player shows it
// 1:1; it converts formats the player cannot read (BMP, TIFF, ...) and keeps a
// picture that is already small byte for byte. Portable; the decoding behind it
// is picture_decoding.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file_formats.h"
#include "images/picture_fit.h"
#include "quizdata/quiz_format.h"
#include "wording.h"

// The JPEG quality of prepared photographs.
constexpr int kPreparedJpegQuality = 90;

enum class PictureAction {
    Kept,       // already no larger than the player shows it, in a format it reads: the file as it is
    Scaled,     // scaled down to the size the player shows
    Converted,  // a format the player cannot read, written as JPEG or PNG at its own size
};

// What was done to one picture. `bytes` is what goes into the quiz.
struct PreparedPicture {
    PictureAction action = PictureAction::Kept;
    PictureFormat originalFormat = PictureFormat::Unknown;  // Unknown: not JPEG, GIF or PNG
    std::string originalFormatName;                         // "JPEG", "BMP", "TIFF", "picture"
    PictureFormat format = PictureFormat::Unknown;          // of `bytes`
    PictureSize originalSize = {0, 0};
    PictureSize size = {0, 0};  // of `bytes`
    size_t originalBytes = 0;
    size_t preparedBytes = 0;  // of `bytes`, also once they have been moved on
    // Some pixel is not opaque. The player draws no transparency: such a
    // pixel of a PNG shows the colour stored under it (often black).
    bool transparent = false;
    std::vector<uint8_t> bytes;
};

// The size the player shows a width x height picture at, and at which it also
// shows a picture of that very size unchanged: its fitting of the original, or,
// where the truncation of its arithmetic would scale that again, the nearest
// size that it keeps as it is.
PictureSize preparedPictureSize(int width, int height, int box);

// Prepares the `size` bytes of a picture file for a box of box x box pixels.
// Returns false with `why` (replaced; to follow the file's name: "is a damaged
// JPEG picture ...") when no decoder takes it or it is too large to decode
// (kMaxPicturePixels); `out` is then left empty.
bool preparePicture(const uint8_t* bytes, size_t size, int box, PreparedPicture* out, Wording* why);
inline bool preparePicture(const uint8_t* bytes, size_t size, int box, PreparedPicture* out, std::string* why) {
    Wording said;
    const bool ok = preparePicture(bytes, size, box, out, &said);
    if (!ok) *why = said.en;
    return ok;
}

// "4000x3000 JPEG, 4.1 MB -> 260x195 JPEG, 21 KB", "kept: 260x195 PNG, 12 KB".
std::string describePreparedPicture(const PreparedPicture& picture);

// "4.1 MB", "21 KB", "512 bytes".
std::string describeByteCount(size_t bytes);

// Whether a picture with these pixels (RGBA, rows top-down) is best kept as PNG:
// it has transparency or at most 256 colours (drawings, maps, flags, text), which
// JPEG would blur; otherwise it is a photograph, for JPEG.
bool suitsPng(const uint8_t* rgba, int width, int height);
