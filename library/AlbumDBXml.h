// Elements of the album database object's XML document.
//
// Each CAlbumDB holds one MSXML document. Every element of an import list
// or a request is made on it, so elements made in different places can be
// joined. The user-interface thread and the worker threads that share the
// global database object build on that one document, so all building and
// serialising of elements happens under CXmlDocumentLock. Attributes and
// children go through the program's XML helpers.
#pragma once

#include "base/XmlHelpers.h"

class CAlbumDB;

// A new element named tag on db's document, attached to nothing. Throws
// _com_error(E_POINTER) when db (or its document) is missing, and the
// document's own error when the tag is not a valid name.
XmlElementPtr CreateXmlElement(CAlbumDB* db, const char* tag);
