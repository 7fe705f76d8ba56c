/*
 * Picks the warnings and errors out of the lines of a page's console, then turns the file server's
 * addresses in their text back into paths within the collection.
 */
#include "enginemessage.h"

#include <QRegularExpression>
#include <QUrl>

namespace lancador {

// A styled line is judged by the level written in it; the console's own level counts only for a
// line without that styling. "%cWARN%c core/src/stub.rs:144%c Encountered stub", followed by its
// styles, gives a Warning that says "Encountered stub".
std::optional<EngineMessage> engineMessage(ConsoleLevel level, const QString& line) {
    // "%c" level "%c " where "%c " message, and the three styles after it, each with its colour.
    static const QRegularExpression styled(QStringLiteral("^%c([A-Z]+)%c \\S*%c (.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    // Anchored to the end of the line, so that talk of colours inside the message stays. A tail of
    // another shape is kept as text.
    static const QRegularExpression styles(
        QStringLiteral("\\s+color: [^;]*; background: [^ ]* color: [^;]*; font-style: [^ ]* color: inherit$"));
    if (const QRegularExpressionMatch match = styled.match(line); match.hasMatch()) {
        const QString engineLevel = match.captured(1);
        if (engineLevel != u"WARN" && engineLevel != u"ERROR")
            return std::nullopt;
        QString text = match.captured(2);
        text.remove(styles);
        text = text.simplified();
        if (text.isEmpty())
            return std::nullopt;
        return EngineMessage{engineLevel == u"ERROR" ? EngineMessage::Level::Error : EngineMessage::Level::Warning,
                             text};
    }
    if (level == ConsoleLevel::Info)
        return std::nullopt;
    const QString text = line.simplified();
    if (text.isEmpty())
        return std::nullopt;
    return EngineMessage{
        level == ConsoleLevel::Error ? EngineMessage::Level::Error : EngineMessage::Level::Warning, text};
}

QString withCollectionPaths(const QString& text, const QString& serverPrefix) {
    // An empty prefix would let the pattern below match ordinary words, so such a call changes
    // nothing.
    if (serverPrefix.isEmpty() || !text.contains(serverPrefix))
        return text;
    // An address ends at a space, a quote or a bracket around it, and not on the stop or comma of
    // the sentence it ends.
    static const QString inAddress = QStringLiteral("[^\\s\"'<>()\\[\\]{}]");
    // The last character taken cannot be a stop, comma, semicolon or colon: the prefix followed by
    // "files/a%20b.swf." matches up to "swf", and the text then reads "a b.swf.".
    const QRegularExpression address(QRegularExpression::escape(serverPrefix) + QStringLiteral("(files/)?((?:") +
                                     inAddress + QStringLiteral("*(?![.,;:])") + inAddress +
                                     QStringLiteral(")?)"));
    QString named;
    qsizetype from = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        named += QStringView(text).mid(from, match.capturedStart() - from);
        named += QUrl::fromPercentEncoding(match.captured(2).toUtf8());
        from = match.capturedEnd();
    }
    named += QStringView(text).mid(from);
    return named;
}

} // namespace lancador
