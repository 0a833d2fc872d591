#include "quiz_kinds.h"

namespace {

// Singular words only: a plural ("images") is read as its singular, for every value alike.
const KindRow kKinds[] = {
    {QuizKind::Text, "texte|text", "text", "text", "de texte", "texte", true, false, false, false, false},
    {QuizKind::Image, "image|picture|photo", "picture", "picture", "d'images", "images", false, true, false, true, true},
    {QuizKind::Audio, "audio|son|sound", "audio", "sound", "de sons", "sons", false, false, true, true, true},
    {QuizKind::Video, "vid\xC3\xA9o|video|film", "video", "film", "de films", "films", false, false, true, true, true},
};

}  // namespace

const KindRow& kindRow(QuizKind kind) {
    for (const KindRow& row : kKinds) {
        if (row.kind == kind) return row;
    }
    return kKinds[0];
}

const KindRow* kindRows(int* count) {
    *count = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
    return kKinds;
}
