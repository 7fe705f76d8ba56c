// What lancador-play takes from the page's console as the engine's warnings and errors: the engine
// writes its log at the console's plain level, styled, its own level in the text.
#include "play/enginemessage.h"

#include <gtest/gtest.h>

namespace {

using lancador::ConsoleLevel;
using lancador::EngineMessage;
using Level = EngineMessage::Level;

// One console line and what should come of it. Where `taken` is false, the level and text are not
// compared, so those rows carry Level::Warning and an empty string as mere filler.
struct Case {
    const char* what;
    ConsoleLevel console;
    const char* line;
    bool taken;
    Level level;
    const char* text;
};

// Two routes lead to a message. A line at Info level can count when its text opens with %cWARN or
// %cERROR, and it then loses that prefix, its source position and any trailing styles. A line at
// Warning or Error level takes its level from the console and keeps its text, trimmed.
TEST(EngineMessageTest, TakesTheEnginesWarningsAndErrorsOnly) {
    // The first row goes in as Info and comes out as Warning: what stands up to the third %c is
    // dropped, and so is the text from "color: orange" on. In the row over two lines, the line
    // break and the two-space indent become one space. When nothing is left to say, no message is
    // expected on either route.
    const Case cases[] = {
        {"the engine's warning, styles cut", ConsoleLevel::Info,
         "%cWARN%c core/src/stub.rs:144%c Encountered stub: AVM1 System.showSettings() color: orange; background: "
         "#444 color: gray; font-style: italic color: inherit",
         true, Level::Warning, "Encountered stub: AVM1 System.showSettings()"},
        {"the engine's error", ConsoleLevel::Info,
         "%cERROR%c core/src/avm1/activation.rs:2438%c Unknown AVM1 opcode: Unknown { opcode: 2, data: [] } "
         "color: "
         "red; background: #444 color: gray; font-style: italic color: inherit",
         true, Level::Error, "Unknown AVM1 opcode: Unknown { opcode: 2, data: [] }"},
        {"a message over lines, without styles", ConsoleLevel::Info,
         "%cWARN%c web/src/ui.rs:277%c Couldn't set clipboard contents:\n  the browser rejected the call", true,
         Level::Warning, "Couldn't set clipboard contents: the browser rejected the call"},
        {"the engine's information", ConsoleLevel::Info,
         "%cINFO%c web/src/lib.rs:1416%c Ruffle WASM module has been initialized color: whitesmoke; background: "
         "#444 color: gray; font-style: italic color: inherit",
         false, Level::Warning, ""},
        {"the engine's greeting", ConsoleLevel::Info,
         "%cNew Ruffle instance created (Version: 0.6.0 | Used renderer: canvas) background: #37528C; color: "
         "#FFAD33",
         false, Level::Warning, ""},
        {"a plain note", ConsoleLevel::Info, "Loading SWF file http://127.0.0.1:1/x/files/a.swf", false,
         Level::Warning, ""},
        {"a script's error", ConsoleLevel::Error, "Uncaught TypeError: x is not a function", true, Level::Error,
         "Uncaught TypeError: x is not a function"},
        {"a script's warning", ConsoleLevel::Warning, "  AudioContext was not allowed to start ", true,
         Level::Warning, "AudioContext was not allowed to start"},
        {"an empty warning", ConsoleLevel::Warning, "   ", false, Level::Warning, ""},
        {"the engine's warning with nothing said", ConsoleLevel::Info, "%cWARN%c core/src/a.rs:1%c ", false,
         Level::Warning, ""},
    };
    for (const Case& c : cases) {
        const std::optional<EngineMessage> message = lancador::engineMessage(c.console, QString::fromUtf8(c.line));
        // A mismatch ends the whole test, so the rows after it are not tried. Past this point an
        // absent message is an expected one, and skipping the row hides no failure.
        ASSERT_EQ(message.has_value(), c.taken) << c.what;
        if (!message)
            continue;
        EXPECT_EQ(message->level, c.level) << c.what;
        EXPECT_EQ(message->text, QString::fromUtf8(c.text)) << c.what;
    }
}

// The engine names the files it could not load by the file server's addresses; the check names them
// as the collection does.
TEST(EngineMessageTest, NamesTheCollectionsFilesNotTheServersAddresses) {
    // The prefix includes the port and a path, and ends in a slash. All of it has to match: the
    // row with port 40124 and the same path comes back unchanged.
    const QString server = QStringLiteral("http://127.0.0.1:40123/Zk3t9/");
    const struct {
        const char* what;
        const char* text;
        const char* named;
    } cases[] = {
        {"a part, quoted",
         "Error during movie loading of \"http://127.0.0.1:40123/Zk3t9/files/Atividades/MAT/"
         "Partes/parte2.swf\": HttpNotOk(\"Got Not Found\", 404, false, 0)",
         "Error during movie loading of \"Atividades/MAT/Partes/parte2.swf\": HttpNotOk(\"Got Not Found\", 404, "
         "false, 0)"},
        {"a name in the collection's spelling, at the end of a sentence",
         "Could not load http://127.0.0.1:40123/Zk3t9/files/Atividades/Hist%C3%B3ria/Li%C3%A7%C3%A3o%201.swf.",
         "Could not load Atividades/História/Lição 1.swf."},
        {"two in one message, in brackets",
         "(http://127.0.0.1:40123/Zk3t9/files/a.swf) and [http://127.0.0.1:40123/Zk3t9/files/b/c.xml]",
         "(a.swf) and [b/c.xml]"},
        {"one of the page's own files", "at http://127.0.0.1:40123/Zk3t9/ruffle/ruffle.js:1",
         "at ruffle/ruffle.js:1"},
        {"another server's address stays", "http://127.0.0.1:40124/Zk3t9/files/a.swf",
         "http://127.0.0.1:40124/Zk3t9/files/a.swf"},
        {"an outside address stays", "blocked: http://example.com/files/a.swf",
         "blocked: http://example.com/files/a.swf"},
    };
    // After the server prefix, a leading files/ goes too, so files/a.swf becomes a.swf while
    // ruffle/ruffle.js keeps its folder. Percent escapes are read as UTF-8, and the quote, full
    // stop or bracket after a name stays in the text.
    for (const auto& c : cases)
        EXPECT_EQ(lancador::withCollectionPaths(QString::fromUtf8(c.text), server), QString::fromUtf8(c.named))
            << c.what;
}

} // namespace
