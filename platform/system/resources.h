#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/gdi_bitmap.h"

// The program's own resources: bitmaps and cursors by number or name,
// compiled into the program from resources/ (drawn as text pictures there).
//
//   bitmap 1001  16 x 16, 16 colours: a yellow rounded square with a black "!"
//   bitmap 1002  16 x 16, 16 colours: a blue and green globe on grey
//   bitmap 1005  16 x 16, 1 bit: the mask of 1001 (white outside its corners)
//   cursor 1003  a pointing hand, hot spot (13, 9)
//   cursor 1006  an I-beam, hot spot (15, 12)
//   cursor "UPDOWNCURSOR", "UPONLYCURSOR", "DOWNONLYCURSOR": pan arrows around
//          a dot, hot spot (15, 15)

// The program's module handle, the first argument of the loaders.
using HINSTANCE = void*;
extern HINSTANCE HInstance;

// A resource name: a number (MAKEINTRESOURCE) or a text.
struct TResourceName {
    TResourceName(int id) : Id(id) {}
    TResourceName(const char* name) : Name(name) {}
    TResourceName(std::string name) : Name(std::move(name)) {}
    int Id = 0;
    std::string Name;
};

// A new bitmap from the resource (monochrome for 1-bit pictures, else in
// colour at the screen's depth), owned by the caller; nullptr when there is
// no such resource.
HBITMAP LoadBitmap(HINSTANCE instance, const TResourceName& name);

// A cursor picture: 32 x 32, two 1-bit planes of 4 bytes per row, most
// significant bit first (AND 1 / XOR 0 transparent, 0/0 black, 0/1 white).
struct TCursorPicture {
    int Width = 0;
    int Height = 0;
    int HotSpotX = 0;
    int HotSpotY = 0;
    std::vector<unsigned char> AndPlane;
    std::vector<unsigned char> XorPlane;
};
// False when there is no such cursor resource.
bool LoadCursorPicture(const TResourceName& name, TCursorPicture& picture);

class TCursorHandle;
using HCURSOR = TCursorHandle*;
// A new cursor from the resource (CreateCursor of its picture), owned by the
// caller until registered in Screen's table; nullptr when there is none.
HCURSOR LoadCursor(HINSTANCE instance, const TResourceName& name);

// Documents and pictures of the program, found by resource type and name
// ("HTML" "PAGE0", "GIF" "CIRCLE3"; names ignore case). The table of them is
// resources/documents.txt; their bytes are compiled in and handed out from
// memory. Types in use: "HTML", "GIF", "JPG", "JPEG", "PNG", "BMP", "TEXT".
struct TResourceInfo;
using HRSRC = const TResourceInfo*;
struct TResourceData;
using HGLOBAL = TResourceData*;

// nullptr when the program has no resource of that type and name.
HRSRC FindResource(HINSTANCE instance, const std::string& name, const std::string& type);
// The resource's bytes, until FreeResource; nullptr when they cannot be read.
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
const void* LockResource(HGLOBAL data);
uint32_t SizeofResource(HINSTANCE instance, HGLOBAL data);
void FreeResource(HGLOBAL data);

// Adds a resource of the given type and name whose bytes LoadResource reads
// from a file then (for tools and tests that bring their own documents);
// it hides a compiled-in one of the same type and name until removed.
void AddResourceFile(const std::string& type, const std::string& name, const std::string& fileName);
void RemoveResourceFile(const std::string& type, const std::string& name);
