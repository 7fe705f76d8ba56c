#pragma once

#include "format/codes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Action records of ActionScript 2 written byte by byte, the way the Flash authoring tool compiles
// scripts that load other files (loadMovie, loadSound, XML.load, ...): a constant pool, texts and
// numbers pushed, calls. For test movies and benchmark collections; Writer::writeTag puts them in
// a DoAction tag.
namespace swf {

using namespace lancador::swf;

class ActionBytes {
public:
    ActionBytes& constantPool(const QStringList& texts);
    ActionBytes& pushText(const QString& text);
    // A text of the constant pool, by its index (one byte below 256, else two).
    ActionBytes& pushConstant(int index);
    ActionBytes& pushInteger(std::int32_t value);
    // GetURL with its two texts.
    ActionBytes& getUrl(const QString& url, const QString& target);
    // GetURL2: the URL and the target come from the stack. 0x40: the target is a clip; 0x80: the
    // URL gives variables.
    ActionBytes& getUrl2(std::uint8_t flags);
    // Any other action, with its payload when its code is 0x80 or above.
    ActionBytes& action(std::uint8_t code, const QByteArray& payload = {});

    // The records and the end flag: the body of a DoAction tag.
    QByteArray doActionBody() const;

private:
    QByteArray m_bytes;
};

// Other names of the format library's codes (ActionPop, ..., TagDoAbc), which some tests use.
enum : std::uint8_t {
    ActionCodePop = ActionPop,
    ActionCodeGetVariable = ActionGetVariable,
    ActionCodeCallFunction = ActionCallFunction,
    ActionCodeNewObject = ActionNewObject,
    ActionCodeCallMethod = ActionCallMethod,
    ActionCodeJump = ActionJump,
};
enum : int {
    TagCodeDoAbc = TagDoAbc,
};

// The same movie compressed as the player reads it: 'C' zlib ("CWS"), 'Z' LZMA ("ZWS"). The
// header's declared length stays the uncompressed one.
QByteArray compressMovie(const QByteArray& plainMovie, char kind);

} // namespace swf
