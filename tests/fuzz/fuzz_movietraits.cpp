// Any bytes the stage reads as a movie end in an answer, never a crash, a hang or memory that
// grows with what the file declares; what cannot be read gets every service a movie could need.
#include "movie/movietraits.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const lancador::MovieTraits traits = lancador::movieTraits(bytes);
    const bool readable = size >= 8 && (std::memcmp(data, "FWS", 3) == 0 || std::memcmp(data, "CWS", 3) == 0 ||
                                        std::memcmp(data, "ZWS", 3) == 0);
    if (!readable && (traits.standsStill || traits.makesNoSound || !traits.usesDeviceFonts))
        __builtin_trap(); // what the stage cannot read gets the fonts and counts as moving and sounding
    return 0;
}
