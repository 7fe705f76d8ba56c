#include "enginemessage.h"

#include <QRegularExpression>

namespace lancador {

std::optional<EngineMessage> engineMessage(ConsoleLevel level, const QString& line) {
    // "%c" level "%c " where "%c " message, and the three styles after it, each with its colour.
    static const QRegularExpression styled(QStringLiteral("^%c([A-Z]+)%c \\S*%c (.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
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

} // namespace lancador
