// platform/okt_pictures.h: pictures, recorded drawing played back into a port.
//
// A picture is a handle holding the stored (big-endian) picture data: a
// 16-bit size (the low 16 bits of the length, ignored here: the handle's
// size is the length), the frame rectangle, then opcodes. Version 1 (one-byte
// opcodes) and version 2 pictures (two-byte opcodes, each one's data padded
// to an even offset) are played. Pictures come from files, resources and
// the clipboard, so playback trusts nothing in them. User-interface thread
// only.
//
// The opcodes played: 0x0000 no-operation; 0x0001 clip region; 0x0011
// version; 0x0C00 header (a version -2 header's source rectangle becomes the
// picture's coordinate frame in place of the frame rectangle, which it gives
// at 72 dots per inch); 0x0030 and 0x0031 frame and paint rectangle; 0x0050
// and 0x0051 frame and paint oval; 0x0090 BitsRect and 0x0098 PackBitsRect
// with a one-bit bitmap, or a pixel map of 1, 2, 4 or 8 bits a pixel with its
// colour table; 0x009A DirectBitsRect and 0x009B DirectBitsRgn with 32-bit
// pixels, unpacked (packType 1) or with each row's component planes packed
// (packType 4), whose fourth component, when they have four and are copied
// (srcCopy or ditherCopy) into a 32-bit map, becomes the drawn pixels' top
// byte; 0x00A0 and 0x00A1 comments, skipped; 0x00FF end. Drawing
// stops at the end opcode, at any other opcode, at bits of another kind or
// wider than a 32-bit pixel map can be (8191 pixels), and at the first field,
// count, length or row that the data does not hold; what was drawn until
// then stays.
//
// The bitmap form: the size and frame, then a device-independent bitmap
// (a 40-byte little-endian header: width, height (negative for rows stored
// top first), one plane, 24 or 32 bits a pixel, no compression; then the rows,
// each padded to a multiple of 4 bytes). The scrap holds pictures in this
// form (okt_scrap.h), and recording writes it: a 24-bit bitmap of the frame,
// bottom row first. Its pixels fill the frame; a bitmap wider than a 32-bit
// pixel map can be (8191 pixels) or whose rows the data does not hold draws
// nothing.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The picture's data lives at *pic; its length is the handle's size.
using OktPicHandle = OktHandle;

// A picture-reading procedure: stores the picture's next `byteCount` bytes
// at `dataPtr` (it has no way to fail: past the end of its data it stores
// end opcodes). The port's drawing procedures: a port whose grafProcs give a
// getPicProc plays pictures streamed through it.
using OktQDGetPicProcPtr = void (*)(void* dataPtr, int16_t byteCount);
struct OktCQDProcs {
    OktQDGetPicProcPtr getPicProc = nullptr; // null: the picture's data is its handle's
};

// Fills `procs` with the standard procedures (no picture-reading procedure).
void OktSetStdCProcs(OktCQDProcs* procs);

// The 'PICT' resource `id`, searched through the resource chain (the
// resource's handle: fetching it twice gives the same one); null, with
// OktResError set, when there is none.
OktPicHandle OktGetPicture(int16_t id);

// Plays the picture into the current port, its frame mapped onto dstRect:
// every coordinate is moved and scaled as the frame maps onto the
// rectangle, and pixel maps are drawn through OktCopyBits. Drawing is
// clipped by the port's clip region intersected with the picture's clip
// region, and by the port's other limits. The picture draws with a normal
// pen of its own (one pixel scaled as the picture is, at least one), black
// on white; the port's pen, colours and clip are as before afterwards. A
// null picture, an empty handle, an empty frame or an empty dstRect draws
// nothing.
//
// When the current port's grafProcs give a getPicProc, the handle holds
// only the picture's size and frame (its first 10 bytes; a shorter handle
// draws nothing) and every byte after them is asked for through the
// procedure, in requests of at most 32,767 bytes, as playing needs them:
// a picture of any length plays without being held in memory.
void OktDrawPicture(OktPicHandle pic, const OktRect* dstRect);

// Starts recording a picture of `frame` (the current port's local
// coordinates) on the current port: until OktClosePicture, what OktCopyBits
// copies in kOktSrcCopy or kOktDitherCopy mode from a 32-bit map into the
// port's pixel map (also when the port has none, and so draws nowhere) is
// kept in the picture, cut to the frame; the rest of the frame is white.
// Null, nothing recording, when a picture is recording already, the frame
// is empty or wider than 21844 pixels, or the memory cannot be had. The
// handle is the caller's (OktKillPicture); it is complete once closed.
OktPicHandle OktOpenPictureEx(const OktRect* frame);
// Ends the recording; nothing when none runs.
void OktClosePicture();
// True, with the bitmap's rows and width, for a picture of the bitmap form
// whose header and rows its data holds; false for any other.
bool OktGetPictureBitmapSize(OktPicHandle pic, int32_t* rows, int32_t* width);

// Frees a picture: a 'PICT' resource is released (as OktReleaseResource
// does), any other picture disposed of. Null is ignored.
void OktKillPicture(OktPicHandle pic);
