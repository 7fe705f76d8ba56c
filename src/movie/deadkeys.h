#pragma once

#include <QChar>
#include <QString>

namespace lancador {

// Accents typed with dead keys, as on a Brazilian ABNT2 keyboard: the accent key first, then the
// letter. Movies take their keys one by one and have no input method to put the two together, so
// the program does it for them, the way Windows did for the old plug-in.
class DeadKeys {
public:
    // The combining accent a dead key stands for (U+0301 for Qt::Key_Dead_Acute, ...), or a
    // null character when `qtKey` is no dead key this composes.
    static QChar accentOf(int qtKey);

    // What typing `text` after the dead key of `accent` gives: the accented letter ("´" then "a"
    // gives "á"); the accent alone after a space; the accent followed by `text` when the two do
    // not combine ("´" then "x" gives "´x"), as Windows types them.
    static QString compose(QChar accent, const QString& text);
};

} // namespace lancador
