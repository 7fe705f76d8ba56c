#pragma once

#include <cstdint>

// The numbers of the Flash file format: the codes of its tags and of its ActionScript 2 actions.
// Every reader and writer of movies in the project takes them from here.
namespace lancador::swf {

enum TagCode : int {
    TagEnd = 0,
    TagShowFrame = 1,
    TagDefineShape = 2,
    TagDefineButton = 7,
    TagSetBackgroundColor = 9,
    TagDefineFont = 10,
    TagDoAction = 12,
    TagDefineSound = 14,
    TagStartSound = 15,
    TagDefineButtonSound = 17,
    TagSoundStreamHead = 18,
    TagSoundStreamBlock = 19,
    TagDefineBitsLossless = 20,
    TagDefineBitsJpeg2 = 21,
    TagDefineShape2 = 22,
    TagPlaceObject2 = 26,
    TagRemoveObject2 = 28,
    TagDefineShape3 = 32,
    TagDefineButton2 = 34,
    TagDefineBitsLossless2 = 36,
    TagDefineEditText = 37,
    TagDefineSprite = 39,
    TagSoundStreamHead2 = 45,
    TagDefineFont2 = 48,
    TagImportAssets = 57,
    TagDoInitAction = 59,
    TagDefineVideoStream = 60,
    TagFileAttributes = 69,
    TagPlaceObject3 = 70,
    TagImportAssets2 = 71,
    TagDoAbcWithoutFlags = 72,
    TagDefineFont3 = 75,
    TagDoAbc = 82,
    TagStartSound2 = 89,
    TagDefineFont4 = 91,
};

// FileAttributes' flag for a movie whose code is ActionScript 3.
inline constexpr std::uint8_t FileAttributesActionScript3 = 0x08;

// The flags a PlaceObject2 tag opens with (and a PlaceObject3 tag's first flag byte): which of its
// fields follow the depth, in this order.
enum PlaceFlag : std::uint8_t {
    PlaceMove = 0x01, // it changes what is at the depth instead of placing something new there
    PlaceHasCharacter = 0x02,
    PlaceHasMatrix = 0x04,
    PlaceHasColourTransform = 0x08,
    PlaceHasRatio = 0x10,
    PlaceHasName = 0x20,
    PlaceHasClipDepth = 0x40,
    PlaceHasClipActions = 0x80, // actions on the placed clip's events
};

// A PlaceObject3 tag's second flag byte.
enum Place3Flag : std::uint8_t {
    Place3HasFilters = 0x01,
    Place3HasBlendMode = 0x02,
    Place3HasBitmapCache = 0x04,
    Place3HasClassName = 0x08,
    Place3HasImage = 0x10,
    Place3HasVisible = 0x20,
    Place3HasBackgroundColour = 0x40,
};

// The clip event of a key press, which carries the key's code before its actions (movies of
// version 6 on, whose event flags are 32 bits).
inline constexpr std::uint32_t ClipEventKeyPress = 0x00020000;

// GetURL2's flags: the target is a clip, not a window; the URL gives variables, not a movie.
inline constexpr std::uint8_t GetUrl2LoadsTarget = 0x40;
inline constexpr std::uint8_t GetUrl2LoadsVariables = 0x80;

// Action codes. Codes from 0x80 up carry a 16-bit length and a payload.
enum ActionCode : std::uint8_t {
    ActionEnd = 0x00,
    ActionNextFrame = 0x04,
    ActionPreviousFrame = 0x05,
    ActionPlay = 0x06,
    ActionStop = 0x07,
    ActionStopSounds = 0x09,
    ActionNot = 0x12,
    ActionStringEquals = 0x13,
    ActionPop = 0x17,
    ActionGetVariable = 0x1c,
    ActionSetVariable = 0x1d,
    ActionDefineLocal = 0x3c,
    ActionCallFunction = 0x3d,
    ActionNewObject = 0x40,
    ActionDefineLocal2 = 0x41,
    ActionLess2 = 0x48,
    ActionPushDuplicate = 0x4c,
    ActionStackSwap = 0x4d,
    ActionGetMember = 0x4e,
    ActionSetMember = 0x4f,
    ActionIncrement = 0x50,
    ActionCallMethod = 0x52,
    ActionNewMethod = 0x53,
    ActionGotoFrame = 0x81,
    ActionGetUrl = 0x83,
    ActionStoreRegister = 0x87,
    ActionConstantPool = 0x88,
    ActionPush = 0x96,
    ActionJump = 0x99,
    ActionGetUrl2 = 0x9a,
    ActionIf = 0x9d,
};

} // namespace lancador::swf
