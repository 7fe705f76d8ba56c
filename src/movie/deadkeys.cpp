/*
 * Turns a dead key into a combining accent, then joins that accent to the text typed after it.
 * Both steps search one table, accentOf() by key and compose() by combining character, so what the
 * first returns is what the second accepts.
 */
#include "movie/deadkeys.h"

#include <Qt>

namespace lancador {

namespace {

struct Accent {
    int key;
    char16_t combining;
    char16_t spacing; // what the accent key types alone
};

constexpr Accent Accents[] = {
    {Qt::Key_Dead_Acute, u'\u0301', u'\u00b4'},     {Qt::Key_Dead_Grave, u'\u0300', u'`'},
    {Qt::Key_Dead_Circumflex, u'\u0302', u'^'},     {Qt::Key_Dead_Tilde, u'\u0303', u'~'},
    {Qt::Key_Dead_Diaeresis, u'\u0308', u'\u00a8'}, {Qt::Key_Dead_Cedilla, u'\u0327', u'\u00b8'},
};

const Accent* accentFor(QChar combining) {
    for (const Accent& accent : Accents) {
        if (accent.combining == combining.unicode())
            return &accent;
    }
    return nullptr;
}

} // namespace

QChar DeadKeys::accentOf(int qtKey) {
    for (const Accent& accent : Accents) {
        if (accent.key == qtKey)
            return QChar(accent.combining);
    }
    return {};
}

QString DeadKeys::compose(QChar accent, const QString& text) {
    const Accent* known = accentFor(accent);
    // A null accent ends here too.
    if (!known)
        return text;
    const QChar spacing(known->spacing);
    if (text == u" ")
        return QString(spacing);
    if (text.size() == 1 && text.at(0).isLetter()) {
        // NFC merges a pair that has a single character: "a" with U+0301 becomes U+00E1, size 1,
        // while "x" keeps size 2 and falls through.
        const QString composed = (text + accent).normalized(QString::NormalizationForm_C);
        if (composed.size() == 1)
            return composed;
    }
    return spacing + text;
}

} // namespace lancador
