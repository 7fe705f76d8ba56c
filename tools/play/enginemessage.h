#pragma once

#include <QString>

#include <optional>

namespace lancador {

// A warning or an error the player's engine wrote while a movie played.
struct EngineMessage {
    enum class Level { Warning, Error };
    Level level = Level::Warning;
    QString text;

    bool operator==(const EngineMessage&) const = default;
};

// The console's own levels, as the web engine gives them with each line.
enum class ConsoleLevel { Info = 0, Warning = 1, Error = 2 };

// Reads one line of the page's console for the engine's warnings and errors. The engine writes its
// log through the console's plain level whatever its own, styled in three parts:
//   "%cWARN%c core/src/stub.rs:144%c Encountered stub: AVM1 System.showSettings() color: orange; ..."
// (its level, where in its code, the message, then the parts' styles); a script writes warnings
// and errors at the console's own levels. Nothing for anything else (the engine's information,
// the page's own notes).
std::optional<EngineMessage> engineMessage(ConsoleLevel level, const QString& line);

// `text` with every address of the launcher's file server (`serverPrefix`, its loopback address
// and token) written as what it names: a collection's file as its path from the collection's root
// ("Atividades/MAT/3ano/parte2.swf"), one of the page's own files as its name.
QString withCollectionPaths(const QString& text, const QString& serverPrefix);

} // namespace lancador
