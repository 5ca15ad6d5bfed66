#pragma once

#include <string>

#include "viewer/quellon.h"  // ThtmlFileType

// How fetched bytes are to be shown, by name or by content type.
//
//   kind       value  shown as
//   HTMLtype   0      an HTML document
//   TEXTtype   1      a plain text document, one preformatted block
//   ImgType    2      an image alone

// The kind of a local file or zip member by its extension (without the ".",
// any case): "bmp", "gif", "jpg", "jpeg", "png" an image, "txt" text, any
// other or none HTML.
ThtmlFileType KindOfExtension(const std::string& Ext);

// A resource type with the kind of what it holds, by the extension of a
// "res" URL; nullptr for an extension that names no resource type.
struct TResourceKind {
    const char* Ext;           // upper case, without the "."
    const char* ResourceType;  // the type the resource is stored under
    ThtmlFileType Kind;
};
const TResourceKind* ResourceKindOfExtension(const std::string& Ext);

// The kind of an HTTP response by its Content-Type (any case): "image/"
// anywhere an image, else "/plain" text, else (also when empty) HTML.
ThtmlFileType KindOfContentType(const std::string& ContentType);
